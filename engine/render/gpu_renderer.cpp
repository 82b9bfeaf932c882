/*
 * Draws a list of commands through SDL_Renderer as textured triangles. DrawFrame skips a list
 * equal to the one last presented; otherwise Draw walks the commands, and images and texts append
 * vertices and indices to one pending batch. A change of texture or clip flushes that batch first,
 * which keeps the list's painting order. Textures of pictures and text masks are cached under the
 * address of their source with a weak owner, and Sweep lets stale ones go. Vertex colours are
 * premultiplied, to match the one custom blend mode used for everything.
 */
#include "engine/render/gpu_renderer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/log/log.hpp"
#include "engine/render/window.hpp"

namespace engine {

namespace {

// Textures of texts not drawn for this many frames are let go.
constexpr std::uint64_t kTextKeepFrames = 120;
// How often (frames) textures of pictures whose bitmap is gone are let go.
constexpr std::uint64_t kSweepFrames = 120;

float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128. Clamping first keeps the cast within 0..255.
std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(Clamp01(v) * 255.0f + 0.5f);
}

// A straight-alpha colour as a premultiplied vertex colour.
SDL_Color Premultiplied(Color c) {
    // Opaque red at alpha 0.5 becomes {128, 0, 0, 128}.
    const float a = Clamp01(c.a);
    return {Byte(c.r * a), Byte(c.g * a), Byte(c.b * a), Byte(a)};
}

// The vertex colour of a grey draw: the tint's luminance (the picture itself is grey already).
SDL_Color GreyTint(Color c) {
    // One grey value goes to all three channels, so the vertex colour cannot bring a hue back into
    // the grey texels. A pure red tint at full alpha gives 0.299, stored as 76.
    const float l = 0.299f * Clamp01(c.r) + 0.587f * Clamp01(c.g) + 0.114f * Clamp01(c.b);
    return Premultiplied({l, l, l, c.a});
}

// Where a boundary ray of a radial fill leaves the square [-0.5, 0.5]^2 (in the local rectangle's
// normalised space), for a ray at `angle` radians from direction `start`.
Vec2 RayToSquare(Vec2 start, float angle) {
    // A plain rotation; with y pointing down, a positive angle turns clockwise on screen.
    const Vec2 d{start.x * std::cos(angle) - start.y * std::sin(angle),
                 start.x * std::sin(angle) + start.y * std::cos(angle)};
    // Dividing by the larger component stretches the ray until that component reaches 0.5, which
    // is the square's edge. Up (0, -1) turned by 45 degrees is (0.707, -0.707) and lands on the
    // corner (0.5, -0.5). A zero direction yields the centre rather than a division by zero.
    const float m = std::max(std::fabs(d.x), std::fabs(d.y));
    return m > 0 ? Vec2{d.x * 0.5f / m, d.y * 0.5f / m} : Vec2{0, 0};
}

// Local → source mapping along one axis of a 9-slice, as the software path's.
struct SliceCuts {
    float dest[4];
    float src[4];
};
SliceCuts MakeCuts(float size, int low, int high, int srcSize, float ppu) {
    // The four cuts bound three cells on the axis. With borders of 8 in a 32 pixel source that
    // come out 10 long on a rectangle of 100, dest is 0, 10, 90, 100 and src is 0, 8, 24, 32: the
    // ends keep their size and the middle stretches.
    const auto [dl, dh] = SliceBordersOf(size, low, high, ppu);
    return {{0, dl, size - dh, size},
            {0, static_cast<float>(low), static_cast<float>(srcSize - high),
             static_cast<float>(srcSize)}};
}

}  // namespace

// Level and greyness are mixed in because one bitmap can have several textures at once, one for
// each combination drawn.
std::size_t GpuRenderer::PictureKeyHash::operator()(const PictureKey& k) const {
    return std::hash<const void*>{}(k.bitmap) ^ (static_cast<std::size_t>(k.level) << 1) ^
           (k.grey ? 0x9E3779B9u : 0u);
}

GpuRenderer::GpuRenderer(Window& window) : window_(window) {}

