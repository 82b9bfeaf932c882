/*
 * Opens an SDL2 window and puts finished bitmaps on it, scaled to fit between black bars. Create
 * settles the path once: with an SDL renderer, Present uploads into a texture and draws that; with
 * none, it hands over to PresentToSurface. Both paths compare the current letterbox with shown_
 * and draw the whole frame when it has moved. The point mappings use the same letterbox, computed
 * from sizes that RefreshSize caches, so a resize reaches them only after the next RefreshSize or
 * Present.
 */
#include "engine/render/window.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/log/log.hpp"

namespace engine {

Vec2 Letterbox::ToDesign(Vec2 p) const {
    // A default Letterbox has scale 0, which is what ComputeLetterbox answers for an output or
    // design without area; the division below needs this guard.
    if (scale <= 0.0f) {
        return {0.0f, 0.0f};
    }
    // With x = 70 and scale 0.5 (a 720x1280 design in a 500x640 output), the output point (250,
    // 320) gives (360, 640), and (0, 0), which lies on the left bar, gives (-140, 0).
    return {(p.x - static_cast<float>(x)) / scale, (p.y - static_cast<float>(y)) / scale};
}

Letterbox ComputeLetterbox(int outputWidth, int outputHeight, Vec2 designSize) {
    Letterbox box;
    if (outputWidth <= 0 || outputHeight <= 0 || designSize.x <= 0 || designSize.y <= 0) {
        return box;
    }
    const float sx = static_cast<float>(outputWidth) / designSize.x;
    const float sy = static_cast<float>(outputHeight) / designSize.y;
    // The smaller ratio wins, so neither side overflows: 1000x1000 for a 720x1280 design gives
    // about 1.389 and 0.78125, and 0.78125 is taken.
    box.scale = std::min(sx, sy);
    // Rounding to whole pixels could pass the output's edge by one, hence the min. In the
    // 1000x1000 case 562.5 rounds to 563, and the height is 1000.
    box.width = std::min(outputWidth, static_cast<int>(std::lround(designSize.x * box.scale)));
    box.height = std::min(outputHeight, static_cast<int>(std::lround(designSize.y * box.scale)));
    // Integer division leaves an odd spare pixel on the right or bottom bar: (1000 - 563) / 2 =
    // 218 on the left and 219 on the right.
    box.x = (outputWidth - box.width) / 2;
    box.y = (outputHeight - box.height) / 2;
    return box;
}

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string* error) {
    // The message is built before the half-made window is destroyed, so SDL calls in the
    // destructor cannot replace the error text. Every failure after `w` exists is undone by that
    // destructor.
    auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
        if (error != nullptr) {
            *error = why;
        }
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return fail(std::string("no display: ") + SDL_GetError());
    }
    std::unique_ptr<Window> w(new Window());
    // Set as soon as SDL's video is up, so that each later return, failed or not, is matched by
    // one SDL_QuitSubSystem in the destructor.
    w->videoStarted_ = true;
    w->designSize_ = options.designSize;
    // SDL reads this hint when a texture is created, so it has to be set before Present makes the
    // frame texture.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    w->window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(1, options.width), std::max(1, options.height),
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (w->window_ == nullptr) {
        return fail(std::string("window not created: ") + SDL_GetError());
    }
    // A missing renderer is no failure: renderer_ stays null, and that null is what the other
    // methods test to choose the surface path.
    if (options.accelerated) {
        w->renderer_ = SDL_CreateRenderer(w->window_, -1,
                                          SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (w->renderer_ == nullptr) {
            log::Warn(std::string("No accelerated renderer, using the window's surface: ") +
                      SDL_GetError());
        }
    }
    if (w->renderer_ != nullptr) {
        SDL_RendererInfo info{};
        // The flag comes from what SDL reports about the renderer it made, not from what the
        // options asked for.
        if (SDL_GetRendererInfo(w->renderer_, &info) == 0) {
            w->accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
        }
    } else {
        // Frames go straight into the window's surface, kept in memory (no GL texture behind
        // it), so only their changed rectangles are converted and sent to the display.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Asked for here so that a display without a usable surface fails in Create instead of at
        // the first frame. The pointer is not kept, since a resize can replace the surface.
        if (SDL_GetWindowSurface(w->window_) == nullptr) {
            return fail(std::string("window surface not created: ") + SDL_GetError());
        }
    }
    // Fills the cached sizes, so the letterbox and the point mappings work before the first
    // Present.
    w->RefreshSize();
    return w;
}

