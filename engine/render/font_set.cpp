/*
 * Turns UTF-8 text in mixed scripts into measured blocks and alpha masks through SDL_ttf. Create
 * picks a font file per script and weight, and Font opens it on first use. DoLayout decodes the
 * text, gives each character a face, breaks lines and groups neighbours of one face into runs;
 * Measure, Lines, FitSize and Render all go through it, so sizes and line breaks agree with what
 * is drawn. Opened fonts are shared and resized in place, so a font has to be asked for again at
 * the wanted size before it is used. Measurements, fitted sizes and rendered images each have
 * their own cache, and the images are evicted least recently used first.
 */
#include "engine/render/font_set.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/log/log.hpp"

namespace engine {

namespace {

// Regular faces have even indices and bold ones odd. The list table in Create is laid out in this
// order (bold Thai is slot 3), so a new script has to be added to both in the same place.
int FaceIndex(FontScript s, bool bold) {
    return static_cast<int>(s) * 2 + (bold ? 1 : 0);
}
FontScript ScriptOfFace(int face) {
    return static_cast<FontScript>(face / 2);
}

const char* ScriptName(FontScript s) {
    switch (s) {
        case FontScript::Latin:
            return "Latin";
        case FontScript::Thai:
            return "Thai";
        case FontScript::Japanese:
            return "Japanese";
        case FontScript::Korean:
            return "Korean";
        case FontScript::Chinese:
            return "Chinese";
    }
    return "?";
}

// Decodes UTF-8; a malformed sequence yields U+FFFD and skips one byte.
struct Codepoint {
    char32_t cp;
    // Byte offsets into the decoded string, end exclusive. DoLayout cuts its runs out of the
    // original text with them, so malformed bytes reach the font library unchanged.
    std::size_t begin;
    std::size_t end;
};
std::vector<Codepoint> Decode(std::string_view s) {
    std::vector<Codepoint> out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        // Checks the bound before reading, so a sequence cut off at the end of the string fails
        // here. The branches call bits only after cont has accepted the same offset.
        auto cont = [&](std::size_t k) {
            return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        };
        auto bits = [&](std::size_t k) {
            return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F);
        };
        // A stray continuation byte, or a lead of C0 or C1 (which could only spell ASCII in an
        // overlong form), matches no branch and stays a one-byte U+FFFD.
        if (b0 < 0x80) {
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0 && b0 >= 0xC2 && cont(1)) {
            // C3 A9, for example, gives (0x03 << 6) | 0x29 = 0xE9.
            cp = (static_cast<char32_t>(b0 & 0x1F) << 6) | bits(1);
            len = 2;
        } else if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
            cp = (static_cast<char32_t>(b0 & 0x0F) << 12) | (bits(1) << 6) | bits(2);
            len = 3;
            // Overlong forms and surrogate halves become U+FFFD but still consume all three bytes:
            // E0 80 80 is one replacement character, not three.
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) {
                cp = 0xFFFD;
            }
        } else if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
            cp = (static_cast<char32_t>(b0 & 0x07) << 18) | (bits(1) << 12) | (bits(2) << 6) |
                 bits(3);
            len = 4;
            // The same rule for four bytes: overlong values and those past the end of Unicode are
            // replaced as one unit.
            if (cp < 0x10000 || cp > 0x10FFFF) {
                cp = 0xFFFD;
            }
        }
        out.push_back({cp, i, i + len});
        i += len;
    }
    return out;
}

