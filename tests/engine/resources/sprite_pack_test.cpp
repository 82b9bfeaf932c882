/*
 * Checks the round trip of sprites through a pack, which is a folder of picture files with a text
 * index. WritePackedSprite writes a picture and returns its entry, WriteSpritePackIndex stores the
 * entries, and ReadSpritePack gives them back for LoadPackedSprite, which reads pixels at once, or
 * PackedSpriteOnDemand, which leaves them for later. Tests then damage or remove files between
 * these steps and compare pixels, residency and captured log lines. Each test has its own
 * temporary folder, and writing the sprites again is what undoes the damage between cases.
 */
#include "engine/resources/sprite_pack.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <vector>

#include "engine/log/log.hpp"
#include "tests/support/temp_dir.hpp"

namespace engine {
namespace {

// A picture with every alpha level, so that the straight-alpha file round trip is exercised
// where it loses most.
Bitmap Ramp() {
    // Pixels are premultiplied, so no channel may exceed its alpha. At x = 100 row 0 holds 100,
    // 50, 0 and row 1 holds 33, 100, 14, both with alpha 100.
    Bitmap bitmap(256, 3);
    for (int x = 0; x < 256; ++x) {
        const auto a = static_cast<std::uint8_t>(x);
        bitmap.at(x, 0) = {a, static_cast<std::uint8_t>(a / 2), 0, a};
        bitmap.at(x, 1) = {static_cast<std::uint8_t>(a / 3), a, static_cast<std::uint8_t>(a / 7),
                           a};
        // The faintest colour against each alpha. Red is 1 even at x = 0, so alpha is raised from
        // 0 to 1 there to keep the pixel validly premultiplied.
        bitmap.at(x, 2) = {1, static_cast<std::uint8_t>(a > 0 ? 1 : 0), 0,
                           static_cast<std::uint8_t>(std::max(1, x))};
    }
    return bitmap;
}

class SpritePackTest : public ::testing::Test {
  protected:
    wumble::test::TempDir dir{"wumble-pack"};

    // Writes the ramp, then the dot, then the index, and returns the entries in that order, so
    // entry 0 is the ramp for the callers. Calling it again overwrites the files. It uses EXPECT
    // because gtest's ASSERT macros cannot be used in a function that returns a value.
    std::vector<PackedSprite> WriteTwo() {
        // The four border values all differ, so a swapped pair would show when the entry is read
        // back.
        Sprite ramp = Sprite::Whole(std::make_shared<const Bitmap>(Ramp()), "ramp", {3, 1, 2, 0});
        ramp.pixelsPerUnit = 0.75f;
        Sprite dot = Sprite::Whole(std::make_shared<const Bitmap>(1, 1, Pixel{10, 20, 30, 40}));
        std::vector<PackedSprite> entries;
        for (auto [path, sprite] :
             {std::pair{"Sprites/UI/ramp", &ramp}, std::pair{"Sprites/Buildings/10001", &dot}}) {
            auto entry = WritePackedSprite(dir.path(), path, *sprite);
            EXPECT_TRUE(entry.has_value()) << path;
            if (entry) {
                entries.push_back(*entry);
            }
        }
        EXPECT_TRUE(WriteSpritePackIndex(dir.path(), entries));
        return entries;
    }
};

TEST_F(SpritePackTest, WrittenSpritesReadBackPixelForPixel) {
    ASSERT_TRUE(dir.Ok());
    WriteTwo();
    const auto pack = ReadSpritePack(dir.path());
    ASSERT_TRUE(pack.has_value());
    ASSERT_EQ(pack->sprites.size(), 2u);
    const PackedSprite& entry = pack->sprites[0];
    EXPECT_EQ(entry.path, "Sprites/UI/ramp");
    EXPECT_EQ(entry.border, (SliceBorder{3, 1, 2, 0}));
    EXPECT_FLOAT_EQ(entry.pixelsPerUnit, 0.75f);
    const auto sprite = LoadPackedSprite(*pack, entry);
    ASSERT_TRUE(sprite.has_value());
    // The sprite was called "ramp" when it was written; the loaded one is named after its path in
    // the pack.
    EXPECT_EQ(sprite->name, "Sprites/UI/ramp");
    EXPECT_EQ(sprite->border, entry.border);
    EXPECT_FLOAT_EQ(sprite->pixelsPerUnit, 0.75f);
    const Bitmap expected = Ramp();
    ASSERT_EQ(sprite->bitmap->width(), expected.width());
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            EXPECT_EQ(sprite->bitmap->at(x, y), expected.at(x, y)) << x << "," << y;
        }
    }
}

