// The one translation unit that holds the stb image reader and writer.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "engine/log/log.hpp"
#include "engine/render/bitmap.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#if defined(__clang__)
#pragma GCC diagnostic ignored "-Wcomma"
#pragma GCC diagnostic ignored "-Wcast-qual"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {
// PNG stores straight alpha.
std::vector<std::uint8_t> StraightRgba(const Bitmap& bitmap) {
    // Widening the width first makes the whole product std::size_t, so a large bitmap doesn't
    // overflow int.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(bitmap.width()) * bitmap.height() * 4);
    const Pixel* p = bitmap.data();
    for (std::size_t i = 0; i < out.size() / 4; ++i) {
        const Pixel px = p[i];
        std::uint8_t* o = &out[i * 4];
        // Both extremes skip the division: at alpha 255 the stored colour is already the straight
        // one, and at alpha 0 there is nothing to divide by, so the colour is written as black.
        if (px.a == 255 || px.a == 0) {
            o[0] = px.a == 0 ? 0 : px.r;
            o[1] = px.a == 0 ? 0 : px.g;
            o[2] = px.a == 0 ? 0 : px.b;
        } else {
            const unsigned a = px.a;
            // Undoes the premultiplication, with a / 2 added to round to nearest: red 64 at alpha
            // 128 gives (16320 + 64) / 128 = 128. A channel larger than its alpha would give more
            // than 255, and without the clamp the cast would wrap it to a dark value.
            o[0] = static_cast<std::uint8_t>(std::min(255u, (px.r * 255u + a / 2) / a));
            o[1] = static_cast<std::uint8_t>(std::min(255u, (px.g * 255u + a / 2) / a));
            o[2] = static_cast<std::uint8_t>(std::min(255u, (px.b * 255u + a / 2) / a));
        }
        o[3] = px.a;
    }
    return out;
}

// Write callback for stb. The context is the output vector, and appending keeps the bytes in order
// however many pieces they arrive in.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// The reverse of StraightRgba: expects width * height tightly packed RGBA pixels and premultiplies
// them. The colour under fully transparent pixels is dropped.
Bitmap FromStraightRgba(const std::uint8_t* rgba, int width, int height) {
    Bitmap bitmap(width, height);
    Pixel* p = bitmap.data();
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
        const std::uint8_t* s = &rgba[i * 4];
        const unsigned a = s[3];
        if (a == 255) {
            p[i] = {s[0], s[1], s[2], 255};
        } else if (a != 0) {
            // Adding 127 rounds to nearest, so 128 at alpha 128 becomes 16511 / 255 = 64. A
            // channel of 255 yields exactly the alpha, so no result exceeds it.
            p[i] = {static_cast<std::uint8_t>((s[0] * a + 127) / 255),
                    static_cast<std::uint8_t>((s[1] * a + 127) / 255),
                    static_cast<std::uint8_t>((s[2] * a + 127) / 255), s[3]};
        }  // else: the bitmap is transparent black already
    }
    return bitmap;
}

// Appends the most significant byte first, the order PNG uses for lengths, sizes and checksums:
// 258 becomes 0, 0, 1, 2.
void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    // Built once, on the first call. Entry n is the effect of shifting the byte n through the CRC
    // bit by bit, which lets the loop below handle a whole byte per lookup.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        c = table[(c ^ data[i]) & 0xFFu] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type,
              const std::vector<std::uint8_t>& data) {
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    // An offset, not a pointer, because the inserts may reallocate the vector. It lies after the
    // length field, since the CRC covers the type and the data but not the length.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian(out, Crc32(out.data() + start, out.size() - start));
}
}  // namespace

// Returns an empty vector both for an empty bitmap and when stb fails, dropping partial output.
std::vector<std::uint8_t> EncodePng(const Bitmap& bitmap) {
    std::vector<std::uint8_t> out;
    if (bitmap.empty()) {
        return out;
    }
    const std::vector<std::uint8_t> rgba = StraightRgba(bitmap);
    if (stbi_write_png_to_func(&AppendBytes, &out, bitmap.width(), bitmap.height(), 4, rgba.data(),
                               bitmap.width() * 4) == 0) {
        out.clear();
    }
    return out;
}