bool IsThai(char32_t c) {
    return c >= 0x0E00 && c <= 0x0E7F;
}
bool IsHangul(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) ||
           (c >= 0xAC00 && c <= 0xD7AF);
}
bool IsKana(char32_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) ||
           (c >= 0xFF66 && c <= 0xFF9F);
}
bool IsHan(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x2FFFF);
}
// CJK punctuation and full-width forms: drawn by the CJK face.
bool IsCjkPunct(char32_t c) {
    return (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF);
}
bool IsCjk(char32_t c) {
    return IsHangul(c) || IsKana(c) || IsHan(c) || IsCjkPunct(c);
}
// C0 and C1 control characters: no font draws them.
bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}
// Characters of no particular script: they stay in the run around them.
bool IsNeutral(char32_t c) {
    // Digits, ASCII punctuation, spaces and line breaks all count as neutral, so a price inside a
    // Thai sentence can stay in the Thai face.
    return (c < 0x80 && !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) ||
           (c >= 0x2000 && c <= 0x206F) || c == 0xA0;
}
// Thai marks above and below a consonant, and other combining marks: never start a line.
bool IsCombining(char32_t c) {
    return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E) ||
           (c >= 0x0300 && c <= 0x036F);
}
// Thai vowels written before their consonant (never end a line) and after it (never begin one).
bool IsThaiLeading(char32_t c) {
    return c >= 0x0E40 && c <= 0x0E44;
}
bool IsThaiFollowing(char32_t c) {
    return c == 0x0E30 || c == 0x0E32 || c == 0x0E33 || c == 0x0E45;
}
// Closing punctuation that must not begin a line.
bool NoBreakBefore(char32_t c) {
    switch (c) {
        case 0x3001:
        case 0x3002:
        case 0xFF0C:
        case 0xFF0E:
        case 0xFF09:
        case 0x300D:
        case 0x300F:
        case 0xFF01:
        case 0xFF1F:
        case 0x30FC:
        case 0xFF1A:
        case 0xFF1B:
        case ',':
        case '.':
        case '!':
        case '?':
        case ':':
        case ';':
        case ')':
            return true;
        default:
            return false;
    }
}
// The no-break space is left out on purpose of its meaning: it offers no line break and keeps its
// width at the end of a line.
bool IsSpace(char32_t c) {
    return c == ' ' || c == 0x3000;
}

// Han characters are shared between the languages, so the whole text decides their face. A single
// Hangul character settles on Korean, otherwise any kana means Japanese, and Han alone is taken as
// Chinese, so a Japanese title written purely in kanji gets the Chinese face.
FontScript CjkFamily(const std::vector<Codepoint>& cps) {
    bool kana = false;
    for (const auto& c : cps) {
        if (IsHangul(c.cp)) {
            return FontScript::Korean;
        }
        kana = kana || IsKana(c.cp);
    }
    return kana ? FontScript::Japanese : FontScript::Chinese;
}

// The text goes last, after the first '|', so nothing in it can be mistaken for a parameter. Size
// 24, regular, no wrap, left aligned, outline 2 and spacing 1 give "24r0a0o2s1000|" plus the text.
// Anything added to the request that changes the picture must be added here too, or different
// requests would share one image.
std::string RequestKey(const TextRequest& r) {
    std::string key;
    key.reserve(r.text.size() + 40);
    key += std::to_string(r.pixelSize);
    key += r.bold ? 'b' : 'r';
    key += std::to_string(r.wrapWidth);
    key += 'a';
    key += std::to_string(static_cast<int>(r.align));
    key += 'o';
    key += std::to_string(r.outline);
    key += 's';
    // Spacings that round to the same thousandth share an entry, such as 1.0 and 1.0004.
    key += std::to_string(std::lround(r.lineSpacing * 1000.0f));
    key += '|';
    key += r.text;
    return key;
}

}  // namespace

FontCandidates FontCandidates::Debian() {
    const std::string noto = "/usr/share/fonts/truetype/noto/";
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    const std::string tlwg = "/usr/share/fonts/truetype/tlwg/";
    const std::string cjk = "/usr/share/fonts/opentype/noto/";
    FontCandidates c;
    // Each list is in order of preference: Create takes the first file that exists.
    c.latinRegular = {{noto + "NotoSans-Regular.ttf"}, {dejavu + "DejaVuSans.ttf"}};
    c.latinBold = {{noto + "NotoSans-Bold.ttf"}, {dejavu + "DejaVuSans-Bold.ttf"}};
    c.thaiRegular = {{noto + "NotoSansThai-Regular.ttf"},
                     {noto + "NotoSansThaiLooped-Regular.ttf"},
                     {tlwg + "Loma.ttf"},
                     {tlwg + "Garuda.ttf"}};
    c.thaiBold = {{noto + "NotoSansThai-Bold.ttf"},
                  {noto + "NotoSansThaiLooped-Bold.ttf"},
                  {tlwg + "Loma-Bold.ttf"},
                  {tlwg + "Garuda-Bold.ttf"}};
    // Face order inside the Noto CJK collections: JP, KR, SC, TC, HK.
    const std::string cjkRegular = cjk + "NotoSansCJK-Regular.ttc";
    const std::string cjkBold = cjk + "NotoSansCJK-Bold.ttc";
    // Japanese, Korean and Chinese share one collection file per weight, and the index alone tells
    // them apart.
    c.japaneseRegular = {{cjkRegular, 0}};
    c.japaneseBold = {{cjkBold, 0}};
    c.koreanRegular = {{cjkRegular, 1}};
    c.koreanBold = {{cjkBold, 1}};
    c.chineseRegular = {{cjkRegular, 2}};
    c.chineseBold = {{cjkBold, 2}};
    return c;
}

