/*
 * Draws a creature picture for a level from vector shapes. DrawCreature clamps the level, reads
 * its Design row, derives a tier from 0 to 4, a Palette of colours and a Frame that describes the
 * body outline, and then hands these to the Draw helpers. The helpers work in a unit square that
 * the painter scales to pixels, and y grows downwards. They are called from back to front, so the
 * call order decides what hides what. The spread of spots and sparkles comes from a hash of the
 * level, so a level looks the same each time.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "game/art/art.hpp"
#include "game/art/art_util.hpp"

namespace wumble {

using art::Hsv;
using art::Shade;
using engine::Color;
using engine::Paint;
using engine::Painter;
using engine::Vec2;

namespace {

// Converts between the degrees in which directions are written here and the radians that std::cos
// and std::sin take.
constexpr float kPi = 3.14159265358979f;

// MakeFrame turns a body into a position and half sizes, and Frame::At bends the ellipse for it.
// Round, Tall and Wide stay plain ellipses and differ in their proportions alone. A new kind needs
// a case in both, or it falls back to the round body.
enum class Body { Round, Pear, Bean, Tall, Wide, Cloud, Spiky, Drop, Squircle };
// Most kinds are drawn by DrawEars, behind the body. Floppy is left to DrawFrontHair because it
// hangs over the head. FrogEyes also moves the eyes and the mouth in DrawFace and gets a second
// fill in DrawCreature.
enum class Ears {
    None,
    Round,
    Pointy,
    Long,
    Antennae,
    Tufts,
    Horns,
    Antlers,
    Floppy,
    FrogEyes,
    Fins,
    Tiny,
    Curls,
};
// DrawFace has a case for each of these and no default, so a new value without a case leaves the
// face without a mouth. Beak also makes the feet orange in DrawLowerLimbs.
enum class Mouth { Smile, Cat, Beak, Snout, Teeth, Open, Tiny };
enum class Pattern { None, Spots, Stripes, Belly, Patches, Stars, Shell, Mask, Rainbow, Galaxy };
enum class Tail { None, Fluffy, Curly, Flat, Flame, Fish, Striped };
enum class Wings { None, Bug, Bat, Feather, Fairy };
// DrawTop puts these on after the face. They are placed from the highest point of the body, except
// Gem, which is placed from the body centre and sits on the forehead.
enum class Top {
    None,
    Sprout,
    Leaf,
    Acorn,
    Stem,
    Ribbon,
    Flower,
    Candle,
    Bolt,
    Spout,
    Crescent,
    Gem,
    Crown,
    Halo,
    Tiara,
    Star,
    Flames,
    Horn,
    Bubbles,
    Crest,
    Comet,
};
// Bits that a Design row joins with | and the draw code tests with &. A plain enum allows this
// without casts. Each flag needs a bit of its own, so the next free one is 1u << 10.
enum Extra : unsigned {
    kNone = 0,
    kWhiskers = 1u << 0,
    kMane = 1u << 1,
    kTentacles = 1u << 2,
    kClaws = 1u << 3,
    kFlippers = 1u << 4,
    kSnailShell = 1u << 5,
    kGlow = 1u << 6,
    kHappyEyes = 1u << 7,
    kFeet = 1u << 8,
    kForelock = 1u << 9,
};

// One creature of the ladder. Neighbouring rows differ in hue by at least 30 degrees and in
// several features, so that a merge result never looks like its ingredients.
struct Design {
    // In degrees. Palette colours add or subtract up to 25 from it, so the values passed on to Hsv
    // may lie below 0 or above 360.
    float hue;
    float sat;  // 0..1 before the tier lift
    Body body;
    Ears ears;
    Mouth mouth;
    Pattern pattern;
    Tail tail;
    Wings wings;
    Top top;
    // Extra flags joined with |, or kNone.
    unsigned extras;
    // DrawFace also turns it by 180 degrees for the iris, and from level 41 on it colours the
    // aura.
    float accentHue;  // ears' insides, patterns, ornaments
};

// Levels 1..50, index = level - 1.
constexpr std::array<Design, 50> kDesigns = {{
    // 1 Dew Bug
    {190, 0.45f, Body::Round, Ears::Antennae, Mouth::Tiny, Pattern::Spots, Tail::None, Wings::None,
     Top::None, kFeet, 210},
    // 2 Moss Mouse
    {100, 0.40f, Body::Pear, Ears::Round, Mouth::Cat, Pattern::None, Tail::None, Wings::None,
     Top::None, kWhiskers, 340},
    // 3 Pebble Frog
    {150, 0.45f, Body::Wide, Ears::FrogEyes, Mouth::Smile, Pattern::Spots, Tail::None, Wings::None,
     Top::None, kFeet, 120},
    // 4 Clover Bunny
    {330, 0.35f, Body::Tall, Ears::Long, Mouth::Cat, Pattern::Belly, Tail::None, Wings::None,
     Top::Sprout, kNone, 350},
    // 5 Button Chick
    {52, 0.55f, Body::Round, Ears::None, Mouth::Beak, Pattern::None, Tail::None, Wings::None,
     Top::Crest, kFeet, 25},
    // 6 Puddle Duck
    {205, 0.40f, Body::Bean, Ears::None, Mouth::Beak, Pattern::Belly, Tail::None, Wings::None,
     Top::Bubbles, kFeet, 35},
    // 7 Acorn Squirrel
    {18, 0.50f, Body::Pear, Ears::Pointy, Mouth::Teeth, Pattern::Belly, Tail::Fluffy, Wings::None,
     Top::Acorn, kNone, 30},
    // 8 Honey Buzz
    {50, 0.65f, Body::Round, Ears::Antennae, Mouth::Smile, Pattern::Stripes, Tail::None, Wings::Bug,
     Top::None, kNone, 30},
    // 9 Maple Hedgehog
    {8, 0.45f, Body::Spiky, Ears::Tiny, Mouth::Snout, Pattern::Belly, Tail::None, Wings::None,
     Top::Leaf, kFeet, 15},
    // 10 Berry Fox
    {305, 0.50f, Body::Drop, Ears::Pointy, Mouth::Cat, Pattern::Belly, Tail::Fluffy, Wings::None,
     Top::None, kWhiskers, 340},
    // 11 Lantern Moth
    {262, 0.40f, Body::Bean, Ears::Antennae, Mouth::Tiny, Pattern::Spots, Tail::None, Wings::Bug,
     Top::None, kGlow, 48},
    // 12 Cocoa Kitten
    {25, 0.45f, Body::Round, Ears::Pointy, Mouth::Cat, Pattern::Stripes, Tail::Curly, Wings::None,
     Top::None, kWhiskers | kHappyEyes, 340},
    // 13 Cloud Lamb
    {215, 0.18f, Body::Cloud, Ears::Curls, Mouth::Smile, Pattern::None, Tail::None, Wings::None,
     Top::None, kFeet, 40},
    // 14 Pumpkin Piglet
    {28, 0.70f, Body::Squircle, Ears::Floppy, Mouth::Snout, Pattern::Stripes, Tail::Curly,
     Wings::None, Top::Stem, kNone, 110},
    // 15 Willow Owl
    {95, 0.45f, Body::Pear, Ears::Tufts, Mouth::Beak, Pattern::Belly, Tail::None, Wings::Feather,
     Top::None, kNone, 45},
    // 16 Ribbon Snail
    {338, 0.45f, Body::Bean, Ears::Antennae, Mouth::Smile, Pattern::None, Tail::None, Wings::None,
     Top::Ribbon, kSnailShell | kHappyEyes, 285},
    // 17 Marble Turtle
    {172, 0.45f, Body::Wide, Ears::None, Mouth::Smile, Pattern::Shell, Tail::None, Wings::None,
     Top::None, kFeet, 95},
    // 18 Cinnamon Otter
    {22, 0.50f, Body::Tall, Ears::Round, Mouth::Cat, Pattern::Belly, Tail::Flat, Wings::None,
     Top::None, kWhiskers, 35},
    // 19 Blossom Deer
    {320, 0.35f, Body::Drop, Ears::Antlers, Mouth::Tiny, Pattern::Spots, Tail::None, Wings::None,
     Top::Flower, kNone, 50},
    // 20 Bubble Fish
    {195, 0.60f, Body::Bean, Ears::Fins, Mouth::Open, Pattern::Stripes, Tail::Fish, Wings::None,
     Top::Bubbles, kNone, 40},
    // 21 Velvet Bat
    {272, 0.50f, Body::Round, Ears::Pointy, Mouth::Teeth, Pattern::Belly, Tail::None, Wings::Bat,
     Top::None, kNone, 320},
    // 22 Sugar Panda
    {340, 0.22f, Body::Round, Ears::Round, Mouth::Smile, Pattern::Patches, Tail::None, Wings::None,
     Top::Ribbon, kFeet, 340},
    // 23 Jelly Octopus
    {292, 0.50f, Body::Drop, Ears::None, Mouth::Open, Pattern::Spots, Tail::None, Wings::None,
     Top::Bubbles, kTentacles, 200},
    // 24 Snow Seal
    {195, 0.20f, Body::Bean, Ears::None, Mouth::Cat, Pattern::Spots, Tail::None, Wings::None,
     Top::None, kWhiskers | kFlippers | kHappyEyes, 210},
    // 25 Candle Koala
    {35, 0.30f, Body::Round, Ears::Round, Mouth::Snout, Pattern::Belly, Tail::None, Wings::None,
     Top::Candle, kNone, 20},
    // 26 Pepper Penguin
    {355, 0.65f, Body::Pear, Ears::None, Mouth::Beak, Pattern::Belly, Tail::None, Wings::None,
     Top::Stem, kFlippers | kFeet, 45},
    // 27 Thunder Pup
    {56, 0.65f, Body::Round, Ears::Floppy, Mouth::Open, Pattern::None, Tail::Curly, Wings::None,
     Top::Bolt, kNone, 220},
    // 28 Coral Crab
    {10, 0.65f, Body::Wide, Ears::FrogEyes, Mouth::Smile, Pattern::Spots, Tail::None, Wings::None,
     Top::None, kClaws, 25},
    // 29 Meadow Pony
    {125, 0.45f, Body::Tall, Ears::Pointy, Mouth::Snout, Pattern::None, Tail::None, Wings::None,
     Top::Flower, kForelock, 50},
    // 30 Amber Lynx
    {38, 0.65f, Body::Drop, Ears::Pointy, Mouth::Cat, Pattern::Spots, Tail::Striped, Wings::None,
     Top::None, kWhiskers, 20},
    // 31 Frost Wolf
    {205, 0.35f, Body::Drop, Ears::Pointy, Mouth::Teeth, Pattern::Belly, Tail::Fluffy, Wings::Fairy,
     Top::Gem, kNone, 190},
    // 32 Copper Beaver
    {20, 0.60f, Body::Pear, Ears::Round, Mouth::Teeth, Pattern::Belly, Tail::Flat, Wings::Fairy,
     Top::Leaf, kNone, 30},
    // 33 Garden Badger
    {140, 0.45f, Body::Squircle, Ears::Tiny, Mouth::Snout, Pattern::Mask, Tail::None, Wings::Fairy,
     Top::Flower, kNone, 330},
    // 34 Misty Heron
    {245, 0.35f, Body::Tall, Ears::Tufts, Mouth::Beak, Pattern::Belly, Tail::None, Wings::Feather,
     Top::None, kFeet, 30},
    // 35 Sunny Lion
    {42, 0.75f, Body::Round, Ears::Round, Mouth::Cat, Pattern::None, Tail::None, Wings::Fairy,
     Top::Star, kMane | kWhiskers, 25},
    // 36 Rainbow Parrot
    {150, 0.70f, Body::Pear, Ears::Tufts, Mouth::Beak, Pattern::Rainbow, Tail::None, Wings::Feather,
     Top::None, kNone, 0},
    // 37 Twilight Raccoon
    {262, 0.40f, Body::Round, Ears::Pointy, Mouth::Smile, Pattern::Mask, Tail::Striped,
     Wings::Fairy, Top::Crescent, kNone, 250},
    // 38 Crystal Swan
    {185, 0.35f, Body::Drop, Ears::None, Mouth::Beak, Pattern::None, Tail::None, Wings::Feather,
     Top::Tiara, kNone, 200},
    // 39 Ember Salamander
    {8, 0.80f, Body::Bean, Ears::FrogEyes, Mouth::Smile, Pattern::Spots, Tail::Flame, Wings::Fairy,
     Top::Flames, kFeet, 45},
    // 40 Ocean Whale
    {218, 0.65f, Body::Wide, Ears::None, Mouth::Smile, Pattern::Belly, Tail::Fish, Wings::Fairy,
     Top::Spout, kNone, 190},
    // 41 Starry Stag
    {250, 0.60f, Body::Tall, Ears::Antlers, Mouth::Tiny, Pattern::Stars, Tail::None, Wings::Feather,
     Top::Halo, kNone, 50},
    // 42 Moon Rabbit
    {290, 0.25f, Body::Round, Ears::Long, Mouth::Cat, Pattern::Belly, Tail::None, Wings::Fairy,
     Top::Crescent, kGlow, 55},
    // 43 Comet Tiger
    {25, 0.80f, Body::Squircle, Ears::Round, Mouth::Cat, Pattern::Stripes, Tail::Striped,
     Wings::Feather, Top::Comet, kWhiskers, 200},
    // 44 Aurora Bear
    {185, 0.55f, Body::Round, Ears::Round, Mouth::Snout, Pattern::Belly, Tail::None, Wings::Fairy,
     Top::Tiara, kGlow | kFeet, 300},
    // 45 Jade Dragon
    {140, 0.70f, Body::Drop, Ears::Horns, Mouth::Teeth, Pattern::Belly, Tail::None, Wings::Bat,
     Top::Gem, kMane, 50},
    // 46 Golden Phoenix
    {44, 0.90f, Body::Pear, Ears::Tufts, Mouth::Beak, Pattern::None, Tail::Flame, Wings::Feather,
     Top::Flames, kGlow, 10},
    // 47 Silver Pegasus
    {222, 0.15f, Body::Tall, Ears::Pointy, Mouth::Snout, Pattern::Stars, Tail::None, Wings::Feather,
     Top::Halo, kForelock, 200},
    // 48 Storm Griffin
    {268, 0.65f, Body::Round, Ears::Tufts, Mouth::Beak, Pattern::Stripes, Tail::Fluffy, Wings::Bat,
     Top::Bolt, kNone, 55},
    // 49 Galaxy Kirin
    {322, 0.65f, Body::Drop, Ears::Horns, Mouth::Smile, Pattern::Galaxy, Tail::None, Wings::Feather,
     Top::Horn, kMane, 190},
    // 50 Cosmic Wumble
    {268, 0.70f, Body::Cloud, Ears::Antennae, Mouth::Open, Pattern::Galaxy, Tail::None,
     Wings::Fairy, Top::Crown, kGlow, 50},
}};

// Geometry of the body in unit space (the bitmap is 1 × 1 unit).
struct Frame {
    Vec2 c;    // body centre
    float rx;  // half width
    float ry;  // half height
    // Chooses the bending in At; rx and ry alone do not describe the outline.
    Body body;
    // The point of the outline at angle t (radians, screen-clockwise from +x).
    [[nodiscard]] Vec2 At(float t) const {
        // Starts from the unit circle, bends it for the body and scales it by rx and ry at the
        // end, so the factors below are shares of the half sizes. With y downwards, a negative sn
        // means the upper half.
        const float cs = std::cos(t);
        const float sn = std::sin(t);
        float x = cs;
        float y = sn;
        switch (body) {
            case Body::Pear:
                // Wider below than above: at 30 degrees under the horizontal the factor is 0.86 +
                // 0.22 * 0.5 = 0.97, at 30 degrees over it 0.75.
                x *= 0.86f + 0.22f * sn;
                break;
            case Body::Bean:
                // Presses a shallow dent into the middle of the back. At the very top cs is 0, so
                // y goes from -1 to -0.9; away from there the exponential fades quickly, and the
                // lower half is left alone.
                y -= 0.1f * std::exp(-(cs * cs) * 10.0f) * (sn < 0 ? -1.0f : 0.0f);
                break;
            case Body::Cloud: {
                // The angle runs through 3.5 * 2 pi = 7 pi in a full turn and the absolute cosine
                // repeats every pi, which makes seven puffs that meet without a seam. The quarter
                // turn puts the peak of one at the very top.
                const float bump = 0.07f * std::fabs(std::cos(3.5f * (t + kPi / 2)));
                x *= 0.95f + bump;
                y *= 0.95f + bump;
                break;
            }
            case Body::Spiky:
                if (sn < 0.25f) {
                    // Thirteen spikes to a full turn, of which the lower side is spared. The cut
                    // at 0 matters: the fourth power would turn the negative half waves into
                    // spikes too. The power narrows each spike, and the longest adds 13 percent.
                    // The very top lies between two spikes, so Top() is the height of the bare
                    // body.
                    const float k = std::pow(std::max(0.0f, std::cos(13.0f * t)), 4.0f);
                    x *= 1.0f + 0.13f * k;
                    y *= 1.0f + 0.13f * k;
                }
                break;
            case Body::Drop:
                // Narrows the upper half by up to 28 percent towards the tip and raises it by a
                // tenth, while the lower half stays an ellipse.
                if (sn < 0) {
                    x *= 1.0f - 0.28f * sn * sn;
                    y *= 1.1f;
                }
                break;
            case Body::Squircle:
                // A power below 1 pushes the diagonals outwards: at 45 degrees 0.707 becomes about
                // 0.81, near a rounded square. The sign is taken off and put back because a
                // negative base with a fractional exponent gives NaN.
                x = std::copysign(std::pow(std::fabs(cs), 0.6f), cs);
                y = std::copysign(std::pow(std::fabs(sn), 0.6f), sn);
                break;
            default:
                break;
        }
        if (y > 0) {
            y *= 0.9f;  // a flatter bottom: the creature sits on the ground
        }
        return {c.x + x * rx, c.y + y * ry};
    }
    // The first point is not repeated at the end, so a stroke along it has to be closed by the
    // caller. The default of 120 points is one per 3 degrees, which leaves about nine for each
    // spike of a Spiky body.
    [[nodiscard]] std::vector<Vec2> Outline(int n = 120) const {
        std::vector<Vec2> pts;
        pts.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            pts.push_back(At(static_cast<float>(i) * 2.0f * kPi / static_cast<float>(n)));
        }
        return pts;
    }
    // Goes through At, so the dent of a Bean and the raised tip of a Drop are included. Ears and
    // ornaments are placed from this height.
    [[nodiscard]] float Top() const { return At(-kPi / 2).y; }
    // The 0.9 repeats the flattening at the end of At; if one changes, the other must follow, or
    // feet and shadow part from the body.
    [[nodiscard]] float Bottom() const { return c.y + ry * 0.9f; }
};

// Half sizes differ, but the centres are chosen so that c.y + 0.9 * ry lands between 0.825 and
// 0.836 for each body: Tall gives 0.56 + 0.27 = 0.83, Wide 0.62 + 0.216 = 0.836. Creatures of
// different shape thus stand on the same ground. The room above is for ears: the long ears of a
// Tall body already reach up to about 0.03.
Frame MakeFrame(Body body) {
    switch (body) {
        case Body::Tall:
            return {{0.5f, 0.56f}, 0.25f, 0.30f, body};
        case Body::Wide:
            return {{0.5f, 0.62f}, 0.35f, 0.24f, body};
        case Body::Pear:
            return {{0.5f, 0.58f}, 0.28f, 0.28f, body};
        case Body::Bean:
            return {{0.5f, 0.6f}, 0.32f, 0.25f, body};
        case Body::Cloud:
            return {{0.5f, 0.59f}, 0.32f, 0.27f, body};
        case Body::Drop:
            return {{0.5f, 0.6f}, 0.28f, 0.26f, body};
        case Body::Squircle:
            return {{0.5f, 0.6f}, 0.28f, 0.25f, body};
        case Body::Spiky:
            return {{0.5f, 0.6f}, 0.29f, 0.26f, body};
        default:
            return {{0.5f, 0.59f}, 0.29f, 0.27f, body};
    }
}

// Derived once per creature by MakePalette and passed to the helpers by reference, so the parts
// match in colour.
struct Palette {
    Color base, light, dark, outline, accent, accentDark, belly, eye;
};

Palette MakePalette(const Design& d, int tier) {
    // Higher tiers are more vivid and brighter. Level 47 starts at a saturation of 0.15 and gets
    // 0.15 + 4 * 0.06 = 0.39; level 46 would reach 1.14, so the cap is needed.
    const float sat = std::min(1.0f, d.sat + 0.06f * static_cast<float>(tier));
    const float val = std::min(1.0f, 0.86f + 0.03f * static_cast<float>(tier));
    Palette p;
    p.base = Hsv(d.hue, sat, val);
    p.light = Hsv(d.hue - 8, sat * 0.45f, 1.0f);
    // Yellows darkened in place turn olive; their shade leans to orange instead.
    const bool yellow = d.hue >= 35.0f && d.hue <= 75.0f;
    // For hue 52 the shade moves to 30, an orange, while hue 100 moves up to 110. Hues of exactly
    // 35 and 75 count as yellow.
    const float shadeHue = yellow ? d.hue - 22.0f : d.hue + 10.0f;
    if (yellow) {
        p.base = Hsv(d.hue, sat, 1.0f);
    }
    p.dark = Hsv(shadeHue, std::min(1.0f, sat + 0.15f), val * (yellow ? 0.9f : 0.72f));
    // Darker and more saturated than p.dark, so that a line still shows on parts filled with the
    // shade colour. It keeps a tint of the creature's own hue instead of being black.
    p.outline = Hsv(yellow ? d.hue - 25.0f : d.hue + 15.0f, std::min(1.0f, sat + 0.3f),
                    yellow ? 0.45f : 0.38f);
    p.accent = Hsv(d.accentHue, 0.55f + 0.05f * static_cast<float>(tier), 0.97f);
    p.accentDark = Hsv(d.accentHue, 0.7f, 0.7f);
    p.belly = Hsv(d.hue, sat * 0.25f, 1.0f);
    p.eye = Hsv(d.hue + 20, 0.5f, 0.2f);
    return p;
}

// Light falls from the upper left: the gradient starts there with the light colour, passes through
// the base colour at 0.45 and ends dark. The radius of 1.6 rx reaches past the right edge, which
// lies 1.35 rx away, so the edge there is not yet fully dark.
Paint BodyPaint(const Frame& f, const Palette& pal) {
    Paint paint = Paint::Radial({f.c.x - f.rx * 0.35f, f.c.y - f.ry * 0.45f}, f.rx * 1.6f,
                                pal.light, pal.dark);
    paint.Stop(0.45f, pal.base);
    return paint;
}

// Fixes the line colour to the palette's outline. Parts that need a fainter or different line,
// such as see-through wings and the crown, call art::FillOutlined directly.
void Outlined(Painter& p, const std::vector<Vec2>& pts, const Paint& fill, const Palette& pal,
              float w) {
    art::FillOutlined(p, pts, fill, pal.outline, w);
}

// Points on an ellipse, turned about its centre; with y downwards a positive angle turns it
// clockwise on the screen. The list is not closed, which suits a filled polygon.
std::vector<Vec2> EllipsePts(Vec2 c, float rx, float ry, float rotDeg = 0, int n = 40) {
    std::vector<Vec2> pts;
    const float r = rotDeg * kPi / 180.0f;
    const float cr = std::cos(r);
    const float sr = std::sin(r);
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) * 2.0f * kPi / static_cast<float>(n);
        const float x = std::cos(t) * rx;
        const float y = std::sin(t) * ry;
        pts.push_back({c.x + x * cr - y * sr, c.y + x * sr + y * cr});
    }
    return pts;
}

// A leaf/petal from `base` pointing along `dirDeg`, `len` long and `width` wide.
std::vector<Vec2> Petal(Vec2 base, float dirDeg, float len, float width, int n = 24) {
    std::vector<Vec2> pts;
    const float r = dirDeg * kPi / 180.0f;
    const Vec2 u{std::cos(r), std::sin(r)};
    // At a right angle to u, so the width is measured across the direction of the petal. An angle
    // of -90 degrees points up.
    const Vec2 v{-u.y, u.x};
    for (int i = 0; i <= n; ++i) {
        const float s = static_cast<float>(i) / static_cast<float>(n);
        // The half width follows a sine, which is zero at both ends and largest halfway, so the
        // petal is pointed at the base and the tip.
        const float w = std::sin(s * kPi) * width * 0.5f;
        pts.push_back(base + u * (s * len) + v * w);
    }
    // Comes back along the other side and leaves out both ends, which the first loop has already
    // added. With n = 24 that makes 25 + 23 = 48 points.
    for (int i = n - 1; i > 0; --i) {
        const float s = static_cast<float>(i) / static_cast<float>(n);
        const float w = std::sin(s * kPi) * width * 0.5f;
        pts.push_back(base + u * (s * len) - v * w);
    }
    return pts;
}

// Rounded triangle: the corners cut by quadratic arcs.
std::vector<Vec2> SoftTriangle(Vec2 a, Vec2 b, Vec2 c, float round = 0.25f) {
    const std::array<Vec2, 3> v = {a, b, c};
    std::vector<Vec2> pts;
    for (int i = 0; i < 3; ++i) {
        // Adding 2 instead of subtracting 1 keeps the index from going negative for the first
        // corner.
        const Vec2 prev = v[static_cast<std::size_t>((i + 2) % 3)];
        const Vec2 cur = v[static_cast<std::size_t>(i)];
        const Vec2 next = v[static_cast<std::size_t>((i + 1) % 3)];
        // `round` is the share of each edge that is cut away at a corner. It should stay below
        // 0.5, or the arcs of two neighbouring corners run into each other on the edge they share.
        const Vec2 p0 = engine::Lerp(cur, prev, round);
        const Vec2 p1 = engine::Lerp(cur, next, round);
        for (int k = 0; k <= 6; ++k) {
            const float t = static_cast<float>(k) / 6.0f;
            // Blends twice between the points, which traces a quadratic curve from p0 to p1 with
            // the corner as its control point. Seven points per corner make 21 in all.
            const Vec2 q0 = engine::Lerp(p0, cur, t);
            const Vec2 q1 = engine::Lerp(cur, p1, t);
            pts.push_back(engine::Lerp(q0, q1, t));
        }
    }
    return pts;
}

// Runs before the body is filled, so the inner ends, well inside the outline, are hidden and the
// wings seem to grow from the back.
void DrawWings(Painter& p, const Design& d, const Frame& f, const Palette& pal, float ow,
               int tier) {
    if (d.wings == Wings::None) {
        return;
    }
    // The left side has s = -1, which mirrors an x offset by multiplication. A direction in
    // degrees is mirrored as 180 minus the angle instead, hence pairs such as -35 and 215.
    for (int side = -1; side <= 1; side += 2) {
        const float s = static_cast<float>(side);
        const Vec2 root{f.c.x + s * f.rx * 0.55f, f.c.y - f.ry * 0.25f};
        switch (d.wings) {
            case Wings::Bug: {
                const Color wing = Hsv(d.accentHue, 0.25f, 1.0f, 0.7f);
                auto a = EllipsePts({root.x + s * 0.12f, root.y - 0.1f}, 0.12f, 0.07f, s * -30.0f);
                auto b = EllipsePts({root.x + s * 0.1f, root.y + 0.02f}, 0.08f, 0.05f, s * 20.0f);
                art::FillOutlined(p, a, Paint::Solid(wing), pal.outline.WithAlpha(0.6f), ow * 0.7f);
                art::FillOutlined(p, b, Paint::Solid(wing), pal.outline.WithAlpha(0.6f), ow * 0.7f);
                break;
            }
            case Wings::Bat: {
                const Color wing = Shade(pal.dark, -0.15f);
                // The outline runs from the root over the raised upper edge to the tip and returns
                // along the lower edge.
                std::vector<Vec2> pts = {root};
                const Vec2 tip{root.x + s * 0.26f, root.y - 0.16f};
                pts.push_back({root.x + s * 0.1f, root.y - 0.14f});
                pts.push_back(tip);
                // scalloped lower edge
                for (int k = 1; k <= 3; ++k) {
                    const float t = static_cast<float>(k) / 3.0f;
                    const Vec2 q = engine::Lerp(tip, {root.x + s * 0.04f, root.y + 0.08f}, t);
                    // Each step adds a point drawn in towards the wing and then one on the
                    // straight line from the tip to the root, and this zigzag makes the scallops.
                    pts.push_back({q.x - s * 0.03f, q.y - 0.02f});
                    pts.push_back(q);
                }
                Outlined(p, pts, Paint::Linear(root, tip, pal.dark, wing), pal, ow);
                break;
            }
            case Wings::Feather: {
                const Color a =
                    Shade(Hsv(d.accentHue, 0.35f + 0.05f * static_cast<float>(tier), 1.0f), 0.3f);
                // Counts down so that the uppermost and longest feather is drawn last and lies
                // over the others. For k = 2, 1, 0 the right side gets lengths 0.16, 0.20, 0.24
                // and angles 15, -10, -35.
                for (int k = 2; k >= 0; --k) {
                    const float kk = static_cast<float>(k);
                    auto pts = Petal({root.x, root.y + 0.02f},
                                     s > 0 ? -35.0f + kk * 25.0f : 215.0f - kk * 25.0f,
                                     0.24f - kk * 0.04f, 0.11f);
                    Outlined(p, pts,
                             Paint::Linear(root, {root.x + s * 0.24f, root.y}, Color::White(),
                                           Shade(a, -0.08f * kk)),
                             pal, ow * 0.8f);
                }
                break;
            }
            case Wings::Fairy: {
                // The two sides differ by 40 degrees in hue, which gives a shimmer. These wings
                // start at their own point `at`, lower and further out than `root`.
                const Color wing = Hsv(d.accentHue + 20.0f * s, 0.5f, 1.0f, 0.9f);
                const Vec2 at{f.c.x + s * f.rx * 0.7f, f.c.y};
                auto up = Petal(at, s > 0 ? -22.0f : 202.0f, 0.26f, 0.17f);
                auto low = Petal({at.x, at.y + 0.03f}, s > 0 ? 22.0f : 158.0f, 0.18f, 0.11f);
                const Paint fill = Paint::Radial(at, 0.26f, Color::White().WithAlpha(0.95f), wing);
                art::FillOutlined(p, up, fill, pal.outline.WithAlpha(0.7f), ow * 0.7f);
                art::FillOutlined(p, low, fill, pal.outline.WithAlpha(0.7f), ow * 0.7f);
                break;
            }
            default:
                break;
        }
    }
}

// The tail stays on the right side and is not mirrored. Like the wings it is drawn before the
// body, whose fill hides the root.
void DrawTail(Painter& p, const Design& d, const Frame& f, const Palette& pal, float ow) {
    const Vec2 root{f.c.x + f.rx * 0.75f, f.c.y + f.ry * 0.4f};
    switch (d.tail) {
        case Tail::Fluffy: {
            auto pts = Petal(root, -60.0f, 0.38f, 0.24f);
            Outlined(p, pts,
                     Paint::Linear(root, {root.x + 0.15f, root.y - 0.3f}, pal.base, pal.light), pal,
                     ow);
            auto tip = Petal({root.x + 0.1f, root.y - 0.18f}, -60.0f, 0.16f, 0.1f);
            p.FillPolygon(tip, Paint::Solid(pal.belly));
            break;
        }
        case Tail::Striped: {
            auto pts = Petal(root, -50.0f, 0.32f, 0.15f);
            Outlined(p, pts, Paint::Solid(pal.base), pal, ow);
            for (int k = 1; k <= 3; ++k) {
                // The bands sit at 0.42, 0.62 and 0.82 of the tail. The angle of -50 and the
                // length of 0.32 repeat those of the petal above and must change along with them.
                const float t = 0.22f + 0.2f * static_cast<float>(k);
                const float r = -50.0f * kPi / 180.0f;
                const Vec2 c{root.x + std::cos(r) * 0.32f * t, root.y + std::sin(r) * 0.32f * t};
                // Follows the sine of the petal's own width, but with 0.065 instead of its half
                // width of 0.075, so a band ends just inside the outline. The factors 0.77 and
                // 0.64 below are the direction at a right angle to -50 degrees.
                const float w = std::sin(t * kPi) * 0.065f;
                p.StrokeLine({c.x - w * 0.77f, c.y - w * 0.64f}, {c.x + w * 0.77f, c.y + w * 0.64f},
                             0.025f, Paint::Solid(pal.outline.WithAlpha(0.8f)));
            }
            break;
        }
        case Tail::Curly: {
            // From 160 to 520 degrees is one full turn, a closed loop. It is stroked twice, wide
            // and dark and then narrower in the body colour, which leaves a rim of 0.01 on each
            // side.
            auto pts = art::ArcPoints({root.x + 0.06f, root.y - 0.04f}, 0.05f, 0.05f, 160, 520, 20);
            p.StrokePolyline(pts, 0.05f, Paint::Solid(pal.outline));
            p.StrokePolyline(pts, 0.03f, Paint::Solid(pal.base));
            break;
        }
        case Tail::Flat: {
            auto pts = EllipsePts({root.x + 0.08f, root.y + 0.06f}, 0.12f, 0.06f, -20.0f);
            Outlined(p, pts, Paint::Solid(pal.dark), pal, ow);
            for (int k = -1; k <= 1; ++k) {
                const float kk = static_cast<float>(k);
                p.StrokeLine({root.x + 0.02f + kk * 0.04f, root.y + 0.04f + kk * 0.015f},
                             {root.x + 0.1f + kk * 0.04f, root.y + 0.09f + kk * 0.015f}, 0.012f,
                             Paint::Solid(pal.outline.WithAlpha(0.5f)));
            }
            break;
        }
        case Tail::Flame: {
            const Color hot = Hsv(d.accentHue, 0.9f, 1.0f);
            auto outer = Petal(root, -45.0f, 0.24f, 0.16f);
            auto inner = Petal({root.x + 0.03f, root.y - 0.02f}, -45.0f, 0.16f, 0.08f);
            Outlined(p, outer,
                     Paint::Linear(root, {root.x + 0.25f, root.y - 0.18f}, hot,
                                   Hsv(d.accentHue + 15, 0.6f, 1.0f)),
                     pal, ow * 0.8f);
            // A pale core in a fixed yellow, laid over the outlined flame so that it gets no line
            // of its own.
            p.FillPolygon(inner, Paint::Solid(Hsv(55, 0.4f, 1.0f)));
            break;
        }
        case Tail::Fish: {
            // Starts at the middle of the side and further out than `root`, so the fin follows the
            // line of the body.
            const Vec2 a{f.c.x + f.rx * 0.88f, f.c.y};
            auto pts =
                SoftTriangle(a, {a.x + 0.15f, a.y - 0.13f}, {a.x + 0.13f, a.y + 0.12f}, 0.2f);
            Outlined(p, pts, Paint::Solid(pal.accent), pal, ow);
            break;
        }
        default:
            break;
    }
}

// Ears and everything else that sits behind the top of the body.
void DrawEars(Painter& p, const Design& d, const Frame& f, const Palette& pal, float ow) {
    // Ears start slightly below this height, in most cases, so the body drawn later covers the
    // lower ends and leaves no gap at the joint.
    const float top = f.Top();
    for (int side = -1; side <= 1; side += 2) {
        const float s = static_cast<float>(side);
        switch (d.ears) {
            case Ears::Round: {
                const Vec2 c{f.c.x + s * f.rx * 0.72f, top + 0.02f};
                Outlined(p, EllipsePts(c, 0.085f, 0.085f), Paint::Solid(pal.base), pal, ow);
                p.FillCircle(c, 0.05f, Paint::Solid(pal.accent));
                break;
            }
            case Ears::Tiny: {
                const Vec2 c{f.c.x + s * f.rx * 0.6f, top + 0.04f};
                Outlined(p, EllipsePts(c, 0.05f, 0.045f), Paint::Solid(pal.dark), pal, ow);
                break;
            }
            case Ears::Pointy: {
                const Vec2 a{f.c.x + s * f.rx * 0.2f, top + 0.06f};
                const Vec2 b{f.c.x + s * f.rx * 0.95f, top + 0.1f};
                const Vec2 tip{f.c.x + s * f.rx * 0.8f, top - 0.12f};
                Outlined(p, SoftTriangle(a, tip, b, 0.2f), Paint::Solid(pal.base), pal, ow);
                // A smaller triangle for the inside of the ear. Its corners are moved a quarter of
                // the way along the edges of the outer one, so it keeps to the same slant on both
                // sides.
                p.FillPolygon(SoftTriangle(engine::Lerp(a, b, 0.25f), engine::Lerp(tip, b, 0.25f),
                                           engine::Lerp(b, a, 0.25f), 0.25f),
                              Paint::Solid(pal.accent));
                break;
            }
            case Ears::Long: {
                // Leans outwards by 12 degrees on each side. The inner petal starts a little
                // higher and is shorter and narrower, so the base colour shows around it.
                auto pts =
                    Petal({f.c.x + s * f.rx * 0.35f, top + 0.06f}, -90.0f + s * 12.0f, 0.3f, 0.12f);
                Outlined(p, pts, Paint::Solid(pal.base), pal, ow);
                p.FillPolygon(Petal({f.c.x + s * f.rx * 0.35f, top + 0.02f}, -90.0f + s * 12.0f,
                                    0.22f, 0.06f),
                              Paint::Solid(pal.accent));
                break;
            }
            case Ears::Antennae: {
                const Vec2 a{f.c.x + s * f.rx * 0.25f, top + 0.03f};
                const Vec2 tip{f.c.x + s * f.rx * 0.7f, top - 0.14f};
                const Vec2 mid{f.c.x + s * f.rx * 0.3f, top - 0.08f};
                const std::vector<Vec2> line = {a, mid, tip};
                p.StrokePolyline(line, 0.022f, Paint::Solid(pal.outline));
                p.FillCircle(tip, 0.04f, Paint::Solid(pal.outline));
                // Smaller than the dark disc beneath it by 0.012, which serves as the outline of
                // the knob.
                p.FillCircle(tip, 0.028f,
                             Paint::Radial({tip.x - 0.01f, tip.y - 0.01f}, 0.04f, Color::White(),
                                           pal.accent));
                break;
            }
            case Ears::Tufts: {
                const Vec2 a{f.c.x + s * f.rx * 0.3f, top + 0.05f};
                const Vec2 b{f.c.x + s * f.rx * 0.85f, top + 0.1f};
                const Vec2 tip{f.c.x + s * f.rx * 0.9f, top - 0.08f};
                Outlined(p, SoftTriangle(a, tip, b, 0.3f), Paint::Solid(pal.dark), pal, ow);
                break;
            }
            case Ears::Horns: {
                const Vec2 a{f.c.x + s * f.rx * 0.35f, top + 0.04f};
                std::vector<Vec2> pts = {
                    {a.x - 0.035f, a.y}, {a.x + s * 0.06f, a.y - 0.14f}, {a.x + 0.035f, a.y}};
                Outlined(p, SoftTriangle(pts[0], pts[1], pts[2], 0.15f),
                         Paint::Linear(a, pts[1], Hsv(d.accentHue, 0.4f, 0.95f), Color::White()),
                         pal, ow);
                break;
            }
            case Ears::Antlers: {
                const Color c = Hsv(30, 0.45f, 0.65f);
                const Vec2 a{f.c.x + s * f.rx * 0.35f, top + 0.04f};
                const Vec2 b{a.x + s * 0.1f, a.y - 0.17f};
                const std::vector<Vec2> main = {a, {a.x + s * 0.04f, a.y - 0.08f}, b};
                const std::vector<Vec2> b1 = {{a.x + s * 0.05f, a.y - 0.1f},
                                              {a.x + s * 0.15f, a.y - 0.13f}};
                const std::vector<Vec2> b2 = {{a.x + s * 0.03f, a.y - 0.06f},
                                              {a.x - s * 0.02f, a.y - 0.14f}};
                // The dark strokes of the main beam and both branches come first and the lighter
                // ones follow in a second pass. Stroking them one by one would leave dark lines
                // across the forks.
                for (const auto* line : {&main, &b1, &b2}) {
                    p.StrokePolyline(*line, 0.042f, Paint::Solid(pal.outline));
                }
                for (const auto* line : {&main, &b1, &b2}) {
                    p.StrokePolyline(*line, 0.024f, Paint::Solid(c));
                }
                break;
            }
            case Ears::FrogEyes: {
                // The eye bumps. DrawCreature and DrawFace use the same 0.45 rx and top + 0.01 for
                // the second fill and the eyes, so the three places must be changed together.
                const Vec2 c{f.c.x + s * f.rx * 0.45f, top + 0.01f};
                Outlined(p, EllipsePts(c, 0.08f, 0.075f), Paint::Solid(pal.base), pal, ow);
                break;
            }
            case Ears::Curls: {
                // ram curls at the sides of the head
                const Vec2 c{f.c.x + s * f.rx * 0.92f, f.c.y - f.ry * 0.35f};
                Outlined(p, EllipsePts(c, 0.065f, 0.065f), Paint::Solid(Hsv(35, 0.35f, 0.9f)), pal,
                         ow);
                std::vector<Vec2> spiral;
                for (int i = 0; i <= 24; ++i) {
                    const float t = static_cast<float>(i) / 24.0f;
                    // Winds 3.5 pi, or one and three quarter turns, while the radius shrinks from
                    // 0.05 to 0.05 * 0.15 = 0.0075, which stays inside the disc of 0.065.
                    const float a = s * t * 3.5f * kPi;
                    const float r = 0.05f * (1.0f - t * 0.85f);
                    spiral.push_back({c.x + std::cos(a) * r * s, c.y + std::sin(a) * r});
                }
                p.StrokePolyline(spiral, 0.014f, Paint::Solid(Hsv(30, 0.5f, 0.5f)));
                break;
            }
            case Ears::Fins: {
                const Vec2 a{f.c.x - 0.08f, top + 0.04f};
                // There is a single fin in the middle of the back, so it is drawn in one of the
                // two passes; otherwise it would be painted twice.
                if (side > 0) {
                    auto pts = SoftTriangle(a, {f.c.x + 0.02f, top - 0.1f},
                                            {f.c.x + 0.12f, top + 0.05f}, 0.2f);
                    Outlined(p, pts, Paint::Solid(pal.accent), pal, ow);
                }
                break;
            }
            default:
                break;
        }
    }
}

// Ears and hair that hang over the front of the head.
void DrawFrontHair(Painter& p, const Design& d, const Frame& f, const Palette& pal, float ow) {
    // Called after the body and its outline but before the face, so hair covers the top of the
    // head while eyes and mouth remain visible on it.
    const float top = f.Top();
    if (d.ears == Ears::Floppy) {
        for (int side = -1; side <= 1; side += 2) {
            const float s = static_cast<float>(side);
            // Hangs down and outwards at 70 degrees on the right and 180 - 70 = 110 on the left.
            auto pts =
                Petal({f.c.x + s * f.rx * 0.62f, top + 0.05f}, s > 0 ? 70.0f : 110.0f, 0.2f, 0.13f);
            Outlined(p, pts, Paint::Solid(pal.dark), pal, ow);
        }
    }
    if (d.extras & kForelock) {
        const Color hair = Hsv(d.accentHue, 0.7f, 0.95f);
        for (int i = 0; i < 3; ++i) {
            const float fi = static_cast<float>(i);
            // The locks fall to the left at 110, 130 and 150 degrees with lengths of 0.2, 0.17 and
            // 0.14. The middle one is darker so that they can be told apart.
            auto pts = Petal({f.c.x + 0.05f - fi * 0.02f, top - 0.03f}, 110.0f + fi * 20.0f,
                             0.2f - fi * 0.03f, 0.1f);
            Outlined(p, pts, Paint::Solid(i % 2 ? Shade(hair, -0.12f) : hair), pal, ow * 0.8f);
        }
    }
}

void DrawMane(Painter& p, const Design& d, const Frame& f, const Palette& pal, float ow) {
    const Vec2 c{f.c.x, f.c.y - f.ry * 0.1f};
    const Color mane = Hsv(d.accentHue, 0.75f, 0.9f);
    // Should stay even, because the two shades alternate and the last tuft lies next to the first.
    // Fourteen tufts are about 26 degrees apart.
    const int n = 14;
    for (int i = 0; i < n; ++i) {
        const float a = -180.0f + static_cast<float>(i) * 360.0f / static_cast<float>(n);
        const float r = a * kPi / 180.0f;
        // Three quarters of the way out, so the body hides the base of each tuft. On a Round body
        // the tip reaches 0.75 * 0.29 + 0.12 = 0.34, about 0.05 past the side.
        const Vec2 base{c.x + std::cos(r) * f.rx * 0.75f, c.y + std::sin(r) * f.ry * 0.75f};
        auto pts = Petal(base, a, 0.12f, 0.12f, 10);
        Outlined(p, pts, Paint::Solid(i % 2 ? mane : Shade(mane, -0.15f)), pal, ow * 0.8f);
    }
}

// Drawn before the body, which covers the upper ends of tentacles, feet and claws. The groups are
// tested one after the other, so a design may combine them.
void DrawLowerLimbs(Painter& p, const Design& d, const Frame& f, const Palette& pal, float ow) {
    const float bottom = f.Bottom();
    if (d.extras & kTentacles) {
        for (int i = 0; i < 5; ++i) {
            // Five tentacles from -0.7 to +0.7 rx in steps of 0.35. The sign s alternates, so
            // neighbours bend in opposite directions.
            const float x = f.c.x - f.rx * 0.7f + static_cast<float>(i) * f.rx * 0.35f;
            const float s = (i % 2 == 0) ? 1.0f : -1.0f;
            const std::vector<Vec2> pts = {{x, bottom - 0.06f},
                                           {x + s * 0.02f, bottom + 0.0f},
                                           {x - s * 0.01f, bottom + 0.05f},
                                           {x + s * 0.03f, bottom + 0.07f}};
            p.StrokePolyline(pts, 0.07f, Paint::Solid(pal.outline));
            p.StrokePolyline(pts, 0.045f, Paint::Solid(pal.dark));
        }
    }
    if (d.extras & kFeet) {
        for (int side = -1; side <= 1; side += 2) {
            const Vec2 c{f.c.x + static_cast<float>(side) * f.rx * 0.45f, bottom - 0.005f};
            // Birds get orange feet to go with the beak; the others use their shade colour. The
            // centre is at the bottom edge, so about the lower half of each foot shows.
            Outlined(p, EllipsePts(c, 0.07f, 0.04f),
                     Paint::Solid(d.mouth == Mouth::Beak ? Hsv(30, 0.75f, 1.0f) : pal.dark), pal,
                     ow);
        }
    }
    if (d.extras & kClaws) {
        for (int side = -1; side <= 1; side += 2) {
            const float s = static_cast<float>(side);
            // Just inside the side of the body, so the claw shows as a half disc next to it. The
            // notch runs from its centre outwards and up.
            const Vec2 c{f.c.x + s * (f.rx - 0.01f), f.c.y - 0.1f};
            auto claw = EllipsePts(c, 0.08f, 0.07f, 0, 40);
            Outlined(p, claw, Paint::Solid(pal.base), pal, ow);
            // the pincer's notch
            p.StrokeLine({c.x, c.y - 0.005f}, {c.x + s * 0.06f, c.y - 0.04f}, ow,
                         Paint::Solid(pal.outline));
        }
    }
}

// Flippers point down and outwards, at 40 degrees on the right and 140 on the left, and start
// inside the body, which is painted over them.
void DrawFlippers(Painter& p, const Frame& f, const Palette& pal, float ow) {
    for (int side = -1; side <= 1; side += 2) {
        const float s = static_cast<float>(side);
        auto pts = Petal({f.c.x + s * f.rx * 0.8f, f.c.y + f.ry * 0.1f}, s > 0 ? 40.0f : 140.0f,
                         0.14f, 0.08f);
        Outlined(p, pts, Paint::Solid(pal.dark), pal, ow);
    }
}

// Called between the fill of the body and the stroke of its outline, so markings lie on the colour
// and the line covers those that touch the edge. The ink is translucent and lets the body's
// shading through.
void DrawPattern(Painter& p, const Design& d, const Frame& f, const Palette& pal, int level) {
    const Color ink = pal.dark.WithAlpha(0.55f);
    switch (d.pattern) {
        case Pattern::Spots: {
            // A fixed spread of spots per level (a local hash, no shared random source).
            unsigned h = static_cast<unsigned>(level) * 2654435761u;
            for (int i = 0; i < 6; ++i) {
                // Unsigned arithmetic wraps around by definition, so the sequence is the same on
                // each platform and a level keeps its spots.
                h = h * 1664525u + 1013904223u;
                const float a = static_cast<float>(h % 360u) * kPi / 180.0f;
                h = h * 1664525u + 1013904223u;
                // Between 0.55 and 0.84 of the way to the edge, which keeps spots off both the
                // middle and the outline.
                const float r = 0.55f + static_cast<float>(h % 30u) / 100.0f;
                const Vec2 c{f.c.x + std::cos(a) * f.rx * r, f.c.y + std::sin(a) * f.ry * r * 0.8f};
                // Spots in the middle box are dropped and not replaced, so a creature may have
                // fewer than six. Straight below the centre, r = 0.55 gives a height of 0.44 ry
                // and is dropped, while r = 0.6 gives 0.48 ry and stays.
                if (std::fabs(c.x - f.c.x) < f.rx * 0.5f && std::fabs(c.y - f.c.y) < f.ry * 0.45f) {
                    continue;  // keep the face clear
                }
                p.FillCircle(c, 0.022f + static_cast<float>(i % 3) * 0.008f,
                             Paint::Solid(Color::Lerp(ink, pal.accent.WithAlpha(0.8f), 0.5f)));
            }
            break;
        }
        case Pattern::Stripes: {
            for (int i = -2; i <= 2; ++i) {
                if (i == 0) {
                    continue;
                }
                const float x = f.c.x + static_cast<float>(i) * f.rx * 0.32f;
                // The outer stripes start 0.03 lower than the inner ones to follow the curve of
                // the head. The middle one is left out here and drawn longer below.
                const float top = f.c.y - f.ry * 0.95f + std::fabs(static_cast<float>(i)) * 0.03f;
                const std::vector<Vec2> s1 = {{x, top}, {x + (x - f.c.x) * 0.1f, top + 0.07f}};
                p.StrokePolyline(s1, 0.035f, Paint::Solid(ink));
            }
            const std::vector<Vec2> mid = {{f.c.x, f.c.y - f.ry * 0.98f},
                                           {f.c.x, f.c.y - f.ry * 0.72f}};
            p.StrokePolyline(mid, 0.035f, Paint::Solid(ink));
            for (int side = -1; side <= 1; side += 2) {
                const float s = static_cast<float>(side);
                const std::vector<Vec2> sd = {{f.c.x + s * f.rx * 0.98f, f.c.y + 0.02f},
                                              {f.c.x + s * f.rx * 0.78f, f.c.y + 0.05f}};
                const std::vector<Vec2> sd2 = {{f.c.x + s * f.rx * 0.95f, f.c.y + 0.1f},
                                               {f.c.x + s * f.rx * 0.76f, f.c.y + 0.12f}};
                p.StrokePolyline(sd, 0.03f, Paint::Solid(ink));
                p.StrokePolyline(sd2, 0.03f, Paint::Solid(ink));
            }
            break;
        }
        case Pattern::Belly: {
            // Reaches from the body centre down to 0.84 ry, short of the bottom at 0.9 ry, so a
            // rim of body colour stays visible.
            p.FillEllipse({f.c.x, f.c.y + f.ry * 0.42f}, f.rx * 0.58f, f.ry * 0.42f,
                          Paint::Solid(pal.belly.WithAlpha(0.9f)));
            break;
        }
        case Pattern::Patches: {
            for (int side = -1; side <= 1; side += 2) {
                const float s = static_cast<float>(side);
                // Nearly in the place where DrawFace puts the eyes, which are drawn later and so
                // end up on the dark patches.
                p.FillPolygon(EllipsePts({f.c.x + s * f.rx * 0.33f, f.c.y - f.ry * 0.08f}, 0.075f,
                                         0.06f, s * 30.0f),
                              Paint::Solid(Hsv(d.hue, 0.3f, 0.3f)));
            }
            break;
        }
        case Pattern::Mask: {
            // Lies at about the height of the eyes and is wide enough to run behind both.
            auto pts = EllipsePts({f.c.x, f.c.y - f.ry * 0.1f}, f.rx * 0.72f, 0.07f);
            p.FillPolygon(pts, Paint::Solid(Hsv(d.hue, 0.5f, 0.35f, 0.85f)));
            break;
        }
        case Pattern::Stars:
        case Pattern::Galaxy: {
            if (d.pattern == Pattern::Galaxy) {
                // The galaxy has this glow in addition to the stars that both patterns share. It
                // fades to zero alpha, so the ellipse shows no edge.
                p.FillEllipse({f.c.x + f.rx * 0.2f, f.c.y + f.ry * 0.45f}, f.rx * 0.6f, f.ry * 0.3f,
                              Paint::Radial({f.c.x + f.rx * 0.2f, f.c.y + f.ry * 0.45f},
                                            f.rx * 0.6f, Hsv(d.accentHue, 0.5f, 1.0f, 0.7f),
                                            Hsv(d.hue, 0.6f, 0.5f, 0.0f)));
            }
            // In shares of rx and ry from the body centre, so the stars spread with the body. They
            // are at 0.25 or lower, which leaves the eyes free.
            const std::array<Vec2, 5> at = {
                {{-0.7f, 0.25f}, {0.65f, 0.3f}, {-0.35f, 0.6f}, {0.3f, 0.62f}, {0.0f, 0.75f}}};
            for (std::size_t i = 0; i < at.size(); ++i) {
                art::Sparkle(p, {f.c.x + at[i].x * f.rx, f.c.y + at[i].y * f.ry},
                             0.028f + 0.01f * static_cast<float>(i % 2),
                             Hsv(d.accentHue, 0.4f, 1.0f));
            }
            break;
        }
        case Pattern::Shell: {
            const Vec2 c{f.c.x, f.c.y - f.ry * 0.25f};
            // From 180 to 360 degrees is the upper half, and the polygon closes with a flat lower
            // edge. The centre is 0.25 ry up and the height is 0.75 ry, so the dome ends exactly
            // at the top of the body.
            auto dome = art::ArcPoints(c, f.rx * 0.95f, f.ry * 0.75f, 180, 360, 30);
            Outlined(p, dome,
                     Paint::Linear({c.x, c.y - f.ry * 0.7f}, c, pal.accent, pal.accentDark), pal,
                     0.02f);
            for (int i = -1; i <= 1; ++i) {
                const float x = c.x + static_cast<float>(i) * f.rx * 0.42f;
                // A star of three points whose two radii are nearly equal has six corners at
                // almost the same distance, and so looks like a hexagon. The middle one sits
                // higher to follow the dome.
                auto hex = art::StarPoints({x, c.y - f.ry * 0.32f - (i == 0 ? 0.04f : 0.0f)},
                                           0.055f, 0.048f, 3, 0);
                p.FillPolygon(hex, Paint::Solid(Shade(pal.accent, 0.35f)));
            }
            break;
        }
        case Pattern::Rainbow: {
            const std::array<float, 4> hues = {0, 45, 200, 280};
            for (std::size_t i = 0; i < hues.size(); ++i) {
                const float y = f.c.y + f.ry * (0.3f + 0.14f * static_cast<float>(i));
                // The bands get shorter towards the bottom, from 0.8 to 0.5 rx, because the body
                // narrows there and they would stick out otherwise.
                const float w = f.rx * (0.8f - 0.1f * static_cast<float>(i));
                p.StrokeLine({f.c.x - w, y}, {f.c.x + w, y}, 0.035f,
                             Paint::Solid(Hsv(hues[i], 0.65f, 1.0f)));
            }
            break;
        }
        default:
            break;
    }
}

// Draws the left eye; DrawFace mirrors the painter for the right one. Details add up with the
// tier: a second highlight from 1, an iris from 2, lashes from 3 and a star for the main highlight
// at 4.
void DrawEye(Painter& p, Vec2 c, float r, int tier, bool happy, const Palette& pal,
             float accentHue) {
    // A closed, smiling eye is a single upward arc. The early return means that the tier changes
    // nothing but its size.
    if (happy) {
        auto arc = art::ArcPoints({c.x, c.y + r * 0.4f}, r * 0.9f, r * 0.8f, 200, 340, 12);
        p.StrokePolyline(arc, r * 0.45f, Paint::Solid(pal.eye));
        return;
    }
    if (tier >= 2) {
        // large eyes with a coloured iris
        p.FillEllipse(c, r * 1.1f, r * 1.25f, Paint::Solid(Color::White()));
        // Smaller than the white and shifted down by 0.12 r: its lower end is at 1.17 r, inside
        // the white at 1.25 r, so a rim shows all round.
        p.FillEllipse({c.x, c.y + r * 0.12f}, r * 0.9f, r * 1.05f,
                      Paint::Linear({c.x, c.y - r}, {c.x, c.y + r}, Hsv(accentHue, 0.7f, 0.45f),
                                    Hsv(accentHue, 0.6f, 0.9f)));
        p.FillCircle({c.x, c.y + r * 0.15f}, r * 0.5f, Paint::Solid(pal.eye));
    } else {
        p.FillEllipse(c, r * 0.82f, r, Paint::Solid(pal.eye));
    }
    if (tier >= 4) {
        auto star = art::StarPoints({c.x - r * 0.25f, c.y - r * 0.3f}, r * 0.48f, r * 0.2f);
        p.FillPolygon(star, Paint::Solid(Color::White()));
    } else {
        // Grows from 0.28 r in tier 0 to 0.40 r in tier 3, after which the star takes its place.
        p.FillCircle({c.x - r * 0.28f, c.y - r * 0.35f},
                     r * (0.28f + 0.04f * static_cast<float>(tier)), Paint::Solid(Color::White()));
    }
    if (tier >= 1) {
        p.FillCircle({c.x + r * 0.3f, c.y + r * 0.35f}, r * 0.14f, Paint::Solid(Color::White()));
    }
    if (tier >= 3) {
        // lashes
        for (int k = 0; k < 2; ++k) {
            // The lashes are at -150 and -125 degrees, up and to the left, which is outwards for
            // the left eye.
            const float a = (-150.0f + static_cast<float>(k) * 25.0f) * kPi / 180.0f;
            const Vec2 from{c.x + std::cos(a) * r * 1.05f, c.y + std::sin(a) * r * 1.2f};
            const Vec2 to{c.x + std::cos(a) * r * 1.45f, c.y + std::sin(a) * r * 1.6f};
            p.StrokeLine(from, to, r * 0.22f, Paint::Solid(pal.eye));
        }
    }
}

void DrawFace(Painter& p, const Design& d, const Frame& f, const Palette& pal, int level,
              int tier) {
    const bool frogEyes = d.ears == Ears::FrogEyes;
    // Frog eyes sit on the bumps above the head, so they are measured from the top of the outline;
    // other eyes lie a little above the body centre.
    const float eyeY = frogEyes ? f.Top() + 0.01f : f.c.y - f.ry * 0.12f;
    // For ordinary eyes the distance changes between even and odd tiers, 0.36 or 0.38 rx, a small
    // variation.
    const float eyeDx =
        frogEyes ? f.rx * 0.45f : f.rx * (0.36f + 0.02f * static_cast<float>(tier % 2));
    const float r = 0.034f + 0.004f * static_cast<float>(tier);
    const bool happy = (d.extras & kHappyEyes) != 0;
    for (int side = -1; side <= 1; side += 2) {
        // the right eye mirrors the left, lashes pointing outwards
        p.Save();
        const Vec2 c{f.c.x + static_cast<float>(side) * eyeDx, eyeY};
        // Moves the eye's centre to zero, flips x and moves it back, so a point at x goes to 2 *
        // c.x - x: with c.x = 0.6, 0.55 becomes 0.65. The centre stays put, and the restore after
        // the eye keeps the flip from reaching the cheeks and the mouth.
        if (side > 0) {
            p.Translate({c.x, 0});
            p.Concat(engine::Affine2::Scale({-1, 1}));
            p.Translate({-c.x, 0});
        }
        // The opposite side of the colour circle makes the iris stand out from the accent colour
        // used on ears and ornaments.
        DrawEye(p, c, r, tier, happy, pal, d.accentHue + 180.0f);
        p.Restore();
    }
    // cheeks from level 3 on, rosier with the tiers
    if (level >= 3) {
        const Color cheek = Hsv(350, 0.5f, 1.0f, 0.35f + 0.05f * static_cast<float>(tier));
        for (int side = -1; side <= 1; side += 2) {
            p.FillEllipse({f.c.x + static_cast<float>(side) * f.rx * 0.62f, f.c.y + f.ry * 0.12f},
                          0.045f, 0.028f, Paint::Solid(cheek));
        }
    }
    // The reference point for each mouth and the whiskers. With the eyes moved to the top of the
    // head, the mouth goes up to the centre to fill the face.
    const Vec2 m{f.c.x, f.c.y + f.ry * (frogEyes ? 0.0f : 0.12f)};
    const Color mouth = pal.outline;
    switch (d.mouth) {
        case Mouth::Smile: {
            // With y downwards, angles between 0 and 180 are the lower half of the ellipse, so
            // this arc curves like a smile.
            auto arc = art::ArcPoints({m.x, m.y - 0.02f}, 0.05f, 0.04f, 25, 155, 12);
            p.StrokePolyline(arc, 0.016f, Paint::Solid(mouth));
            break;
        }
        case Mouth::Tiny: {
            auto arc = art::ArcPoints({m.x, m.y - 0.01f}, 0.022f, 0.018f, 20, 160, 8);
            p.StrokePolyline(arc, 0.014f, Paint::Solid(mouth));
            break;
        }
        case Mouth::Cat: {
            // Two half ellipses of radius 0.022 whose centres are 0.044 apart, so they meet in the
            // middle. The nose is drawn afterwards and covers the joint.
            auto a = art::ArcPoints({m.x - 0.022f, m.y}, 0.022f, 0.02f, 0, 180, 8);
            auto b = art::ArcPoints({m.x + 0.022f, m.y}, 0.022f, 0.02f, 0, 180, 8);
            p.StrokePolyline(a, 0.014f, Paint::Solid(mouth));
            p.StrokePolyline(b, 0.014f, Paint::Solid(mouth));
            p.FillEllipse({m.x, m.y - 0.012f}, 0.016f, 0.011f, Paint::Solid(Hsv(350, 0.5f, 0.6f)));
            break;
        }
        case Mouth::Beak: {
            auto beak = SoftTriangle({m.x - 0.045f, m.y - 0.02f}, {m.x + 0.045f, m.y - 0.02f},
                                     {m.x, m.y + 0.045f}, 0.25f);
            Outlined(p, beak,
                     Paint::Linear({m.x, m.y - 0.02f}, {m.x, m.y + 0.04f}, Hsv(38, 0.8f, 1.0f),
                                   Hsv(22, 0.85f, 0.9f)),
                     pal, 0.012f);
            break;
        }
        case Mouth::Snout: {
            p.FillEllipse({m.x, m.y}, 0.07f, 0.048f, Paint::Solid(Shade(pal.base, 0.45f)));
            p.FillEllipse({m.x - 0.022f, m.y - 0.005f}, 0.011f, 0.015f, Paint::Solid(pal.outline));
            p.FillEllipse({m.x + 0.022f, m.y - 0.005f}, 0.011f, 0.015f, Paint::Solid(pal.outline));
            break;
        }
        case Mouth::Teeth: {
            auto arc = art::ArcPoints({m.x, m.y - 0.02f}, 0.045f, 0.035f, 20, 160, 12);
            p.StrokePolyline(arc, 0.016f, Paint::Solid(mouth));
            // The white plate covers part of the mouth line, and the thin line down its middle
            // divides it into two teeth.
            p.FillRoundedRect({m.x - 0.02f, m.y + 0.01f, 0.04f, 0.03f}, 0.008f,
                              Paint::Solid(Color::White()));
            p.StrokeLine({m.x, m.y + 0.012f}, {m.x, m.y + 0.038f}, 0.006f,
                         Paint::Solid(pal.outline.WithAlpha(0.6f)));
            break;
        }
        case Mouth::Open: {
            auto pts = art::ArcPoints({m.x, m.y - 0.01f}, 0.045f, 0.05f, 0, 180, 16);
            Outlined(p, pts, Paint::Solid(Hsv(350, 0.6f, 0.45f)), pal, 0.014f);
            // The tongue comes after the outlined mouth and fits inside it.
            p.FillEllipse({m.x, m.y + 0.022f}, 0.022f, 0.012f, Paint::Solid(Hsv(355, 0.5f, 0.95f)));
            break;
        }
    }
    if (d.extras & kWhiskers) {
        for (int side = -1; side <= 1; side += 2) {
            const float s = static_cast<float>(side);
            for (int k = 0; k < 2; ++k) {
                // The upper whisker rises by 0.015 towards its end and the lower one drops by
                // 0.005, so they fan out. They start at 0.08, outside a snout with a half width of
                // 0.07.
                const float y = m.y + static_cast<float>(k) * 0.025f - 0.01f;
                p.StrokeLine({m.x + s * 0.08f, y},
                             {m.x + s * 0.16f, y - 0.015f + static_cast<float>(k) * 0.02f}, 0.008f,
                             Paint::Solid(pal.outline.WithAlpha(0.7f)));
            }
        }
    }
}

// Called after the outline of the body is stroked, so the shell covers it, and before the face.
// That order matters: on a Bean the shell spans from 0.006 to 0.346 right of the centre, and the
// right eye falls within that range.
void DrawSnailShell(Painter& p, const Design& d, const Frame& f, const Palette& pal, float ow) {
    const Vec2 c{f.c.x + f.rx * 0.55f, f.c.y - f.ry * 0.25f};
    const Color shell = Hsv(d.accentHue, 0.45f, 0.95f);
    Outlined(p, EllipsePts(c, 0.17f, 0.16f),
             Paint::Radial({c.x - 0.05f, c.y - 0.05f}, 0.2f, Shade(shell, 0.5f), shell), pal, ow);
    std::vector<Vec2> spiral;
    for (int i = 0; i <= 40; ++i) {
        const float t = static_cast<float>(i) / 40.0f;
        // Two full turns, closing in from 0.13 to the centre, inside the shell's half sizes of
        // 0.17 and 0.16.
        const float a = t * 4.0f * kPi;
        const float r = 0.13f * (1.0f - t);
        spiral.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    }
    p.StrokePolyline(spiral, 0.018f, Paint::Solid(Hsv(d.accentHue, 0.6f, 0.6f)));
}

// Comes after the face and the gloss, so an ornament lies over whatever it touches. Offsets are
// fixed parts of the unit square in most cases, so ornaments keep their size on wide and narrow
// bodies.
void DrawTop(Painter& p, const Design& d, const Frame& f, const Palette& pal, float ow) {
    const float top = f.Top();
    const Vec2 t{f.c.x, top};
    const Color gold = Hsv(45, 0.75f, 1.0f);
    const Color goldDark = Hsv(35, 0.85f, 0.75f);
    switch (d.top) {
        case Top::Sprout: {
            p.StrokeLine({t.x, t.y + 0.02f}, {t.x, t.y - 0.07f}, 0.018f,
                         Paint::Solid(Hsv(110, 0.7f, 0.5f)));
            for (int i = 0; i < 3; ++i) {
                // Three leaflets at -160, -90 and -20 degrees around the end of the stalk.
                const float a = -90.0f + static_cast<float>(i - 1) * 70.0f;
                const float r = a * kPi / 180.0f;
                const Vec2 c{t.x + std::cos(r) * 0.045f, t.y - 0.075f + std::sin(r) * 0.045f};
                Outlined(p, EllipsePts(c, 0.04f, 0.04f), Paint::Solid(Hsv(115, 0.6f, 0.8f)), pal,
                         ow * 0.7f);
            }
            break;
        }
        case Top::Leaf: {
            auto leaf = art::StarPoints({t.x + 0.02f, t.y - 0.05f}, 0.075f, 0.04f, 5, -90);
            // Reddish creatures get a green leaf and the others an orange-red one, so that it
            // stands out. Reds lie at both ends of the hue range, hence the two tests.
            const Color c =
                d.hue < 60 || d.hue > 330 ? Hsv(110, 0.6f, 0.75f) : Hsv(15, 0.8f, 0.95f);
            Outlined(p, leaf, Paint::Solid(c), pal, ow * 0.7f);
            break;
        }
        case Top::Acorn: {
            const Vec2 c{t.x, t.y - 0.02f};
            Outlined(p, EllipsePts({c.x, c.y - 0.01f}, 0.055f, 0.065f),
                     Paint::Solid(Hsv(30, 0.6f, 0.8f)), pal, ow * 0.8f);
            // The cap follows the nut and covers its upper part.
            Outlined(p, art::ArcPoints({c.x, c.y - 0.02f}, 0.07f, 0.05f, 180, 360, 16),
                     Paint::Solid(Hsv(25, 0.6f, 0.45f)), pal, ow * 0.8f);
            p.StrokeLine({c.x, c.y - 0.07f}, {c.x + 0.02f, c.y - 0.1f}, 0.016f,
                         Paint::Solid(Hsv(25, 0.6f, 0.35f)));
            break;
        }
        case Top::Stem: {
            p.FillRoundedRect({t.x - 0.018f, t.y - 0.08f, 0.036f, 0.1f}, 0.015f,
                              Paint::Solid(Hsv(100, 0.6f, 0.45f)));
            auto leaf = Petal({t.x + 0.01f, t.y - 0.04f}, -20.0f, 0.1f, 0.05f);
            Outlined(p, leaf, Paint::Solid(Hsv(105, 0.6f, 0.7f)), pal, ow * 0.7f);
            break;
        }
        case Top::Ribbon: {
            const Vec2 c{t.x + f.rx * 0.45f, t.y + 0.03f};
            const Color r = Hsv(d.accentHue, 0.65f, 0.95f);
            Outlined(p, SoftTriangle(c, {c.x - 0.08f, c.y - 0.06f}, {c.x - 0.08f, c.y + 0.05f}),
                     Paint::Solid(r), pal, ow * 0.8f);
            Outlined(p, SoftTriangle(c, {c.x + 0.08f, c.y - 0.06f}, {c.x + 0.08f, c.y + 0.05f}),
                     Paint::Solid(r), pal, ow * 0.8f);
            // The knot is drawn last and hides the point where the two loops touch.
            p.FillCircle(c, 0.025f, Paint::Solid(Shade(r, -0.15f)));
            break;
        }
        case Top::Flower: {
            const Vec2 c{t.x - f.rx * 0.45f, t.y + 0.02f};
            const Color petal = Hsv(d.accentHue + 300.0f, 0.4f, 1.0f);
            for (int i = 0; i < 5; ++i) {
                const float a = static_cast<float>(i) * 72.0f * kPi / 180.0f;
                p.FillCircle({c.x + std::cos(a) * 0.035f, c.y + std::sin(a) * 0.035f}, 0.03f,
                             Paint::Solid(petal));
            }
            // Covers the middle, where the five petals overlap.
            p.FillCircle(c, 0.024f, Paint::Solid(Hsv(48, 0.8f, 1.0f)));
            break;
        }
        case Top::Candle: {
            p.FillRoundedRect({t.x - 0.028f, t.y - 0.09f, 0.056f, 0.11f}, 0.012f,
                              Paint::Linear({t.x - 0.03f, 0}, {t.x + 0.03f, 0}, Hsv(50, 0.1f, 1.0f),
                                            Hsv(40, 0.25f, 0.9f)));
            // Halfway up the flame, which reaches from 0.09 to 0.17 above the top. The glow ends
            // with zero alpha, so its circle has no visible edge.
            const Vec2 fl{t.x, t.y - 0.13f};
            p.FillCircle(
                fl, 0.07f,
                Paint::Radial(fl, 0.07f, Hsv(45, 0.6f, 1.0f, 0.5f), Hsv(45, 0.6f, 1.0f, 0.0f)));
            p.FillPolygon(Petal({t.x, t.y - 0.09f}, -90.0f, 0.08f, 0.045f),
                          Paint::Linear({t.x, t.y - 0.09f}, {t.x, t.y - 0.17f}, Hsv(25, 0.9f, 1.0f),
                                        Hsv(55, 0.5f, 1.0f)));
            break;
        }
        case Top::Bolt: {
            const std::vector<Vec2> bolt = {
                {t.x + 0.01f, t.y - 0.16f},  {t.x - 0.05f, t.y - 0.05f},
                {t.x - 0.005f, t.y - 0.05f}, {t.x - 0.025f, t.y + 0.03f},
                {t.x + 0.05f, t.y - 0.08f},  {t.x + 0.005f, t.y - 0.08f}};
            Outlined(p, bolt, Paint::Solid(Hsv(d.accentHue, 0.5f, 1.0f)), pal, ow * 0.8f);
            break;
        }
        case Top::Spout: {
            const Color w = Hsv(195, 0.45f, 1.0f);
            for (int side = -1; side <= 1; side += 2) {
                // Both jets start at the same point above the head and part from there: the right
                // one runs from 180 to 270 degrees around a centre on the right, the left one from
                // 0 to -90 around a centre on the left.
                auto arc =
                    art::ArcPoints({t.x + static_cast<float>(side) * 0.06f, t.y - 0.05f}, 0.06f,
                                   0.07f, side > 0 ? 180.0f : 0.0f, side > 0 ? 270.0f : -90.0f, 10);
                p.StrokePolyline(arc, 0.03f, Paint::Solid(w));
            }
            p.FillCircle({t.x, t.y - 0.12f}, 0.025f, Paint::Solid(w));
            break;
        }
        case Top::Crescent: {
            const Vec2 c{t.x + f.rx * 0.5f, t.y - 0.02f};
            engine::Path moon;
            moon.AddCircle(c, 0.06f);
            moon.AddCircle({c.x + 0.03f, c.y - 0.02f}, 0.05f, false);
            p.Fill(moon, Paint::Solid(Hsv(50, 0.6f, 1.0f)));
            break;
        }
        case Top::Gem: {
            // Measured from the body centre, not from the top, so the gem lies on the forehead
            // below the ears.
            const Vec2 c{t.x, f.c.y - f.ry * 0.55f};
            const Color g = Hsv(d.accentHue, 0.7f, 1.0f);
            auto gem = std::vector<Vec2>{
                {c.x, c.y - 0.04f}, {c.x + 0.035f, c.y}, {c.x, c.y + 0.04f}, {c.x - 0.035f, c.y}};
            Outlined(p, gem,
                     Paint::Linear({c.x - 0.03f, c.y - 0.03f}, {c.x + 0.03f, c.y + 0.03f},
                                   Shade(g, 0.6f), g),
                     pal, ow * 0.7f);
            break;
        }
        case Top::Crown:
        case Top::Tiara: {
            // Crown and tiara share their construction; the crown is wider and taller and has five
            // spikes instead of three and two more stones.
            const bool crown = d.top == Top::Crown;
            const float w = crown ? 0.2f : 0.14f;
            const float h = crown ? 0.1f : 0.06f;
            const float base = t.y + 0.02f;
            std::vector<Vec2> pts = {{t.x - w / 2, base}};
            const int spikes = crown ? 5 : 3;
            for (int i = 0; i < spikes; ++i) {
                // Each spike adds its left valley and then its peak, half a step further. For the
                // crown the valleys are 0.2 / 5 = 0.04 apart and the peaks 0.02 behind them. The
                // valley and corner on the far right have no spike of their own and are added
                // after the loop.
                const float x0 =
                    t.x - w / 2 + w * static_cast<float>(i) / static_cast<float>(spikes);
                const float x1 =
                    t.x - w / 2 + w * (static_cast<float>(i) + 0.5f) / static_cast<float>(spikes);
                pts.push_back({x0, base - h * 0.45f});
                // Integer division finds the middle spike, 2 of 5 or 1 of 3, which is a fifth
                // taller.
                pts.push_back({x1, base - h * (i == spikes / 2 ? 1.2f : 1.0f)});
            }
            pts.push_back({t.x + w / 2, base - h * 0.45f});
            pts.push_back({t.x + w / 2, base});
            art::FillOutlined(p, pts, Paint::Linear({t.x, base - h}, {t.x, base}, gold, goldDark),
                              Hsv(30, 0.9f, 0.45f), ow * 0.8f);
            p.FillCircle({t.x, base - h * 0.35f}, 0.018f,
                         Paint::Solid(Hsv(d.accentHue + 300, 0.7f, 1.0f)));
            if (crown) {
                p.FillCircle({t.x - w * 0.3f, base - h * 0.3f}, 0.012f,
                             Paint::Solid(Hsv(190, 0.7f, 1.0f)));
                p.FillCircle({t.x + w * 0.3f, base - h * 0.3f}, 0.012f,
                             Paint::Solid(Hsv(130, 0.7f, 1.0f)));
            }
            break;
        }
        case Top::Halo: {
            p.Save();
            p.Translate({t.x, t.y - 0.1f});
            // Squashes circles around the translated origin into flat ellipses, as if the ring
            // were seen from the side. The translation has to come first, or the offset from the
            // head would be squashed as well.
            p.Concat(engine::Affine2::Scale({1.0f, 0.32f}));
            p.FillRing({0, 0}, 0.15f, 0.1f, Paint::Solid(Hsv(50, 0.25f, 1.0f, 0.5f)));
            p.FillRing({0, 0}, 0.135f, 0.115f, Paint::Solid(gold));
            p.Restore();
            break;
        }
        case Top::Star: {
            auto star = art::StarPoints({t.x, t.y - 0.04f}, 0.07f, 0.032f);
            Outlined(p, star, Paint::Linear({t.x, t.y - 0.1f}, {t.x, t.y}, Shade(gold, 0.4f), gold),
                     pal, ow * 0.7f);
            break;
        }
        case Top::Flames: {
            for (int i = -1; i <= 1; ++i) {
                const float fi = static_cast<float>(i);
                // The outer flames lean 25 degrees away from the middle one and are shorter. They
                // share a gradient fixed to the head, so points at the same height have the same
                // colour.
                auto pts = Petal({t.x + fi * 0.045f, t.y + 0.03f}, -90.0f + fi * 25.0f,
                                 i == 0 ? 0.15f : 0.11f, 0.06f);
                Outlined(p, pts,
                         Paint::Linear({t.x, t.y}, {t.x, t.y - 0.14f}, Hsv(15, 0.9f, 1.0f),
                                       Hsv(50, 0.7f, 1.0f)),
                         pal, ow * 0.7f);
            }
            break;
        }
        case Top::Horn: {
            auto horn = SoftTriangle({t.x - 0.025f, t.y + 0.03f}, {t.x, t.y - 0.13f},
                                     {t.x + 0.025f, t.y + 0.03f}, 0.1f);
            Outlined(p, horn, Paint::Linear({t.x, t.y}, {t.x, t.y - 0.13f}, gold, Color::White()),
                     pal, ow * 0.7f);
            break;
        }
        case Top::Comet: {
            const Vec2 c{t.x + f.rx * 0.55f, t.y - 0.06f};
            // The three trails are drawn before the star, which covers their right ends. Each is
            // 20 degrees further along in hue.
            for (int k = 0; k < 3; ++k) {
                const float fk = static_cast<float>(k);
                p.StrokeLine({c.x - 0.02f - fk * 0.005f, c.y + 0.01f + fk * 0.018f},
                             {c.x - 0.16f + fk * 0.03f, c.y + 0.06f + fk * 0.03f}, 0.018f,
                             Paint::Solid(Hsv(d.accentHue - fk * 20.0f, 0.5f, 1.0f, 0.8f)));
            }
            auto star = art::StarPoints(c, 0.055f, 0.026f);
            Outlined(p, star, Paint::Solid(gold), pal, ow * 0.7f);
            break;
        }
        case Top::Crest: {
            for (int i = -1; i <= 1; ++i) {
                const float fi = static_cast<float>(i);
                // Filled with the base colour, so the tuft looks like part of the head.
                auto pts = Petal({t.x + fi * 0.02f, t.y + 0.02f}, -90.0f + fi * 35.0f,
                                 i == 0 ? 0.1f : 0.075f, 0.045f);
                Outlined(p, pts, Paint::Solid(pal.base), pal, ow * 0.8f);
            }
            break;
        }
        case Top::Bubbles: {
            const std::array<Vec2, 3> at = {{{0.16f, -0.06f}, {0.22f, -0.13f}, {0.13f, -0.17f}}};
            for (std::size_t i = 0; i < at.size(); ++i) {
                const Vec2 c{t.x + at[i].x, t.y + at[i].y};
                // The bubbles get smaller in the order listed, with radii of 0.028, 0.022 and
                // 0.016.
                const float r = 0.028f - 0.006f * static_cast<float>(i);
                p.FillRing(c, r, r * 0.7f, Paint::Solid(Hsv(195, 0.4f, 1.0f, 0.9f)));
                p.FillCircle({c.x - r * 0.3f, c.y - r * 0.3f}, r * 0.25f,
                             Paint::Solid(Color::White()));
            }
            break;
        }
        default:
            break;
    }
}

void DrawSparkles(Painter& p, int level) {
    // Sparkles from level 40, one more every two levels.
    const int count = 2 + (level - 40) / 2;
    unsigned h = static_cast<unsigned>(level) * 40503u + 7u;
    for (int i = 0; i < count; ++i) {
        h = h * 1664525u + 1013904223u;
        // Spaces the sparkles evenly around the creature and shifts each by up to one radian, so
        // the ring looks irregular but leaves no side bare.
        const float a = (static_cast<float>(i) / static_cast<float>(count)) * 2.0f * kPi +
                        static_cast<float>(h % 100u) / 100.0f;
        // Takes higher bits than the angle does, so the two depend less on each other. The
        // distance is at most 0.44, and with a size of up to 0.04 a sparkle still fits into the
        // unit square.
        const float r = 0.37f + static_cast<float>((h >> 8) % 8u) / 100.0f;
        const Vec2 c{0.5f + std::cos(a) * r, 0.5f + std::sin(a) * r * 0.9f};
        art::Sparkle(p, c, 0.03f + 0.01f * static_cast<float>(i % 2),
                     Hsv(static_cast<float>(level * 37 + i * 60), 0.45f, 1.0f));
    }
}

}  // namespace

engine::Bitmap DrawCreature(int level, int sizePx) {
    // Levels outside the ladder draw its nearest end instead of failing. The lookup below is
    // unchecked, so the limits must stay within the 50 rows of kDesigns.
    level = std::clamp(level, kMinCreatureLevel, kMaxCreatureLevel);
    sizePx = std::max(sizePx, 8);
    const Design& d = kDesigns[static_cast<std::size_t>(level - 1)];
    // Levels 1 to 10 are tier 0 and 41 to 50 tier 4. Colours, eyes and cheeks build on it.
    const int tier = (level - 1) / 10;
    const Palette pal = MakePalette(d, tier);
    Frame f = MakeFrame(d.body);

    engine::Bitmap bitmap(sizePx, sizePx);
    Painter p(bitmap);
    // From here on coordinates are shares of the picture's side, so the drawing looks alike at
    // each size.
    p.Scale(static_cast<float>(sizePx));
    const float ow = 0.022f;  // outline width

    if (level >= 41 || (d.extras & kGlow)) {
        // From level 41 on the aura takes the accent hue, with or without kGlow; below that the
        // flag gives a yellow one.
        const Color aura = Hsv(level >= 41 ? d.accentHue : 50.0f, 0.5f, 1.0f, 0.55f);
        p.FillCircle({0.5f, 0.52f}, 0.47f,
                     Paint::Radial({0.5f, 0.52f}, 0.47f, aura, aura.WithAlpha(0.0f)));
    }
    if (level == kMaxCreatureLevel) {
        // the top of the ladder wears a rainbow ring
        for (int i = 0; i < 6; ++i) {
            // Each arc spans 61 degrees but starts 60 after the last, and the overlap hides the
            // seams between the colours.
            p.FillArc({0.5f, 0.55f}, 0.38f, 0.43f, static_cast<float>(i) * 60.0f - 90.0f, 61.0f,
                      Paint::Solid(Hsv(static_cast<float>(i) * 60.0f, 0.55f, 1.0f, 0.85f)));
        }
    }
    // ground shadow
    p.FillEllipse({0.5f, f.Bottom() + 0.005f}, f.rx * 0.95f, 0.05f,
                  Paint::Radial({0.5f, f.Bottom()}, f.rx, Color::Hex(0x203040, 0.35f),
                                Color::Hex(0x203040, 0.0f)));

    // Parts attached behind the body come first, from here to DrawLowerLimbs, and the body fill
    // then hides their inner ends. Moving one of them after the fill would show its root.
    DrawWings(p, d, f, pal, ow, tier);
    DrawTail(p, d, f, pal, ow);
    if (d.extras & kMane) {
        DrawMane(p, d, f, pal, ow);
    }
    DrawEars(p, d, f, pal, ow);
    if (d.extras & kFlippers) {
        DrawFlippers(p, f, pal, ow);
    }
    DrawLowerLimbs(p, d, f, pal, ow);

    // One list of points serves the shadow, the fill and the stroke, so their edges coincide.
    const auto outline = f.Outline();
    // The offset is in unit space, while the third argument is multiplied by the size in pixels.
    p.DropShadow(art::PolygonPath(outline), {0.0f, 0.012f}, static_cast<float>(sizePx) * 0.02f,
                 pal.outline.WithAlpha(0.3f));
    p.FillPolygon(outline, BodyPaint(f, pal));
    DrawPattern(p, d, f, pal, level);
    // Stroked after the pattern to cover markings that reach the edge. The last argument closes
    // the line, since Outline() does not repeat its first point.
    p.StrokePolyline(outline, ow, Paint::Solid(pal.outline), true);
    if (d.extras & kSnailShell) {
        DrawSnailShell(p, d, f, pal, ow);
    }
    DrawFrontHair(p, d, f, pal, ow);
    // frog eyes: the eyes sit in bumps that overlap the body outline, redraw their fill on top
    if (d.ears == Ears::FrogEyes) {
        for (int side = -1; side <= 1; side += 2) {
            // A little smaller than the bump from DrawEars, 0.07 by 0.06 against 0.08 by 0.075, so
            // the bump's own outline remains. It has to happen before DrawFace, which puts the
            // eyes on top.
            const Vec2 c{f.c.x + static_cast<float>(side) * f.rx * 0.45f, f.Top() + 0.01f};
            p.FillEllipse({c.x, c.y + 0.01f}, 0.07f, 0.06f, Paint::Solid(pal.base));
        }
    }
    DrawFace(p, d, f, pal, level, tier);
    // gloss
    p.FillEllipse({f.c.x - f.rx * 0.45f, f.c.y - f.ry * 0.55f}, f.rx * 0.2f, f.ry * 0.12f,
                  Paint::Solid(Color::White().WithAlpha(0.45f)));
    DrawTop(p, d, f, pal, ow);
    // The guard keeps DrawSparkles within the range its count is made for. Sparkles come last and
    // lie over the creature where they meet.
    if (level >= 40) {
        DrawSparkles(p, level);
    }
    return bitmap;
}

}  // namespace wumble
