// The one translation unit that holds the stb image reader and writer.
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
    std::vector<std::uint8_t> out(static_cast<std::size_t>(bitmap.width()) * bitmap.height() * 4);
    const Pixel* p = bitmap.data();
    for (std::size_t i = 0; i < out.size() / 4; ++i) {
        const Pixel px = p[i];
        std::uint8_t* o = &out[i * 4];
        if (px.a == 255 || px.a == 0) {
            o[0] = px.a == 0 ? 0 : px.r;
            o[1] = px.a == 0 ? 0 : px.g;
            o[2] = px.a == 0 ? 0 : px.b;
        } else {
            const unsigned a = px.a;
            o[0] = static_cast<std::uint8_t>(std::min(255u, (px.r * 255u + a / 2) / a));
            o[1] = static_cast<std::uint8_t>(std::min(255u, (px.g * 255u + a / 2) / a));
            o[2] = static_cast<std::uint8_t>(std::min(255u, (px.b * 255u + a / 2) / a));
        }
        o[3] = px.a;
    }
    return out;
}

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

Bitmap FromStraightRgba(const std::uint8_t* rgba, int width, int height) {
    Bitmap bitmap(width, height);
    Pixel* p = bitmap.data();
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
        const std::uint8_t* s = &rgba[i * 4];
        const unsigned a = s[3];
        p[i] = {static_cast<std::uint8_t>((s[0] * a + 127) / 255),
                static_cast<std::uint8_t>((s[1] * a + 127) / 255),
                static_cast<std::uint8_t>((s[2] * a + 127) / 255), s[3]};
    }
    return bitmap;
}
}  // namespace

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
    stbi_image_free(rgba);
    return bitmap;
}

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
