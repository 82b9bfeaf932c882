#include "engine/render/bitmap.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

Bitmap::Bitmap(int width, int height, Pixel fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

void Bitmap::Fill(Pixel p) {
    std::fill(pixels_.begin(), pixels_.end(), p);
}

namespace {
std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

Pixel Bitmap::Premultiply(Color c) {
    const float a = std::clamp(c.a, 0.0f, 1.0f);
    return {ToByte(c.r * a), ToByte(c.g * a), ToByte(c.b * a), ToByte(a)};
}

Color Bitmap::Unpremultiply(Pixel p) {
    if (p.a == 0) {
        return Color::Clear();
    }
    const float a = static_cast<float>(p.a);
    return {std::min(1.0f, static_cast<float>(p.r) / a),
            std::min(1.0f, static_cast<float>(p.g) / a),
            std::min(1.0f, static_cast<float>(p.b) / a), a / 255.0f};
}

Sprite Sprite::Whole(std::shared_ptr<const Bitmap> bitmap, std::string name, SliceBorder border) {
    Sprite s;
    if (bitmap) {
        s.rect = {0, 0, bitmap->width(), bitmap->height()};
    }
    s.bitmap = std::move(bitmap);
    s.border = border;
    s.name = std::move(name);
    return s;
}

}  // namespace engine