std::unique_ptr<GpuRenderer> GpuRenderer::Create(Window& window, std::string* why) {
    const auto fail = [&](std::string reason) -> std::unique_ptr<GpuRenderer> {
        if (why != nullptr) {
            *why = std::move(reason);
        }
        return nullptr;
    };
    SDL_Renderer* sdl = window.sdlRenderer();
    if (sdl == nullptr) {
        return fail("no SDL renderer");
    }
    // The result is source + destination * (1 - source alpha), for colour and alpha alike. The
    // source factor is one because the colour has already been multiplied by its alpha; a
    // source-alpha factor would darken soft edges twice.
    const SDL_BlendMode premultiplied = SDL_ComposeCustomBlendMode(
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    // Doubles as the support test: SDL refuses a blend mode the backend cannot do, so the caller
    // can still fall back before any renderer object exists.
    if (SDL_SetRenderDrawBlendMode(sdl, premultiplied) != 0) {
        return fail(std::string("premultiplied blending is not supported: ") + SDL_GetError());
    }
    std::unique_ptr<GpuRenderer> gpu(new GpuRenderer(window));
    gpu->blendMode_ = static_cast<int>(premultiplied);
    return gpu;
}

// Must run while the window's SDL renderer is alive, since destroying an SDL renderer frees its
// textures as well.
GpuRenderer::~GpuRenderer() {
    for (auto& [key, picture] : pictures_) {
        SDL_DestroyTexture(picture.texture);
    }
    for (auto& [key, text] : texts_) {
        if (text.fill != nullptr) {
            SDL_DestroyTexture(text.fill);
        }
        if (text.outline != nullptr) {
            SDL_DestroyTexture(text.outline);
        }
    }
}

std::string GpuRenderer::name() const {
    return "gpu (" + window_.rendererName() + ")";
}

// Returns the texture of `bitmap` after `level` halvings, in colour or grey, building it on first
// use. The pointer leads into the cache and holds until that entry is erased; nullptr means SDL
// could not create the texture.
const GpuRenderer::Picture* GpuRenderer::PictureFor(const std::shared_ptr<const Bitmap>& bitmap,
                                                    int level, bool grey) {
    const PictureKey key{bitmap.get(), level, grey};
    if (const auto it = pictures_.find(key); it != pictures_.end()) {
        // The key is only an address, and a new bitmap may be allocated where a freed one was. The
        // weak owner tells them apart: a stale entry no longer locks to this bitmap, so its
        // texture is dropped and rebuilt.
        if (it->second.owner.lock() == bitmap) {
            return &it->second;
        }
        SDL_DestroyTexture(it->second.texture);
        pictures_.erase(it);
    }
    bitmap->Restore();
    const Bitmap* source = bitmap.get();
    scratchChain_.clear();
    // Each step halves the previous result and stops early at 1x1. HalfSize has read `*source`
    // before push_back can move the chain's elements, and `source` is pointed at the new last
    // element right after, so it does not dangle.
    for (int i = 0; i < level && (source->width() > 1 || source->height() > 1); ++i) {
        scratchChain_.push_back(HalfSize(*source));
        source = &scratchChain_.back();
    }
    SDL_Renderer* sdl = window_.sdlRenderer();
    SDL_Texture* texture = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                             source->width(), source->height());
    if (texture == nullptr) {
        log::Error(std::string("gpu renderer: a picture's texture not created: ") + SDL_GetError());
        return nullptr;
    }
    // A vertex colour scales each channel by itself and cannot mix them, so grey has to be baked
    // into the texels. The weights add up to 256, which keeps white at exactly 255.
    if (grey) {
        Bitmap g(source->width(), source->height());
        for (int y = 0; y < g.height(); ++y) {
            for (int x = 0; x < g.width(); ++x) {
                const Pixel p = source->at(x, y);
                // Rec. 601 luminance weights in 256ths, as the software path's grey.
                const auto l = static_cast<std::uint8_t>((77 * p.r + 150 * p.g + 29 * p.b) >> 8);
                g.at(x, y) = {l, l, l, p.a};
            }
        }
        SDL_UpdateTexture(texture, nullptr, g.data(), g.width() * 4);
    } else {
        SDL_UpdateTexture(texture, nullptr, source->data(), source->width() * 4);
    }
    SDL_SetTextureBlendMode(texture, static_cast<SDL_BlendMode>(blendMode_));
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    Picture picture{bitmap, texture, source->width(), source->height()};
    // Stored only once the texture exists, so entries of pictures_ hold no null texture and can be
    // destroyed without a test, unlike those of texts_.
    return &pictures_.insert_or_assign(key, picture).first->second;
}

