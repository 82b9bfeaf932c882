#include "engine/render/software_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/log/log.hpp"

namespace engine {

// Per-pixel shaders are lambdas handed to the scan loop; inlining them is most of the speed.
#define WUMBLE_INLINE __attribute__((always_inline))

namespace {

inline float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Integer colour math: channels 0..255 (premultiplied), factors 0..256 where 256 is one.
inline unsigned Div255(unsigned v) {
    return (v + 128 + ((v + 128) >> 8)) >> 8;
}
inline unsigned Factor(float f) {
    return static_cast<unsigned>(Clamp01(f) * 256.0f + 0.5f);
}

struct Rgba8 {
    unsigned r, g, b, a;  // premultiplied, 0..255
};

// Channel lanes for the bilinear sample: two texels' bytes, and their channels widened.
typedef std::uint8_t Texels8 __attribute__((vector_size(8)));
typedef std::uint16_t Lanes8 __attribute__((vector_size(16)));
typedef std::uint16_t Lanes4 __attribute__((vector_size(8)));

// Source over: dst = src + dst * (1 - src.a).
inline void BlendOver(Pixel& d, Rgba8 s) {
    if (s.a == 0) {
        return;
    }
    if (s.a >= 255) {
        d = {static_cast<std::uint8_t>(std::min(255u, s.r)),
             static_cast<std::uint8_t>(std::min(255u, s.g)),
             static_cast<std::uint8_t>(std::min(255u, s.b)), 255};
        return;
    }
    const unsigned k = 255 - s.a;
    d.r = static_cast<std::uint8_t>(std::min(255u, s.r + Div255(d.r * k)));
    d.g = static_cast<std::uint8_t>(std::min(255u, s.g + Div255(d.g * k)));
    d.b = static_cast<std::uint8_t>(std::min(255u, s.b + Div255(d.b * k)));
    d.a = static_cast<std::uint8_t>(std::min(255u, s.a + Div255(d.a * k)));
}

// `value` after `count` steps of `step`, wrapping as repeated 32-bit additions do.
inline std::int32_t Stepped(std::int32_t value, std::int32_t step, int count) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) +
                                     static_cast<std::uint32_t>(step) *
                                         static_cast<std::uint32_t>(count));
}

inline Rgba8 Scale(Rgba8 c, unsigned f) {
    return {(c.r * f) >> 8, (c.g * f) >> 8, (c.b * f) >> 8, (c.a * f) >> 8};
}

inline Rgba8 Grey(Rgba8 c) {
    // Rec. 601 luminance weights: 0.299, 0.587, 0.114 in 256ths.
    const unsigned l = (77 * c.r + 150 * c.g + 29 * c.b) >> 8;
    return {l, l, l, c.a};
}

// Tint factors (0..256) for premultiplied channels: rgb carry the tint's alpha too.
struct TintFactors {
    unsigned r, g, b, a;
    bool identity;
};
TintFactors MakeTint(Color c) {
    const float a = Clamp01(c.a);
    TintFactors t{Factor(c.r * a), Factor(c.g * a), Factor(c.b * a), Factor(a), false};
    t.identity = t.r == 256 && t.g == 256 && t.b == 256 && t.a == 256;
    return t;
}

// The rows of a picture a draw samples: all of them, or a band of them read alone.
struct PictureRows {
    const Pixel* pixels = nullptr;  // row `first`
    int first = 0;
    int width = 0;  // of the whole picture
    int height = 0;
    [[nodiscard]] const Pixel* row(int y) const {
        return pixels + static_cast<std::ptrdiff_t>(y - first) * width;
    }
};

// How many target rows a picture drawn by rows is drawn in at a time.
constexpr int kRowBand = 32;

// Bilinear sample of premultiplied pixels at continuous source position (x, y) (pixel centres
// at +0.5), clamped to the region [minX, maxX] x [minY, maxY] of pixel centres (minX, minY >= 0.5).
inline Rgba8 Sample(const PictureRows& bm, float x, float y, float minX, float minY, float maxX,
                    float maxY) {
    x = std::min(std::max(x, minX), maxX) - 0.5f;
    y = std::min(std::max(y, minY), maxY) - 0.5f;
    const auto fx = static_cast<unsigned>(x * 256.0f);
    const auto fy = static_cast<unsigned>(y * 256.0f);
    const int x0 = static_cast<int>(fx >> 8);
    const int y0 = static_cast<int>(fy >> 8);
    const unsigned tx = fx & 255;
    const unsigned ty = fy & 255;
    const int x1 = std::min(bm.width - 1, x0 + 1);
    const int y1 = std::min(bm.height - 1, y0 + 1);
    const Pixel* r0 = bm.row(y0);
    const Pixel* r1 = bm.row(y1);
    const Pixel p00 = r0[x0], p10 = r0[x1], p01 = r1[x0], p11 = r1[x1];
    const unsigned w00 = (256 - tx) * (256 - ty), w10 = tx * (256 - ty), w01 = (256 - tx) * ty,
                   w11 = tx * ty;
    const auto mix = [&](unsigned a, unsigned b, unsigned c, unsigned d) {
        return (a * w00 + b * w10 + c * w01 + d * w11 + 32768) >> 16;
    };
    return {mix(p00.r, p10.r, p01.r, p11.r), mix(p00.g, p10.g, p01.g, p11.g),
            mix(p00.b, p10.b, p01.b, p11.b), mix(p00.a, p10.a, p01.a, p11.a)};
}

inline unsigned SampleMask(const std::vector<std::uint8_t>& mask, int w, int h, float x, float y) {
    x -= 0.5f;
    y -= 0.5f;
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const auto tx = static_cast<unsigned>((x - static_cast<float>(x0)) * 256.0f);
    const auto ty = static_cast<unsigned>((y - static_cast<float>(y0)) * 256.0f);
    auto at = [&](int px, int py) -> unsigned {
        if (px < 0 || py < 0 || px >= w || py >= h) {
            return 0;
        }
        return mask[static_cast<std::size_t>(py) * w + px];
    };
    return ((at(x0, y0) * (256 - tx) + at(x0 + 1, y0) * tx) * (256 - ty) +
            (at(x0, y0 + 1) * (256 - tx) + at(x0 + 1, y0 + 1) * tx) * ty + 32768) >>
           16;
}