// Checks that files exist without opening them, so an unreadable font shows up later, in Font.
// Returns null when SDL_ttf does not start or no Latin font is found; other scripts may be
// missing. The error pointer may be null.
std::unique_ptr<FontSet> FontSet::Create(const FontCandidates& candidates, std::string* error) {
    std::unique_ptr<FontSet> set(new FontSet());
    if (TTF_Init() != 0) {
        if (error != nullptr) {
            *error = std::string("SDL_ttf could not start: ") + TTF_GetError();
        }
        return nullptr;
    }
    // Set after TTF_Init has succeeded, so the destructor pairs it with TTF_Quit even when a later
    // check returns null.
    set->ttfStarted_ = true;
    const std::vector<FontFile>* lists[kFaces] = {
        &candidates.latinRegular,  &candidates.latinBold,       &candidates.thaiRegular,
        &candidates.thaiBold,      &candidates.japaneseRegular, &candidates.japaneseBold,
        &candidates.koreanRegular, &candidates.koreanBold,      &candidates.chineseRegular,
        &candidates.chineseBold};
    for (int f = 0; f < kFaces; ++f) {
        for (const FontFile& file : *lists[f]) {
            std::error_code ec;
            // The error_code overload reports a path that cannot be examined as false instead of
            // throwing, and the search moves on to the next candidate.
            if (std::filesystem::is_regular_file(file.path, ec)) {
                set->faces_[f] = {file, false, true};
                break;
            }
        }
    }
    // After this loop a script has both its weights or neither, which is why Has needs to look at
    // the regular face alone.
    for (int s = 0; s < kFaces / 2; ++s) {
        Face& regular = set->faces_[s * 2];
        Face& bold = set->faces_[s * 2 + 1];
        const char* name = ScriptName(static_cast<FontScript>(s));
        // With just a bold file, regular text uses it as it is. This comes before the check for a
        // missing regular face, so the script is not reported as missing.
        if (!regular.present && bold.present) {
            regular = {bold.file, false, true};
        }
        if (!regular.present) {
            std::string tried;
            for (const FontFile& file : *lists[s * 2]) {
                tried += (tried.empty() ? "" : ", ") + file.path;
            }
            log::Warn(std::string("Font missing for ") + name + " text (tried " +
                      (tried.empty() ? std::string("no files") : tried) + ")");
            continue;
        }
        // The regular file stands in for bold with the synthetic flag set, and Font then turns on
        // SDL_ttf's bold style.
        if (!bold.present) {
            bold = {regular.file, true, true};
            log::Info(std::string("No bold font for ") + name + " text; bold is synthesised");
        }
        log::Info(std::string("Font for ") + name + " text: " + regular.file.path);
    }
    // Latin is required because FaceFor falls back on it when the preferred face is absent.
    if (!set->faces_[0].present) {
        if (error != nullptr) {
            *error = "no Latin font found";
        }
        return nullptr;
    }
    return set;
}

// Fonts are closed before TTF_Quit, since they must not outlive the library that made them.
FontSet::~FontSet() {
    for (const OpenFont& f : open_) {
        TTF_CloseFont(f.font);
    }
    open_.clear();
    if (ttfStarted_) {
        TTF_Quit();
    }
}

bool FontSet::Has(FontScript script) const {
    return faces_[FaceIndex(script, false)].present;
}

std::string FontSet::PathOf(FontScript script, bool bold) const {
    const Face& f = faces_[FaceIndex(script, bold)];
    return f.present ? f.file.path : std::string();
}

