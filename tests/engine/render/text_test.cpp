/*
 * Checks text from measuring and line breaking to drawn pixels. A FontSet picks faces by script,
 * measures, wraps and renders text to coverage images and caches them; a SoftwareRenderer given
 * that set places the images in a bitmap. Most tests share one FontSet, so those that read its
 * counters compare with an earlier value, and those that change its limits set them again. Tests
 * that depend on which faces or sizes were opened before create sets of their own. They need real
 * fonts installed on the machine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/render/font_set.hpp"
#include "engine/render/software_renderer.hpp"

namespace engine {
namespace {

class Text : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        // The raw pointer takes over ownership from the returned smart pointer, and
        // TearDownTestSuite deletes it.
        fonts_ = FontSet::Create(&error).release();
        ASSERT_NE(fonts_, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete fonts_;  // a suite-wide resource: SDL_ttf starts once for all tests
        fonts_ = nullptr;
    }
    // Counts pixels that are more than about half covered, which ignores faint edge smoothing.
    // Outline coverage is not counted.
    static int Ink(const TextImage& image) {
        int n = 0;
        for (const auto a : image.fill) {
            n += a > 128 ? 1 : 0;
        }
        return n;
    }
    static FontSet* fonts_;
};
FontSet* Text::fonts_ = nullptr;

struct ScriptCase {
    const char* name;
    const char* shortText;
    const char* longText;
    FontScript script;
};

TEST_F(Text, EveryScriptRendersInkAndLongerMeasuresWider) {
    // Vietnamese and Cyrillic are expected to count as Latin. The long Japanese text mixes kana
    // with Chinese characters and must still be Japanese, while the Chinese one has no kana to
    // tell it by.
    const ScriptCase cases[] = {
        {"Latin", "Coins", "Coins and more coins", FontScript::Latin},
        {"Vietnamese", "Tiền", "Tiền thưởng hàng ngày", FontScript::Latin},
        {"Cyrillic", "Монеты", "Монеты и ещё монеты", FontScript::Latin},
        {"Thai", "เหรียญ", "เหรียญทองมากมาย", FontScript::Thai},
        {"Japanese", "コイン", "コインをもっと集めよう", FontScript::Japanese},
        {"Korean", "코인", "코인을 더 모으세요", FontScript::Korean},
        {"Chinese", "金币", "更多的金币奖励", FontScript::Chinese},
    };
    for (const ScriptCase& c : cases) {
        EXPECT_EQ(FontSet::ScriptOf(c.longText), c.script) << c.name;
        ASSERT_TRUE(fonts_->Has(c.script)) << c.name;
        const TextSize small = fonts_->Measure(c.shortText, 32);
        const TextSize large = fonts_->Measure(c.longText, 32);
        EXPECT_GT(small.width, 0) << c.name;
        EXPECT_GT(large.width, small.width) << c.name;
        EXPECT_EQ(large.lines, 1) << c.name;
        TextRequest request;
        request.text = c.longText;
        request.pixelSize = 32;
        const auto image = fonts_->Render(request);
        ASSERT_NE(image, nullptr) << c.name;
        // Measuring and rendering must agree to the pixel, or a layout based on Measure would not
        // fit the drawn image.
        EXPECT_EQ(image->width, large.width) << c.name;
        // Missing glyphs would draw nothing or a few boxes; real text has plenty of ink.
        EXPECT_GT(Ink(*image), large.width * 2) << c.name;
    }
}

TEST_F(Text, GlyphsMissingFromTheScriptFontFallBack) {
    // Thai text with Latin digits and a kana word in Latin text: every part gets ink.
    const TextSize thai = fonts_->Measure("เหรียญ 12345", 32);
    const TextSize thaiOnly = fonts_->Measure("เหรียญ", 32);
    // A space and five digits at size 32 need well over 40 pixels, so dropped digits would fail
    // here.
    EXPECT_GT(thai.width, thaiOnly.width + 40);
    TextRequest request;
    request.text = "Lv.10 コイン";
    request.pixelSize = 32;
    const auto mixed = fonts_->Render(request);
    request.text = "Lv.10";
    const auto latin = fonts_->Render(request);
    ASSERT_NE(mixed, nullptr);
    ASSERT_NE(latin, nullptr);
    // The margin asks for real strokes in the kana; comparing with the Latin part alone rules out
    // that its ink carries the test.
    EXPECT_GT(Ink(*mixed), Ink(*latin) + 100);
}

// A character no face provides sends the layout through the other faces in search of one; a
// control character never needs that search, so a text with line breaks opens the faces that the
// same text with spaces in their place opens, and no more.
TEST(TextFaces, ControlCharactersOpenNoFaceOfTheirOwn) {
    const struct {
        const char* text;
        bool bold;
    } cases[] = {
        {"Coins\nper second", false},
        {"Offline\r\nearnings", true},
        {"เหรียญ\n12", false},
        {"Lv.10\tコイン", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string spaced = c.text;
        // Characters are replaced one for one, so "\r\n" becomes two spaces and the rest of the
        // text is the same in both strings.
        std::replace_if(
            spaced.begin(), spaced.end(),
            [](char ch) { return ch == '\n' || ch == '\r' || ch == '\t'; }, ' ');
        std::string error;
        // Both sets are new for each case because a set keeps its faces open, and faces opened by
        // an earlier text would blur the comparison.
        auto withControls = FontSet::Create(&error);
        auto withSpaces = FontSet::Create(&error);
        ASSERT_NE(withControls, nullptr) << error;
        ASSERT_NE(withSpaces, nullptr) << error;
        EXPECT_GT(withControls->Measure(c.text, 25, c.bold).width, 0);
        EXPECT_GT(withSpaces->Measure(spaced, 25, c.bold).width, 0);
        // Rules out that the counts below agree merely because both are zero.
        EXPECT_GE(withSpaces->openFaces(), 1u);
        EXPECT_EQ(withControls->openFaces(), withSpaces->openFaces());
    }
}

TEST_F(Text, WrapBreaksAtTheWidth) {
    const struct {
        const char* text;
        int wrap;
    } cases[] = {
        {"one two three four five six seven eight nine ten", 150},
        {"コインをもっと集めようコインをもっと集めよう", 150},  // no spaces: breaks anywhere
        {"Supercalifragilisticexpialidocious", 100},            // one word wider than the line
        {"เหรียญทองมากมายเหรียญทองมากมายเหรียญทองมากมาย", 150},    // no spaces in Thai either
    };
    for (const auto& c : cases) {
        const TextSize one = fonts_->Measure(c.text, 24);
        const TextSize wrapped = fonts_->Measure(c.text, 24, false, c.wrap);
        // Makes sure the case is a real one: a text that already fits would not need to wrap.
        EXPECT_GT(one.width, c.wrap) << c.text;
        EXPECT_GT(wrapped.lines, 1) << c.text;
        EXPECT_LE(wrapped.width, c.wrap) << c.text;
        EXPECT_GT(wrapped.height, one.height) << c.text;
    }
    // Explicit breaks count without a wrap width, and the empty line between the two adjacent
    // breaks counts as well: a, b, nothing, c.
    EXPECT_EQ(fonts_->Measure("a\nb\n\nc", 24).lines, 4);
}

// First and last code point of a UTF-8 line.
std::pair<char32_t, char32_t> Ends(const std::string& line) {
    std::vector<char32_t> cps;
    for (std::size_t i = 0; i < line.size();) {
        const auto b = static_cast<unsigned char>(line[i]);
        // The lead byte tells the length: 110 in the top bits means two bytes and 1110 means
        // three. The mask 0x7F >> len then drops those length bits. The Thai bytes E0 B8 81 give
        // length 3 and start value 0, then 0x38, then 0x0E01.
        const std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
        char32_t cp = len == 1 ? b : (b & (0x7F >> len));
        for (std::size_t k = 1; k < len && i + k < line.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
        }
        cps.push_back(cp);
        i += len;
    }
    // The line must not be empty, as front and back are undefined on an empty vector. The caller
    // asserts this first.
    return {cps.front(), cps.back()};
}

TEST_F(Text, ThaiLinesNeverSplitASyllable) {
    const std::string text = "เหรียญทองมากมายเหรียญทองมากมายเหรียญทองมากมายแล้วก็ไปเที่ยวกันนะคะ";
    // Vowel signs and tone marks drawn above or below a consonant. They attach to the character
    // before them, so none may start a line.
    const auto isMark = [](char32_t c) {
        return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E);
    };
    // Vowels written after their consonant, which may not start a line either.
    const auto isFollowing = [](char32_t c) {
        return c == 0x0E30 || c == 0x0E32 || c == 0x0E33 || c == 0x0E45;
    };
    // Vowels written before the consonant they belong to, so they may not be the last character of
    // a line.
    const auto isLeading = [](char32_t c) { return c >= 0x0E40 && c <= 0x0E44; };
    // Several widths move the break points through the text, so that different syllables meet the
    // edge.
    for (const int wrap : {40, 60, 90, 120, 170}) {
        const auto lines = fonts_->Lines(text, 24, false, wrap);
        ASSERT_GT(lines.size(), 1u) << wrap;
        std::string joined;
        for (const std::string& line : lines) {
            ASSERT_FALSE(line.empty()) << wrap;
            const auto [first, last] = Ends(line);
            EXPECT_FALSE(isMark(first) || isFollowing(first)) << wrap << ": " << line;
            EXPECT_FALSE(isLeading(last)) << wrap << ": " << line;
            joined += line;
        }
        // The text has no spaces, so wrapping has nothing it may drop and the lines must join to
        // the exact input.
        EXPECT_EQ(joined, text) << wrap;  // nothing lost or doubled
    }
}

TEST_F(Text, BadInputIsHandled) {
    TextRequest request;
    // FF and FE do not occur in valid UTF-8, and the closing C3 starts a two-byte character that
    // never ends. The valid parts must still yield an image.
    request.text = std::string("ok \xFF\xFE bad \xC3");  // malformed UTF-8
    request.pixelSize = 20;
    EXPECT_NE(fonts_->Render(request), nullptr);
    request.text = "";
    // Empty text gives a null image, so callers must be ready for null without treating it as a
    // font failure.
    EXPECT_EQ(fonts_->Render(request), nullptr);
    request.text = "huge";
    request.pixelSize = 100000;  // clamped, not a crash
    EXPECT_NE(fonts_->Render(request), nullptr);
    request.text = std::string(20000, 'W');  // beyond any sane label: refused, not allocated
    request.pixelSize = 1000;
    EXPECT_EQ(fonts_->Render(request), nullptr);
}

TEST_F(Text, SteadyFramesRenderNoGlyphsAndTheCacheIsBounded) {
    SoftwareRenderer renderer(fonts_);
    DrawList list;
    for (int i = 0; i < 5; ++i) {
        DrawText t;
        // The number makes the five texts different, so they take five cache entries.
        t.text = "Label " + std::to_string(i);
        t.rect = {0, static_cast<float>(i) * 40, 200, 40};
        list.Add(t);
    }
    Bitmap frame(200, 200);
    renderer.Render(list, frame);
    // The first frame fills the cache. The set is shared with other tests, so this count is a
    // baseline and not an absolute number.
    const auto after = fonts_->renderCount();
    renderer.Render(list, frame);
    renderer.Render(list, frame);
    EXPECT_EQ(fonts_->renderCount(), after);

    // The second limit is set high so that the number of texts is what binds. The cache must
    // shrink at once, not at the next render.
    fonts_->SetCacheLimits(3, 1u << 30);
    EXPECT_LE(fonts_->cachedTexts(), 3u);
    renderer.Render(list, frame);  // five texts through a cache of three: all re-rendered
    // Exactly five means that even the texts kept when the cache shrank were pushed out before
    // their turn came.
    EXPECT_EQ(fonts_->renderCount(), after + 5);
    // Widens the limits again for the other tests that use the shared set.
    fonts_->SetCacheLimits(1024, 48u << 20);
}

// A face asked for one size after another draws each text exactly as a font set that only ever
// saw that size: the sizes share one open font, and a change of size leaves nothing behind.
TEST_F(Text, SizesInTurnDrawAsEachSizeAlone) {
    struct Case {
        const char* text;
        int pixelSize;
        bool bold;
        int outline;
    };
    // Sizes go up and down and some requests return after others, such as size 20 after 31 and 14
    // after 44, so leftovers from another size, weight or outline would show. Neighbouring cases
    // differ, so a cache of one entry cannot answer any of them.
    const Case cases[] = {
        {"17,552 coins", 20, false, 0}, {"Lv.20", 14, true, 0},     {"17,552 coins", 31, false, 2},
        {"17,552 coins", 20, false, 0}, {"เหรียญ 12", 14, false, 0}, {"Lv.20", 44, true, 3},
        {"Lv.20", 14, true, 0},         {"コイン 5", 23, false, 0}, {"17,552 coins", 20, true, 0},
    };
    std::string error;
    auto inTurn = FontSet::Create(&error);
    ASSERT_NE(inTurn, nullptr) << error;
    inTurn->SetCacheLimits(1, 1u << 30);  // every request below is rendered anew
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text << " at " << c.pixelSize);
        TextRequest request;
        request.text = c.text;
        request.pixelSize = c.pixelSize;
        request.bold = c.bold;
        request.outline = c.outline;
        const auto shared = inTurn->Render(request);
        // A new set for each case has seen no other size, which makes its image the reference.
        auto alone = FontSet::Create(&error);
        ASSERT_NE(alone, nullptr) << error;
        const auto expected = alone->Render(request);
        ASSERT_NE(shared, nullptr);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(shared->width, expected->width);
        EXPECT_EQ(shared->height, expected->height);
        // Coverage is compared value by value, for the glyphs here and for the outline next.
        EXPECT_EQ(shared->fill, expected->fill);
        EXPECT_EQ(shared->outline, expected->outline);
        EXPECT_GT(Ink(*shared), 0);
    }
}

// Where the ink of a drawn text lies, per alignment.
TEST_F(Text, AlignmentPlacesTheBlockInTheRect) {
    SoftwareRenderer renderer(fonts_);
    const struct {
        HAlign h;
        VAlign v;
        bool inkLeft, inkRight, inkTop, inkBottom;
    } cases[] = {
        {HAlign::Left, VAlign::Top, true, false, true, false},
        {HAlign::Right, VAlign::Bottom, false, true, false, true},
        {HAlign::Center, VAlign::Middle, false, false, false, false},
    };
    for (const auto& c : cases) {
        // A strip is 100 pixels wide at the sides and 60 high at top and bottom. Centred text of
        // this size fits between them, so it should leave all four empty.
        Bitmap frame(400, 200, Pixel{0, 0, 0, 255});
        DrawText t;
        t.text = "Hi";
        t.fontSize = 30;
        t.rect = {0, 0, 400, 200};
        t.hAlign = c.h;
        t.vAlign = c.v;
        renderer.Draw(t, frame);
        const auto inkIn = [&](int x0, int y0, int x1, int y1) {
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    if (frame.at(x, y).r > 128) {
                        return true;
                    }
                }
            }
            return false;
        };
        EXPECT_EQ(inkIn(0, 0, 100, 200), c.inkLeft);
        EXPECT_EQ(inkIn(300, 0, 400, 200), c.inkRight);
        EXPECT_EQ(inkIn(0, 0, 400, 60), c.inkTop);
        EXPECT_EQ(inkIn(0, 140, 400, 200), c.inkBottom);
        // Without this, the centred case would pass even if nothing had been drawn.
        EXPECT_TRUE(inkIn(0, 0, 400, 200));
    }
}

TEST_F(Text, OutlineSurroundsTheGlyphs) {
    SoftwareRenderer renderer(fonts_);
    // Blue background, red outline and white glyphs differ in at least one channel by the full
    // range, so the counts below can tell them apart. Smoothed edge pixels fall into neither
    // count.
    Bitmap frame(200, 80, Pixel{0, 0, 255, 255});
    DrawText t;
    t.text = "O";
    t.fontSize = 60;
    t.rect = {0, 0, 200, 80};
    t.hAlign = HAlign::Center;
    t.vAlign = VAlign::Middle;
    t.color = Color::White();
    t.outline = TextOutline{Color::Hex(0xFF0000), 3};
    renderer.Draw(t, frame);
    int white = 0;
    int red = 0;
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 200; ++x) {
            const Pixel p = frame.at(x, y);
            white += (p.r > 240 && p.g > 240) ? 1 : 0;
            red += (p.r > 240 && p.g < 20 && p.b < 20) ? 1 : 0;
        }
    }
    EXPECT_GT(white, 100);
    EXPECT_GT(red, 100);
}

TEST_F(Text, TransformedTextFollowsItsTransform) {
    SoftwareRenderer renderer(fonts_);
    // Width and height of the ink's bounding box.
    const auto inkBox = [](const Bitmap& f) {
        // The box starts inside out, so the first ink pixel sets all four sides. Without any ink
        // the size comes out negative.
        int x0 = f.width(), x1 = -1, y0 = f.height(), y1 = -1;
        for (int y = 0; y < f.height(); ++y) {
            for (int x = 0; x < f.width(); ++x) {
                if (f.at(x, y).r > 128) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
            }
        }
        return std::pair<int, int>{x1 - x0 + 1, y1 - y0 + 1};
    };
    DrawText t;
    t.text = "Wumble";
    t.fontSize = 20;
    t.rect = {0, 0, 100, 30};
    Bitmap plain(300, 200, Pixel{0, 0, 0, 255});
    renderer.Draw(t, plain);
    const auto [w1, h1] = inkBox(plain);

    // Scale applies first, then the shift. The 100 x 30 rect becomes 200 x 60 at (20, 20) and
    // stays inside the 300 x 200 target, so no ink is cut off.
    t.transform = Affine2::Translate({20, 20}) * Affine2::Scale({2, 2});
    Bitmap doubled(300, 200, Pixel{0, 0, 0, 255});
    renderer.Draw(t, doubled);
    const auto [w2, h2] = inkBox(doubled);
    EXPECT_NEAR(w2, 2 * w1, 3);
    EXPECT_NEAR(h2, 2 * h1, 3);

    // A clockwise quarter turn about the origin sends the rect to x -30..0 and y 0..100. The shift
    // brings it to x 120..150 and y 20..120, fully inside the target.
    t.transform = Affine2::Translate({150, 20}) * Affine2::Rotate(90);
    Bitmap turned(300, 200, Pixel{0, 0, 0, 255});
    renderer.Draw(t, turned);
    const auto [w3, h3] = inkBox(turned);
    EXPECT_NEAR(w3, h1, 2);  // a quarter turn swaps the ink's width and height
    EXPECT_NEAR(h3, w1, 2);
}

TEST_F(Text, ShrinkToFitChoosesASizeThatFits) {
    const char* text = "A rather long label for a small button";
    const int size = fonts_->FitSize(text, 40, 8, false, false, 200, 40, 1.0f);
    EXPECT_LT(size, 40);
    EXPECT_GE(size, 8);
    EXPECT_LE(fonts_->Measure(text, size).width, 200);
    // The result must be the largest size that fits, not just any: one size more already exceeds
    // the 200 pixels.
    EXPECT_GT(fonts_->Measure(text, size + 1).width, 200);
    // Text that fits at the preferred size keeps it.
    EXPECT_EQ(fonts_->FitSize("ok", 40, 8, false, false, 200, 80, 1.0f), 40);
}

TEST(TextWithoutFonts, IsSkipped) {
    // Without a font set the renderer must pass over text and leave the bitmap as it was.
    SoftwareRenderer renderer;
    Bitmap frame(50, 50, Pixel{0, 0, 0, 255});
    DrawText t;
    t.text = "nothing";
    t.rect = {0, 0, 50, 50};
    renderer.Draw(t, frame);
    EXPECT_EQ(frame.at(5, 10), (Pixel{0, 0, 0, 255}));
}

TEST(TextFonts, MissingFontsAreReported) {
    FontCandidates none;
    none.latinRegular = {{"/nonexistent/font.ttf"}};
    std::string error;
    // The Latin regular face is the one a set cannot do without; failure is a null result plus a
    // message.
    EXPECT_EQ(FontSet::Create(none, &error), nullptr);
    EXPECT_FALSE(error.empty());
    // Latin alone is enough; the other families are simply absent.
    FontCandidates latin;
    latin.latinRegular = FontCandidates::Debian().latinRegular;
    const auto fonts = FontSet::Create(latin, &error);
    ASSERT_NE(fonts, nullptr) << error;
    // Thai is reported as absent, yet measuring Thai text must still give a width instead of
    // failing.
    EXPECT_FALSE(fonts->Has(FontScript::Thai));
    EXPECT_GT(fonts->Measure("เหรียญ", 20).width, 0);  // drawn with whatever font exists
}

}  // namespace
}  // namespace engine