Window::~Window() {
    // The order is the reverse of creation: the texture belongs to the renderer, the renderer to
    // the window, and the window needs the video subsystem. surface_ is left alone because SDL
    // owns a window's surface.
    if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    if (videoStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

void Window::SetDesignSize(Vec2 size) {
    // A size with a zero or negative side is ignored and the former one kept, so designSize_ stays
    // usable as a divisor once a valid size is in it.
    if (size.x > 0 && size.y > 0) {
        designSize_ = size;
    }
}

void Window::RefreshSize() {
    SDL_GetWindowSize(window_, &width_, &height_);
    if (renderer_ == nullptr) {
        // Without a renderer the window itself tells its pixel size. With one, the renderer's
        // output size counts, and if that query fails pixels are taken to equal screen units.
        SDL_GetWindowSizeInPixels(window_, &outputWidth_, &outputHeight_);
    } else if (SDL_GetRendererOutputSize(renderer_, &outputWidth_, &outputHeight_) != 0) {
        outputWidth_ = width_;
        outputHeight_ = height_;
    }
}

Letterbox Window::letterbox() const {
    return ComputeLetterbox(outputWidth_, outputHeight_, designSize_);
}

Rect Window::letterboxInWindow() const {
    const Letterbox box = letterbox();
    // Pixels back to screen units; the factor is 1 when a size is not positive. A 450x800 window
    // with a 900x1600 drawable gives 0.5, so a letterbox 900 pixels wide is 450 units wide here.
    const float kx =
        outputWidth_ > 0 ? static_cast<float>(width_) / static_cast<float>(outputWidth_) : 1.0f;
    const float ky =
        outputHeight_ > 0 ? static_cast<float>(height_) / static_cast<float>(outputHeight_) : 1.0f;
    return {static_cast<float>(box.x) * kx, static_cast<float>(box.y) * ky,
            static_cast<float>(box.width) * kx, static_cast<float>(box.height) * ky};
}

Vec2 Window::WindowToDesign(Vec2 p) const {
    // The inverse ratio of letterboxInWindow. In a 450x800 window with a 900x1600 drawable, the
    // mouse at (225, 400) becomes pixel (450, 800), and at scale 1.25 design point (360, 640).
    const float kx =
        width_ > 0 ? static_cast<float>(outputWidth_) / static_cast<float>(width_) : 1.0f;
    const float ky =
        height_ > 0 ? static_cast<float>(outputHeight_) / static_cast<float>(height_) : 1.0f;
    return letterbox().ToDesign({p.x * kx, p.y * ky});
}

Vec2 Window::NormalizedToDesign(Vec2 n) const {
    // The 0..1 range spans the whole drawable, bars included, so points on a bar come out beyond
    // the design area.
    return letterbox().ToDesign(
        {n.x * static_cast<float>(outputWidth_), n.y * static_cast<float>(outputHeight_)});
}

std::uint32_t Window::id() const {
    return SDL_GetWindowID(window_);
}

std::string Window::rendererName() const {
    if (renderer_ == nullptr) {
        return "software";
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || info.name == nullptr) {
        return "unknown";
    }
    return info.name;
}

void Window::Present(const Bitmap& frame) {
    const PixelRect whole{0, 0, frame.width(), frame.height()};
    // Forces the whole-frame path in the other overload, where the full-size rectangle alone would
    // still count as a partial update.
    repaint_ = true;
    Present(frame, std::span<const PixelRect>(&whole, 1));
}

void Window::Present(const Bitmap& frame, std::span<const PixelRect> changed) {
    // Returning before TakeRepaintRequest keeps a pending repaint for the next frame that has
    // pixels.
    if (frame.empty()) {
        return;
    }
    RefreshSize();
    const Letterbox box = letterbox();
    // TakeRepaintRequest stands first because || stops at the first true: placed later, it could
    // be skipped and its request would linger into another frame. The scale is not compared, since
    // an unchanged rectangle shows the same picture whatever the design units are.
    bool whole = TakeRepaintRequest() || box.x != shown_.x || box.y != shown_.y ||
                 box.width != shown_.width || box.height != shown_.height;
    if (renderer_ == nullptr) {
        PresentToSurface(frame, changed, box, whole);
        return;
    }
    // The texture has the frame's size, not the window's, so a resize of the window alone keeps
    // it. If creation fails texture_ is null, and the next call tries again.
    if (texture_ == nullptr || textureWidth_ != frame.width() || textureHeight_ != frame.height()) {
        if (texture_ != nullptr) {
            SDL_DestroyTexture(texture_);
        }
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                     frame.width(), frame.height());
        if (texture_ == nullptr) {
            log::Error(std::string("Frame texture not created: ") + SDL_GetError());
            return;
        }
        textureWidth_ = frame.width();
        textureHeight_ = frame.height();
        // Frames are opaque; copying ignores their alpha.
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        // A new texture has undefined contents, so uploading only the changed rectangles would
        // leave garbage around them.
        whole = true;
    }
    if (whole) {
        SDL_UpdateTexture(texture_, nullptr, frame.data(), frame.width() * 4);
    } else {
        if (changed.empty()) {
            return;  // the window already shows this frame
        }
        for (const PixelRect& r : changed) {
            // Clipped to the frame, because the upload below reads from the frame's memory at
            // these coordinates.
            const PixelRect part = Intersect(r, {0, 0, frame.width(), frame.height()});
            if (IsEmpty(part)) {
                continue;
            }
            const SDL_Rect rect{part.x, part.y, part.width, part.height};
            // The pointer goes to the part's first pixel, while the pitch stays that of a full
            // frame row: 4 bytes for each pixel of the frame's width.
            SDL_UpdateTexture(texture_, &rect, frame.row(part.y) + part.x, frame.width() * 4);
        }
    }
    shown_ = box;
    // SDL does not promise to keep the back buffer after a present, so the bars and the full
    // texture are drawn each time, even when only a small part was uploaded.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect dst{box.x, box.y, box.width, box.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
}

void Window::PresentToSurface(const Bitmap& frame, std::span<const PixelRect> changed,
                              const Letterbox& box, bool whole) {
    // Fetched anew on each call, since SDL replaces the surface after a resize. surface_ serves
    // only for comparison and is never drawn through.
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (target == nullptr) {
        log::Error(std::string("Window surface lost: ") + SDL_GetError());
        return;
    }
    // A new surface (after a resize) holds nothing yet.
    whole =
        whole || target != surface_ || frame.width() != box.width || frame.height() != box.height;
    // Rectangles can be copied one to one only when the frame has exactly the letterbox's size. A
    // frame that needs scaling therefore counts as whole on each call.
    if (!whole && changed.empty()) {
        return;  // the window already shows this frame
    }
    // This surface borrows the frame's pixels without copying them. The const_cast is sound as
    // long as `source` is only read from, and freeing it at the end leaves the pixels to the
    // frame.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<Pixel*>(frame.data()), frame.width(), frame.height(), 32, frame.width() * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (source == nullptr) {
        log::Error(std::string("Frame surface not created: ") + SDL_GetError());
        return;
    }
    // Frames are opaque; copying ignores their alpha.
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    if (whole) {
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
        SDL_Rect dst{box.x, box.y, box.width, box.height};
        if (frame.width() == box.width && frame.height() == box.height) {
            SDL_BlitSurface(source, nullptr, target, &dst);
        } else {
            SDL_BlitScaled(source, nullptr, target, &dst);
        }
        SDL_UpdateWindowSurface(window_);
    } else {
        std::vector<SDL_Rect> rects;
        rects.reserve(changed.size());
        for (const PixelRect& r : changed) {
            const PixelRect part = Intersect(r, {0, 0, frame.width(), frame.height()});
            if (IsEmpty(part)) {
                continue;
            }
            SDL_Rect src{part.x, part.y, part.width, part.height};
            SDL_Rect dst{box.x + part.x, box.y + part.y, part.width, part.height};
            SDL_BlitSurface(source, &src, target, &dst);
            // A fresh rectangle is built because SDL_BlitSurface may write its clipped result back
            // into `dst`.
            rects.push_back({box.x + part.x, box.y + part.y, part.width, part.height});
        }
        if (!rects.empty()) {
            SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
        }
    }
    SDL_FreeSurface(source);
    // Recorded only after drawing, so the next call compares against the surface and letterbox
    // that received a picture.
    surface_ = target;
    shown_ = box;
}

}  // namespace engine
