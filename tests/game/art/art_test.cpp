#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/bitmap.hpp"
#include "game/art/art.hpp"

namespace wumble {
namespace {

TEST(ArtSheet, WritesWhenAsked) {
    const char* out = std::getenv("WUMBLE_ART_SHEET");
    if (out == nullptr) {
        GTEST_SKIP() << "set WUMBLE_ART_SHEET to a PNG path to write the review sheet";
    }
    EXPECT_TRUE(engine::WritePng(DrawContactSheet(120), out));
}

}  // namespace
}  // namespace wumble