// Walks every target pixel whose centre may lie in the transformed local rectangle
// [0, w] x [0, h], giving the local coordinates of the pixel centre and the edge coverage.
// `toPixel` maps local units to target pixels. `clip` holds two boxes: the reference box
// (x0, y0, x1, y1: the clip of a whole-frame draw, which fixes where each row's walk starts) and
// the paint box (px0, py0, px1, py1) inside it: only pixels of the paint box change, and each gets
// exactly the value a whole-frame draw gives it.
// `span(row, base, t0, t1, l0, step)` shades the fully covered columns t0..t1 (inclusive) of a
// row, where column t has local coordinates l0 + t * step; `base` <= t0 is the first fully
// covered column of the row, from which incremental (fixed-point) stepping must start.
template <typename ClipT, typename Shade, typename Span>
void ScanQuad(Bitmap& target, const ClipT& clip, const Affine2& toPixel, float w, float h,
              Shade&& shade, Span&& span) {
    const int cx0 = clip.x0, cy0 = clip.y0, cx1 = clip.x1, cy1 = clip.y1;
    const Affine2 inv = toPixel.Inverse();
    if (inv.a == 0 && inv.b == 0 && inv.c == 0 && inv.d == 0) {
        return;
    }
    const Vec2 corners[4] = {toPixel.Apply({0, 0}), toPixel.Apply({w, 0}), toPixel.Apply({w, h}),
                             toPixel.Apply({0, h})};
    for (const Vec2 c : corners) {
        // A broken placement (NaN, infinities, absurd sizes) draws nothing.
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || std::fabs(c.x) > 1e7f ||
            std::fabs(c.y) > 1e7f) {
            return;
        }
    }
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2 c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    const int x0 = std::max(cx0, static_cast<int>(std::floor(minX)));
    const int y0 = std::max(cy0, static_cast<int>(std::floor(minY)));
    const int x1 = std::min(cx1, static_cast<int>(std::ceil(maxX)));
    const int y1 = std::min(cy1, static_cast<int>(std::ceil(maxY)));
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    // Rows and columns actually painted: the paint box inside the reference box. Columns are
    // counted from x0 either way, so a pixel gets the same value whatever part is painted.
    const int py0 = std::max(y0, clip.py0);
    const int py1 = std::min(y1, clip.py1);
    const int tMin = std::max(0, clip.px0 - x0);
    const int tMax = std::min(x1, clip.px1) - x0 - 1;
    if (py1 <= py0 || tMax < tMin) {
        return;
    }
    // Target pixels per local unit across each pair of edges, for edge coverage in pixels.
    const float kx = 1.0f / std::sqrt(inv.a * inv.a + inv.c * inv.c);
    const float ky = 1.0f / std::sqrt(inv.b * inv.b + inv.d * inv.d);
    const float ex = 0.5f / kx;  // half a pixel in local units, across each pair of edges
    const float ey = 0.5f / ky;
    for (int y = py0; y < py1; ++y) {
        // Along the row, local coordinates are linear in the column: l(x) = l0 + (x - x0) * step.
        const Vec2 l0 = inv.Apply({static_cast<float>(x0) + 0.5f, static_cast<float>(y) + 0.5f});
        // Columns (relative to x0) where lo <= l0 + t * step <= hi, narrowing [tLo, tHi].
        float outLo = 0.0f;
        float outHi = static_cast<float>(x1 - x0 - 1);
        float inLo = outLo;
        float inHi = outHi;
        const auto narrow = [](float start, float step, float lo, float hi, float& tLo,
                               float& tHi) {
            if (step == 0.0f) {
                if (start < lo || start > hi) {
                    tLo = 1.0f;
                    tHi = 0.0f;
                }
                return;
            }
            float a = (lo - start) / step;
            float b = (hi - start) / step;
            if (a > b) {
                std::swap(a, b);
            }
            tLo = std::max(tLo, a);
            tHi = std::min(tHi, b);
        };
        narrow(l0.x, inv.a, -ex, w + ex, outLo, outHi);
        narrow(l0.y, inv.b, -ey, h + ey, outLo, outHi);
        narrow(l0.x, inv.a, ex, w - ex, inLo, inHi);
        narrow(l0.y, inv.b, ey, h - ey, inLo, inHi);
        if (outHi < outLo) {
            continue;
        }
        // Whole columns: the outer span widened by one for rounding, the inner one narrowed.
        const int oa = std::max(0, static_cast<int>(std::floor(outLo)) - 1);
        const int ob = std::min(x1 - x0 - 1, static_cast<int>(std::ceil(outHi)) + 1);
        int ia = static_cast<int>(std::ceil(inLo + 1e-3f));
        int ib = static_cast<int>(std::floor(inHi - 1e-3f));
        if (inHi < inLo || ib < ia) {
            ia = ob + 1;
            ib = ob;
        }
        ia = std::max(ia, oa);
        ib = std::min(ib, ob);
        Pixel* row = target.row(y) + x0;
        const auto edge = [&](int t) WUMBLE_INLINE {
            const float lx = l0.x + static_cast<float>(t) * inv.a;
            const float ly = l0.y + static_cast<float>(t) * inv.b;
            const float cov = Clamp01(lx * kx + 0.5f) * Clamp01((w - lx) * kx + 0.5f) *
                              Clamp01(ly * ky + 0.5f) * Clamp01((h - ly) * ky + 0.5f);
            if (cov > 0.0f) {
                shade(row[t], lx, ly, cov);
            }
        };
        const int leftEnd = std::min(ia, ob + 1);
        for (int t = std::max(oa, tMin), end = std::min(leftEnd - 1, tMax); t <= end; ++t) {
            edge(t);
        }
        if (ia <= ib && std::max(ia, tMin) <= std::min(ib, tMax)) {
            span(row, ia, std::max(ia, tMin), std::min(ib, tMax), l0, Vec2{inv.a, inv.b});
        }
        for (int t = std::max({ib + 1, leftEnd, tMin}), end = std::min(ob, tMax); t <= end; ++t) {
            edge(t);
        }
    }
}

template <typename ClipT, typename Shade>
void ScanQuad(Bitmap& target, const ClipT& clip, const Affine2& toPixel, float w, float h,
              Shade&& shade) {
    ScanQuad(target, clip, toPixel, w, h, shade,
             [&](Pixel* row, int /*base*/, int t0, int t1, Vec2 l0, Vec2 step) WUMBLE_INLINE {
                 for (int t = t0; t <= t1; ++t) {
                     shade(row[t], l0.x + static_cast<float>(t) * step.x,
                           l0.y + static_cast<float>(t) * step.y, 1.0f);
                 }
             });
}

// Coverage of the shown part of a filled image at local point (lx, ly).
class FillMask {
  public:
    FillMask(const DrawImage& img, const Affine2& inv, float kx, float ky)
        : method_(img.fill), w_(img.rect.width), h_(img.rect.height), kx_(kx), ky_(ky) {
        amount_ = Clamp01(img.fillAmount);
        origin_ = img.fillOrigin;
        if (method_ != FillMethod::Radial360) {
            return;
        }
        // Directions in local units (normalised space stretched by the rect), y down.
        const Vec2 s = RadialStart(origin_);
        const float sign = img.fillClockwise ? 1.0f : -1.0f;
        const float ang = sign * amount_ * 2.0f * std::numbers::pi_v<float>;
        const Vec2 e{s.x * std::cos(ang) - s.y * std::sin(ang),
                     s.x * std::sin(ang) + s.y * std::cos(ang)};
        clockwise_ = img.fillClockwise;
        start_ = Line({s.x * w_, s.y * h_}, inv);
        end_ = Line({e.x * w_, e.y * h_}, inv);
        convex_ = amount_ <= 0.5f;
    }

