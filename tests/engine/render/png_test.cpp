/*
 * Checks that an image survives being written as PNG and read back, from a file and from memory,
 * and that colour text and alpha premultiplication convert as expected. The fixture gives the file
 * tests a scratch directory that lasts for one test. Pixels here hold premultiplied colour, so
 * half transparent values may come back one step off.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/render/bitmap.hpp"

namespace engine {
namespace {

class Png : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's files.
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("png_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(Png, RoundTripKeepsPixels) {
    Bitmap bm(7, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            // The largest value is 6 * 36 + 4 * 7 = 244, so nothing wraps in eight bits.
            const auto v = static_cast<std::uint8_t>(x * 36 + y * 7);
            bm.at(x, y) = {v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(y * 60),
                           255};
        }
    }
    bm.at(0, 0) = {0, 0, 0, 0};                             // transparent
    bm.at(1, 0) = Bitmap::Premultiply({1, 0.5f, 0, 0.5f});  // half transparent
    const std::string path = (dir_ / "round.png").string();
    ASSERT_TRUE(WritePng(bm, path));
    const auto back = ReadPng(path);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->width(), 7);
    ASSERT_EQ(back->height(), 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            const Pixel a = bm.at(x, y);
            const Pixel b = back->at(x, y);
            EXPECT_NEAR(a.r, b.r, 1) << x << "," << y;
            EXPECT_NEAR(a.g, b.g, 1) << x << "," << y;
            EXPECT_NEAR(a.b, b.b, 1) << x << "," << y;
            EXPECT_EQ(a.a, b.a) << x << "," << y;
        }
    }
    const auto encoded = EncodePng(bm);
    const auto decoded = DecodeImage(encoded.data(), encoded.size());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->at(3, 3), back->at(3, 3));
}

TEST_F(Png, FailuresAreReportedNotThrown) {
    EXPECT_FALSE(WritePng(Bitmap(), (dir_ / "empty.png").string()));
    // The parent directory does not exist, and the writer must fail rather than create it.
    EXPECT_FALSE(WritePng(Bitmap(2, 2), (dir_ / "missing" / "x.png").string()));
    EXPECT_FALSE(ReadPng((dir_ / "absent.png").string()).has_value());
    const std::string junk = (dir_ / "junk.png").string();
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // it is read.
    std::ofstream(junk) << "this is not an image";
    EXPECT_FALSE(ReadPng(junk).has_value());
    const std::uint8_t bytes[] = {0x89, 'P', 'N', 'G', 0, 1, 2};
    EXPECT_FALSE(DecodeImage(bytes, sizeof bytes).has_value());
    EXPECT_FALSE(DecodeImage(nullptr, 0).has_value());
}

TEST(ColorTest, ParseAndHex) {
    // The hash is optional and alpha, when given, is the last pair of digits.
    const struct {
        const char* text;
        std::optional<Color> expected;
    } cases[] = {
        {"#FF8000", Color::Hex(0xFF8000)},
        {"ff8000", Color::Hex(0xFF8000)},
        {"#11223344", Color::HexA(0x11223344)},
        {"#12345", std::nullopt},
        {"#GG0000", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Color::Parse(c.text), c.expected) << c.text;
    }
    EXPECT_FLOAT_EQ(Color::HexA(0xFF000080).a, 128.0f / 255.0f);
    // Half alpha gives 127.5, which rounds up to 128 in both red and alpha.
    EXPECT_EQ(Bitmap::Premultiply(Color::Hex(0xFF0000, 0.5f)), (Pixel{128, 0, 0, 128}));
    EXPECT_EQ(Bitmap::Unpremultiply(Pixel{0, 0, 0, 0}), Color::Clear());
}

}  // namespace
}  // namespace engine
