/*
 * Tests the pictures that the game draws in code: creatures, boxes and UI art, and their
 * registration as sprites. The drawing tests reduce a bitmap to numbers (coverage, centre, mean
 * colour, coarse opacity grid, hash) and check those against tolerances, while exact equality goes
 * through SamePixels. The Registration tests fill the process-wide engine::Resources instance,
 * which their fixture empties before and after each test, and compare what it hands back with
 * freshly drawn pictures, with or without a baked pack on disk. The ArtSheet tests write PNG files
 * for viewing and skip themselves unless an environment variable names the output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log/log.hpp"
#include "engine/render/bitmap.hpp"
#include "engine/resources/resources.hpp"
#include "engine/resources/sprite_pack.hpp"
#include "game/art/art.hpp"
#include "game/art/sprite_paths.hpp"
#include "tests/support/temp_dir.hpp"

namespace wumble {
namespace {

// Side in pixels of the square test pictures. It divides evenly by 8, so each Silhouette cell
// covers exactly 15 × 15 pixels at this size.
constexpr int kSize = 120;

struct Stats {
    double coverage = 0;                           // share of pixels that are mostly opaque
    double cx = 0, cy = 0;                         // alpha-weighted centre, 0..1
    std::array<double, 3> meanColor{};             // alpha-weighted straight colour
    int minX = 0, minY = 0, maxX = -1, maxY = -1;  // box of pixels with alpha > 32
};

// Gathers all the figures in one pass over the pixels. Sums are kept raw during the loop and
// divided once at the end, so a picture with no alpha keeps zeros for centre and colour rather
// than dividing by zero.
Stats Measure(const engine::Bitmap& bm) {
    Stats s;
    // The box starts inverted, with the minimum at the far edge and the maximum at -1, so the
    // first qualifying pixel sets all four sides. A picture with no pixel above alpha 32 keeps min
    // greater than max.
    s.minX = bm.width();
    s.minY = bm.height();
    double alphaSum = 0;
    int solid = 0;
    for (int y = 0; y < bm.height(); ++y) {
        for (int x = 0; x < bm.width(); ++x) {
            const engine::Pixel p = bm.at(x, y);
            const double a = p.a / 255.0;
            alphaSum += a;
            // Half a pixel is added to weigh the pixel's centre, not its left edge. A fully opaque
            // row 120 wide then averages 60, which is exactly 0.5 after dividing by the width;
            // without it the result would lean left.
            s.cx += a * (x + 0.5);
            s.cy += a * (y + 0.5);
            // premultiplied channels summed give the alpha-weighted colour directly
            s.meanColor[0] += p.r / 255.0;
            s.meanColor[1] += p.g / 255.0;
            s.meanColor[2] += p.b / 255.0;
            // Two thresholds serve two purposes: above 200 counts as solid fill for coverage,
            // while above 32 is already enough to widen the box, so soft edges count towards the
            // extent but not the area.
            if (p.a > 200) {
                ++solid;
            }
            if (p.a > 32) {
                s.minX = std::min(s.minX, x);
                s.minY = std::min(s.minY, y);
                s.maxX = std::max(s.maxX, x);
                s.maxY = std::max(s.maxY, y);
            }
        }
    }
    if (alphaSum > 0) {
        // One division does two jobs: alphaSum turns the sum into a weighted average and the width
        // scales it to 0..1, which makes the centre independent of picture size.
        s.cx /= alphaSum * bm.width();
        s.cy /= alphaSum * bm.height();
        for (double& c : s.meanColor) {
            c /= alphaSum;
        }
    }
    s.coverage = static_cast<double>(solid) / (bm.width() * bm.height());
    return s;
}

// Euclidean distance between the mean colours, with channels in 0..1, so black against white gives
// about 1.73. It ignores shape and size entirely.
double ColorDistance(const Stats& a, const Stats& b) {
    double d = 0;
    for (int i = 0; i < 3; ++i) {
        d += (a.meanColor[i] - b.meanColor[i]) * (a.meanColor[i] - b.meanColor[i]);
    }
    return std::sqrt(d);
}

// Opacity on an 8 × 8 grid: the silhouette, coarse enough to ignore anti-aliasing noise.
std::array<double, 64> Silhouette(const engine::Bitmap& bm) {
    std::array<double, 64> grid{};
    for (int y = 0; y < bm.height(); ++y) {
        for (int x = 0; x < bm.width(); ++x) {
            // Multiplying before dividing maps pixels to cells 0..7 in integers: at width 120, x =
            // 14 gives 112 / 120 = 0 and x = 15 gives 120 / 120 = 1. The last column, 119, gives
            // 952 / 120 = 7, so the index stays below 64.
            grid[static_cast<std::size_t>((y * 8 / bm.height()) * 8 + x * 8 / bm.width())] +=
                bm.at(x, y).a / 255.0;
        }
    }
    // Dividing by the cell's area turns summed opacity into a share: 0 for an empty cell and 1 for
    // a fully opaque one when the sides are multiples of 8.
    const double cellArea = (bm.width() / 8.0) * (bm.height() / 8.0);
    for (double& g : grid) {
        g /= cellArea;
    }
    return grid;
}

// Adds up the per-cell differences, so the result reads as a number of cells: 1.5 means the two
// outlines differ by as much opacity as one and a half full cells out of 64.
double SilhouetteDistance(const std::array<double, 64>& a, const std::array<double, 64>& b) {
    double d = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        d += std::fabs(a[i] - b[i]);
    }
    return d;
}

// Pictures of the registry may have their pixels put away: they are read as a renderer reads
// them, restored first.
bool SamePixels(const engine::Bitmap& a, const engine::Bitmap& b) {
    // Sizes are compared first because the loop uses a's bounds to index b as well.
    if (a.width() != b.width() || a.height() != b.height()) {
        return false;
    }
    // Both pictures must be restored before the first at() call below.
    a.Restore();
    b.Restore();
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (!(a.at(x, y) == b.at(x, y))) {
                return false;
            }
        }
    }
    return true;
}

// Folds the pixel bytes into 64 bits by xor then multiply, so the order of the bytes matters as
// well as their values. It reads four bytes per pixel as one contiguous block, and the width and
// height are not mixed in.
std::uint64_t Hash(const engine::Bitmap& bm) {
    std::uint64_t h = 1469598103934665603ull;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(bm.data());
    const std::size_t n = static_cast<std::size_t>(bm.width()) * bm.height() * 4;
    for (std::size_t i = 0; i < n; ++i) {
        h = (h ^ bytes[i]) * 1099511628211ull;
    }
    return h;
}

// Corners of a square picture stay transparent so pieces sit on the slot tile without a box.
void ExpectClearCorners(const engine::Bitmap& bm, const std::string& what) {
    const int w = bm.width();
    const int h = bm.height();
    // Each entry is the top-left pixel of a 3 × 3 block. At 120 pixels the far blocks start at 117
    // and cover 117 to 119, so the picture must be at least 3 pixels on each side.
    const std::array<std::array<int, 2>, 4> corners = {
        {{0, 0}, {w - 3, 0}, {0, h - 3}, {w - 3, h - 3}}};
    for (const auto& c : corners) {
        for (int dy = 0; dy < 3; ++dy) {
            for (int dx = 0; dx < 3; ++dx) {
                EXPECT_EQ(bm.at(c[0] + dx, c[1] + dy).a, 0)
                    << what << " corner pixel " << c[0] + dx << "," << c[1] + dy;
            }
        }
    }
}

// In a premultiplied picture no colour channel can exceed its alpha. Offending pixels are counted
// and reported once, so one broken picture gives a single failure instead of thousands.
void ExpectPremultiplied(const engine::Bitmap& bm, const std::string& what) {
    int bad = 0;
    for (int y = 0; y < bm.height(); ++y) {
        for (int x = 0; x < bm.width(); ++x) {
            const engine::Pixel p = bm.at(x, y);
            bad += (p.r > p.a || p.g > p.a || p.b > p.a) ? 1 : 0;
        }
    }
    EXPECT_EQ(bad, 0) << what << " has colour above alpha";
}

TEST(Creatures, EveryLevelIsAWholeCentredFigureOnAClearSquare) {
    for (int level = kMinCreatureLevel; level <= kMaxCreatureLevel; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const engine::Bitmap bm = DrawCreature(level, kSize);
        // The size checks are fatal because the box limits further down are written in terms of
        // kSize and mean nothing for another size.
        ASSERT_EQ(bm.width(), kSize);
        ASSERT_EQ(bm.height(), kSize);
        const Stats s = Measure(bm);
        EXPECT_GT(s.coverage, 0.2) << "too little is drawn";
        EXPECT_LT(s.coverage, 0.75) << "the figure fills the square";
        EXPECT_NEAR(s.cx, 0.5, 0.08);
        // The vertical range is looser than the horizontal one and reaches further down: y grows
        // downwards, so a centre of up to 0.7 allows a figure that is heavier at the bottom.
        EXPECT_GT(s.cy, 0.4);
        EXPECT_LT(s.cy, 0.7);
        // nothing of substance is cut off by the bitmap's edge
        EXPECT_GT(s.minX, 0);
        EXPECT_GT(s.minY, 0);
        // The outermost column may hold only pixels of alpha 32 or less, so faint anti-aliasing at
        // the edge passes while a figure cut off there fails.
        EXPECT_LT(s.maxX, kSize - 1);
        EXPECT_LT(s.maxY, kSize - 1);
        ExpectClearCorners(bm, "creature");
        ExpectPremultiplied(bm, "creature");
    }
}

TEST(Creatures, NeighbouringLevelsDifferInColourAndShape) {
    std::vector<Stats> stats;
    std::vector<std::array<double, 64>> shapes;
    for (int level = kMinCreatureLevel; level <= kMaxCreatureLevel; ++level) {
        const engine::Bitmap bm = DrawCreature(level, kSize);
        stats.push_back(Measure(bm));
        shapes.push_back(Silhouette(bm));
    }
    // Only adjacent levels are compared, and both limits must hold: a recoloured copy of the same
    // outline fails, and so does a new outline in nearly the same colour. Writing the bound as i +
    // 1 < size() avoids the unsigned wrap that size() - 1 would give on an empty list.
    for (std::size_t i = 0; i + 1 < stats.size(); ++i) {
        SCOPED_TRACE("levels " + std::to_string(i + 1) + " and " + std::to_string(i + 2));
        EXPECT_GT(ColorDistance(stats[i], stats[i + 1]), 0.1) << "mean colours too close";
        EXPECT_GT(SilhouetteDistance(shapes[i], shapes[i + 1]), 1.5) << "outlines too close";
    }
}

TEST(Creatures, NoTwoLevelsShareAPicture) {
    std::set<std::uint64_t> hashes;
    for (int level = kMinCreatureLevel; level <= kMaxCreatureLevel; ++level) {
        // insert() reports false in second when the hash is already in the set, so one pass
        // compares each level with all earlier ones without keeping the bitmaps.
        EXPECT_TRUE(hashes.insert(Hash(DrawCreature(level, 64))).second) << "level " << level;
    }
}

TEST(Creatures, DrawingIsRepeatableAndLevelsOutsideTheLadderClamp) {
    // Each level is drawn twice from scratch, so state left over from one drawing to the next
    // would show up as differing pixels.
    for (const int level : {1, 17, 33, 50}) {
        EXPECT_TRUE(SamePixels(DrawCreature(level, 96), DrawCreature(level, 96))) << level;
    }
    EXPECT_TRUE(SamePixels(DrawCreature(0, 64), DrawCreature(1, 64)));
    EXPECT_TRUE(SamePixels(DrawCreature(-5, 64), DrawCreature(1, 64)));
    EXPECT_TRUE(SamePixels(DrawCreature(51, 64), DrawCreature(50, 64)));
    EXPECT_EQ(DrawCreature(3, 2).width(), 8) << "tiny sizes are raised";
}

TEST(Boxes, EachChestTypeHasItsOwnClearEdgedPicture) {
    std::vector<engine::Bitmap> boxes;
    for (int type = 0; type < sprites::kChestTypes; ++type) {
        SCOPED_TRACE("chest type " + std::to_string(type));
        boxes.push_back(DrawBox(type, kSize));
        const Stats s = Measure(boxes.back());
        EXPECT_GT(s.coverage, 0.2);
        EXPECT_NEAR(s.cx, 0.5, 0.08);
        ExpectClearCorners(boxes.back(), "box");
        ExpectPremultiplied(boxes.back(), "box");
        EXPECT_TRUE(SamePixels(boxes.back(), DrawBox(type, kSize))) << "repeatable";
    }
    // The gift box joins only for the colour comparison below; the clear-corner and coverage
    // checks above apply to the numbered chest types.
    boxes.push_back(DrawGiftBox(kSize));
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        // Starting j at i + 1 visits each unordered pair once and never compares a box with
        // itself, which would give distance 0 and fail.
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            EXPECT_GT(ColorDistance(Measure(boxes[i]), Measure(boxes[j])), 0.08)
                << "boxes " << i << " and " << j << " look alike";
        }
    }
    EXPECT_TRUE(SamePixels(DrawBox(7, 64), DrawBox(0, 64))) << "unknown types draw the normal box";
    EXPECT_TRUE(SamePixels(DrawBox(-1, 64), DrawBox(0, 64)));
}

TEST(UiPictures, EveryNameDrawsAndUnknownNamesDrawNothing) {
    std::set<std::uint64_t> hashes;
    for (const auto name : UiNames()) {
        SCOPED_TRACE(std::string(name));
        const UiArt art = DrawUi(name, 1.0f);
        ASSERT_FALSE(art.bitmap.empty());
        // The limit is far lower than for creatures because UI art may be mostly transparent; it
        // only has to show that something solid was drawn.
        EXPECT_GT(Measure(art.bitmap).coverage, 0.02);
        ExpectPremultiplied(art.bitmap, std::string(name));
        EXPECT_TRUE(hashes.insert(Hash(art.bitmap)).second) << "same picture as another name";
        const UiArt twice = DrawUi(name, 2.0f);
        EXPECT_EQ(twice.bitmap.width(), art.bitmap.width() * 2);
        EXPECT_EQ(twice.bitmap.height(), art.bitmap.height() * 2);
        // The border has to grow with the bitmap. If it stayed at its size for scale 1, the slice
        // lines would cut through the enlarged corners.
        EXPECT_EQ(twice.border.left, art.border.left * 2);
    }
    EXPECT_TRUE(DrawUi("no_such_picture").bitmap.empty());
}

// A 9-slice picture stretches its middle band, so that band must not change across the stretch:
// a corner that reaches into it shows up as a smear on wide buttons.
TEST(UiPictures, SlicedPicturesHaveUniformMiddleBands) {
    int sliced = 0;
    for (const auto name : UiNames()) {
        const UiArt art = DrawUi(name, 1.0f);
        if (!art.border.any()) {
            continue;
        }
        ++sliced;
        SCOPED_TRACE(std::string(name));
        const engine::Bitmap& bm = art.bitmap;
        // The borders may meet but not overlap. When left plus right equals the width there is no
        // middle column, and the column loop below runs zero times.
        ASSERT_LE(art.border.left + art.border.right, bm.width());
        ASSERT_LE(art.border.top + art.border.bottom, bm.height());
        for (int y = 0; y < bm.height(); ++y) {
            const engine::Pixel first = bm.at(art.border.left, y);
            for (int x = art.border.left; x < bm.width() - art.border.right; ++x) {
                const engine::Pixel p = bm.at(x, y);
                // Each pixel is compared with the first of the band, not with its neighbour, so a
                // slow gradient cannot slip through: a drift of 1 per pixel is caught at the fifth
                // step. The allowance of 4 is the sum over all four channels and leaves room for
                // rounding.
                ASSERT_LE(std::abs(p.a - first.a) + std::abs(p.r - first.r) +
                              std::abs(p.g - first.g) + std::abs(p.b - first.b),
                          4)
                    << "row " << y << " changes at x " << x;
            }
        }
    }
    // The count keeps the test from passing emptily: if borders were lost, the loop would skip
    // each picture and check nothing.
    EXPECT_GE(sliced, 7) << "panel, four buttons and the two bar pictures are sliced";
}

// Reads the icon names from the building table. The assets folder comes from WUMBLE_ASSETS if set,
// otherwise from the source tree. A file that cannot be opened yields an empty list, so callers
// must check the size before looping.
std::vector<std::string> BuildingIcons() {
    const char* assets = std::getenv("WUMBLE_ASSETS");
    const std::string root = assets ? assets : std::string(WUMBLE_SOURCE_DIR) + "/assets";
    std::ifstream in(root + "/CSV/building.csv");
    std::vector<std::string> icons;
    std::string line;
    for (int row = 0; std::getline(in, line); ++row) {
        if (row < 3 || line.empty()) {
            continue;  // header, type and explanation rows
        }
        std::stringstream cells(line);
        std::string cell;
        // The body is empty on purpose: each pass overwrites cell, so after four reads it holds
        // the fourth column. A row "1,a,b,10001,x" leaves "10001".
        for (int col = 0; col < 4 && std::getline(cells, cell, ','); ++col) {
        }
        icons.push_back(cell);
    }
    return icons;
}

// Sprites live in a singleton that outlasts a single test, so it is emptied on both sides: before,
// so that earlier registrations cannot satisfy a check, and after, so that nothing leaks into
// later tests.
class Registration : public ::testing::Test {
  protected:
    void SetUp() override { engine::Resources::Instance().ClearSprites(); }
    void TearDown() override { engine::Resources::Instance().ClearSprites(); }
};

TEST_F(Registration, EveryPathIsRegisteredOnceWithItsPicture) {
    auto& res = engine::Resources::Instance();
    const auto paths = AllSpritePaths();
    // A set drops duplicates, so equal sizes prove that no path is listed twice.
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), paths.size());
    for (const auto& path : paths) {
        // Checked before registering, so that the sprites found afterwards are known to come from
        // RegisterAllSprites.
        EXPECT_FALSE(res.HasSprite(path)) << path;
    }
    RegisterAllSprites(1.0f);
    for (const auto& path : paths) {
        const engine::Sprite* sprite = res.LoadSprite(path);
        ASSERT_NE(sprite, nullptr) << path;
        EXPECT_TRUE(sprite->valid()) << path;
    }
    // every UI picture has a path
    for (const auto name : UiNames()) {
        const bool named = std::any_of(paths.begin(), paths.end(), [name](const std::string& p) {
            // The name must be the whole last path segment: the character before it has to be a
            // slash, so a longer name with the same ending does not count. The size test comes
            // first because it keeps the index from wrapping below zero. For "Sprites/UI/coin" and
            // "coin" the index is 15 - 4 - 1 = 10, the second slash.
            return p.size() > name.size() && p.ends_with(name) &&
                   p[p.size() - name.size() - 1] == '/';
        });
        EXPECT_TRUE(named) << name << " is drawn but never registered";
    }
    // the creature sprites are the creatures, at the documented size
    const engine::Sprite* first = res.LoadSprite(sprites::CreaturePath(1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->rect.width, 160);
    EXPECT_TRUE(SamePixels(*first->bitmap, DrawCreature(1, 160)));
    const engine::Sprite* mystery = res.LoadSprite(sprites::BoxPath(1));
    ASSERT_NE(mystery, nullptr);
    EXPECT_TRUE(SamePixels(*mystery->bitmap, DrawBox(1, 160)));
    const engine::Sprite* panel = res.LoadSprite(sprites::kPanel);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->border.any()) << "the panel keeps its 9-slice border";
}

TEST_F(Registration, EveryBuildingOfTheTableHasItsSprite) {
    const auto icons = BuildingIcons();
    // Fatal, because with a missing or empty table the loop below would have nothing to check and
    // the test would pass.
    ASSERT_EQ(icons.size(), 50u);
    RegisterAllSprites(1.0f);
    for (const auto& icon : icons) {
        EXPECT_TRUE(
            engine::Resources::Instance().HasSprite(std::string(sprites::kBuildingPrefix) + icon))
            << icon;
    }
    // The literal paths tie the level to the icon numbers in the table: level 1 ends in 10001 and
    // level 50 in 10050.
    EXPECT_EQ(sprites::CreaturePath(1), "Sprites/Buildings/10001");
    EXPECT_EQ(sprites::CreaturePath(50), "Sprites/Buildings/10050");
}

TEST_F(Registration, ScaleSetsPixelSizes) {
    RegisterAllSprites(0.5f);
    auto& res = engine::Resources::Instance();
    const engine::Sprite* creature = res.LoadSprite(sprites::CreaturePath(10));
    const engine::Sprite* background = res.LoadSprite(sprites::kMainBackground);
    ASSERT_NE(creature, nullptr);
    ASSERT_NE(background, nullptr);
    // Half of the 160 pixels a creature has at scale 1.
    EXPECT_EQ(creature->rect.width, 80);
    EXPECT_EQ(background->rect.width, 360);
    EXPECT_EQ(background->rect.height, 640);
    // Pixels per unit follow the scale, so the 360 pixels of the background still span 360 / 0.5 =
    // 720 units and the layout does not depend on the scale.
    EXPECT_FLOAT_EQ(background->pixelsPerUnit, 0.5f);
}

TEST_F(Registration, UnusableScalesDrawAtTheBaseSize) {
    // NaN is in the list because it compares false with everything, so a plain "scale <= 0" test
    // would let it through.
    for (const float scale : {0.0f, -2.0f, std::nanf(""), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(scale);
        // The fixture clears only once per test, so the loop clears for itself; otherwise the
        // sprite from the previous scale could answer for this one.
        engine::Resources::Instance().ClearSprites();
        RegisterAllSprites(scale);
        const engine::Sprite* creature =
            engine::Resources::Instance().LoadSprite(sprites::CreaturePath(1));
        ASSERT_NE(creature, nullptr);
        EXPECT_EQ(creature->rect.width, 160);
        EXPECT_EQ(DrawUi("coin", scale).bitmap.width(), DrawUi("coin", 1.0f).bitmap.width());
    }
    // Only a cap on the scale is visible here: 100 and 8 must give the same width.
    EXPECT_EQ(DrawUi("coin", 100.0f).bitmap.width(), DrawUi("coin", 8.0f).bitmap.width())
        << "very large scales are capped";
}

// Validity is tested first because the bitmaps are dereferenced right after it. Scale and border
// are compared exactly, with no tolerance, so a baked sprite must carry the very same numbers as a
// drawn one.
bool SameSprite(const engine::Sprite& a, const engine::Sprite& b) {
    return a.valid() && b.valid() && SamePixels(*a.bitmap, *b.bitmap) && a.rect == b.rect &&
           a.border == b.border && a.pixelsPerUnit == b.pixelsPerUnit;
}

// The pack the build baked is what the code draws, picture for picture.
TEST_F(Registration, TheBuildsBakedPackHoldsEveryPictureAsTheCodeDrawsIt) {
    const auto pack = engine::ReadSpritePack(BakedArtFolder());
    ASSERT_TRUE(pack.has_value()) << BakedArtFolder();
    for (const auto& path : AllSpritePaths()) {
        SCOPED_TRACE(path);
        const auto entry = std::find_if(pack->sprites.begin(), pack->sprites.end(),
                                        [&path](const auto& e) { return e.path == path; });
        ASSERT_NE(entry, pack->sprites.end());
        const auto baked = engine::LoadPackedSprite(*pack, *entry);
        const auto drawn = DrawSprite(path);
        // Both are optional, so this has to stop the test before they are dereferenced on the next
        // line.
        ASSERT_TRUE(baked && drawn);
        EXPECT_TRUE(SameSprite(*baked, *drawn));
    }
    // An unknown path gives an empty optional, so callers have to check the result before using
    // it.
    EXPECT_FALSE(DrawSprite("Sprites/UI/no_such_picture").has_value());
}

// Damaged baked files fall back to the code's pictures, each with a log line; nothing else
// changes for the game.
TEST_F(Registration, UnusableBakedFilesAreDrawnByCodeWithALogLine) {
    const test::TempDir dir("wumble-baked");
    ASSERT_TRUE(dir.Ok());
    ASSERT_TRUE(BakeAllSprites(dir.path()));
    const auto file = [&dir](std::string_view path) {
        return dir.path() / (std::string(path) + ".png");
    };
    // Three different kinds of damage: a file that is no PNG, a file that is gone, and a valid PNG
    // of the wrong size, 40 pixels instead of 160. The temporary stream closes at the end of the
    // statement, so the text is on disk before registration reads it.
    std::ofstream(file(sprites::CreaturePath(7))) << "garbage";
    std::filesystem::remove(file(sprites::kCoin));
    ASSERT_TRUE(engine::WritePng(DrawCreature(8, 40), file(sprites::CreaturePath(8)).string()));

    // Capturing starts after the baking and the damage, so the count below covers only registering
    // and loading.
    const engine::log::Capture capture;
    RegisterAllSprites(1.0f, dir.path());
    auto& res = engine::Resources::Instance();
    for (const auto& path : AllSpritePaths()) {
        const engine::Sprite* sprite = res.LoadSprite(path);
        ASSERT_NE(sprite, nullptr) << path;
        EXPECT_TRUE(SameSprite(*sprite, *DrawSprite(path))) << path;
    }
    for (const std::string& path :
         {sprites::CreaturePath(7), sprites::CreaturePath(8), std::string(sprites::kCoin)}) {
        EXPECT_TRUE(capture.Contains(engine::log::Level::Warn, path + " is unusable")) << path;
    }
    // Exactly one warning per damaged file and none for the others. The count comes after each
    // path has been loaded, so warnings from registration and from a first load are both included.
    EXPECT_EQ(capture.Count(engine::log::Level::Warn), 3u);

    // No pack at all: every picture is drawn by code.
    res.ClearSprites();
    // Removing only the index leaves the PNG files in place, which shows that pictures are not
    // picked up from the folder without it.
    std::filesystem::remove(dir.path() / engine::kSpritePackIndex);
    RegisterAllSprites(1.0f, dir.path());
    EXPECT_TRUE(capture.Contains(engine::log::Level::Warn, "every picture is drawn by code"));
    const engine::Sprite* background = res.LoadSprite(sprites::kMainBackground);
    ASSERT_NE(background, nullptr);
    EXPECT_TRUE(SameSprite(*background, *DrawSprite(sprites::kMainBackground)));
}

// The pictures read ahead at start are the baked ones, handed over once.
TEST_F(Registration, FirstFramePicturesReadAheadAreTheBakedOnes) {
    // Has to come before registration, which is what takes over the pictures read ahead.
    PrefetchFirstFrameSprites();
    RegisterAllSprites(1.0f, BakedArtFolder());
    auto& res = engine::Resources::Instance();
    for (const std::string& path :
         {std::string(sprites::kMainBackground), std::string(sprites::kExpBarFill),
          sprites::CreaturePath(sprites::kLaunchCreatureLevel), std::string(sprites::kCoin)}) {
        const engine::Sprite* sprite = res.LoadSprite(path);
        ASSERT_NE(sprite, nullptr) << path;
        EXPECT_TRUE(SameSprite(*sprite, *DrawSprite(path))) << path;
    }
    // Registering again reads the files: what was read ahead served once.
    RegisterAllSprites(1.0f, BakedArtFolder());
    const engine::Sprite* again = res.LoadSprite(sprites::kMainBackground);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(SameSprite(*again, *DrawSprite(sprites::kMainBackground)));
}

TEST(ArtSheet, WritesWhenAsked) {
    const char* out = std::getenv("WUMBLE_ART_SHEET");
    // Skipping instead of passing keeps the test visible in the report while ordinary runs write
    // no files.
    if (out == nullptr) {
        GTEST_SKIP() << "set WUMBLE_ART_SHEET to a PNG path to write the review sheet";
    }
    const char* size = std::getenv("WUMBLE_ART_SHEET_SIZE");
    // The cell size defaults to 120 when WUMBLE_ART_SHEET_SIZE is not set.
    EXPECT_TRUE(engine::WritePng(DrawContactSheet(size ? std::atoi(size) : 120), out));
}

// Source-over copy of a premultiplied picture into another, for the review sheets.
void BlitOver(engine::Bitmap& dst, const engine::Bitmap& src, int ox, int oy) {
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            // Pixels that fall outside the target are skipped one by one, so offsets may be
            // negative or run past the far edge.
            if (ox + x < 0 || oy + y < 0 || ox + x >= dst.width() || oy + y >= dst.height()) {
                continue;
            }
            const engine::Pixel s = src.at(x, y);
            engine::Pixel& d = dst.at(ox + x, oy + y);
            const int inv = 255 - s.a;
            // Both pictures must be premultiplied: then s.r is at most s.a and the scaled target
            // at most 255 - s.a, so the sum fits in a byte. With s.a = 128, s.r = 100 and d.r =
            // 200 the result is 100 + 200 * 127 / 255 = 199.
            d.r = static_cast<std::uint8_t>(s.r + d.r * inv / 255);
            d.g = static_cast<std::uint8_t>(s.g + d.g * inv / 255);
            d.b = static_cast<std::uint8_t>(s.b + d.b * inv / 255);
            d.a = static_cast<std::uint8_t>(s.a + d.a * inv / 255);
        }
    }
}

// Ten creatures per file, large, for looking at details: <prefix>_<first level>.png.
TEST(ArtSheet, WritesDetailWhenAsked) {
    const char* prefix = std::getenv("WUMBLE_ART_DETAIL");
    if (prefix == nullptr) {
        GTEST_SKIP() << "set WUMBLE_ART_DETAIL to a path prefix to write detail sheets";
    }
    constexpr int kCell = 200;
    // Steps through the levels ten at a time, matching the 5 × 2 cells of a sheet. If the top
    // level were not a multiple of ten, the last sheet would end in repeats, since higher levels
    // clamp.
    for (int first = 1; first <= kMaxCreatureLevel; first += 10) {
        engine::Bitmap sheet(5 * kCell, 2 * kCell,
                             engine::Bitmap::Premultiply(engine::Color::Hex(0xEEF4EE)));
        for (int i = 0; i < 10; ++i) {
            // Index 7 lands in column 2, row 1, at pixel (400, 200).
            BlitOver(sheet, DrawCreature(first + i, kCell), (i % 5) * kCell, (i / 5) * kCell);
        }
        EXPECT_TRUE(
            engine::WritePng(sheet, std::string(prefix) + "_" + std::to_string(first) + ".png"));
    }
    EXPECT_TRUE(
        engine::WritePng(DrawUi("main_background").bitmap, std::string(prefix) + "_bg.png"));
    // a board as the main scene lays it out, for judging the pictures together
    engine::Bitmap board = DrawUi("main_background").bitmap;
    const engine::Bitmap slot = DrawUi("slot").bitmap;
    const engine::Bitmap badge = DrawUi("level_badge").bitmap;
    const engine::Bitmap highlight = DrawUi("merge_highlight").bitmap;
    for (int i = 0; i < 25; ++i) {
        // Cells are 128 pixels apart. The pieces drawn below are 120 wide and shifted by 4, which
        // leaves 4 pixels free on either side.
        const int x = 40 + (i % 5) * 128;
        const int y = 306 + (i / 5) * 128;
        if (i == 24) {
            BlitOver(board, DrawUi("slot_ad").bitmap, x, y);
            continue;
        }
        BlitOver(board, slot, x, y);
        // Leaves cells 3, 10 and 17 empty so the bare slot can be judged too. Cell 24 would match
        // as well but was already handled above.
        if (i % 7 == 3) {
            continue;
        }
        // Matches cells 5, 11 and 23; 17 also fits but was left empty above. The box types drawn
        // are 1, 3 and 3.
        if (i % 6 == 5) {
            BlitOver(board, DrawBox(i % 4, 120), x + 4, y + 2);
            continue;
        }
        // Multiplying by 7 scatters the levels over the ladder instead of showing neighbours side
        // by side: cell 0 gets level 1, cell 1 level 8 and cell 7 level 50.
        const int level = 1 + (i * 7) % 50;
        if (i == 1 || i == 8) {
            // Drawn before the creature so the highlight lies beneath it, and shifted by -8 so it
            // reaches beyond the slot's top-left corner.
            BlitOver(board, highlight, x - 8, y - 8);
        }
        // Cell 1 gets level 8 from the formula, while cell 8 would get 1 + 56 % 50 = 7. Forcing it
        // to 8 makes the two highlighted cells a matching pair.
        BlitOver(board, DrawCreature(i == 8 ? 8 : level, 120), x + 4, y + 2);
        BlitOver(board, badge, x + 4, y + 84);
    }
    BlitOver(board, DrawUi("box_button").bitmap, 276, 1060);
    BlitOver(board, DrawUi("trash_closed").bitmap, 40, 1080);
    BlitOver(board, DrawUi("coin").bitmap, 30, 40);
    BlitOver(board, DrawUi("cash").bitmap, 250, 40);
    BlitOver(board, DrawUi("settings").bitmap, 620, 36);
    EXPECT_TRUE(engine::WritePng(board, std::string(prefix) + "_board.png"));
    for (const auto name : UiNames()) {
        // The background is left out because it was already written as "_bg.png" above.
        if (name != "main_background") {
            EXPECT_TRUE(
                engine::WritePng(DrawUi(name, 2.0f).bitmap,
                                 std::string(prefix) + "_ui_" + std::string(name) + ".png"));
        }
    }
    for (int type = 0; type < sprites::kChestTypes; ++type) {
        EXPECT_TRUE(engine::WritePng(
            DrawBox(type, 240), std::string(prefix) + "_box_" + std::to_string(type) + ".png"));
    }
}

}  // namespace
}  // namespace wumble