    [[nodiscard]] float At(float lx, float ly) const {
        switch (method_) {
            case FillMethod::None:
                return 1.0f;
            case FillMethod::Horizontal:
                if (origin_ == FillOrigin::Right) {
                    return Clamp01((lx - (1 - amount_) * w_) * kx_ + 0.5f);
                }
                return Clamp01((amount_ * w_ - lx) * kx_ + 0.5f);
            case FillMethod::Vertical:
                if (origin_ == FillOrigin::Top) {
                    return Clamp01((amount_ * h_ - ly) * ky_ + 0.5f);
                }
                return Clamp01((ly - (1 - amount_) * h_) * ky_ + 0.5f);
            case FillMethod::Radial360: {
                if (amount_ >= 1.0f) {
                    return 1.0f;
                }
                if (amount_ <= 0.0f) {
                    return 0.0f;
                }
                const float qx = lx - w_ * 0.5f;
                const float qy = ly - h_ * 0.5f;
                // Signed pixel distance to each boundary ray's line, positive on the filled side.
                float ds = start_.Distance(qx, qy);
                float de = -end_.Distance(qx, qy);
                if (!clockwise_) {
                    ds = -ds;
                    de = -de;
                }
                const float cs = Clamp01(ds + 0.5f);
                const float ce = Clamp01(de + 0.5f);
                return convex_ ? std::min(cs, ce) : std::max(cs, ce);
            }
        }
        return 1.0f;
    }

  private:
    // The line through the centre along direction d: f(q) = cross(d^, q), scaled to pixels.
    struct Line {
        float dx = 1, dy = 0, k = 1;
        Line() = default;
        Line(Vec2 d, const Affine2& inv) {
            const float len = std::max(1e-6f, d.Length());
            dx = d.x / len;
            dy = d.y / len;
            // Gradient of f with respect to target pixels.
            const float gx = dx * inv.b - dy * inv.a;
            const float gy = dx * inv.d - dy * inv.c;
            k = 1.0f / std::max(1e-6f, std::sqrt(gx * gx + gy * gy));
        }
        [[nodiscard]] float Distance(float qx, float qy) const { return (dx * qy - dy * qx) * k; }
    };

    FillMethod method_;
    FillOrigin origin_ = FillOrigin::Left;
    float amount_ = 1.0f;
    float w_, h_, kx_, ky_;
    bool clockwise_ = true;
    bool convex_ = true;
    Line start_, end_;
};

// Maps a local coordinate along one axis of a 9-slice image to its source coordinate.
struct SliceAxis {
    float destLow = 0, highStart = 0;  // where the middle part begins and ends (local units)
    float size = 0, srcSize = 0;       // local size, source size in pixels
    float srcLow = 0;                  // source pixels of the low border
    float lowRatio = 0, midRatio = 0, highRatio = 0;  // source pixels per local unit per part
    [[nodiscard]] float Map(float l) const {
        if (l < destLow) {
            return l * lowRatio;
        }
        if (l > highStart) {
            return srcSize - (size - l) * highRatio;
        }
        return srcLow + (l - destLow) * midRatio;
    }
    // 0: low border, 1: middle, 2: high border; the source is linear in l within a part.
    [[nodiscard]] int Part(float l) const { return l < destLow ? 0 : (l > highStart ? 2 : 1); }
    [[nodiscard]] float Ratio(int part) const {
        return part == 0 ? lowRatio : (part == 2 ? highRatio : midRatio);
    }
};

SliceAxis MakeSliceAxis(float size, int low, int high, int srcSize, float ppu) {
    const auto [dl, dh] = SliceBordersOf(size, low, high, ppu);
    SliceAxis a;
    a.destLow = dl;
    a.highStart = size - dh;
    a.size = size;
    a.srcSize = static_cast<float>(srcSize);
    a.srcLow = static_cast<float>(low);
    a.lowRatio = dl > 0 ? static_cast<float>(low) / dl : 0.0f;
    a.highRatio = dh > 0 ? static_cast<float>(high) / dh : 0.0f;
    const float mid = size - dl - dh;
    a.midRatio = mid > 0 ? static_cast<float>(srcSize - low - high) / mid : 0.0f;
    return a;
}

}  // namespace

Bitmap HalfSize(const Bitmap& src) {
    const int w = std::max(1, src.width() / 2);
    const int h = std::max(1, src.height() / 2);
    Bitmap next(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int sx = std::min(src.width() - 1, x * 2);
            const int sy = std::min(src.height() - 1, y * 2);
            const int sx1 = std::min(src.width() - 1, sx + 1);
            const int sy1 = std::min(src.height() - 1, sy + 1);
            const Pixel a = src.at(sx, sy), b = src.at(sx1, sy), c = src.at(sx, sy1),
                        d = src.at(sx1, sy1);
            next.at(x, y) = {static_cast<std::uint8_t>((a.r + b.r + c.r + d.r + 2) / 4),
                             static_cast<std::uint8_t>((a.g + b.g + c.g + d.g + 2) / 4),
                             static_cast<std::uint8_t>((a.b + b.b + c.b + d.b + 2) / 4),
                             static_cast<std::uint8_t>((a.a + b.a + c.a + d.a + 2) / 4)};
        }
    }
    return next;
}

int HalfSizeLevel(const PixelRect& part, const Affine2& toPixel, float width, float height) {
    const Affine2 inv = toPixel.Inverse();
    const float kx = 1.0f / std::max(1e-9f, std::sqrt(inv.a * inv.a + inv.c * inv.c));
    const float ky = 1.0f / std::max(1e-9f, std::sqrt(inv.b * inv.b + inv.d * inv.d));
    const float texelsX = static_cast<float>(part.width) / width / kx;
    const float texelsY = static_cast<float>(part.height) / height / ky;
    const float rho = std::max(texelsX, texelsY);
    return rho >= 2.0f ? static_cast<int>(std::floor(std::log2(rho))) : 0;
}

const std::vector<Bitmap>& SoftwareRenderer::MipChain(const std::shared_ptr<const Bitmap>& bitmap) {
    auto it = mips_.find(bitmap.get());
    if (it != mips_.end() && it->second.owner.lock() == bitmap) {
        return it->second.levels;
    }
    if (mips_.size() > 512) {
        std::erase_if(mips_, [](const auto& kv) { return kv.second.owner.expired(); });
    }
    MipEntry entry;
    entry.owner = bitmap;
    entry.levels.emplace_back();  // level 0 is the bitmap itself
    // A picture read only to make its chain goes back: it is drawn from the chain.
    const bool away = !bitmap->resident();
    bitmap->Restore();
    const Bitmap* src = bitmap.get();
    while (src->width() > 1 || src->height() > 1) {
        entry.levels.push_back(HalfSize(*src));
        src = &entry.levels.back();
        if (entry.levels.size() > 12) {
            break;
        }
    }
    if (away) {
        bitmap->PutAway();
    }
    auto [pos, inserted] = mips_.insert_or_assign(bitmap.get(), std::move(entry));
    (void)inserted;
    return pos->second.levels;
}