TEST_F(SpritePackTest, StoredAndCompressedFilesReadTheSame) {
    ASSERT_TRUE(dir.Ok());
    const Bitmap expected = Ramp();
    // The uncompressed file the pack writes is a PNG any reader takes.
    const std::vector<std::uint8_t> stored = EncodeStoredPng(expected);
    const auto general = DecodeImage(stored.data(), stored.size());
    ASSERT_TRUE(general.has_value());
    const auto same = [&expected](const Bitmap& b) {
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                if (!(b.at(x, y) == expected.at(x, y))) {
                    return false;
                }
            }
        }
        return b.width() == expected.width() && b.height() == expected.height();
    };
    EXPECT_TRUE(same(*general));
    // A pack file written compressed (by hand, by another tool) reads as well.
    const auto entries = WriteTwo();
    // Only the picture file is replaced. The index still fits, because the new file has the same
    // 256 x 3 size.
    ASSERT_TRUE(WritePng(expected, (dir.path() / entries[0].file).string()));
    const auto pack = ReadSpritePack(dir.path());
    ASSERT_TRUE(pack.has_value());
    const auto sprite = LoadPackedSprite(*pack, pack->sprites[0]);
    ASSERT_TRUE(sprite.has_value());
    EXPECT_TRUE(same(*sprite->bitmap));
}

