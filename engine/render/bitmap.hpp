#pragma once

#include <cstdint>
#include <functional>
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

// Memory for bitmaps' pixels. A buffer of kMappedPixelBytes or more (a creature's picture and
// up) is a mapping of its own, so that freeing a frame or a picture gives its memory back to the
// system at once: malloc keeps a freed large block in its heap once a block of that size was
// freed before, so a picture read again after being put away would stay in memory, and keeps
// what a worker thread read (the pictures read ahead at start) in that thread's own heap after
// the picture was freed. Throws std::bad_alloc when there is none.
inline constexpr std::size_t kMappedPixelBytes = std::size_t{64} << 10;
[[nodiscard]] void* AllocatePixelMemory(std::size_t bytes);
void FreePixelMemory(void* memory, std::size_t bytes);

template <typename T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <typename U>
    explicit PixelAllocator(const PixelAllocator<U>& /*other*/) {}
    [[nodiscard]] T* allocate(std::size_t n) {
        return static_cast<T*>(AllocatePixelMemory(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) { FreePixelMemory(p, n * sizeof(T)); }
    friend bool operator==(const PixelAllocator&, const PixelAllocator&) { return true; }
};

class Bitmap;
// Gives a picture's pixels again: the same size and the same pixels it had when made (a baked
// file read once more); nothing when they cannot be had.
using PixelReader = std::function<std::optional<Bitmap>()>;
// Gives `count` whole rows of a picture's pixels from row `first` on into `out` (count * width
// pixels, premultiplied): the pixels a PixelReader gives those rows. False when they cannot be
// had; the reader is then not asked again.
using RowReader = std::function<bool(int first, int count, Pixel* out)>;

// A picture of at least this many bytes whose rows can be read alone is drawn band by band from
// its rows by a renderer that keeps memory low (the window's software path), never made whole.
inline constexpr std::size_t kRowReadPixelBytes = std::size_t{1} << 20;

// An RGBA8 image with PREMULTIPLIED alpha: every colour channel is already multiplied by alpha
// (r <= a, g <= a, b <= a). Premultiplied pixels blend with one multiply-add ("source over":
// dst = src + dst * (1 - src.a)) and filter without dark fringes. Rows are stored top to bottom
// without padding; (0, 0) is the top-left pixel.
//
// A picture that can be read again (SetReader, before it is shared) may put its pixels away while
// nothing draws it, keeping its size and its identity (the pointer draw lists and renderers know
// it by). Putting away and restoring change no pixel anyone sees; they only decide whether the
// pixels take memory meanwhile, so both work on a const bitmap. A reader of a shared picture's
// pixels calls Restore() first (the renderers do). Main thread only.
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

    // A picture of width x height that starts put away: `reader` gives its pixels when it is
    // first restored, so a picture that is never shown takes no memory for them.
    [[nodiscard]] static Bitmap Deferred(int width, int height, PixelReader reader);

    // Makes the picture one whose pixels can be put away and read again by `reader`.
    void SetReader(PixelReader reader) { reader_ = std::move(reader); }
    [[nodiscard]] bool canPutAway() const { return static_cast<bool>(reader_); }
    // False while the pixels are put away.
    [[nodiscard]] bool resident() const { return !away_; }
    // Frees the pixels of a picture that can be read again; nothing for any other.
    void PutAway() const;
    // Reads the pixels again after PutAway (nothing to do while resident). When the reader fails
    // or answers another size, the picture stays transparent from then on, with a log line.
    void Restore() const;

    // Lets some rows of the picture be read without its whole pixels (a file of rows stored as
    // they are); before the picture is shared.
    void SetRowReader(RowReader reader) { rowReader_ = std::move(reader); }
    [[nodiscard]] bool canReadRows() const { return static_cast<bool>(rowReader_); }
    // Copies rows [first, first + count) into `out` (count * width pixels): from the pixels while
    // resident, else from the row reader. False, with a log line, for rows outside the picture or
    // when the reader fails (which is then dropped: the picture is read whole from then on).
    bool ReadRows(int first, int count, Pixel* out) const;
    [[nodiscard]] std::size_t byteSize() const {
        return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * sizeof(Pixel);
    }

    // The straight-alpha colour of a pixel (for tests and tools).
    [[nodiscard]] Color ColorAt(int x, int y) const { return Unpremultiply(at(x, y)); }

    // Colour conversions between straight floats and premultiplied bytes (rounded to nearest).
    [[nodiscard]] static Pixel Premultiply(Color c);
    [[nodiscard]] static Color Unpremultiply(Pixel p);

  private:
    int width_ = 0;
    int height_ = 0;
    mutable std::vector<Pixel, PixelAllocator<Pixel>> pixels_;
    mutable PixelReader reader_;   // dropped when it fails, so the picture stays in memory
    mutable RowReader rowReader_;  // dropped when it fails
    mutable bool away_ = false;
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

// The width and height an encoded picture declares, read from its header without decoding it;
// nothing when the bytes are not a picture stb_image reads. Lets a reader of outside pictures
// refuse one too large to decode before its pixels are allocated.
struct ImageSize {
    int width = 0;
    int height = 0;
};
[[nodiscard]] std::optional<ImageSize> EncodedImageSize(const std::uint8_t* data, std::size_t size);

}  // namespace engine