SDL_Texture* GpuRenderer::MaskTexture(const std::vector<std::uint8_t>& mask, int width,
                                      int height) {
    SDL_Texture* texture = SDL_CreateTexture(window_.sdlRenderer(), SDL_PIXELFORMAT_RGBA32,
                                             SDL_TEXTUREACCESS_STATIC, width, height);
    if (texture == nullptr) {
        log::Error(std::string("gpu renderer: a text's texture not created: ") + SDL_GetError());
        return nullptr;
    }
    // Coverage as premultiplied white: the vertex colour gives the text its colour.
    scratch_.resize(mask.size());
    for (std::size_t i = 0; i < mask.size(); ++i) {
        // The multiplication copies the coverage byte into all four channels, so byte order does
        // not matter: 0x80 becomes 0x80808080, and 0xFF fills the word without overflow.
        scratch_[i] = 0x01010101u * mask[i];
    }
    SDL_UpdateTexture(texture, nullptr, scratch_.data(), width * 4);
    SDL_SetTextureBlendMode(texture, static_cast<SDL_BlendMode>(blendMode_));
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

// Finds or builds the mask textures of a rasterised text and stamps them with the current frame,
// which is what keeps them from Sweep. A mask whose texture could not be made stays null in the
// entry, and DrawText_ passes over it.
const GpuRenderer::TextTextures* GpuRenderer::TextFor(
    const std::shared_ptr<const TextImage>& image) {
    if (const auto it = texts_.find(image.get()); it != texts_.end()) {
        // As with pictures, the address alone could belong to a later image, so the owner has to
        // match.
        if (it->second.owner.lock() == image) {
            it->second.lastFrame = frame_;
            return &it->second;
        }
        if (it->second.fill != nullptr) {
            SDL_DestroyTexture(it->second.fill);
        }
        if (it->second.outline != nullptr) {
            SDL_DestroyTexture(it->second.outline);
        }
        texts_.erase(it);
    }
    TextTextures text;
    text.owner = image;
    text.lastFrame = frame_;
    text.fill = MaskTexture(image->fill, image->width, image->height);
    if (!image->outline.empty()) {
        text.outline = MaskTexture(image->outline, image->width, image->height);
    }
    return &texts_.insert_or_assign(image.get(), text).first->second;
}

// Destroys textures whose source is gone and those of texts long unused. It may run only when no
// geometry is pending, because the batch refers to its texture by bare pointer.
void GpuRenderer::Sweep() {
    std::erase_if(pictures_, [](auto& entry) {
        if (entry.second.owner.expired()) {
            SDL_DestroyTexture(entry.second.texture);
            return true;
        }
        return false;
    });
    std::erase_if(texts_, [this](auto& entry) {
        // frame_ counts drawn frames, so skipped unchanged ones do not age a text. With sweeps at
        // multiples of 120, a text last drawn in frame 100 survives the sweep at 120 (age 20) and
        // goes at 240 (age 140).
        if (entry.second.owner.expired() || frame_ - entry.second.lastFrame > kTextKeepFrames) {
            if (entry.second.fill != nullptr) {
                SDL_DestroyTexture(entry.second.fill);
            }
            if (entry.second.outline != nullptr) {
                SDL_DestroyTexture(entry.second.outline);
            }
            return true;
        }
        return false;
    });
}

// Sends the pending triangles to SDL and empties the batch. batchTexture_ stays as it is, so later
// draws with the same texture simply start a new batch on it.
void GpuRenderer::Flush() {
    if (!indices_.empty()) {
        SDL_RenderGeometry(window_.sdlRenderer(), batchTexture_, vertices_.data(),
                           static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
    }
    vertices_.clear();
    indices_.clear();
}

// Has to be called before a draw adds its vertices. Consecutive draws with the same texture then
// share one SDL_RenderGeometry call; nullptr counts as a texture of its own, for plain colour.
void GpuRenderer::Batch(SDL_Texture* texture) {
    if (texture != batchTexture_) {
        Flush();
        batchTexture_ = texture;
    }
}

// Takes a clip relative to the letterbox. An equal clip returns early so that it does not split
// the batch.
void GpuRenderer::SetClip(const PixelRect& clip) {
    if (clip == appliedClip_) {
        return;
    }
    // The pending geometry belongs to the old clip and must be drawn before SDL gets the new one.
    Flush();
    appliedClip_ = clip;
    const SDL_Rect rect{box_.x + clip.x, box_.y + clip.y, clip.width, clip.height};
    SDL_RenderSetClipRect(window_.sdlRenderer(), &rect);
}

// Turns one image into triangles: a fan for a partial radial fill, one quad for a plain picture,
// up to nine for a sliced one. Linear fills only narrow the shown rectangle, which both quad paths
// then respect.
void GpuRenderer::DrawImage_(const DrawImage& img) {
    const float w = img.rect.width;
    const float h = img.rect.height;
    if (w <= 0 || h <= 0 || img.tint.a <= 0 ||
        (img.fill != FillMethod::None && img.fillAmount <= 0)) {
        return;
    }
    const Affine2 local = Affine2::Scale({scale_, scale_}) * img.Placement();
    // `local` ends in pixels relative to the letterbox and is also what the halving level is
    // chosen from; the letterbox's offset is added only for the vertices.
    const Affine2 toOutput = Affine2::Translate(offset_) * local;

    // Without a sprite these defaults stay, and a null texture makes SDL fill the triangles with
    // the vertex colour alone.
    SDL_Texture* texture = nullptr;
    float tw = 1.0f;
    float th = 1.0f;
    PixelRect sr{0, 0, 1, 1};
    bool sliced = false;
    float levelScale = 1.0f;
    const bool hasSprite = img.sprite && img.sprite->valid();
    if (hasSprite) {
        const Sprite& sprite = *img.sprite;
        const int bw = sprite.bitmap->width();
        const int bh = sprite.bitmap->height();
        // Keeps the source inside the bitmap: x = -4 with width 20 in a 64 pixel wide bitmap
        // becomes 0..16. What remains is spread over the whole rectangle, and a source left with
        // no area draws nothing.
        const int x0 = std::clamp(sprite.rect.x, 0, bw);
        const int y0 = std::clamp(sprite.rect.y, 0, bh);
        const int x1 = std::clamp(sprite.rect.x + sprite.rect.width, 0, bw);
        const int y1 = std::clamp(sprite.rect.y + sprite.rect.height, 0, bh);
        sr = {x0, y0, x1 - x0, y1 - y0};
        if (sr.width <= 0 || sr.height <= 0) {
            return;
        }
        sliced = img.sliced && sprite.border.any();
        int level = sliced ? 0 : HalfSizeLevel(sr, local, w, h);
        // Twelve halvings already bring 4096 pixels down to one.
        level = std::min(level, 12);
        const Picture* picture = PictureFor(sprite.bitmap, level, img.grey);
        if (picture == nullptr) {
            return;
        }
        texture = picture->texture;
        tw = static_cast<float>(picture->width);
        th = static_cast<float>(picture->height);
        // Source points stay in pixels of the full-size bitmap whatever the level, and this factor
        // converts them. For a 256 pixel wide bitmap with a 64 pixel texture it is 0.25, so x =
        // 128 becomes 32, and 32 / 64 gives the texture coordinate 0.5.
        levelScale = static_cast<float>(picture->width) / static_cast<float>(bw);
    }
    const SDL_Color color = img.grey ? GreyTint(img.tint) : Premultiplied(img.tint);
    // May flush and so empty vertices_; the base indices below are positions in vertices_ and are
    // therefore taken after this call.
    Batch(texture);

    // Source pixels (of the full-size bitmap) at a local point.
    const auto sourceAt = [&](float lx, float ly) {
        return Vec2{static_cast<float>(sr.x) + lx * static_cast<float>(sr.width) / w,
                    static_cast<float>(sr.y) + ly * static_cast<float>(sr.height) / h};
    };
    const auto vertex = [&](Vec2 localPoint, Vec2 source) {
        const Vec2 p = toOutput.Apply(localPoint);
        SDL_Vertex v{};
        v.position = {p.x, p.y};
        v.color = color;
        v.tex_coord = {source.x * levelScale / tw, source.y * levelScale / th};
        vertices_.push_back(v);
    };
    // A local rectangle [l0, l1] with the source rectangle [s0, s1] on it.
    const auto quad = [&](Vec2 l0, Vec2 l1, Vec2 s0, Vec2 s1) {
        if (l1.x <= l0.x || l1.y <= l0.y) {
            return;
        }
        const int base = static_cast<int>(vertices_.size());
        vertex(l0, s0);
        vertex({l1.x, l0.y}, {s1.x, s0.y});
        vertex(l1, s1);
        vertex({l0.x, l1.y}, {s0.x, s1.y});
        // Two triangles sharing the diagonal from l0 to l1.
        for (const int i : {0, 1, 2, 0, 2, 3}) {
            indices_.push_back(base + i);
        }
    };

    // The shown part of a linear fill, in local units.
    Vec2 show0{0, 0};
    Vec2 show1{w, h};
    const float amount = Clamp01(img.fillAmount);
    if (img.fill == FillMethod::Horizontal) {
        // Any origin but Right fills from the left. At amount 0.25 and w = 200, Right shows
        // 150..200 and the others 0..50.
        if (img.fillOrigin == FillOrigin::Right) {
            show0.x = (1 - amount) * w;
        } else {
            show1.x = amount * w;
        }
    } else if (img.fill == FillMethod::Vertical) {
        // Any origin but Top fills from the bottom; y points down, so at amount 0.25 and h = 100
        // that shows 75..100.
        if (img.fillOrigin == FillOrigin::Top) {
            show1.y = amount * h;
        } else {
            show0.y = (1 - amount) * h;
        }
    }

    // A full circle needs no fan and goes on to the quads below. A partial one spans the whole
    // rectangle with the plain mapping, also when the image is sliced.
    if (img.fill == FillMethod::Radial360 && amount < 1.0f) {
        // A fan around the centre from the start ray to the end ray, through the corners between.
        const Vec2 s = RadialStart(img.fillOrigin);
        const float sign = img.fillClockwise ? 1.0f : -1.0f;
        const float sweep = amount * 2.0f * std::numbers::pi_v<float>;
        const float startAngle = std::atan2(s.y, s.x);
        const auto toLocal = [&](Vec2 n) { return Vec2{(n.x + 0.5f) * w, (n.y + 0.5f) * h}; };
        const int centre = static_cast<int>(vertices_.size());
        vertex({w * 0.5f, h * 0.5f}, sourceAt(w * 0.5f, h * 0.5f));
        // The first rim point has no predecessor, so it adds a vertex but no triangle; each later
        // point closes one with the centre and the point before it.
        int previous = -1;
        const auto add = [&](Vec2 n) {
            const Vec2 l = toLocal(n);
            const int index = static_cast<int>(vertices_.size());
            vertex(l, sourceAt(l.x, l.y));
            if (previous >= 0) {
                indices_.push_back(centre);
                indices_.push_back(previous);
                indices_.push_back(index);
            }
            previous = index;
        };
        add(RayToSquare(s, 0.0f));
        // Corners of the square lie at odd multiples of 45 degrees from the axes; those the fill
        // passes are walked in its direction.
        const float quarter = std::numbers::pi_v<float> * 0.5f;
        float corners[4];
        int cornerCount = 0;
        for (int k = 0; k < 4; ++k) {
            const float cornerAngle =
                std::numbers::pi_v<float> * 0.25f + quarter * static_cast<float>(k);
            // How far the corner lies from the start ray, measured in the fill's direction and
            // wrapped into [0, 2 pi). For a clockwise fill starting straight up (-90 degrees), the
            // corners at 45, 135, 225 and 315 come out at 135, 225, 315 and 45.
            float turned = sign * (cornerAngle - startAngle);
            turned = std::fmod(turned, 2.0f * std::numbers::pi_v<float>);
            if (turned < 0) {
                turned += 2.0f * std::numbers::pi_v<float>;
            }
            // Strictly less, because a corner exactly at the end is added by the closing ray. A
            // half fill sweeps 180 degrees and keeps 135 and 45 from the example above.
            if (turned < sweep) {
                corners[cornerCount++] = turned;
            }
        }
        // The loop finds corners in order of their absolute angle, here 135 before 45. The fan
        // needs them in the order the fill passes them, or its triangles would overlap.
        std::sort(corners, corners + cornerCount);
        for (int k = 0; k < cornerCount; ++k) {
            add(RayToSquare(s, sign * corners[k]));
        }
        add(RayToSquare(s, sign * sweep));
        return;
    }

    if (!sliced) {
        // The source is cut at the same places as the rectangle, so a partial fill reveals part of
        // the picture instead of squeezing all of it in.
        const Vec2 s0 = sourceAt(show0.x, show0.y);
        const Vec2 s1 = sourceAt(show1.x, show1.y);
        quad(show0, show1, s0, s1);
        return;
    }
    // `sliced` is set only for an image with a valid sprite, so the dereference holds here.
    const Sprite& sprite = *img.sprite;
    const SliceCuts cx =
        MakeCuts(w, sprite.border.left, sprite.border.right, sr.width, sprite.pixelsPerUnit);
    const SliceCuts cy =
        MakeCuts(h, sprite.border.top, sprite.border.bottom, sr.height, sprite.pixelsPerUnit);
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // The cell, cut to the shown part of a fill; the source follows linearly in the cell.
            const float lx0 = std::max(cx.dest[i], show0.x);
            const float lx1 = std::min(cx.dest[i + 1], show1.x);
            const float ly0 = std::max(cy.dest[j], show0.y);
            const float ly1 = std::min(cy.dest[j + 1], show1.y);
            if (lx1 <= lx0 || ly1 <= ly0) {
                continue;
            }
            // Carries a position in cell k over to the source: with dest 10..90 on src 8..24, l =
            // 50 is halfway and gives 16. A cell cut by a fill thus keeps the scale of the whole
            // cell.
            const auto map = [](const SliceCuts& c, int k, float l) {
                const float span = c.dest[k + 1] - c.dest[k];
                const float t = span > 0 ? (l - c.dest[k]) / span : 0.0f;
                return c.src[k] + t * (c.src[k + 1] - c.src[k]);
            };
            const Vec2 s0{static_cast<float>(sr.x) + map(cx, i, lx0),
                          static_cast<float>(sr.y) + map(cy, j, ly0)};
            const Vec2 s1{static_cast<float>(sr.x) + map(cx, i, lx1),
                          static_cast<float>(sr.y) + map(cy, j, ly1)};
            quad({lx0, ly0}, {lx1, ly1}, s0, s1);
        }
    }
}

