/*
 * Compares and hashes draw commands by value. Both entry points branch on the variant's
 * alternative: SameDraw compares the fields of two commands, while DrawHash folds a smaller set of
 * fields into one 64-bit number. Pivot, alignment and outline, for example, are compared but not
 * hashed, so matching hashes still need SameDraw to confirm that the commands are equal.
 */
#include "engine/render/draw_list.hpp"

#include <bit>
#include <functional>
#include <string_view>

namespace engine {

namespace {

bool SameAffine(const Affine2& x, const Affine2& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
}

// A missing transform and an identity transform count as different, since presence is compared
// before the values.
bool SameAffine(const std::optional<Affine2>& x, const std::optional<Affine2>& y) {
    return x.has_value() == y.has_value() && (!x || SameAffine(*x, *y));
}

// Bitmaps are compared by address, so two bitmaps with the same pixels still differ, and one
// repainted in place still matches itself.
bool SameSprite(const std::optional<Sprite>& x, const std::optional<Sprite>& y) {
    if (x.has_value() != y.has_value()) {
        return false;
    }
    return !x || (x->bitmap == y->bitmap && x->rect == y->rect && x->border == y->border &&
                  x->pixelsPerUnit == y->pixelsPerUnit);
}

bool SameImage(const DrawImage& x, const DrawImage& y) {
    return SameSprite(x.sprite, y.sprite) && x.rect == y.rect && x.pivot == y.pivot &&
           x.rotation == y.rotation && x.scale == y.scale && SameAffine(x.transform, y.transform) &&
           x.tint == y.tint && x.grey == y.grey && x.fill == y.fill &&
           x.fillOrigin == y.fillOrigin && x.fillClockwise == y.fillClockwise &&
           x.fillAmount == y.fillAmount && x.sliced == y.sliced;
}

bool SameText(const DrawText& x, const DrawText& y) {
    const bool sameOutline = x.outline.has_value() == y.outline.has_value() &&
                             (!x.outline || (x.outline->color == y.outline->color &&
                                             x.outline->width == y.outline->width));
    return x.text == y.text && x.fontSize == y.fontSize && x.color == y.color && x.rect == y.rect &&
           x.hAlign == y.hAlign && x.vAlign == y.vAlign && x.wrap == y.wrap && x.bold == y.bold &&
           x.shrinkToFit == y.shrinkToFit && x.minFontSize == y.minFontSize && sameOutline &&
           x.lineSpacing == y.lineSpacing && SameAffine(x.transform, y.transform);
}

// FNV-style mixing of 64-bit words.
struct Hasher {
    std::uint64_t h = 1469598103934665603ull;
    // The state feeds into each step, so the order of the Add calls matters: swapping a
    // rectangle's x and y changes the result.
    void Add(std::uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 1099511628211ull;
    }
    void Add(float v) { Add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v))); }
    void Add(const Rect& r) {
        Add(r.x);
        Add(r.y);
        Add(r.width);
        Add(r.height);
    }
    void Add(const Color& c) {
        Add(c.r);
        Add(c.g);
        Add(c.b);
        Add(c.a);
    }
    // An absent transform mixes in nothing, whereas a present one mixes in six words, even when it
    // is the identity.
    void Add(const std::optional<Affine2>& t) {
        if (t) {
            Add(t->a);
            Add(t->b);
            Add(t->c);
            Add(t->d);
            Add(t->tx);
            Add(t->ty);
        }
    }
};

}  // namespace

bool SameDraw(const DrawCommand& a, const DrawCommand& b) {
    // Once the indices match, each std::get on b below names the alternative that b holds, so it
    // cannot throw.
    if (a.index() != b.index()) {
        return false;
    }
    if (const auto* image = std::get_if<DrawImage>(&a)) {
        return SameImage(*image, std::get<DrawImage>(b));
    }
    if (const auto* text = std::get_if<DrawText>(&a)) {
        return SameText(*text, std::get<DrawText>(b));
    }
    if (const auto* push = std::get_if<PushClip>(&a)) {
        return push->rect == std::get<PushClip>(b).rect;
    }
    // What is left is PopClip, which has no fields to compare.
    return true;
}

std::uint64_t DrawHash(const DrawCommand& command) {
    Hasher h;
    // The alternative goes in first, so a PushClip and an image with the same rectangle start from
    // different states.
    h.Add(static_cast<std::uint64_t>(command.index()));
    if (const auto* image = std::get_if<DrawImage>(&command)) {
        if (image->sprite) {
            // This mixes in an address, so the hash means nothing outside the running process.
            h.Add(reinterpret_cast<std::uintptr_t>(image->sprite->bitmap.get()));
            h.Add(static_cast<std::uint64_t>(image->sprite->rect.x) << 32 |
                  static_cast<std::uint32_t>(image->sprite->rect.y));
        }
        h.Add(image->rect);
        h.Add(image->rotation);
        h.Add(image->scale.x);
        h.Add(image->scale.y);
        h.Add(image->transform);
        h.Add(image->tint);
        h.Add(image->fillAmount);
        // Grey takes bit 0 and the fill method starts at bit 8: a grey image with a Vertical fill
        // (2) gives 0x201.
        h.Add(static_cast<std::uint64_t>(image->grey) | static_cast<std::uint64_t>(image->fill)
                                                            << 8);
    } else if (const auto* text = std::get_if<DrawText>(&command)) {
        h.Add(static_cast<std::uint64_t>(std::hash<std::string_view>{}(text->text)));
        h.Add(text->fontSize);
        h.Add(text->color);
        h.Add(text->rect);
        h.Add(text->transform);
    } else if (const auto* push = std::get_if<PushClip>(&command)) {
        h.Add(push->rect);
    }
    return h.h;
}

}  // namespace engine