namespace {

// The whole pixels a quad of w x h local units placed by `toPixel` may touch; empty for a broken
// placement (the scan draws nothing then either).
PixelRect QuadBounds(const Affine2& toPixel, float w, float h) {
    const Vec2 corners[4] = {toPixel.Apply({0, 0}), toPixel.Apply({w, 0}), toPixel.Apply({w, h}),
                             toPixel.Apply({0, h})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2 c : corners) {
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || std::fabs(c.x) > 1e7f ||
            std::fabs(c.y) > 1e7f) {
            return {};
        }
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    const int x0 = static_cast<int>(std::floor(minX));
    const int y0 = static_cast<int>(std::floor(minY));
    const int x1 = static_cast<int>(std::ceil(maxX));
    const int y1 = static_cast<int>(std::ceil(maxY));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The part of the sprite's bitmap a draw samples: its rect cut to the bitmap.
PixelRect SampledPart(const Sprite& sprite) {
    return Intersect(sprite.rect, {0, 0, sprite.bitmap->width(), sprite.bitmap->height()});
}

// Target pixels per local unit across each pair of edges of a quad placed by `toPixel`.
Vec2 PixelsPerUnit(const Affine2& toPixel) {
    const Affine2 inv = toPixel.Inverse();
    return {1.0f / std::max(1e-9f, std::sqrt(inv.a * inv.a + inv.c * inv.c)),
            1.0f / std::max(1e-9f, std::sqrt(inv.b * inv.b + inv.d * inv.d))};
}

// The level of the half-size chain an image's draw samples (before the chain's own length
// bounds it): 0 for sliced draws and for draws of fewer than two texels per pixel.
int ChainLevel(const DrawImage& img, const PixelRect& part, Vec2 pixelsPerUnit) {
    if (img.sliced && img.sprite->border.any()) {
        return 0;
    }
    const float texelsX = static_cast<float>(part.width) / img.rect.width / pixelsPerUnit.x;
    const float texelsY = static_cast<float>(part.height) / img.rect.height / pixelsPerUnit.y;
    const float rho = std::max(texelsX, texelsY);
    return rho >= 2.0f ? static_cast<int>(std::floor(std::log2(rho))) : 0;
}

// How far short of a region's edge a hiding image's edge may end, in pixels. A pixel centre
// half a pixel inside every edge has full coverage; the scan's coverage of the pixels along an
// edge is the product of up to four edge factors, which rounds to full while it is within
// 0.5 / 256 of one, so this slack, with the float error of the placement, still gives them full
// coverage.
constexpr float kHidingSlack = 1e-4f;

// Whether the image, drawn under `clip`, paints every pixel of `paint` with full coverage and
// a tint of full alpha: the pixels come out opaque when its picture is opaque (or it has none).
bool MayHide(const DrawImage& img, float scale, const PixelRect& clip, const PixelRect& paint) {
    if (img.fill != FillMethod::None || MakeTint(img.tint).a != 256 || scale <= 0 ||
        img.rect.width <= 0 || img.rect.height <= 0 || !(Intersect(clip, paint) == paint)) {
        return false;
    }
    const Affine2 toPixel = Affine2::Scale({scale, scale}) * img.Placement();
    if (toPixel.b != 0.0f || toPixel.c != 0.0f) {
        return false;
    }
    const Vec2 p0 = toPixel.Apply({0, 0});
    const Vec2 p1 = toPixel.Apply({img.rect.width, img.rect.height});
    if (!std::isfinite(p0.x) || !std::isfinite(p0.y) || !std::isfinite(p1.x) ||
        !std::isfinite(p1.y) || std::fabs(p0.x) > 1e7f || std::fabs(p0.y) > 1e7f ||
        std::fabs(p1.x) > 1e7f || std::fabs(p1.y) > 1e7f) {
        return false;
    }
    const auto x = std::minmax(p0.x, p1.x);
    const auto y = std::minmax(p0.y, p1.y);
    return x.first <= static_cast<float>(paint.x) + kHidingSlack &&
           y.first <= static_cast<float>(paint.y) + kHidingSlack &&
           x.second >= static_cast<float>(paint.x + paint.width) - kHidingSlack &&
           y.second >= static_cast<float>(paint.y + paint.height) - kHidingSlack;
}

}  // namespace

bool SoftwareRenderer::Opaque(const std::shared_ptr<const Bitmap>& bitmap, bool staysRead) {
    const auto it = opaque_.find(bitmap.get());
    if (it != opaque_.end() && it->second.owner.lock() == bitmap) {
        return it->second.opaque;
    }
    if (opaque_.size() > 512) {
        std::erase_if(opaque_, [](const auto& kv) { return kv.second.owner.expired(); });
    }
    const bool away = !bitmap->resident();
    const auto opaqueRun = [](const Pixel* pixels, std::size_t count) {
        return std::all_of(pixels, pixels + count, [](Pixel p) { return p.a == 255; });
    };
    bool opaque = !bitmap->empty();
    if (away && DrawnByRows(*bitmap)) {
        // Looked at band by band, as its draw reads it: it is never held whole.
        std::vector<Pixel, PixelAllocator<Pixel>> band;
        for (int y = 0; opaque && y < bitmap->height(); y += kRowBand) {
            const int count = std::min(kRowBand, bitmap->height() - y);
            band.resize(static_cast<std::size_t>(count) *
                        static_cast<std::size_t>(bitmap->width()));
            if (!bitmap->ReadRows(y, count, band.data())) {
                return Opaque(bitmap, staysRead);  // read whole from now on
            }
            opaque = opaqueRun(band.data(), band.size());
        }
    } else {
        bitmap->Restore();
        opaque =
            opaque && opaqueRun(bitmap->data(), static_cast<std::size_t>(bitmap->width()) *
                                                    static_cast<std::size_t>(bitmap->height()));
        if (away && !staysRead) {
            bitmap->PutAway();
        }
    }
    opaque_.insert_or_assign(bitmap.get(), OpaqueEntry{bitmap, opaque});
    return opaque;
}

std::size_t SoftwareRenderer::FirstShown(std::span<const DrawCommand> commands, float scale,
                                         const PixelRect& whole, const PixelRect& paint,
                                         std::size_t first, std::size_t end) {
    coverCandidates_.clear();
    clipStack_.clear();
    clipStack_.push_back(whole);
    const std::size_t stop = std::min(end, commands.size());
    for (std::size_t i = 0; i < stop; ++i) {
        const DrawCommand& command = commands[i];
        if (const auto* push = std::get_if<PushClip>(&command)) {
            clipStack_.push_back(PushedClip(clipStack_.back(), *push, scale));
        } else if (std::holds_alternative<PopClip>(command)) {
            if (clipStack_.size() > 1) {
                clipStack_.pop_back();
            }
        } else if (const auto* image = std::get_if<DrawImage>(&command);
                   image != nullptr && i >= first &&
                   MayHide(*image, scale, clipStack_.back(), paint)) {
            coverCandidates_.push_back(i);
        }
    }
    // From the last one down: every candidate looked at here is drawn, so reading its picture
    // to learn its alpha costs nothing the draw would not.
    for (auto it = coverCandidates_.rbegin(); it != coverCandidates_.rend(); ++it) {
        const DrawImage& image = std::get<DrawImage>(commands[*it]);
        if (!image.sprite || !image.sprite->valid()) {
            return *it;
        }
        const PixelRect part = SampledPart(*image.sprite);
        if (IsEmpty(part)) {
            continue;
        }
        // A picture the draw samples itself is read for it anyway; one drawn from its chain
        // is put away again.
        const Affine2 toPixel = Affine2::Scale({scale, scale}) * image.Placement();
        const bool sampled = ChainLevel(image, part, PixelsPerUnit(toPixel)) == 0;
        if (Opaque(image.sprite->bitmap, sampled)) {
            return *it;
        }
    }
    return first;
}

PixelRect SoftwareRenderer::Bounds(const DrawCommand& command, float scale, const PixelRect& clip) {
    PixelRect bounds;
    if (const auto* img = std::get_if<DrawImage>(&command)) {
        if (img->rect.width <= 0 || img->rect.height <= 0 || img->tint.a <= 0 || scale <= 0 ||
            (img->fill != FillMethod::None && img->fillAmount <= 0)) {
            return {};
        }
        bounds = QuadBounds(Affine2::Scale({scale, scale}) * img->Placement(), img->rect.width,
                            img->rect.height);
    } else if (const auto* text = std::get_if<DrawText>(&command)) {
        const TextPlacement placement = PlaceText(*text, scale);
        if (!placement.image) {
            return {};
        }
        if (placement.transformed) {
            bounds = QuadBounds(placement.toPixel, static_cast<float>(placement.image->width),
                                static_cast<float>(placement.image->height));
        } else {
            bounds = {placement.origin.x, placement.origin.y, placement.image->width,
                      placement.image->height};
        }
    }
    return Intersect(bounds, clip);
}

PixelRect SoftwareRenderer::PushedClip(const PixelRect& top, const PushClip& push, float scale) {
    // Clip edges snap to the nearest pixel boundary.
    const auto snap = [&](float v) { return static_cast<int>(std::floor(v * scale + 0.5f)); };
    const int x0 = std::max(snap(push.rect.x), top.x);
    const int y0 = std::max(snap(push.rect.y), top.y);
    const int x1 = std::max(x0, std::min(snap(push.rect.x + push.rect.width), top.x + top.width));
    const int y1 = std::max(y0, std::min(snap(push.rect.y + push.rect.height), top.y + top.height));
    return {x0, y0, x1 - x0, y1 - y0};
}

void SoftwareRenderer::Render(const DrawList& list, Bitmap& target, float scale,
                              std::optional<Color> clear) {
    if (clear) {
        target.Fill(*clear);
    }
    RenderRegion(list, target, scale, {0, 0, target.width(), target.height()});
}

void SoftwareRenderer::RenderRegion(const DrawList& list, Bitmap& target, float scale,
                                    const PixelRect& region, std::size_t first, std::size_t end) {
    const PixelRect whole{0, 0, target.width(), target.height()};
    const PixelRect paint = Intersect(region, whole);
    if (paint.width <= 0 || paint.height <= 0) {
        return;
    }
    const auto commands = list.commands();
    const std::size_t shown = FirstShown(commands, scale, whole, paint, first, end);
    clipStack_.clear();
    clipStack_.push_back(whole);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const DrawCommand& command = commands[i];
        if (const auto* push = std::get_if<PushClip>(&command)) {
            clipStack_.push_back(PushedClip(clipStack_.back(), *push, scale));
            continue;
        }
        if (std::holds_alternative<PopClip>(command)) {
            // An unmatched pop keeps the target's own bounds.
            if (clipStack_.size() > 1) {
                clipStack_.pop_back();
            }
            continue;
        }
        if (i < shown || i >= end) {
            continue;
        }
        const PixelRect& top = clipStack_.back();
        const PixelRect inside = Intersect(top, paint);
        if (inside.width <= 0 || inside.height <= 0) {
            continue;
        }
        const Clip clip{top.x,    top.y,    top.x + top.width,       top.y + top.height,
                        inside.x, inside.y, inside.x + inside.width, inside.y + inside.height};
        if (const auto* image = std::get_if<DrawImage>(&command)) {
            DrawImageClipped(*image, target, scale, clip);
        } else if (const auto* text = std::get_if<DrawText>(&command)) {
            DrawTextClipped(*text, target, scale, clip);
        }
    }
}

