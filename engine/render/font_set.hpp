#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/draw_list.hpp"

typedef struct _TTF_Font TTF_Font;

namespace engine {

// Which font family a piece of text is drawn with.
enum class FontScript { Latin, Thai, Japanese, Korean, Chinese };

// Candidate files per family, searched in order; the first that exists is used. Latin covers
// Latin, Cyrillic, Greek and Vietnamese. The CJK files are collections: `index` picks the face.
struct FontFile {
    std::string path;
    long index = 0;
};
struct FontCandidates {
    std::vector<FontFile> latinRegular, latinBold;
    std::vector<FontFile> thaiRegular, thaiBold;
    std::vector<FontFile> japaneseRegular, japaneseBold;
    std::vector<FontFile> koreanRegular, koreanBold;
    std::vector<FontFile> chineseRegular, chineseBold;

    // The Debian font packages the game depends on (fonts-noto-core, fonts-noto-cjk,
    // fonts-dejavu-core, fonts-thai-tlwg).
    static FontCandidates Debian();
};

// A laid-out, rasterised text: coverage masks (0..255) of the glyphs and of the outline band
// around them, both `width` x `height`. `pad` is the outline width in pixels on every side:
// the text block itself starts at (pad, pad).
struct TextImage {
    int width = 0;
    int height = 0;
    int pad = 0;
    int blockWidth = 0;  // the laid-out block without the padding
    int blockHeight = 0;
    std::vector<std::uint8_t> fill;
    std::vector<std::uint8_t> outline;  // empty without an outline
};

struct TextRequest {
    std::string text;
    int pixelSize = 24;
    bool bold = false;
    int wrapWidth = 0;            // pixels; 0: break only at "\n"
    HAlign align = HAlign::Left;  // of lines inside the block
    int outline = 0;              // pixels
    float lineSpacing = 1.0f;
};

struct TextSize {
    int width = 0;
    int height = 0;
    int lines = 0;
};

// The game's fonts and the text rasteriser (SDL_ttf with HarfBuzz shaping; needs no display).
// Each text is split into runs by script, every run drawn with the family for its script (Thai
// with the Thai font, kana with the Japanese face, hangul with the Korean face, other ideographs
// with the Chinese face, everything else with the Latin font; a character the chosen font lacks
// falls back to another family that has it). Rendered texts are kept in an LRU cache keyed by
// text, size and style, so a frame that shows the same labels renders no glyphs.
// Main thread only.
class FontSet {
  public:
    // Opens the fonts found among the candidates; logs each family that is missing. Fails (nullptr,
    // with the reason) when SDL_ttf cannot start or not even a Latin font exists.
    static std::unique_ptr<FontSet> Create(const FontCandidates& candidates,
                                           std::string* error = nullptr);
    static std::unique_ptr<FontSet> Create(std::string* error = nullptr) {
        return Create(FontCandidates::Debian(), error);
    }

    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;
    ~FontSet();

    [[nodiscard]] bool Has(FontScript script) const;
    // The file used for a family (empty when missing).
    [[nodiscard]] std::string PathOf(FontScript script, bool bold = false) const;

    // Size of the laid-out block in pixels (no outline). Cached, so layout code may ask every
    // frame.
    [[nodiscard]] TextSize Measure(std::string_view text, int pixelSize, bool bold = false,
                                   int wrapWidth = 0, float lineSpacing = 1.0f);
    // The text of each laid-out line (trailing spaces dropped), for tests and tools.
    [[nodiscard]] std::vector<std::string> Lines(std::string_view text, int pixelSize,
                                                 bool bold = false, int wrapWidth = 0);
    // The rasterised text, from the cache when it was rendered before; nullptr for an empty text.
    [[nodiscard]] std::shared_ptr<const TextImage> Render(const TextRequest& request);
    // The largest whole pixel size in [minSize, maxSize] whose block fits maxWidth x maxHeight
    // (wrapping at maxWidth when `wrap`); minSize when none fits. Cached.
    [[nodiscard]] int FitSize(std::string_view text, int maxSize, int minSize, bool bold, bool wrap,
                              int maxWidth, int maxHeight, float lineSpacing);

    // How many texts were rasterised (cache misses) since creation.
    [[nodiscard]] std::uint64_t renderCount() const { return renderCount_; }
    [[nodiscard]] std::size_t cachedTexts() const { return lru_.size(); }
    // How many faces are open. Each holds its own copy of its font's tables (a CJK face about
    // 0.8 MiB), so a face is opened only for a text that needs it.
    [[nodiscard]] std::size_t openFaces() const { return open_.size(); }
    // Upper bounds of the cache; the least recently used texts leave first.
    void SetCacheLimits(std::size_t maxTexts, std::size_t maxBytes);

    // The family the text's script asks for (before per-character fallback).
    [[nodiscard]] static FontScript ScriptOf(std::string_view text);

  private:
    FontSet() = default;

    struct Face {
        FontFile file;
        bool syntheticBold = false;  // bold requested but only the regular file exists
        bool present = false;
    };
    // Faces: index = script * 2 + bold.
    static constexpr int kFaces = 10;
    struct Run;
    struct Line;
    struct Layout;

    // The face's font at `pixelSize`, valid until the next call (which may change its size).
    [[nodiscard]] TTF_Font* Font(int face, int pixelSize);
    [[nodiscard]] int FaceFor(char32_t cp, int preferred, int pixelSize);
    [[nodiscard]] Layout DoLayout(std::string_view text, int pixelSize, bool bold, int wrapWidth,
                                  float lineSpacing);
    void Touch(const std::string& key);
    void Evict();

    Face faces_[kFaces];
    // One open font per face, set to the size it was last asked for: every size of a face
    // shares one copy of the font's tables (each open font holds its own, ~150 KiB for Noto).
    struct OpenFont {
        int face;
        int size;
        TTF_Font* font;
    };
    std::vector<OpenFont> open_;
    bool ttfStarted_ = false;

    struct CacheEntry {
        std::shared_ptr<const TextImage> image;
        std::list<std::string>::iterator position;
        std::size_t bytes;
    };
    std::unordered_map<std::string, CacheEntry> cache_;
    std::list<std::string> lru_;  // front: most recent
    std::size_t cacheBytes_ = 0;
    // Room for every label of a busy screen and a dialog over it; a rolling number makes a new
    // text each frame, and those leave rather than pile up. The bytes bound what a long session
    // holds in memory.
    std::size_t maxTexts_ = 256;
    std::size_t maxBytes_ = 512u << 10;
    // Texts measured and fitted, in caches emptied when they fill: room for every text a screen
    // lays out, while a rolling number's texts, each shown once, leave before they pile up.
    static constexpr std::size_t kMeasuredTexts = 512;
    std::unordered_map<std::string, int> fitCache_;
    std::unordered_map<std::string, TextSize> measureCache_;
    std::uint64_t renderCount_ = 0;
};

}  // namespace engine