// Keeps at most one open font per face and changes its size on demand. The pointer returned for
// one size is the same object as for another, so callers ask again before each measurement or
// drawing. Returns null when the face is absent, cannot be opened or refuses the size.
TTF_Font* FontSet::Font(int face, int pixelSize) {
    for (OpenFont& open : open_) {
        if (open.face != face) {
            continue;
        }
        if (open.size != pixelSize) {
            // At 72 dots per inch a point is one pixel, so the size passed in is the em height in
            // pixels.
            if (TTF_SetFontSizeDPI(open.font, pixelSize, 72, 72) != 0) {
                log::Error("Font size " + std::to_string(pixelSize) +
                           " not set: " + TTF_GetError());
                return nullptr;
            }
            // Recorded once the change has succeeded; after a failure the old size stays on record
            // and the next call tries again.
            open.size = pixelSize;
        }
        return open.font;
    }
    const Face& f = faces_[face];
    if (!f.present) {
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFontIndexDPI(f.file.path.c_str(), pixelSize, f.file.index, 72, 72);
    if (font == nullptr) {
        log::Error("Font not readable: " + f.file.path + " (" + TTF_GetError() + ")");
        return nullptr;
    }
    // The style belongs to this font object, so the regular face opened from the same file is not
    // thickened.
    if (f.syntheticBold) {
        TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    // Names the script for text shaping with four-letter ISO 15924 codes. The three CJK faces
    // share the Han code, and Latin keeps the library's default.
    switch (ScriptOfFace(face)) {
        case FontScript::Thai:
            TTF_SetFontScriptName(font, "Thai");
            break;
        case FontScript::Japanese:
        case FontScript::Korean:
        case FontScript::Chinese:
            TTF_SetFontScriptName(font, "Hani");
            break;
        case FontScript::Latin:
            break;
    }
    open_.push_back({face, pixelSize, font});
    return font;
}

// Looks for a face with a glyph for the character: the preferred one first, then the other scripts
// at the same weight. From bold Thai (3) the search goes through 1, 5, 7 and 9. A rare character
// can therefore open several fonts as a side effect.
int FontSet::FaceFor(char32_t cp, int preferred, int pixelSize) {
    const bool bold = preferred % 2 == 1;
    // What a character that no face provides is drawn with.
    const int fallback = faces_[preferred].present ? preferred : FaceIndex(FontScript::Latin, bold);
    if (IsControl(cp)) {
        // No face provides a control character (a line break): the search below would open every
        // other face, each with its own copy of its tables, and find none.
        return fallback;
    }
    TTF_Font* pref = Font(preferred, pixelSize);
    if (pref != nullptr && TTF_GlyphIsProvided32(pref, cp)) {
        return preferred;
    }
    for (int s = 0; s < kFaces / 2; ++s) {
        const int face = FaceIndex(static_cast<FontScript>(s), bold);
        if (face == preferred) {
            continue;
        }
        TTF_Font* font = Font(face, pixelSize);
        if (font != nullptr && TTF_GlyphIsProvided32(font, cp)) {
            return face;
        }
    }
    return fallback;
}

// Any CJK character outweighs Thai, and text with neither, including empty text, is Latin. This is
// one answer for the whole text, whereas DoLayout chooses a face per character.
FontScript FontSet::ScriptOf(std::string_view text) {
    const auto cps = Decode(text);
    bool thai = false;
    bool cjk = false;
    for (const auto& c : cps) {
        thai = thai || IsThai(c.cp);
        cjk = cjk || IsCjk(c.cp);
    }
    if (cjk) {
        return CjkFamily(cps);
    }
    return thai ? FontScript::Thai : FontScript::Latin;
}

// Neighbouring characters of a line drawn with one face, and their measured width in pixels.
struct FontSet::Run {
    int face = 0;
    std::string utf8;
    int width = 0;
};
// Runs from left to right; the width is the sum of theirs, without trailing spaces.
struct FontSet::Line {
    std::vector<Run> runs;
    int width = 0;
};
// The text block in pixels, without outline padding. The ascent is the largest among the faces
// used, and lineHeight is the distance from one baseline to the next. Empty text leaves it with no
// lines and zero sizes.
struct FontSet::Layout {
    std::vector<Line> lines;
    int width = 0;
    int height = 0;
    int ascent = 0;
    int lineHeight = 0;
};

// Faces are settled for the whole text before any line is broken, so wrapping cannot change how a
// character looks. A wrapWidth of zero or less breaks at newlines alone.
FontSet::Layout FontSet::DoLayout(std::string_view text, int pixelSize, bool bold, int wrapWidth,
                                  float lineSpacing) {
    Layout layout;
    // Render clamps in the same way, so runs are drawn at the size they were measured at.
    pixelSize = std::clamp(pixelSize, 1, 1024);
    const auto cps = Decode(text);
    // Leaving here guarantees at least one line further down, where the height is worked out from
    // the line count minus one.
    if (cps.empty()) {
        return layout;
    }
    const FontScript cjkFamily = CjkFamily(cps);
    std::vector<int> face(cps.size());
    // The face that neutral characters try to join; -1 until the first character has been placed.
    int previous = -1;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        const char32_t c = cps[i].cp;
        // Keeping spaces and digits in the surrounding face avoids splitting a run at each of
        // them. If that face lacks the glyph, the character goes through the normal search.
        if (IsNeutral(c) && previous >= 0) {
            TTF_Font* prev = Font(previous, pixelSize);
            if (prev != nullptr && TTF_GlyphIsProvided32(prev, c)) {
                face[i] = previous;
                continue;
            }
        }
        FontScript s = FontScript::Latin;
        if (IsThai(c)) {
            s = FontScript::Thai;
        } else if (IsCjk(c)) {
            s = cjkFamily;
        }
        face[i] = FaceFor(c, FaceIndex(s, bold), pixelSize);
        // A neutral character that had to leave its run does not move the face on, so the next one
        // tries the script's face again. In "(ก)" the opening bracket has nothing before it and
        // starts in Latin, the letter switches to Thai, and the closing bracket stays in Thai if
        // the face has it.
        if (!IsNeutral(c)) {
            previous = face[i];
        } else if (previous < 0) {
            previous = face[i];
        }
    }
    // Metrics of every family the text uses, so all lines share one height.
    int ascent = 0;
    int descent = 0;
    {
        std::vector<int> used(face);
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());
        for (const int f : used) {
            if (TTF_Font* font = Font(f, pixelSize)) {
                ascent = std::max(ascent, TTF_FontAscent(font));
                // SDL_ttf gives the descent as a negative number, so it is negated: ascent 26 and
                // descent -7 make a block 33 pixels high.
                descent = std::max(descent, -TTF_FontDescent(font));
            }
        }
    }
    // Builds the line for characters b up to but not including e. A range of nothing but spaces
    // gives a line with no runs and width 0.
    auto buildRuns = [&](std::size_t b, std::size_t e) {
        Line line;
        // Trailing spaces take no room at the end of a line.
        while (e > b && IsSpace(cps[e - 1].cp)) {
            --e;
        }
        std::size_t i = b;
        while (i < e) {
            std::size_t j = i + 1;
            while (j < e && face[j] == face[i]) {
                ++j;
            }
            Run run;
            run.face = face[i];
            run.utf8.assign(text.substr(cps[i].begin, cps[j - 1].end - cps[i].begin));
            int w = 0;
            int h = 0;
            if (TTF_Font* font = Font(run.face, pixelSize)) {
                // Measures the run as a whole, so kerning and shaping between its characters are
                // counted. If the measurement fails, the run is left with whatever width was
                // written, initially 0.
                TTF_SizeUTF8(font, run.utf8.c_str(), &w, &h);
            }
            run.width = w;
            line.width += w;
            line.runs.push_back(std::move(run));
            i = j;
        }
        return line;
    };
    // Shapes the whole range again on each call, so the wrapping loops below cost more as lines
    // get longer.
    auto widthOf = [&](std::size_t b, std::size_t e) { return buildRuns(b, e).width; };

    std::size_t paragraph = 0;
    // The test includes equality so that a final newline produces an empty last line: "a\n" gives
    // two lines, while "a" gives one.
    while (paragraph <= cps.size()) {
        std::size_t end = paragraph;
        while (end < cps.size() && cps[end].cp != '\n') {
            ++end;
        }
        std::size_t start = paragraph;
        // An empty paragraph still adds a line, which keeps blank lines in the height.
        if (wrapWidth <= 0 || start == end) {
            layout.lines.push_back(buildRuns(start, end));
        } else {
            do {
                // Break opportunities after spaces and around CJK characters.
                std::size_t best = 0;
                // Remembers the furthest break that fits and stops at the first that does not. In
                // "ab cd" the candidates are 3 and 5; if the whole is too wide, the first line is
                // "ab", as buildRuns drops the space before measuring.
                for (std::size_t k = start + 1; k <= end; ++k) {
                    // The end is tested first because cps[k] may lie past the last character
                    // there.
                    const bool opportunity = k == end ||
                                             (IsSpace(cps[k - 1].cp) && !IsSpace(cps[k].cp)) ||
                                             ((IsCjk(cps[k].cp) || IsCjk(cps[k - 1].cp)) &&
                                              !NoBreakBefore(cps[k].cp) && !IsCombining(cps[k].cp));
                    if (!opportunity) {
                        continue;
                    }
                    if (widthOf(start, k) <= wrapWidth) {
                        best = k;
                    } else {
                        break;
                    }
                }
                // Zero means that no break fitted. This is also the usual path for long Thai text,
                // which has no spaces between its words.
                if (best == 0) {
                    // A word wider than the line: cut it at the last character that fits.
                    const auto splittable = [&](std::size_t k) {
                        // Keeps a Thai syllable's marks and vowels with their consonant: "เก" is
                        // not cut between its two characters.
                        return k >= end ||
                               (!IsCombining(cps[k].cp) && !IsThaiFollowing(cps[k].cp) &&
                                !IsThaiLeading(cps[k - 1].cp));
                    };
                    // Takes at least one character even when it is wider than the line; otherwise
                    // start would not advance and the loop would not end.
                    best = start + 1;
                    // Moves past marks that belong to the first character. It stops at the
                    // paragraph's end at the latest, where splittable is true.
                    while (!splittable(best)) {
                        ++best;
                    }
                    for (std::size_t k = best + 1; k <= end; ++k) {
                        if (!splittable(k)) {
                            continue;
                        }
                        if (widthOf(start, k) > wrapWidth) {
                            break;
                        }
                        best = k;
                    }
                }
                layout.lines.push_back(buildRuns(start, best));
                start = best;
                // Spaces at a wrap are dropped rather than indenting the next line, and if only
                // spaces remain no extra line is added. Spaces at the start of a paragraph are
                // kept.
                while (start < end && IsSpace(cps[start].cp)) {
                    ++start;
                }
            } while (start < end);
        }
        paragraph = end + 1;
    }
    layout.ascent = ascent;
    // The lower bounds keep baselines at least one pixel apart, even for a spacing of zero or
    // below.
    layout.lineHeight =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(ascent + descent) *
                                                 std::max(lineSpacing, 0.1f))));
    for (const Line& l : layout.lines) {
        layout.width = std::max(layout.width, l.width);
    }
    // Spacing applies between baselines, not after the last line. Ascent 26, descent 7 and spacing
    // 1.5 give a line height of 50 (49.5 rounded), so three lines take 50 * 2 + 33 = 133 pixels.
    layout.height =
        layout.lineHeight * static_cast<int>(layout.lines.size() - 1) + ascent + descent;
    return layout;
}

