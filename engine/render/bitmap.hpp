#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/color.hpp"

namespace engine {

// One pixel of a Bitmap, in memory order R, G, B, A (SDL_PIXELFORMAT_RGBA32).
struct Pixel {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
    friend constexpr bool operator==(Pixel, Pixel) = default;
};

// An RGBA8 image with PREMULTIPLIED alpha: every colour channel is already multiplied by alpha
// (r <= a, g <= a, b <= a). Premultiplied pixels blend with one multiply-add ("source over":
// dst = src + dst * (1 - src.a)) and filter without dark fringes. Rows are stored top to bottom
// without padding; (0, 0) is the top-left pixel.
class Bitmap {
  public:
    Bitmap() = default;
    // A bitmap of the given size, every pixel `fill` (transparent black by default). Negative sizes
    // count as 0.
    Bitmap(int width, int height, Pixel fill = {});

    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] bool empty() const { return width_ == 0 || height_ == 0; }

    [[nodiscard]] Pixel* data() { return pixels_.data(); }
    [[nodiscard]] const Pixel* data() const { return pixels_.data(); }
    [[nodiscard]] Pixel* row(int y) {
        return pixels_.data() + static_cast<std::size_t>(y) * width_;
    }
    [[nodiscard]] const Pixel* row(int y) const {
        return pixels_.data() + static_cast<std::size_t>(y) * width_;
    }
    // Unchecked access; callers keep 0 <= x < width, 0 <= y < height.
    [[nodiscard]] Pixel& at(int x, int y) { return row(y)[x]; }
    [[nodiscard]] const Pixel& at(int x, int y) const { return row(y)[x]; }

    void Fill(Pixel p);
    void Fill(Color c) { Fill(Premultiply(c)); }

    // The straight-alpha colour of a pixel (for tests and tools).
    [[nodiscard]] Color ColorAt(int x, int y) const { return Unpremultiply(at(x, y)); }

    // Colour conversions between straight floats and premultiplied bytes (rounded to nearest).
    [[nodiscard]] static Pixel Premultiply(Color c);
    [[nodiscard]] static Color Unpremultiply(Pixel p);

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Pixel> pixels_;
};

// Integer pixel rectangle inside a bitmap.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};

[[nodiscard]] constexpr bool IsEmpty(const PixelRect& r) {
    return r.width <= 0 || r.height <= 0;
}
// The common part of two rectangles (empty when they do not overlap).
[[nodiscard]] constexpr PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
    const int x0 = a.x > b.x ? a.x : b.x;
    const int y0 = a.y > b.y ? a.y : b.y;
    const int x1 = a.x + a.width < b.x + b.width ? a.x + a.width : b.x + b.width;
    const int y1 = a.y + a.height < b.y + b.height ? a.y + a.height : b.y + b.height;
    if (x1 <= x0 || y1 <= y0) {
        return {};
    }
    return {x0, y0, x1 - x0, y1 - y0};
}
// The smallest rectangle holding both; an empty one adds nothing.
[[nodiscard]] constexpr PixelRect Union(const PixelRect& a, const PixelRect& b) {
    if (IsEmpty(a)) {
        return b;
    }
    if (IsEmpty(b)) {
        return a;
    }
    const int x0 = a.x < b.x ? a.x : b.x;
    const int y0 = a.y < b.y ? a.y : b.y;
    const int x1 = a.x + a.width > b.x + b.width ? a.x + a.width : b.x + b.width;
    const int y1 = a.y + a.height > b.y + b.height ? a.y + a.height : b.y + b.height;
    return {x0, y0, x1 - x0, y1 - y0};
}

// Widths of the fixed border of a 9-slice sprite, in source pixels.
struct SliceBorder {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    [[nodiscard]] bool any() const { return left > 0 || top > 0 || right > 0 || bottom > 0; }
    friend constexpr bool operator==(const SliceBorder&, const SliceBorder&) = default;
};

// A drawable part of an immutable bitmap. Several sprites may share one bitmap (an atlas); the
// bitmap must not change once a sprite refers to it (the renderer caches scaled copies of it).
struct Sprite {
    std::shared_ptr<const Bitmap> bitmap;
    PixelRect rect;              // the part of the bitmap that is the sprite
    SliceBorder border;          // 9-slice borders; used when a draw asks for slicing
    float pixelsPerUnit = 1.0f;  // source pixels per design unit, for the size of sliced borders
    std::string name;

    // A sprite covering the whole bitmap.
    static Sprite Whole(std::shared_ptr<const Bitmap> bitmap, std::string name = {},
                        SliceBorder border = {});
    [[nodiscard]] bool valid() const {
        return bitmap != nullptr && rect.width > 0 && rect.height > 0;
    }
};

// Writes a PNG (straight alpha, as PNG requires). Returns false, and logs, when the file cannot be
// written or the bitmap is empty.
bool WritePng(const Bitmap& bitmap, const std::string& path);
// Encodes a PNG into memory; empty on failure.
std::vector<std::uint8_t> EncodePng(const Bitmap& bitmap);
// Encodes a PNG whose image data is not compressed (stored deflate blocks, no row filters): a
// larger file that decodes at the speed of a copy, for pictures read at every start.
std::vector<std::uint8_t> EncodeStoredPng(const Bitmap& bitmap);
// Reads a PNG (or any format stb_image reads) into a premultiplied bitmap; nullopt, and a log
// line, when the file is missing or not an image.
std::optional<Bitmap> ReadPng(const std::string& path);
std::optional<Bitmap> DecodeImage(const std::uint8_t* data, std::size_t size);

}  // namespace engine