TEST_F(SpritePackTest, UnusableFilesAndIndexesAreRefusedWithALogLine) {
    ASSERT_TRUE(dir.Ok());
    const auto entries = WriteTwo();
    // packReads tells which half of the reading fails: a bad picture file is noticed only when its
    // sprite is loaded, while a bad index line refuses the whole pack, good entries included.
    struct Case {
        const char* what;
        std::function<void()> damage;
        bool packReads;
        const char* logged;
    };
    const auto index = dir.path() / kSpritePackIndex;
    const auto ramp = dir.path() / entries[0].file;
    const Case cases[] = {
        {"a file that is no image", [&] { std::ofstream(ramp) << "not a picture"; }, true,
         "not an image"},
        {"a file cut short",
         [&] { std::filesystem::resize_file(ramp, std::filesystem::file_size(ramp) / 2); }, true,
         "not an image"},
        {"a missing file", [&] { std::filesystem::remove(ramp); }, true, "cannot read"},
        {"a file of another size",
         [&] {
             // A valid PNG, so decoding succeeds and only the comparison with the size in the
             // index can refuse it.
             WritePng(Bitmap(4, 4, Pixel{0, 0, 0, 255}), ramp.string());
         },
         true, "its index says 256x3"},
        {"a line that cannot be read",
         [&] { std::ofstream(index, std::ios::app) << "half line\n"; }, false, "cannot be read"},
        {"a path leaving the folder",
         [&] { std::ofstream(index, std::ios::app) << "x ../x.png 1 1 0 0 0 0 1\n"; }, false,
         "cannot be read"},
        {"no index", [&] { std::filesystem::remove(index); }, false, "no index"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores both pictures and the index, which the case before may have damaged or deleted.
        WriteTwo();
        c.damage();
        // Starts after the damage is done, so the lines searched below come from reading the pack.
        const log::Capture capture;
        const auto pack = ReadSpritePack(dir.path());
        ASSERT_EQ(pack.has_value(), c.packReads);
        if (pack) {
            EXPECT_FALSE(LoadPackedSprite(*pack, pack->sprites[0]).has_value());
            EXPECT_TRUE(LoadPackedSprite(*pack, pack->sprites[1]).has_value())
                << "the other sprites of the pack stay usable";
        }
        bool logged = false;
        for (const auto& entry : capture.Entries()) {
            logged = logged || entry.message.find(c.logged) != std::string::npos;
        }
        EXPECT_TRUE(logged) << c.logged;
    }
}

// A packed picture put away, or read on demand (it starts put away), comes back with its pixels:
// from its file, else from the picture made another way, else (both gone) transparent with a
// log line, and it then stays in memory.
TEST_F(SpritePackTest, PutAwayPicturesReadTheirPixelsAgain) {
    ASSERT_TRUE(dir.Ok());
    const Bitmap plain(2, 2, Pixel{1, 2, 3, 4});  // nothing to read it again from: it stays
    plain.PutAway();
    EXPECT_TRUE(plain.resident());
    EXPECT_EQ(plain.at(1, 1), (Pixel{1, 2, 3, 4}));
    // Same size as the ramp but one flat colour, so the pixels after Restore tell which of the two
    // sources was used.
    const Bitmap drawn(256, 3, Pixel{9, 9, 9, 9});
    struct Case {
        const char* what;
        bool removeFile;
        bool otherwise;
        const Bitmap* expected;  // null: transparent
        const char* logged;
    };
    const Bitmap ramp = Ramp();
    const Case cases[] = {
        {"from its file", false, true, &ramp, nullptr},
        {"its file gone: made another way", true, true, &drawn, "cannot read"},
        {"its file gone, nothing else", true, false, nullptr, "cannot be read again"},
    };
    for (const bool onDemand : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << (onDemand ? ", on demand" : ", loaded"));
            WriteTwo();
            const auto pack = ReadSpritePack(dir.path());
            ASSERT_TRUE(pack.has_value());
            int made = 0;
            // Stays empty when the case has no second source, leaving the file as the only way
            // back to the pixels.
            PixelReader otherwise;
            if (c.otherwise) {
                otherwise = [&]() -> std::optional<Bitmap> {
                    ++made;
                    return drawn;
                };
            }
            // Wrapping the on-demand sprite in an optional gives both branches the same type, so
            // the checks below serve both.
            const auto sprite =
                onDemand ? std::optional(PackedSpriteOnDemand(*pack, pack->sprites[0], otherwise))
                         : LoadPackedSprite(*pack, pack->sprites[0], otherwise);
            ASSERT_TRUE(sprite.has_value());
            EXPECT_EQ(sprite->border, (SliceBorder{3, 1, 2, 0}));
            const Bitmap& bitmap = *sprite->bitmap;
            ASSERT_TRUE(bitmap.canPutAway());
            if (!onDemand) {
                bitmap.PutAway();
            }
            // Without pixels in memory the size must still be known, as layout may ask for it
            // before anything is restored.
            EXPECT_FALSE(bitmap.resident());
            EXPECT_EQ(bitmap.width(), 256);
            EXPECT_EQ(bitmap.height(), 3);
            // The file goes only after the sprite exists, so the loss is met by Restore and not by
            // loading.
            if (c.removeFile) {
                std::filesystem::remove(dir.path() / pack->sprites[0].file);
            }
            const log::Capture capture;
            bitmap.Restore();
            ASSERT_TRUE(bitmap.resident());
            // The file has precedence: the second source runs once when the file is gone, and not
            // at all while it can be read.
            EXPECT_EQ(made, c.removeFile && c.otherwise ? 1 : 0);
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < 256; ++x) {
                    const Pixel want = c.expected != nullptr ? c.expected->at(x, y) : Pixel{};
                    ASSERT_EQ(bitmap.at(x, y), want) << x << "," << y;
                }
            }
            // A case that expects no line starts as true, and the short circuit below then keeps
            // the null pointer away from find.
            bool logged = c.logged == nullptr;
            for (const auto& entry : capture.Entries()) {
                logged = logged || entry.message.find(c.logged) != std::string::npos;
            }
            EXPECT_TRUE(logged) << c.logged;
            // After the transparent fallback there is nothing left to read from, so the picture
            // may no longer be put away.
            EXPECT_EQ(bitmap.canPutAway(), c.expected != nullptr);
        }
    }
}