// The size leaves out any outline; Render adds its padding around the same block.
TextSize FontSet::Measure(std::string_view text, int pixelSize, bool bold, int wrapWidth,
                          float lineSpacing) {
    std::string key = std::to_string(pixelSize) + (bold ? 'b' : 'r') + std::to_string(wrapWidth) +
                      's' + std::to_string(std::lround(lineSpacing * 1000.0f)) + '|';
    key += text;
    if (const auto it = measureCache_.find(key); it != measureCache_.end()) {
        return it->second;
    }
    const Layout layout = DoLayout(text, pixelSize, bold, wrapWidth, lineSpacing);
    const TextSize size{layout.width, layout.height, static_cast<int>(layout.lines.size())};
    // The cache is emptied as a whole rather than by age, so an entry lost this way costs one new
    // layout.
    if (measureCache_.size() > kMeasuredTexts) {
        measureCache_.clear();
    }
    measureCache_.emplace(std::move(key), size);
    return size;
}

// Returns the text of each line as it would be drawn, without trailing spaces or newlines. The
// fixed spacing of 1 has no influence on where lines break.
std::vector<std::string> FontSet::Lines(std::string_view text, int pixelSize, bool bold,
                                        int wrapWidth) {
    std::vector<std::string> out;
    for (const Line& line : DoLayout(text, pixelSize, bold, wrapWidth, 1.0f).lines) {
        std::string joined;
        for (const Run& run : line.runs) {
            joined += run.utf8;
        }
        out.push_back(std::move(joined));
    }
    return out;
}