// Builds the PNG by hand without compressing, so the file is slightly larger than the raw pixels
// and its size depends only on the bitmap's dimensions.
std::vector<std::uint8_t> EncodeStoredPng(const Bitmap& bitmap) {
    std::vector<std::uint8_t> out;
    if (bitmap.empty()) {
        return out;
    }
    const std::vector<std::uint8_t> rgba = StraightRgba(bitmap);
    const auto rowBytes = static_cast<std::size_t>(bitmap.width()) * 4;
    // The image data: each row after its filter byte (0, none).
    std::vector<std::uint8_t> raw;
    raw.reserve((rowBytes + 1) * static_cast<std::size_t>(bitmap.height()));
    for (int y = 0; y < bitmap.height(); ++y) {
        raw.push_back(0);
        const auto* row = rgba.data() + rowBytes * static_cast<std::size_t>(y);
        raw.insert(raw.end(), row, row + rowBytes);
    }
    // A zlib stream of stored deflate blocks, then the Adler-32 of the data.
    std::vector<std::uint8_t> zlib = {0x78, 0x01};
    // Each block costs 5 bytes of header. The extra 16 cover the last partial block's header, the
    // 2 bytes already there and the 4-byte checksum.
    zlib.reserve(raw.size() + raw.size() / 65535 * 5 + 16);
    for (std::size_t at = 0; at < raw.size() || at == 0;) {
        // A stored block's length field has 16 bits, hence the limit. A 200 x 100 bitmap has 801 *
        // 100 = 80100 raw bytes, split into blocks of 65535 and 14565.
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        // Bit 0 marks the final block and the two zero bits above it mean "stored". The rest of
        // the byte is padding, as the length must start on a byte boundary.
        zlib.push_back(last ? 1 : 0);
        const auto len = static_cast<std::uint16_t>(n);
        const auto nlen = static_cast<std::uint16_t>(~len);
        // Deflate wants the length and its complement low byte first, unlike the big-endian fields
        // around them: 14565 (0x38E5) is written E5 38 1A C7.
        zlib.insert(zlib.end(),
                    {static_cast<std::uint8_t>(len), static_cast<std::uint8_t>(len >> 8),
                     static_cast<std::uint8_t>(nlen), static_cast<std::uint8_t>(nlen >> 8)});
        zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                    raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        if (last) {
            break;
        }
    }
    // The checksum runs over the raw rows, filter bytes included, not over the block headers.
    // Reducing at every step keeps both sums below 65521, so each fits its 16-bit half.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : raw) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    PutBigEndian(zlib, (b << 16) | a);

    out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBigEndian(header, static_cast<std::uint32_t>(bitmap.width()));
    PutBigEndian(header, static_cast<std::uint32_t>(bitmap.height()));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive, no interlace
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", zlib);
    PutChunk(out, "IEND", {});
    return out;
}

bool WritePng(const Bitmap& bitmap, const std::string& path) {
    if (bitmap.empty()) {
        log::Error("PNG not written, the image is empty: " + path);
        return false;
    }
    const std::vector<std::uint8_t> rgba = StraightRgba(bitmap);
    if (stbi_write_png(path.c_str(), bitmap.width(), bitmap.height(), 4, rgba.data(),
                       bitmap.width() * 4) == 0) {
        log::Error("PNG not written: " + path);
        return false;
    }
    return true;
}

// Asks stb for the dimensions without decoding the pixels. The size is checked against INT32_MAX
// because stb takes the length as an int.
std::optional<ImageSize> EncodedImageSize(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) {
        return std::nullopt;
    }
    ImageSize found;
    int channels = 0;
    if (stbi_info_from_memory(data, static_cast<int>(size), &found.width, &found.height,
                              &channels) == 0) {
        return std::nullopt;
    }
    return found;
}

// Fails silently with nullopt, whereas ReadPng logs the reason. Asking for STBI_rgb_alpha gives
// four channels whatever the source has, with alpha 255 where it has none; `channels` receives the
// source's own count and is not used.
std::optional<Bitmap> DecodeImage(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) {
        return std::nullopt;
    }
    int w = 0;
    int h = 0;
    int channels = 0;
    stbi_uc* rgba =
        stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, STBI_rgb_alpha);
    if (rgba == nullptr) {
        return std::nullopt;
    }
    Bitmap bitmap = FromStraightRgba(rgba, w, h);
    // The buffer belongs to stb and must go back through its own free function, after the pixels
    // have been copied into the bitmap.
    stbi_image_free(rgba);
    return bitmap;
}

// stb detects the format from the file's contents, so this isn't limited to PNG.
std::optional<Bitmap> ReadPng(const std::string& path) {
    int w = 0;
    int h = 0;
    int channels = 0;
    stbi_uc* rgba = stbi_load(path.c_str(), &w, &h, &channels, STBI_rgb_alpha);
    if (rgba == nullptr) {
        log::Error("Image not readable: " + path + " (" + stbi_failure_reason() + ")");
        return std::nullopt;
    }
    Bitmap bitmap = FromStraightRgba(rgba, w, h);
    stbi_image_free(rgba);
    return bitmap;
}

}  // namespace engine