// Draws a text as one or two quads over its rasterised masks. The placer supplies the image and
// the transform from image pixels to letterbox pixels; without an image there is nothing to draw.
void GpuRenderer::DrawText_(const DrawText& text) {
    const TextPlacement placement = placer_.PlaceText(text, scale_);
    if (!placement.image) {
        return;
    }
    const TextTextures* textures = TextFor(placement.image);
    if (textures == nullptr) {
        return;
    }
    const float iw = static_cast<float>(placement.image->width);
    const float ih = static_cast<float>(placement.image->height);
    const Affine2 toOutput = Affine2::Translate(offset_) * placement.toPixel;
    const auto quad = [&](SDL_Texture* texture, SDL_Color color) {
        if (texture == nullptr) {
            return;
        }
        Batch(texture);
        const int base = static_cast<int>(vertices_.size());
        const Vec2 corners[4] = {{0, 0}, {iw, 0}, {iw, ih}, {0, ih}};
        for (const Vec2 c : corners) {
            const Vec2 p = toOutput.Apply(c);
            SDL_Vertex v{};
            v.position = {p.x, p.y};
            v.color = color;
            // The quad covers the whole image, outline padding included, so its texture
            // coordinates run from 0 to 1.
            v.tex_coord = {c.x / iw, c.y / ih};
            vertices_.push_back(v);
        }
        for (const int i : {0, 1, 2, 0, 2, 3}) {
            indices_.push_back(base + i);
        }
    };
    // The outline goes first so that the glyphs lie over it. Its alpha is multiplied by the
    // text's, so both fade together: 0.8 with a text at 0.5 gives 0.4.
    if (textures->outline != nullptr && text.outline) {
        quad(textures->outline, Premultiplied(text.outline->color.WithAlpha(
                                    text.outline->color.a * Clamp01(text.color.a))));
    }
    quad(textures->fill, Premultiplied(text.color));
}