// Finds the largest size at which the text fits the box. If even minSize is too big, minSize is
// returned and the text overflows, so the result does not prove a fit.
int FontSet::FitSize(std::string_view text, int maxSize, int minSize, bool bold, bool wrap,
                     int maxWidth, int maxHeight, float lineSpacing) {
    // A maximum below the minimum wins: a maximum of 8 with a minimum of 10 searches just size 8.
    minSize = std::max(1, std::min(minSize, maxSize));
    std::string key = std::to_string(maxSize) + ',' + std::to_string(minSize) + ',' +
                      (bold ? "b" : "r") + (wrap ? "w" : "n") + std::to_string(maxWidth) + ',' +
                      std::to_string(maxHeight) + ',' +
                      std::to_string(std::lround(lineSpacing * 1000.0f)) + '|';
    key += text;
    if (const auto it = fitCache_.find(key); it != fitCache_.end()) {
        return it->second;
    }
    // Without wrapping, the width tested is that of the longest line between newlines.
    auto fits = [&](int size) {
        const TextSize s = Measure(text, size, bold, wrap ? maxWidth : 0, lineSpacing);
        return s.width <= maxWidth && s.height <= maxHeight;
    };
    int result = minSize;
    // Tried first, so text that already fits needs a single measurement.
    if (fits(maxSize)) {
        result = maxSize;
    } else {
        // Fit is monotonic enough in the size for a bisection.
        int lo = minSize;
        int hi = maxSize;
        // hi is known not to fit, while lo either fits or is the untested minimum. With 10 to 24
        // and 15 as the largest fit, the sizes tried are 17, 13, 15 and 16, ending with lo at 15.
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            if (fits(mid)) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        result = lo;
    }
    if (fitCache_.size() > kMeasuredTexts) {
        fitCache_.clear();
    }
    fitCache_.emplace(std::move(key), result);
    return result;
}

