/*
 * Holds the pixel storage behind Bitmap and its cycle of being resident, put away and read again.
 * PutAway frees the buffer and sets away_, and Restore calls reader_ to fill it again or settles
 * for transparent pixels. ReadRows serves single rows from either state without changing which one
 * the picture is in. These const methods share mutable members without locking.
 */
#include "engine/render/bitmap.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/log/log.hpp"

namespace engine {

void* AllocatePixelMemory(std::size_t bytes) {
    // At 4 bytes a pixel, 128x128 is exactly 65536 bytes and gets mapped, while 127x128 (65024)
    // comes from the heap.
    if (bytes < kMappedPixelBytes) {
        return ::operator new(bytes);
    }
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        throw std::bad_alloc();
    }
    return memory;
}

void FreePixelMemory(void* memory, std::size_t bytes) {
    // The size alone tells which allocator made the block, so it must equal the size passed to
    // AllocatePixelMemory.
    if (bytes < kMappedPixelBytes) {
        ::operator delete(memory);
    } else {
        munmap(memory, bytes);
    }
}

Bitmap::Bitmap(int width, int height, Pixel fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

void Bitmap::Fill(Pixel p) {
    std::fill(pixels_.begin(), pixels_.end(), p);
}

Bitmap Bitmap::Deferred(int width, int height, PixelReader reader) {
    Bitmap bitmap;
    bitmap.width_ = std::max(width, 0);
    bitmap.height_ = std::max(height, 0);
    bitmap.reader_ = std::move(reader);
    // With a null reader the bitmap starts resident instead, with transparent pixels.
    bitmap.away_ = bitmap.reader_ != nullptr;
    if (!bitmap.away_) {
        bitmap.pixels_.resize(static_cast<std::size_t>(bitmap.width_) * bitmap.height_);
    }
    return bitmap;
}

void Bitmap::PutAway() const {
    if (!reader_ || away_) {
        return;
    }
    // Swapping with a temporary releases the buffer; clear() would keep its capacity.
    decltype(pixels_)().swap(pixels_);
    away_ = true;
}

void Bitmap::Restore() const {
    if (!away_) {
        return;
    }
    away_ = false;
    auto again = reader_();
    // A result that is itself put away has the right size but no pixels, so it counts as a
    // failure.
    if (again && again->width() == width_ && again->height() == height_ && !again->away_) {
        pixels_ = std::move(again->pixels_);
        return;
    }
    log::Error("picture: its pixels cannot be read again (" + std::to_string(width_) + "x" +
               std::to_string(height_) + "); it stays transparent");
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), Pixel{});
    // Without a reader PutAway does nothing, so the blank pixels stay.
    reader_ = nullptr;
}

bool Bitmap::ReadRows(int first, int count, Pixel* out) const {
    // Subtracting avoids overflow in first + count: with 10 rows and count 4, first may be at most
    // 6.
    if (first < 0 || count < 0 || first > height_ - count) {
        log::Error("picture: rows " + std::to_string(first) + "+" + std::to_string(count) +
                   " are outside its " + std::to_string(height_) + " rows");
        return false;
    }
    const auto bytes = static_cast<std::size_t>(count) * static_cast<std::size_t>(width_);
    if (!away_) {
        std::copy_n(row(first), bytes, out);
        return true;
    }
    if (rowReader_ && rowReader_(first, count, out)) {
        return true;
    }
    if (rowReader_) {
        log::Error("picture: its rows cannot be read again (" + std::to_string(width_) + "x" +
                   std::to_string(height_) + "); it is read whole from now on");
        rowReader_ = nullptr;
    }
    // With no row reader this is reached without a log line; the caller needs Restore to get the
    // pixels.
    return false;
}

namespace {
std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

Pixel Bitmap::Premultiply(Color c) {
    const float a = std::clamp(c.a, 0.0f, 1.0f);
    // Half-transparent white gives 0.5 * 255 = 127.5, rounded to 128 in all four channels.
    return {ToByte(c.r * a), ToByte(c.g * a), ToByte(c.b * a), ToByte(a)};
}

Color Bitmap::Unpremultiply(Pixel p) {
    if (p.a == 0) {
        return Color::Clear();
    }
    const float a = static_cast<float>(p.a);
    // Both operands are bytes, so the 255 cancels: 64 / 128 gives 0.5. The cap covers pixels whose
    // colour exceeds their alpha.
    return {std::min(1.0f, static_cast<float>(p.r) / a),
            std::min(1.0f, static_cast<float>(p.g) / a),
            std::min(1.0f, static_cast<float>(p.b) / a), a / 255.0f};
}

Sprite Sprite::Whole(std::shared_ptr<const Bitmap> bitmap, std::string name, SliceBorder border) {
    Sprite s;
    // The size is read before the pointer is moved away; a null bitmap leaves the rect empty, so
    // valid() is false.
    if (bitmap) {
        s.rect = {0, 0, bitmap->width(), bitmap->height()};
    }
    s.bitmap = std::move(bitmap);
    s.border = border;
    s.name = std::move(name);
    return s;
}

}  // namespace engine