// Renders the list into the back buffer without presenting it. The letterbox is read after the
// design size and window size are set, and scale_, offset_ and box_ then hold for every command of
// the frame.
void GpuRenderer::Draw(const DrawList& list, Vec2 designSize, FontSet* fonts) {
    ++frame_;
    placer_.SetFonts(fonts);
    window_.SetDesignSize(designSize);
    window_.RefreshSize();
    const Letterbox box = window_.letterbox();
    scale_ = box.scale > 0 ? box.scale : 1.0f;
    offset_ = {static_cast<float>(box.x), static_cast<float>(box.y)};
    box_ = {box.x, box.y, box.width, box.height};

    SDL_Renderer* sdl = window_.sdlRenderer();
    SDL_RenderSetClipRect(sdl, nullptr);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    // Untextured geometry takes its blend mode from the renderer, while textured geometry takes it
    // from the texture; both must be the premultiplied one.
    SDL_SetRenderDrawBlendMode(sdl, static_cast<SDL_BlendMode>(blendMode_));
    // Nothing lands on the bars: the letterbox is the outermost clip.
    clips_.clear();
    clips_.push_back({0, 0, box.width, box.height});
    // A clip no frame uses, so the SetClip below cannot take its early return: SDL's clip was just
    // switched off and has to be set again even if it equals the last frame's.
    appliedClip_ = {-1, -1, -1, -1};
    batchTexture_ = nullptr;
    SetClip(clips_.back());
    for (const DrawCommand& command : list.commands()) {
        if (const auto* image = std::get_if<DrawImage>(&command)) {
            DrawImage_(*image);
        } else if (const auto* text = std::get_if<DrawText>(&command)) {
            DrawText_(*text);
        } else if (const auto* push = std::get_if<PushClip>(&command)) {
            // The new clip is derived from the current one and stacked, so that PopClip can return
            // to exactly what was in force before.
            clips_.push_back(SoftwareRenderer::PushedClip(clips_.back(), *push, scale_));
            SetClip(clips_.back());
        } else if (std::holds_alternative<PopClip>(command) && clips_.size() > 1) {
            // The size test keeps the letterbox clip at the bottom of the stack; a surplus PopClip
            // is ignored.
            clips_.pop_back();
            SetClip(clips_.back());
        }
    }
    // The last batch has no later texture or clip change to push it out, and it must be drawn
    // before Sweep may destroy textures.
    Flush();
    if (frame_ % kSweepFrames == 0) {
        Sweep();
    }
}