Bitmap SoftwareRenderer::RenderFrame(const DrawList& list, Vec2 designSize, float scale,
                                     Color clear) {
    Bitmap frame(static_cast<int>(std::lround(designSize.x * scale)),
                 static_cast<int>(std::lround(designSize.y * scale)));
    Render(list, frame, scale, clear);
    return frame;
}

void SoftwareRenderer::Draw(const DrawImage& image, Bitmap& target, float scale) {
    const int w = target.width();
    const int h = target.height();
    DrawImageClipped(image, target, scale, {0, 0, w, h, 0, 0, w, h});
}

void SoftwareRenderer::Draw(const DrawText& text, Bitmap& target, float scale) {
    const int w = target.width();
    const int h = target.height();
    DrawTextClipped(text, target, scale, {0, 0, w, h, 0, 0, w, h});
}

bool SoftwareRenderer::DrawnByRows(const Bitmap& bitmap) const {
    return readsRows_ && !bitmap.resident() && bitmap.canReadRows() &&
           bitmap.byteSize() >= kRowReadPixelBytes;
}

void SoftwareRenderer::DrawImageClipped(const DrawImage& img, Bitmap& target, float scale,
                                        const Clip& clip) {
    const float w = img.rect.width;
    const float h = img.rect.height;
    if (w <= 0 || h <= 0 || img.tint.a <= 0 || scale <= 0) {
        return;
    }
    if (img.fill != FillMethod::None && img.fillAmount <= 0) {
        return;
    }
    const Affine2 toPixel = Affine2::Scale({scale, scale}) * img.Placement();
    const Affine2 inv = toPixel.Inverse();
    const float kx = 1.0f / std::max(1e-9f, std::sqrt(inv.a * inv.a + inv.c * inv.c));
    const float ky = 1.0f / std::max(1e-9f, std::sqrt(inv.b * inv.b + inv.d * inv.d));
    const FillMask fill(img, inv, kx, ky);
    const bool filled = img.fill != FillMethod::None;
    const TintFactors tint = MakeTint(img.tint);
    const bool grey = img.grey;

    if (!img.sprite || !img.sprite->valid()) {
        Rgba8 c{std::min(255u, tint.r * 255 / 256), std::min(255u, tint.g * 255 / 256),
                std::min(255u, tint.b * 255 / 256), std::min(255u, tint.a * 255 / 256)};
        if (grey) {
            c = Grey(c);
        }
        ScanQuad(target, clip, toPixel, w, h,
                 [&](Pixel& d, float lx, float ly, float cov) WUMBLE_INLINE {
                     if (filled) {
                         cov *= fill.At(lx, ly);
                     }
                     BlendOver(d, cov >= 1.0f ? c : Scale(c, Factor(cov)));
                 });
        return;
    }

    const Sprite& sprite = *img.sprite;
    // A sub-rect reaching outside its bitmap is cut to the bitmap; sampling never leaves it.
    const PixelRect sr = SampledPart(sprite);
    if (IsEmpty(sr)) {
        return;
    }
    const bool sliced = img.sliced && sprite.border.any();
    // Source texels per target pixel decide the level of the half-size chain.
    int level = ChainLevel(img, sr, {kx, ky});
    const Bitmap* source = sprite.bitmap.get();
    float levelScale = 1.0f;
    if (level > 0) {
        const auto& chain = MipChain(sprite.bitmap);
        level = std::min(level, static_cast<int>(chain.size()) - 1);
        if (level > 0) {
            source = &chain[static_cast<std::size_t>(level)];
            levelScale = 1.0f / static_cast<float>(1 << level);
        }
    }
    // A large picture put away is drawn band by band from its rows (SetReadsRows), unsliced:
    // the rows a band samples follow from its corners.
    const bool byRows = !sliced && source == sprite.bitmap.get() && DrawnByRows(*source);
    if (source == sprite.bitmap.get() && !byRows) {
        source->Restore();
    }
    const float rx0 = static_cast<float>(sr.x) * levelScale;
    const float ry0 = static_cast<float>(sr.y) * levelScale;
    const float rw = static_cast<float>(sr.width) * levelScale;
    const float rh = static_cast<float>(sr.height) * levelScale;
    const float minX = rx0 + 0.5f, minY = ry0 + 0.5f;
    const float maxX = std::max(minX, rx0 + rw - 0.5f);
    const float maxY = std::max(minY, ry0 + rh - 0.5f);
    const SliceAxis ax =
        MakeSliceAxis(w, sprite.border.left, sprite.border.right, sr.width, sprite.pixelsPerUnit);
    const SliceAxis ay =
        MakeSliceAxis(h, sprite.border.top, sprite.border.bottom, sr.height, sprite.pixelsPerUnit);
    const float ux = rw / w;
    const float uy = rh / h;
    // Draws the paint box sampling `picture`, a const copy the per-pixel code may keep in
    // registers.
    const auto scan = [&](const PictureRows picture, const Clip& paint) {
        const auto shade = [&](Pixel& d, float lx, float ly, float cov) WUMBLE_INLINE {
            if (filled) {
                cov *= fill.At(lx, ly);
                if (cov <= 0.0f) {
                    return;
                }
            }
            float sx = 0;
            float sy = 0;
            if (sliced) {
                sx = rx0 + ax.Map(lx);
                sy = ry0 + ay.Map(ly);
            } else {
                sx = rx0 + lx * ux;
                sy = ry0 + ly * uy;
            }
            Rgba8 c = Sample(picture, sx, sy, minX, minY, maxX, maxY);
            if (!tint.identity) {
                c = {(c.r * tint.r) >> 8, (c.g * tint.g) >> 8, (c.b * tint.b) >> 8,
                     (c.a * tint.a) >> 8};
            }
            if (grey) {
                c = Grey(c);
            }
            BlendOver(d, cov >= 1.0f ? c : Scale(c, Factor(cov)));
        };
        if (filled) {
            ScanQuad(target, paint, toPixel, w, h, shade);
            return;
        }
        // Fully covered runs sample in 16.16 fixed point, kept free of per-pixel float work.
        const auto fixed = [](float v) { return static_cast<std::int32_t>(v * 65536.0f); };
        const std::int32_t fMinX = fixed(minX - 0.5f), fMinY = fixed(minY - 0.5f);
        const std::int32_t fMaxX = fixed(maxX - 0.5f), fMaxY = fixed(maxY - 0.5f);
        const int lastX = source->width() - 1;
        const int lastY = source->height() - 1;
        // The two source rows a sample at source row fy (16.16) blends, and the weight between
        // them: the same for every sample of an unrotated run.
        struct SampledRows {
            const Pixel* r0;
            const Pixel* r1;
            unsigned ty;
        };
        const auto rowsAt = [&](std::int32_t fy) WUMBLE_INLINE {
            const std::int32_t cy = std::min(std::max(fy, fMinY), fMaxY);
            const int y0 = cy >> 16;
            return SampledRows{picture.row(y0), picture.row(std::min(lastY, y0 + 1)),
                               static_cast<unsigned>(cy >> 8) & 255u};
        };
        const auto sampleRows = [&](const SampledRows& rows, std::int32_t fx) WUMBLE_INLINE {
            const std::int32_t cx = std::min(std::max(fx, fMinX), fMaxX);
            const int x0 = cx >> 16;
            const unsigned tx = static_cast<unsigned>(cx >> 8) & 255u;
            const int x1 = std::min(lastX, x0 + 1);
            // Each channel in a 16-bit lane, a column's top and bottom texels side by side:
            // 8-bit values times weights of at most 256 stay inside their lanes.
            Texels8 left8;
            Texels8 right8;
            std::memcpy(&left8, &rows.r0[x0], 4);
            std::memcpy(reinterpret_cast<char*>(&left8) + 4, &rows.r1[x0], 4);
            std::memcpy(&right8, &rows.r0[x1], 4);
            std::memcpy(reinterpret_cast<char*>(&right8) + 4, &rows.r1[x1], 4);
            const auto left = __builtin_convertvector(left8, Lanes8);
            const auto right = __builtin_convertvector(right8, Lanes8);
            const auto wx = static_cast<std::uint16_t>(tx);
            const Lanes8 across = (left * static_cast<std::uint16_t>(256 - wx) + right * wx) >> 8;
            Lanes4 top;
            Lanes4 bottom;
            std::memcpy(&top, &across, 8);
            std::memcpy(&bottom, reinterpret_cast<const char*>(&across) + 8, 8);
            const auto wy = static_cast<std::uint16_t>(rows.ty);
            const Lanes4 v = (top * static_cast<std::uint16_t>(256 - wy) + bottom * wy) >> 8;
            Rgba8 c{v[0], v[1], v[2], v[3]};
            if (!tint.identity) {
                c = {(c.r * tint.r) >> 8, (c.g * tint.g) >> 8, (c.b * tint.b) >> 8,
                     (c.a * tint.a) >> 8};
            }
            if (grey) {
                c = Grey(c);
            }
            return c;
        };
        const auto sampleFixed = [&](std::int32_t fx, std::int32_t fy)
                                     WUMBLE_INLINE { return sampleRows(rowsAt(fy), fx); };
        if (sliced) {
            ScanQuad(target, paint, toPixel, w, h, shade,
                     [&](Pixel* row, int base, int t0, int t1, Vec2 l0, Vec2 step) WUMBLE_INLINE {
                         if (step.y != 0.0f) {
                             // Rotated: map every pixel.
                             for (int t = t0; t <= t1; ++t) {
                                 const float lx = l0.x + static_cast<float>(t) * step.x;
                                 const float ly = l0.y + static_cast<float>(t) * step.y;
                                 BlendOver(row[t], sampleFixed(fixed(rx0 + ax.Map(lx) - 0.5f),
                                                               fixed(ry0 + ay.Map(ly) - 0.5f)));
                             }
                             return;
                         }
                         // Along an unrotated row the source x is linear within each of the three
                         // parts: step through each part in fixed point.
                         const SampledRows rows = rowsAt(fixed(ry0 + ay.Map(l0.y) - 0.5f));
                         const auto lxAt = [&](int t) {
                             return l0.x + static_cast<float>(t) * step.x;
                         };
                         // Runs start where a whole-frame draw starts them, so that each run's
                         // fixed-point steps land on the same source positions.
                         int t = base;
                         while (t <= t1) {
                             const int part = ax.Part(lxAt(t));
                             int end = t;
                             while (end < t1 && ax.Part(lxAt(end + 1)) == part) {
                                 // Runs are long; jump ahead by halves of what is left.
                                 int jump = std::max(1, (t1 - end) / 2);
                                 while (jump > 1 && ax.Part(lxAt(end + jump)) != part) {
                                     jump /= 2;
                                 }
                                 end += jump;
                             }
                             const float ratio = ax.Ratio(part);
                             std::int32_t fx = fixed(rx0 + ax.Map(lxAt(t)) - 0.5f);
                             const std::int32_t dfx = fixed(ratio * step.x);
                             if (t < t0) {
                                 fx = Stepped(fx, dfx, std::min(t0, end + 1) - t);
                                 t = std::min(t0, end + 1);
                             }
                             for (; t <= end; ++t, fx += dfx) {
                                 BlendOver(row[t], sampleRows(rows, fx));
                             }
                         }
                     });
            return;
        }
        ScanQuad(target, paint, toPixel, w, h, shade,
                 [&](Pixel* row, int base, int t0, int t1, Vec2 l0, Vec2 step) WUMBLE_INLINE {
                     std::int32_t fx =
                         fixed(rx0 + (l0.x + static_cast<float>(base) * step.x) * ux - 0.5f);
                     std::int32_t fy =
                         fixed(ry0 + (l0.y + static_cast<float>(base) * step.y) * uy - 0.5f);
                     const std::int32_t dfx = fixed(step.x * ux);
                     const std::int32_t dfy = fixed(step.y * uy);
                     fx = Stepped(fx, dfx, t0 - base);
                     fy = Stepped(fy, dfy, t0 - base);
                     if (dfx == 65536 && dfy == 0 && (fx & 0xFFFF) == 0 && (fy & 0xFFFF) == 0 &&
                         fy >= fMinY && fy <= fMaxY) {
                         // Texel centres on pixel centres at one texel per pixel: a plain copy.
                         const Pixel* line = picture.row(fy >> 16);
                         for (int t = t0; t <= t1; ++t, fx += dfx) {
                             const Pixel p = line[std::min(std::max(fx, fMinX), fMaxX) >> 16];
                             Rgba8 c{p.r, p.g, p.b, p.a};
                             if (!tint.identity) {
                                 c = {(c.r * tint.r) >> 8, (c.g * tint.g) >> 8, (c.b * tint.b) >> 8,
                                      (c.a * tint.a) >> 8};
                             }
                             if (grey) {
                                 c = Grey(c);
                             }
                             BlendOver(row[t], c);
                         }
                         return;
                     }
                     if (dfy == 0) {
                         const SampledRows rows = rowsAt(fy);
                         for (int t = t0; t <= t1; ++t, fx += dfx) {
                             BlendOver(row[t], sampleRows(rows, fx));
                         }
                         return;
                     }
                     for (int t = t0; t <= t1; ++t, fx += dfx, fy += dfy) {
                         BlendOver(row[t], sampleFixed(fx, fy));
                     }
                 });
    };
    if (!byRows) {
        scan({source->data(), 0, source->width(), source->height()}, clip);
        return;
    }
    // The picture's target rows inside the paint box, band by band: each band reads the rows
    // its corners reach (a row more on each side for the bilinear neighbours and the
    // fixed-point steps) and paints only its own rows, which then get what a whole draw gives.
    float top = 1e9f;
    float bottom = -1e9f;
    float left = 1e9f;
    float right = -1e9f;
    for (const Vec2 corner : {Vec2{0, 0}, Vec2{w, 0}, Vec2{w, h}, Vec2{0, h}}) {
        const Vec2 p = toPixel.Apply(corner);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
    }
    const int bandX0 = std::max(clip.px0, static_cast<int>(std::floor(left)));
    const int bandX1 = std::min(clip.px1, static_cast<int>(std::ceil(right)));
    const int bandY0 = std::max(clip.py0, static_cast<int>(std::floor(top)));
    const int bandY1 = std::min(clip.py1, static_cast<int>(std::ceil(bottom)));
    std::vector<Pixel, PixelAllocator<Pixel>> band;
    for (int y = bandY0; y < bandY1 && bandX0 < bandX1; y += kRowBand) {
        Clip part = clip;
        part.py0 = y;
        part.py1 = std::min(bandY1, y + kRowBand);
        float lo = 1e9f;
        float hi = -1e9f;
        for (const int cx : {bandX0, bandX1}) {
            for (const int cy : {part.py0, part.py1}) {
                const float sy =
                    ry0 + inv.Apply({static_cast<float>(cx), static_cast<float>(cy)}).y * uy;
                lo = std::min(lo, sy);
                hi = std::max(hi, sy);
            }
        }
        lo = std::clamp(lo, minY, maxY);
        hi = std::clamp(hi, minY, maxY);
        const int first = std::max(0, static_cast<int>(std::floor(lo - 0.5f)) - 1);
        const int last =
            std::min(source->height() - 1, static_cast<int>(std::floor(hi - 0.5f)) + 2);
        band.resize(static_cast<std::size_t>(last - first + 1) *
                    static_cast<std::size_t>(source->width()));
        if (!source->ReadRows(first, last - first + 1, band.data())) {
            // The rows cannot be had alone: the whole picture paints what is left.
            source->Restore();
            part.py1 = clip.py1;
            scan({source->data(), 0, source->width(), source->height()}, part);
            return;
        }
        scan({band.data(), first, source->width(), source->height()}, part);
    }
}