// A picture as large as a backdrop reads any run of its rows from its file alone, exactly as the
// whole file reads them. 64 pixels a row make rows of 257 bytes, so that the file's blocks of
// 65535 bytes start with row 255 and each 255th after it, and rows cross blocks elsewhere.
TEST_F(SpritePackTest, LargePicturesReadRowsFromTheirFileAlone) {
    ASSERT_TRUE(dir.Ok());
    Bitmap tall(64, 4100);
    for (int y = 0; y < tall.height(); ++y) {
        for (int x = 0; x < tall.width(); ++x) {
            const auto a = static_cast<std::uint8_t>((x * 5 + y) % 256);
            tall.at(x, y) = Bitmap::Premultiply(Color{
                static_cast<float>((x + y * 3) % 256) / 255.0f, static_cast<float>(y % 7) / 6.0f,
                static_cast<float>(x) / 63.0f, static_cast<float>(a) / 255.0f});
        }
    }
    ASSERT_GE(tall.byteSize(), kRowReadPixelBytes);
    const auto entry = WritePackedSprite(dir.path(), "Sprites/UI/tall",
                                         Sprite::Whole(std::make_shared<const Bitmap>(tall)));
    ASSERT_TRUE(entry.has_value());
    // Built by hand from the folder and the entry, so no index file is needed in this test.
    const SpritePack pack{dir.path(), {*entry}};
    const auto whole = LoadPackedSprite(pack, *entry);
    ASSERT_TRUE(whole.has_value());
    const Bitmap& expected = *whole->bitmap;
    // Runs of first row and count: the first row, a pair across the block boundary at row 255, the
    // row starting the second block, rows 300 to 559 across the boundary at 510, the last row, and
    // the whole picture.
    const std::pair<int, int> runs[] = {{0, 1},     {254, 2},  {255, 1},
                                        {300, 260}, {4099, 1}, {0, 4100}};
    for (const bool onDemand : {false, true}) {
        const auto sprite = onDemand ? std::optional(PackedSpriteOnDemand(pack, *entry))
                                     : LoadPackedSprite(pack, *entry);
        ASSERT_TRUE(sprite.has_value());
        const Bitmap& bitmap = *sprite->bitmap;
        // Needed for the loaded sprite, whose pixels would otherwise still be in memory; the
        // on-demand one starts put away.
        bitmap.PutAway();
        ASSERT_TRUE(bitmap.canReadRows());
        for (const auto& [first, count] : runs) {
            SCOPED_TRACE(::testing::Message() << (onDemand ? "on demand" : "loaded") << ", rows "
                                              << first << "+" << count);
            std::vector<Pixel> rows(static_cast<std::size_t>(count) * 64);
            ASSERT_TRUE(bitmap.ReadRows(first, count, rows.data()));
            EXPECT_TRUE(std::equal(rows.begin(), rows.end(), expected.row(first)));
            // Reading rows fills the caller's buffer only and must not bring the whole picture
            // back into memory.
            EXPECT_FALSE(bitmap.resident());
        }
    }
    // Row 4099 is the last, so two rows from there run one past the end. The call has to refuse
    // before writing, as it gets no buffer.
    EXPECT_FALSE(LoadPackedSprite(pack, *entry)->bitmap->ReadRows(4099, 2, nullptr))
        << "rows past the picture";

    // A damaged file: its rows are refused with a log line, the picture is read whole instead
    // (by the general reader where the file is still a picture).
    const auto file = dir.path() / entry->file;
    // Opening for both reading and writing keeps the rest of the file; for writing alone it would
    // be emptied. The stream closes on return, so the byte is on file before the next read.
    const auto poke = [&](std::size_t at, char byte) {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(at));
        f.put(byte);
    };
    struct Damage {
        const char* what;
        std::function<void()> damage;
        std::pair<int, int> rows;
        const char* logged;
        bool readsWhole;
    };
    // The PNG signature, header chunk, start of the data chunk and zlib header take 8 + 25 + 8 + 2
    // = 43 bytes, and each stored block opens with 5 more. Row 10 therefore starts at 43 + 5 + 10
    // * 257 with its filter byte, and the second block's header follows the first 65535 data
    // bytes. The rows asked for, 5 to 14 and 250 to 259, include the damaged places.
    const Damage damages[] = {
        {"compressed", [&] { WritePng(tall, file.string()); }, {0, 1}, "not stored by rows", true},
        {"a filtered row", [&] { poke(43 + 5 + 10 * 257, 1); }, {5, 10}, "cannot be read", false},
        {"a block header", [&] { poke(43 + 65535 + 5, 7); }, {250, 10}, "cannot be read", false},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // Writes a good file again over the one the previous case damaged.
        ASSERT_TRUE(WritePackedSprite(dir.path(), "Sprites/UI/tall",
                                      Sprite::Whole(std::make_shared<const Bitmap>(tall))));
        // Made before the damage, so the fault is met while rows are being read.
        const Sprite sprite = PackedSpriteOnDemand(pack, *entry);
        d.damage();
        const log::Capture capture;
        std::vector<Pixel> rows(static_cast<std::size_t>(d.rows.second) * 64);
        EXPECT_FALSE(sprite.bitmap->ReadRows(d.rows.first, d.rows.second, rows.data()));
        // One failed read ends row reading for this picture, so callers that ask canReadRows turn
        // to Restore instead.
        EXPECT_FALSE(sprite.bitmap->canReadRows());
        bool logged = false;
        for (const auto& e : capture.Entries()) {
            logged = logged || e.message.find(d.logged) != std::string::npos;
        }
        EXPECT_TRUE(logged) << d.logged;
        if (d.readsWhole) {
            sprite.bitmap->Restore();
            EXPECT_TRUE(
                std::equal(expected.data(), expected.data() + 64 * 4100, sprite.bitmap->data()));
        }
    }
    // A small picture reads whole only.
    WriteTwo();
    const auto small = ReadSpritePack(dir.path());
    ASSERT_TRUE(small.has_value());
    // The ramp has only 256 x 3 pixels, too few for reading by rows.
    EXPECT_FALSE(PackedSpriteOnDemand(*small, small->sprites[0]).bitmap->canReadRows());
}

TEST_F(SpritePackTest, OnlyWholePicturesArePacked) {
    ASSERT_TRUE(dir.Ok());
    Sprite part = Sprite::Whole(std::make_shared<const Bitmap>(4, 4, Pixel{}));
    // Covers only the middle 2 x 2 of the 4 x 4 bitmap, which makes the sprite a part of its
    // picture.
    part.rect = {1, 1, 2, 2};
    const log::Capture capture;
    EXPECT_FALSE(WritePackedSprite(dir.path(), "Sprites/part", part).has_value());
    EXPECT_FALSE(WritePackedSprite(dir.path(), "Sprites/empty", Sprite{}).has_value());
    // The picture itself is whole here, so only the path leaving the folder can be the reason for
    // refusal.
    EXPECT_FALSE(WritePackedSprite(dir.path(), "../outside", Sprite::Whole(part.bitmap)));
    // One error for each of the three refusals: a part, a sprite without a bitmap, and a path
    // outside.
    EXPECT_EQ(capture.Count(log::Level::Error), 3u);
}

}  // namespace
}  // namespace engine