void GpuRenderer::DrawFrame(const DrawList& list, Vec2 designSize, FontSet* fonts) {
    // An unchanged frame presents nothing: the window still shows it.
    window_.RefreshSize();
    const Letterbox box = window_.letterbox();
    const PixelRect boxRect{box.x, box.y, box.width, box.height};
    const auto commands = list.commands();
    // A moved or resized letterbox or a repaint request forces a redraw even for an equal list.
    // The equal count also keeps the loop's index inside previous_.
    bool same = presented_ && !window_.TakeRepaintRequest() && boxRect == previousBox_ &&
                commands.size() == previousCount_;
    for (std::size_t i = 0; same && i < commands.size(); ++i) {
        same = SameDraw(commands[i], previous_[i]);
    }
    if (same) {
        return;
    }
    Draw(list, designSize, fonts);
    SDL_RenderPresent(window_.sdlRenderer());
    // previous_ only grows and its elements are assigned over, so it may be longer than the last
    // frame; previousCount_ says how many entries are current.
    if (previous_.size() < commands.size()) {
        previous_.resize(commands.size());
    }
    for (std::size_t i = 0; i < commands.size(); ++i) {
        previous_[i] = commands[i];
    }
    previousCount_ = commands.size();
    previousBox_ = boxRect;
    presented_ = true;
}

// Copies the letterbox area, as placed by the latest Draw, out of the render target. SDL treats
// the back buffer as invalid after a present, so read between Draw and the present. An empty
// bitmap means no area or a failed read.
Bitmap GpuRenderer::ReadPixels() const {
    Bitmap out(box_.width, box_.height);
    if (out.empty()) {
        return out;
    }
    const SDL_Rect rect{box_.x, box_.y, box_.width, box_.height};
    if (SDL_RenderReadPixels(window_.sdlRenderer(), &rect, SDL_PIXELFORMAT_RGBA32, out.data(),
                             out.width() * 4) != 0) {
        log::Error(std::string("gpu renderer: read back failed: ") + SDL_GetError());
        return Bitmap();
    }
    // The frame counts as opaque, whatever alpha the target kept from blending.
    for (int y = 0; y < out.height(); ++y) {
        for (Pixel* p = out.row(y); p != out.row(y) + out.width(); ++p) {
            p->a = 255;
        }
    }
    return out;
}

}  // namespace engine