std::shared_ptr<const TextImage> SoftwareRenderer::LayoutText(const DrawText& text, float scale,
                                                              Vec2& blockOffset) {
    if (text.text.empty() || text.color.a <= 0 || scale <= 0) {
        return nullptr;
    }
    if (fonts_ == nullptr) {
        if (!warnedNoFonts_) {
            log::Warn("Texts are not drawn: no fonts");
            warnedNoFonts_ = true;
        }
        return nullptr;
    }
    int pixelSize = std::max(1, static_cast<int>(std::lround(text.fontSize * scale)));
    const int boxW = static_cast<int>(std::floor(text.rect.width * scale));
    const int boxH = static_cast<int>(std::floor(text.rect.height * scale));
    if (text.shrinkToFit) {
        const int minSize = std::max(1, static_cast<int>(std::lround(text.minFontSize * scale)));
        pixelSize = fonts_->FitSize(text.text, pixelSize, minSize, text.bold, text.wrap, boxW, boxH,
                                    text.lineSpacing);
    }
    TextRequest& request = textRequest_;
    request.text.assign(text.text);
    request.pixelSize = pixelSize;
    request.bold = text.bold;
    request.wrapWidth = text.wrap ? std::max(1, boxW) : 0;
    request.align = text.hAlign;
    request.outline =
        text.outline ? std::max(0, static_cast<int>(std::lround(text.outline->width * scale))) : 0;
    request.lineSpacing = text.lineSpacing;
    std::shared_ptr<const TextImage> image = fonts_->Render(request);
    if (!image || image->width <= 0) {
        return nullptr;
    }
    // Block placement inside the rect, in pixels relative to the rect's top-left.
    const float rectW = text.rect.width * scale;
    const float rectH = text.rect.height * scale;
    float bx = 0;
    float by = 0;
    switch (text.hAlign) {
        case HAlign::Left:
            break;
        case HAlign::Center:
            bx = (rectW - static_cast<float>(image->blockWidth)) * 0.5f;
            break;
        case HAlign::Right:
            bx = rectW - static_cast<float>(image->blockWidth);
            break;
    }
    switch (text.vAlign) {
        case VAlign::Top:
            break;
        case VAlign::Middle:
            by = (rectH - static_cast<float>(image->blockHeight)) * 0.5f;
            break;
        case VAlign::Bottom:
            by = rectH - static_cast<float>(image->blockHeight);
            break;
    }
    blockOffset = {bx, by};
    return image;
}