namespace {
// The outline band: every pixel within `radius` of ink, with a soft edge.
std::vector<std::uint8_t> Dilate(const std::vector<std::uint8_t>& src, int w, int h, int radius) {
    std::vector<std::uint8_t> out(src.size(), 0);
    struct Tap {
        int dx, dy;
        float weight;
    };
    std::vector<Tap> taps;
    const float r = static_cast<float>(radius);
    for (int dy = -radius - 1; dy <= radius + 1; ++dy) {
        for (int dx = -radius - 1; dx <= radius + 1; ++dx) {
            const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
            // Full weight up to radius - 0.5, then a fade to zero over one pixel. For radius 2,
            // distance 1 weighs 1, distance 2 weighs 0.5 and a (1, 2) offset about 0.26.
            const float weight = std::clamp(r + 0.5f - d, 0.0f, 1.0f);
            if (weight > 0) {
                taps.push_back({dx, dy, weight});
            }
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float best = 0;
            // The work grows with the pixel count times the square of the radius, a cost that
            // Render's cache saves on repeated text.
            for (const Tap& t : taps) {
                const int sx = x + t.dx;
                const int sy = y + t.dy;
                if (sx < 0 || sy < 0 || sx >= w || sy >= h) {
                    continue;
                }
                // Takes the strongest contribution instead of a sum, so close strokes do not make
                // the soft edge heavier where their bands meet.
                best = std::max(best, src[static_cast<std::size_t>(sy) * w + sx] * t.weight);
            }
            out[static_cast<std::size_t>(y) * w + x] =
                static_cast<std::uint8_t>(std::min(255.0f, best + 0.5f));
        }
    }
    return out;
}
}  // namespace

