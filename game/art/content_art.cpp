/*
 * Draws the prize, fragment, bubble, title and entrance pictures, describes them in a JSON
 * manifest and writes both to a folder. The lists of prizes and languages and the entrance count
 * drive the drawing and the manifest alike, but each side builds the file names itself, so a
 * changed name must be changed in both. BakeServerContent ties them together: it makes the
 * folders, writes the pictures and leaves the manifest for last, stopping at the first failure.
 * Within a picture, the painter and Over write into the same bitmap in turn, so the order of calls
 * is the order of the layers.
 */
#include "game/art/content_art.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <system_error>

#include "engine/log/log.hpp"
#include "engine/render/painter.hpp"
#include "game/art/art.hpp"
#include "game/art/art_util.hpp"

namespace wumble {
namespace {

constexpr int kPicturePx = 128;
constexpr int kTitleWidthPx = 320;
constexpr int kTitleHeightPx = 96;

// `top` drawn over `base` at (x, y), both premultiplied ("source over").
void Over(engine::Bitmap& base, const engine::Bitmap& top, int x, int y) {
    for (int row = 0; row < top.height(); ++row) {
        const int by = y + row;
        if (by < 0 || by >= base.height()) {
            continue;
        }
        for (int col = 0; col < top.width(); ++col) {
            const int bx = x + col;
            if (bx < 0 || bx >= base.width()) {
                continue;
            }
            const engine::Pixel s = top.at(col, row);
            engine::Pixel& d = base.at(bx, by);
            // No cap is needed as long as `top` is premultiplied, since a channel then does not
            // exceed its alpha: 128 at alpha 128 over 255 gives 128 + 127 = 255. A source that is
            // not premultiplied could wrap around in the byte.
            const int keep = 255 - s.a;
            d.r = static_cast<std::uint8_t>(s.r + (d.r * keep + 127) / 255);
            d.g = static_cast<std::uint8_t>(s.g + (d.g * keep + 127) / 255);
            d.b = static_cast<std::uint8_t>(s.b + (d.b * keep + 127) / 255);
            d.a = static_cast<std::uint8_t>(s.a + (d.a * keep + 127) / 255);
        }
    }
}

// A creature level that stands for a prize type, so each type has its own face.
int CreatureOf(int type) {
    // Types 1, 2, 3, 4 and 10 give levels 9, 13, 17, 21 and 45. The clamp keeps large types
    // drawable, but types beyond the top level then share one face.
    return std::clamp(5 + type * 4, kMinCreatureLevel, kMaxCreatureLevel);
}

engine::Color HueOf(int type) {
    // Steps of 37 degrees keep neighbouring types apart in colour: types 1 to 4 give 37, 74, 111
    // and 148. Type 10 gives 370, so this counts on hues past a full turn being accepted.
    return art::Hsv(static_cast<float>(type) * 37.0f, 0.55f, 0.95f);
}

// The prize on a rounded card with its type number.
engine::Bitmap DrawPrize(int type) {
    engine::Bitmap bitmap(kPicturePx, kPicturePx);
    engine::Painter p(bitmap);
    const float s = static_cast<float>(kPicturePx);
    p.FillRoundedRect({4, 4, s - 8, s - 8}, 18, engine::Paint::Solid(HueOf(type)));
    // The 96 pixel creature is centred across the 128 pixel card at (128 - 96) / 2 = 16. The
    // number is drawn after it so that the creature cannot cover the digits.
    Over(bitmap, DrawCreature(CreatureOf(type), 96), 16, 10);
    const std::string digits = std::to_string(type);
    const float width = art::DigitsWidth(digits, 20);
    art::DrawDigits(p, digits, {s - width - 12, s - 18}, 20, 4, engine::Color{1, 1, 1, 1});
    return bitmap;
}

// A jigsaw piece in the prize's colour with the creature's face on it.
engine::Bitmap DrawFragment(int type) {
    engine::Bitmap bitmap(kPicturePx, kPicturePx);
    engine::Painter p(bitmap);
    const engine::Color color = HueOf(type);
    // The square spans 18 to 102 across and 30 to 114 down. The two circles have their centres
    // near the middle of its top and right edges, at x 60 and y 72, so each sticks out as a knob
    // and merges with the square.
    p.FillRoundedRect({18, 30, 84, 84}, 10, engine::Paint::Solid(color));
    p.FillCircle({60, 26}, 16, engine::Paint::Solid(color));
    p.FillCircle({106, 72}, 16, engine::Paint::Solid(color));
    Over(bitmap, DrawCreature(CreatureOf(type), 64), 28, 42);
    return bitmap;
}

// A soap bubble holding the creature.
engine::Bitmap DrawBubble(int type) {
    engine::Bitmap bitmap(kPicturePx, kPicturePx);
    engine::Painter p(bitmap);
    const float c = static_cast<float>(kPicturePx) / 2.0f;
    engine::Color glass = art::Shade(HueOf(type), 0.5f);
    glass.a = 0.45f;
    p.FillCircle({c, c}, c - 4, engine::Paint::Solid(glass));
    Over(bitmap, DrawCreature(CreatureOf(type), 72), static_cast<int>(c) - 36,
         static_cast<int>(c) - 36);
    // The rim and the highlight follow the creature, so they lie over it and it seems to float
    // inside the glass.
    p.FillRing({c, c}, c - 4, c - 9, engine::Paint::Solid(engine::Color{1, 1, 1, 0.8f}));
    p.FillCircle({c - 26, c - 28}, 9, engine::Paint::Solid(engine::Color{1, 1, 1, 0.9f}));
    return bitmap;
}

// The welfare title banner; each language has its own colour and number of stars, since the
// pictures carry no lettering.
engine::Bitmap DrawTitle(std::size_t languageIndex) {
    engine::Bitmap bitmap(kTitleWidthPx, kTitleHeightPx);
    engine::Painter p(bitmap);
    const float w = static_cast<float>(kTitleWidthPx);
    const float h = static_cast<float>(kTitleHeightPx);
    const engine::Color color = art::Hsv(static_cast<float>(languageIndex) * 29.0f, 0.6f, 0.9f);
    p.FillRoundedRect({4, 8, w - 8, h - 16}, 24, engine::Paint::Solid(color));
    // The star count repeats after five languages, so the colour has to tell those apart: index 0
    // and index 5 both get one star, but hues 0 and 145. The row is centred, with two stars at -22
    // and +22 from the middle.
    const int stars = static_cast<int>(languageIndex % 5) + 1;
    for (int i = 0; i < stars; ++i) {
        const auto points = art::StarPoints(
            {w / 2 + (static_cast<float>(i) - static_cast<float>(stars - 1) / 2.0f) * 44, h / 2},
            18, 8);
        p.FillPolygon(points, engine::Paint::Solid(engine::Color{1, 0.95f, 0.4f, 1}));
    }
    return bitmap;
}

// The prize-center entrance: the gift box on a glow of its own colour.
engine::Bitmap DrawEntrance(int index) {
    engine::Bitmap bitmap(kPicturePx, kPicturePx);
    engine::Painter p(bitmap);
    const float c = static_cast<float>(kPicturePx) / 2.0f;
    engine::Color glow = art::Hsv(40.0f + static_cast<float>(index) * 110.0f, 0.5f, 1.0f);
    glow.a = 0.7f;
    p.FillCircle({c, c}, c - 2, engine::Paint::Solid(glow));
    // Index 2 shows the gift box, while 1 and 3 show boxes of type 1 + 1 % 3 = 2 and 1 + 3 % 3 =
    // 1.
    Over(bitmap, index % 2 == 0 ? DrawGiftBox(96) : DrawBox(1 + index % 3, 96), 16, 16);
    return bitmap;
}

// Shared by DrawServerContent and ServerContentManifest, which both count from 1 up to and
// including this number, so the files and their listing stay in step.
constexpr int kEntrances = 3;

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference.
const std::vector<ContentPrize>& ContentPrizes() {
    static const std::vector<ContentPrize> prizes = {
        {1, "Phone"}, {2, "Headphones"}, {3, "Tablet"}, {4, "Watch"}, {10, "Coins"},
    };
    return prizes;
}

// The order matters: DrawTitle takes its colour and star count from the index, so inserting a
// language in the middle changes the banners of those after it.
const std::vector<std::string>& ContentLanguages() {
    static const std::vector<std::string> languages = {"en", "zh", "fr", "de", "id", "jp",
                                                       "kr", "pt", "ru", "es", "th", "vi"};
    return languages;
}

// Three pictures per prize, one per language and one per entrance: 5 * 3 + 12 + 3 = 30. They are
// held in memory together until the caller is done with them.
std::vector<ContentPicture> DrawServerContent() {
    std::vector<ContentPicture> pictures;
    for (const ContentPrize& prize : ContentPrizes()) {
        const std::string type = std::to_string(prize.type);
        pictures.push_back({"prize_" + type + ".png", DrawPrize(prize.type)});
        pictures.push_back({"fragment_" + type + ".png", DrawFragment(prize.type)});
        pictures.push_back({"bubble_" + type + ".png", DrawBubble(prize.type)});
    }
    const auto& languages = ContentLanguages();
    for (std::size_t i = 0; i < languages.size(); ++i) {
        pictures.push_back({"welfare_title_" + languages[i] + ".png", DrawTitle(i)});
    }
    for (int i = 1; i <= kEntrances; ++i) {
        pictures.push_back({"entrance_" + std::to_string(i) + ".png", DrawEntrance(i)});
    }
    return pictures;
}

// The ordered JSON type keeps keys in the order they are inserted, so the text comes out the same
// on each run. Titles carry a language and type 0, prize links an empty language and their prize
// type, and entrances are bare file names.
std::string ServerContentManifest() {
    using Json = nlohmann::ordered_json;
    const auto link = [](const std::string& name, const std::string& file,
                         const std::string& language, int type) {
        Json entry = Json::object();
        entry["name"] = name;
        entry["url"] = file;
        entry["language"] = language;
        entry["type"] = type;
        return entry;
    };
    Json assets = Json::array();
    for (const std::string& language : ContentLanguages()) {
        assets.push_back(link("welfare_title", "welfare_title_" + language + ".png", language, 0));
    }
    Json fragments = Json::array();
    for (const ContentPrize& prize : ContentPrizes()) {
        const std::string type = std::to_string(prize.type);
        Json group = Json::object();
        group["name"] = prize.name;
        group["type"] = prize.type;
        group["links"] =
            Json::array({link("prize_img", "prize_" + type + ".png", "", prize.type),
                         link("fragment_img", "fragment_" + type + ".png", "", prize.type),
                         link("bubble_img", "bubble_" + type + ".png", "", prize.type)});
        fragments.push_back(std::move(group));
    }
    Json entrance = Json::array();
    for (int i = 1; i <= kEntrances; ++i) {
        entrance.push_back("entrance_" + std::to_string(i) + ".png");
    }
    Json info = Json::object();
    info["name"] = "bonus_center";
    info["version"] = 3;
    info["resources"] = {{"assets", std::move(assets)}, {"fragments", std::move(fragments)}};
    info["rule"] = "";
    info["entrance"] = std::move(entrance);
    return info.dump(2);
}

bool BakeServerContent(const std::filesystem::path& folder) {
    std::error_code ec;
    // The error code is tested instead of the return value, which is also false when the directory
    // already exists. Missing parents, including `folder` itself, are created too.
    std::filesystem::create_directories(folder / "pictures", ec);
    if (ec) {
        engine::log::Error("content baker: cannot make " + (folder / "pictures").string() + ": " +
                           ec.message());
        return false;
    }
    for (const ContentPicture& picture : DrawServerContent()) {
        if (!engine::WritePng(picture.bitmap, (folder / "pictures" / picture.file).string())) {
            return false;
        }
    }
    const std::filesystem::path manifest = folder / "resources.json";
    FILE* out = std::fopen(manifest.string().c_str(), "wb");
    if (out == nullptr) {
        engine::log::Error("content baker: cannot write " + manifest.string());
        return false;
    }
    const std::string text = ServerContentManifest();
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // Buffered data may reach the disk only at the close, so its result counts as much as that of
    // the write. The file is closed even after a short write, because both results are taken
    // before either is tested.
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        engine::log::Error("content baker: cannot write " + manifest.string());
        return false;
    }
    return true;
}

}  // namespace wumble