TextPlacement SoftwareRenderer::PlaceText(const DrawText& text, float scale) {
    TextPlacement placement;
    Vec2 offset;
    placement.image = LayoutText(text, scale, offset);
    if (!placement.image) {
        return placement;
    }
    const float pad = static_cast<float>(placement.image->pad);
    if (!text.transform) {
        placement.origin = {static_cast<int>(std::lround(text.rect.x * scale + offset.x - pad)),
                            static_cast<int>(std::lround(text.rect.y * scale + offset.y - pad))};
        placement.toPixel = Affine2::Translate(
            {static_cast<float>(placement.origin.x), static_cast<float>(placement.origin.y)});
        return placement;
    }
    placement.transformed = true;
    const Affine2 imageToRect =
        Affine2::Translate({(offset.x - pad) / scale, (offset.y - pad) / scale}) *
        Affine2::Scale({1.0f / scale, 1.0f / scale});
    placement.toPixel = Affine2::Scale({scale, scale}) * *text.transform * imageToRect;
    return placement;
}

void SoftwareRenderer::DrawTextClipped(const DrawText& text, Bitmap& target, float scale,
                                       const Clip& clip) {
    const TextPlacement placement = PlaceText(text, scale);
    if (!placement.image) {
        return;
    }
    const TextImage* image = placement.image.get();
    const auto premultiplied = [](Color c) {
        const float a = Clamp01(c.a);
        return Rgba8{static_cast<unsigned>(Clamp01(c.r) * a * 255.0f + 0.5f),
                     static_cast<unsigned>(Clamp01(c.g) * a * 255.0f + 0.5f),
                     static_cast<unsigned>(Clamp01(c.b) * a * 255.0f + 0.5f),
                     static_cast<unsigned>(a * 255.0f + 0.5f)};
    };
    const Rgba8 fillColor = premultiplied(text.color);
    Rgba8 outlineColor{0, 0, 0, 0};
    if (text.outline) {
        outlineColor = premultiplied(
            text.outline->color.WithAlpha(text.outline->color.a * Clamp01(text.color.a)));
    }
    const bool hasOutline = !image->outline.empty();
    // Mask values are 0..255; as factors they become 0..256.
    auto shadePixel = [&](Pixel& d, unsigned fillCov, unsigned outlineCov) {
        if (hasOutline && outlineCov > 0) {
            BlendOver(d, Scale(outlineColor, outlineCov + (outlineCov >> 7)));
        }
        if (fillCov > 0) {
            BlendOver(d, Scale(fillColor, fillCov + (fillCov >> 7)));
        }
    };

    if (!placement.transformed) {
        // Axis-aligned at the laid-out size: glyph pixels land 1:1 on whole target pixels.
        const int ox = placement.origin.x;
        const int oy = placement.origin.y;
        const int x0 = std::max(clip.px0, ox);
        const int y0 = std::max(clip.py0, oy);
        const int x1 = std::min(clip.px1, ox + image->width);
        const int y1 = std::min(clip.py1, oy + image->height);
        for (int y = y0; y < y1; ++y) {
            Pixel* row = target.row(y);
            const std::size_t base = static_cast<std::size_t>(y - oy) * image->width;
            for (int x = x0; x < x1; ++x) {
                const std::size_t i = base + static_cast<std::size_t>(x - ox);
                shadePixel(row[x], image->fill[i], hasOutline ? image->outline[i] : 0u);
            }
        }
        return;
    }
    // Transformed: the image's pixels are local units of size 1/scale in the rect's space.
    const Affine2& toPixel = placement.toPixel;
    const float iw = static_cast<float>(image->width);
    const float ih = static_cast<float>(image->height);
    ScanQuad(
        target, clip, toPixel, iw, ih, [&](Pixel& d, float lx, float ly, float cov) WUMBLE_INLINE {
            const unsigned k = Factor(cov);
            const unsigned f = SampleMask(image->fill, image->width, image->height, lx, ly);
            const unsigned o =
                hasOutline ? SampleMask(image->outline, image->width, image->height, lx, ly) : 0u;
            shadePixel(d, (f * k) >> 8, (o * k) >> 8);
        });
}

}  // namespace engine