// Returns the alpha masks for the request, or null when there is nothing to draw or the image
// would be too large. Null results are not cached. The image is shared, so a caller's copy stays
// valid after the cache evicts it.
std::shared_ptr<const TextImage> FontSet::Render(const TextRequest& request) {
    if (request.text.empty()) {
        return nullptr;
    }
    const std::string key = RequestKey(request);
    if (const auto it = cache_.find(key); it != cache_.end()) {
        Touch(key);
        return it->second.image;
    }
    const Layout layout = DoLayout(request.text, request.pixelSize, request.bold, request.wrapWidth,
                                   request.lineSpacing);
    auto image = std::make_shared<TextImage>();
    // Serves both as the margin on all four sides and as the outline's radius, so the band has
    // room inside the image.
    const int pad = std::clamp(request.outline, 0, 64);
    image->pad = pad;
    image->blockWidth = layout.width;
    image->blockHeight = layout.height;
    image->width = layout.width + 2 * pad;
    image->height = layout.height + 2 * pad;
    // Text made up of spaces ends here, since its lines have been trimmed to width 0.
    if (layout.width <= 0 || layout.height <= 0) {
        return nullptr;
    }
    // Multiplied in 64 bits so that huge sizes cannot overflow before the test. An image of 4096 x
    // 4096 is exactly at the limit and still drawn.
    if (static_cast<std::int64_t>(image->width) * image->height > (std::int64_t{1} << 24)) {
        log::Warn("Text not drawn, larger than 16 megapixels: " + std::to_string(image->width) +
                  "x" + std::to_string(image->height));
        return nullptr;
    }
    image->fill.assign(static_cast<std::size_t>(image->width) * image->height, 0);
    const int pixelSize = std::clamp(request.pixelSize, 1, 1024);
    for (std::size_t li = 0; li < layout.lines.size(); ++li) {
        const Line& line = layout.lines[li];
        int x = pad;
        // Lines are aligned within the widest line, not within wrapWidth; placing the block inside
        // a larger box is left to the caller.
        if (request.align == HAlign::Center) {
            x += (layout.width - line.width) / 2;
        } else if (request.align == HAlign::Right) {
            x += layout.width - line.width;
        }
        // With padding 2, line height 50 and ascent 26, the second line's baseline is at 2 + 50 +
        // 26 = 78.
        const int baseline = pad + static_cast<int>(li) * layout.lineHeight + layout.ascent;
        for (const Run& run : line.runs) {
            TTF_Font* font = Font(run.face, pixelSize);
            if (font == nullptr || run.utf8.empty()) {
                // A run that cannot be drawn still takes its measured width, so the runs after it
                // keep their places.
                x += run.width;
                continue;
            }
            // The colour is irrelevant, as just the alpha channel is kept.
            SDL_Surface* surface =
                TTF_RenderUTF8_Blended(font, run.utf8.c_str(), SDL_Color{255, 255, 255, 255});
            if (surface == nullptr) {
                x += run.width;
                continue;
            }
            SDL_Surface* argb = surface;
            if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
                // Puts alpha in the top byte, where the loop below reads it. If the conversion
                // fails, the run is skipped but its surface is still freed.
                argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
            }
            if (argb != nullptr) {
                SDL_LockSurface(argb);
                // Uses this font's own ascent, so faces of different heights sit on one baseline:
                // with the baseline at 78, an ascent of 20 starts at row 58.
                const int top = baseline - TTF_FontAscent(font);
                for (int sy = 0; sy < argb->h; ++sy) {
                    const int ty = top + sy;
                    // Rendered glyphs can reach beyond the measured block, so rows and columns
                    // outside the image are dropped.
                    if (ty < 0 || ty >= image->height) {
                        continue;
                    }
                    // Rows are stepped by the pitch in bytes, which may be larger than the width
                    // times four.
                    const auto* src = reinterpret_cast<const std::uint32_t*>(
                        static_cast<const std::uint8_t*>(argb->pixels) +
                        static_cast<std::ptrdiff_t>(sy) * argb->pitch);
                    std::uint8_t* dst = &image->fill[static_cast<std::size_t>(ty) * image->width];
                    for (int sx = 0; sx < argb->w; ++sx) {
                        const int tx = x + sx;
                        if (tx < 0 || tx >= image->width) {
                            continue;
                        }
                        const auto a = static_cast<std::uint8_t>(src[sx] >> 24);
                        // Keeps the stronger ink where runs or tightly spaced lines overlap; a
                        // plain copy would let a transparent background erase its neighbour.
                        dst[tx] = std::max(dst[tx], a);
                    }
                }
                SDL_UnlockSurface(argb);
                // Without a conversion both pointers name the same surface, which must be freed
                // just once.
                if (argb != surface) {
                    SDL_FreeSurface(argb);
                }
            }
            SDL_FreeSurface(surface);
            x += run.width;
        }
    }
    if (pad > 0) {
        // The band covers the letters as well as their surroundings. With no padding the outline
        // stays empty.
        image->outline = Dilate(image->fill, image->width, image->height, pad);
    }
    ++renderCount_;
    const std::size_t bytes = image->fill.size() + image->outline.size() + key.size() + 64;
    // The key enters the list first because the cache entry stores its position there.
    lru_.push_front(key);
    cache_.emplace(key, CacheEntry{image, lru_.begin(), bytes});
    // The entry keeps the same count, so Evict subtracts exactly what was added here.
    cacheBytes_ += bytes;
    Evict();
    return image;
}

// The key must be in the cache, or at() throws. Splicing relinks the list node without copying it,
// so the stored position stays valid.
void FontSet::Touch(const std::string& key) {
    auto& entry = cache_.at(key);
    lru_.splice(lru_.begin(), lru_, entry.position);
}

void FontSet::Evict() {
    // The newest entry stays even when it alone is over the byte limit.
    while (lru_.size() > 1 && (lru_.size() > maxTexts_ || cacheBytes_ > maxBytes_)) {
        // The list and the map hold the same keys, so the lookup succeeds. The byte count is read
        // before the entry is erased, and the key leaves the list last because the lookup needs
        // it.
        const auto it = cache_.find(lru_.back());
        cacheBytes_ -= it->second.bytes;
        cache_.erase(it);
        lru_.pop_back();
    }
}

void FontSet::SetCacheLimits(std::size_t maxTexts, std::size_t maxBytes) {
    // At least one text is allowed, in line with Evict, which keeps the newest entry. A byte limit
    // of 0 therefore still leaves one image cached.
    maxTexts_ = std::max<std::size_t>(1, maxTexts);
    maxBytes_ = maxBytes;
    Evict();
}

}  // namespace engine
