/*
 * Writes and reads a folder of PNG pictures with a text index that holds one sprite per line. The
 * entries that WritePackedSprite answers can be passed to WriteSpritePackIndex, and ReadSpritePack
 * turns that index back into entries. An entry then becomes a Sprite, either with its pixels read
 * at once or with a reader that fetches them on demand. Pixels go through DecodeStoredPng, which
 * copies uncompressed image data straight into the bitmap, or through DecodeImage for other files.
 * Large pictures also get a StoredPngRows, which finds single rows by computed position.
 */
#include "engine/resources/sprite_pack.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <istream>
#include <sstream>
#include <system_error>

#include "engine/log/log.hpp"

namespace engine {

namespace {

// Pack paths are ours, never outside input; still, nothing may leave the folder.
bool SafeRelative(std::string_view path) {
    // The emptiness test must come before front(). Two dots are refused anywhere, so "a..b" fails
    // as well, and a space is refused because the index separates its fields by whitespace.
    return !path.empty() && path.front() != '/' && path.find("..") == std::string_view::npos &&
           path.find(' ') == std::string_view::npos;
}

// Turns one index line into an entry, or nothing if a field is missing, extra or out of range.
// "ui/a ui/a.png 64 32 0 0 0 0 100" passes: path, file, size, four borders and pixels per unit.
std::optional<PackedSprite> ParseLine(const std::string& line) {
    std::istringstream in(line);
    PackedSprite entry;
    if (!(in >> entry.path >> entry.file >> entry.width >> entry.height >> entry.border.left >>
          entry.border.top >> entry.border.right >> entry.border.bottom >> entry.pixelsPerUnit)) {
        return std::nullopt;
    }
    std::string rest;
    // Extracting one more word succeeds only when the line has too many fields. The negated
    // comparison on pixelsPerUnit also refuses NaN, which `<= 0` would let through.
    if (in >> rest || !SafeRelative(entry.path) || !SafeRelative(entry.file) || entry.width <= 0 ||
        entry.height <= 0 || !(entry.pixelsPerUnit > 0.0f)) {
        return std::nullopt;
    }
    return entry;
}

// PNG chunk lengths and picture sizes are stored with the highest byte first; built from shifts,
// the result does not depend on the machine's byte order.
std::uint32_t BigEndian(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// Straight alpha to premultiplied, rounded as the general reader rounds.
void Premultiply(Pixel* px, std::size_t n) {
    // Adding 127 before dividing by 255 rounds to the nearest value: red 200 at alpha 128 gives
    // (25600 + 127) / 255 = 100. Fully transparent pixels lose their colour, and opaque ones need
    // no change.
    for (std::size_t i = 0; i < n; ++i) {
        Pixel& q = px[i];
        if (q.a == 0) {
            q = {};
        } else if (q.a != 255) {
            const unsigned a = q.a;
            q = {static_cast<std::uint8_t>((q.r * a + 127) / 255),
                 static_cast<std::uint8_t>((q.g * a + 127) / 255),
                 static_cast<std::uint8_t>((q.b * a + 127) / 255), q.a};
        }
    }
}

// Reads a PNG as EncodeStoredPng writes it (8-bit RGBA, stored deflate blocks, no row filters)
// from `in` (`fileSize` bytes) straight into a premultiplied bitmap: each stored block is read
// into the bitmap's rows, so no copy of the file is held beside the picture. Nothing for any
// other PNG, which the general reader then takes (`in` is then at no defined position).
std::optional<Bitmap> DecodeStoredPng(std::istream& in, std::size_t fileSize) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto read = [&in](void* to, std::size_t n) {
        return static_cast<bool>(in.read(static_cast<char*>(to), static_cast<std::streamsize>(n)));
    };
    // The signature, IHDR (length, type, 13 bytes, CRC), then IDAT's length and type.
    std::uint8_t head[8 + 25 + 8];
    // The extra 4 bytes make the file at least 45 long, which the subtraction at the IDAT length
    // check relies on.
    if (fileSize < sizeof head + 4 || !read(head, sizeof head) ||
        std::memcmp(head, kSignature, 8) != 0) {
        return std::nullopt;
    }
    const std::uint8_t* p = head + 8;
    const auto chunkType = [](const std::uint8_t* chunk, const char* type) {
        return std::memcmp(chunk + 4, type, 4) == 0;
    };
    if (BigEndian(p) != 13 || !chunkType(p, "IHDR")) {
        return std::nullopt;
    }
    const std::uint32_t width = BigEndian(p + 8);
    const std::uint32_t height = BigEndian(p + 12);
    // Besides bounding each side to 16384, this accepts only 8 bits per channel, RGBA, the
    // standard compression and filter methods, and no interlacing.
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || p[16] != 8 || p[17] != 6 ||
        p[18] != 0 || p[19] != 0 || p[20] != 0) {
        return std::nullopt;
    }
    // Skips IHDR as a whole: 4 bytes of length, 4 of type, 13 of data and 4 of CRC.
    p += 25;
    // One IDAT chunk, as written.
    if (!chunkType(p, "IDAT")) {
        return std::nullopt;
    }
    const std::uint32_t length = BigEndian(p);
    // The 33 bytes before the chunk and its own 12 bytes of length, type and CRC are taken off.
    // fileSize is at least 45 here, so the unsigned difference cannot wrap.
    if (length > fileSize - (8 + 25) - 12) {
        return std::nullopt;
    }
    std::uint8_t zlib[2];
    // A zlib header names deflate by 8 in its low four bits, and its two bytes read as one number
    // must divide by 31.
    if (length < 2 || !read(zlib, 2) || (zlib[0] & 0x0F) != 8 ||
        ((zlib[0] << 8) | zlib[1]) % 31 != 0) {
        return std::nullopt;
    }
    std::size_t remaining = length - 2;
    // Four bytes per pixel plus the filter byte that starts each row in the file, which the bitmap
    // does not hold.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4 + 1;
    Bitmap bitmap(static_cast<int>(width), static_cast<int>(height));
    auto* pixels = reinterpret_cast<std::uint8_t*>(bitmap.data());
    std::size_t row = 0;
    std::size_t x = 0;  // position in the current row, its filter byte first
    bool last = false;
    // Blocks and rows do not line up: a block may end in the middle of a row, or right after its
    // filter byte. `row` and `x` therefore carry over from one block to the next.
    while (!last) {
        std::uint8_t block[5];
        // Bits 1 and 2 of the first byte give the block type, 0 for stored. Stored data ends on a
        // whole byte, so the next header again starts at a byte.
        if (remaining < 5 || !read(block, 5) || (block[0] & 0x06) != 0) {
            return std::nullopt;  // compressed blocks are the general reader's
        }
        last = (block[0] & 1) != 0;
        const std::size_t n = static_cast<std::size_t>(block[1] | (block[2] << 8));
        // The length is followed by its bitwise complement, both with the low byte first: FF FF 00
        // 00 stands for 65535, since 0 ^ 0xFFFF is 65535 again.
        const std::size_t check = static_cast<std::size_t>((block[3] | (block[4] << 8)) ^ 0xFFFF);
        // `remaining` is at least 5 after the test above, so the subtraction cannot wrap. The
        // block must fit in what is left of the chunk.
        if (check != n || remaining - 5 < n) {
            return std::nullopt;
        }
        remaining -= 5 + n;
        for (std::size_t i = 0; i < n;) {
            if (row == height) {
                return std::nullopt;  // more data than rows
            }
            if (x == 0) {
                std::uint8_t filter = 0;
                if (!read(&filter, 1) || filter != 0) {
                    return std::nullopt;  // a filtered row
                }
                ++i;
                x = 1;
                continue;
            }
            // Stops at the end of the block or of the row, whichever is nearer, so that neither a
            // block header nor the next filter byte lands among the pixels.
            const std::size_t m = std::min(n - i, rowBytes - x);
            // Leaves the filter bytes out of the target position. For a picture 2 pixels wide
            // rowBytes is 9, so row 1 at x = 1 goes to byte 1 * 8 + 0 = 8.
            if (!read(pixels + row * (rowBytes - 1) + x - 1, m)) {
                return std::nullopt;
            }
            i += m;
            x += m;
            if (x == rowBytes) {
                x = 0;
                ++row;
            }
        }
    }
    // The last block has to end exactly at the end of the last row; a picture cut short is refused
    // here.
    if (row != height || x != 0) {
        return std::nullopt;
    }
    // Done once at the end, when the pixels are complete, because a block boundary can split a
    // pixel's four bytes.
    Premultiply(bitmap.data(), static_cast<std::size_t>(width) * height);
    return bitmap;
}

// Where EncodeStoredPng puts things: the signature, IHDR and IDAT's length and type (41 bytes),
// the zlib header (2), then stored blocks of kStoredBlock bytes of image data, each after its
// 5-byte header; the image data is each row's filter byte and then its pixels.
constexpr std::size_t kStoredHead = 8 + 25 + 8 + 2;
// The largest length a stored block's 16-bit field can hold. Blocks of any other size, except a
// shorter last one, would break the position arithmetic below.
constexpr std::size_t kStoredBlock = 65535;

// Reads rows of a PNG as EncodeStoredPng writes it without reading the others: a row's place in
// the file follows from the picture's size alone. The file's head, every block header the rows
// cross and every filter byte are checked; anything else answers false.
class StoredPngRows {
  public:
    // Only stores its arguments; the file is opened and checked when rows are asked for.
    StoredPngRows(std::filesystem::path file, int width, int height)
        : file_(std::move(file)), width_(width), height_(height) {}

    // Fills `out` with `count` premultiplied rows from row `first` on. The rows must lie inside
    // the picture, and `out` needs room for width times `count` pixels. The file is opened anew on
    // each call, so no stream position is shared between calls. After a false answer `out` may be
    // partly written.
    bool operator()(int first, int count, Pixel* out) const {
        std::ifstream in(file_, std::ios::binary);
        if (!in || !HeadIsStored(in)) {
            log::Error("sprite pack: " + file_.string() + " is not stored by rows");
            return false;
        }
        const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4 + 1;
        const std::size_t total = rowBytes * static_cast<std::size_t>(height_);
        // `at` and `end` count bytes of the image data, filter bytes included and block headers
        // left out; only the seek turns them into a file position.
        std::size_t at = rowBytes * static_cast<std::size_t>(first);  // in the image data
        const std::size_t end = at + rowBytes * static_cast<std::size_t>(count);
        // A block's header comes before its first byte: a read that starts there reads it.
        bool atHeader = at % kStoredBlock == 0;
        // Adds one 5-byte header for each block up to and including the one that holds `at`. For
        // 100-pixel rows (401 bytes) row 200 starts at 80200, in the second block, so the file
        // position is 43 + 10 + 80200 = 80253. On a block boundary it steps back 5 to land on the
        // header.
        in.seekg(static_cast<std::streamoff>(kStoredHead + 5 * (at / kStoredBlock + 1) + at -
                                             (atHeader ? 5 : 0)));
        auto* bytes = reinterpret_cast<std::uint8_t*>(out);
        std::size_t written = 0;
        bool ok = static_cast<bool>(in);
        while (ok && at < end) {
            if (atHeader) {
                // The header says how much of the data the block holds.
                std::uint8_t block[5];
                // Each block is full except perhaps the last. For 80200 bytes of data the headers
                // must say 65535 with the last flag 0, then 14665 with the flag 1.
                const std::size_t n = std::min(kStoredBlock, total - at);
                const bool last = at + n == total;
                ok = Read(in, block, 5) && block[0] == (last ? 1 : 0) &&
                     static_cast<std::size_t>(block[1] | (block[2] << 8)) == n &&
                     static_cast<std::size_t>((block[3] | (block[4] << 8)) ^ 0xFFFF) == n;
                atHeader = false;
                // Goes round again without advancing `at`, as the header is no part of the image
                // data.
                continue;
            }
            const std::size_t inRow = at % rowBytes;
            const std::size_t toBlock = kStoredBlock - at % kStoredBlock;
            std::size_t m = 1;
            if (inRow == 0) {
                // Starts as a value that fails the test, so the byte passes only if it was really
                // read as 0.
                std::uint8_t filter = 1;
                ok = Read(in, &filter, 1) && filter == 0;
            } else {
                // Bounded by the row, the block and the request, so a copy never runs over a
                // filter byte or a block header. `written` advances only for pixel bytes, which
                // packs the rows together in `out`.
                m = std::min({rowBytes - inRow, toBlock, end - at});
                ok = Read(in, bytes + written, m);
                written += m;
            }
            at += m;
            // Tested again after each step, since a filter byte too can be the last byte of a
            // block.
            atHeader = at % kStoredBlock == 0;
        }
        if (!ok) {
            log::Error("sprite pack: rows " + std::to_string(first) + "+" + std::to_string(count) +
                       " of " + file_.string() + " cannot be read");
            return false;
        }
        // `out` is premultiplied only once every row has been read; after a failure it is left as
        // it came from the file.
        Premultiply(out, static_cast<std::size_t>(width_) * static_cast<std::size_t>(count));
        return true;
    }

  private:
    static bool Read(std::istream& in, void* to, std::size_t n) {
        return static_cast<bool>(in.read(static_cast<char*>(to), static_cast<std::streamsize>(n)));
    }
    // The signature, IHDR of this size in 8-bit RGBA without interlacing, IDAT and a zlib header.
    bool HeadIsStored(std::istream& in) const {
        static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        std::uint8_t head[kStoredHead];
        if (!Read(in, head, sizeof head) || std::memcmp(head, kSignature, 8) != 0) {
            return false;
        }
        const std::uint8_t* p = head + 8;
        const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4 + 1;
        const std::size_t data = rowBytes * static_cast<std::size_t>(height_);
        // The exact chunk size this layout must have: zlib header, image data, 5 bytes per block
        // with the block count rounded up, and a 4-byte checksum. A 100x200 picture gives 2 +
        // 80200 + 10 + 4 = 80216. A compressed file of the same picture size normally fails here.
        const std::size_t idat = 2 + data + 5 * ((data + kStoredBlock - 1) / kStoredBlock) + 4;
        // `p` starts at IHDR, so its fields are at 8 to 20, IDAT's length is at 25, its type at 29
        // and the zlib header at 33 and 34.
        return BigEndian(p) == 13 && std::memcmp(p + 4, "IHDR", 4) == 0 &&
               BigEndian(p + 8) == static_cast<std::uint32_t>(width_) &&
               BigEndian(p + 12) == static_cast<std::uint32_t>(height_) && p[16] == 8 &&
               p[17] == 6 && p[18] == 0 && p[19] == 0 && p[20] == 0 && BigEndian(p + 25) == idat &&
               std::memcmp(p + 29, "IDAT", 4) == 0 && (p[33] & 0x0F) == 8 &&
               ((p[33] << 8) | p[34]) % 31 == 0;
    }

    std::filesystem::path file_;
    int width_;
    int height_;
};

}  // namespace

std::optional<PackedSprite> WritePackedSprite(const std::filesystem::path& folder,
                                              std::string_view path, const Sprite& sprite) {
    // The index has no field for a source rectangle, so a sprite that shows only part of its
    // bitmap could not be read back as it was.
    if (!SafeRelative(path) || !sprite.valid() || sprite.rect.x != 0 || sprite.rect.y != 0 ||
        sprite.rect.width != sprite.bitmap->width() ||
        sprite.rect.height != sprite.bitmap->height()) {
        log::Error("sprite pack: " + std::string(path) + " is not a whole picture; not written");
        return std::nullopt;
    }
    PackedSprite entry{std::string(path), std::string(path) + ".png",
                       sprite.rect.width, sprite.rect.height,
                       sprite.border,     sprite.pixelsPerUnit};
    const auto file = folder / entry.file;
    std::error_code ec;
    // A path may contain folders, as in "ui/a", which must exist before the file is opened.
    // Folders that exist already are no error.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        log::Error("sprite pack: cannot make " + file.parent_path().string() + ": " + ec.message());
        return std::nullopt;
    }
    // Stored without compression: the pack is read at every start, and a copy is quicker than
    // inflating.
    const std::vector<std::uint8_t> png = EncodeStoredPng(*sprite.bitmap);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // The flush pushes buffered bytes out, so that a full disk, for instance, shows as a failure
    // before the entry is answered.
    if (png.empty() || !out.flush()) {
        log::Error("sprite pack: cannot write " + file.string());
        return std::nullopt;
    }
    return entry;
}

bool WriteSpritePackIndex(const std::filesystem::path& folder,
                          const std::vector<PackedSprite>& sprites) {
    const auto index = folder / kSpritePackIndex;
    // The index is written under another name first, so a failure while writing leaves the old
    // index untouched.
    const auto temporary = folder / (std::string(kSpritePackIndex) + ".new");
    {
        std::ofstream out(temporary, std::ios::trunc);
        // Nine significant digits are enough for a float to read back as the same value.
        out << std::setprecision(9);
        out << "# path file width height left top right bottom pixels-per-unit\n";
        for (const PackedSprite& s : sprites) {
            out << s.path << ' ' << s.file << ' ' << s.width << ' ' << s.height << ' '
                << s.border.left << ' ' << s.border.top << ' ' << s.border.right << ' '
                << s.border.bottom << ' ' << s.pixelsPerUnit << '\n';
        }
        // Checked before the rename, while the end of this scope closes the stream, so the file is
        // complete and closed when it takes the index's name.
        if (!out.flush()) {
            log::Error("sprite pack: cannot write " + temporary.string());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, index, ec);
    if (ec) {
        log::Error("sprite pack: cannot write " + index.string() + ": " + ec.message());
        return false;
    }
    return true;
}

std::optional<SpritePack> ReadSpritePack(const std::filesystem::path& folder) {
    const auto index = folder / kSpritePackIndex;
    std::ifstream in(index);
    if (!in) {
        log::Warn("sprite pack: no index at " + index.string());
        return std::nullopt;
    }
    SpritePack pack{folder, {}};
    std::string line;
    // Comment lines and empty lines count too, so the number in the error matches what an editor
    // shows.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        auto entry = ParseLine(line);
        // One bad line rejects the pack as a whole. An index with no entries is still valid and
        // gives a pack without sprites.
        if (!entry) {
            log::Error("sprite pack: " + index.string() + " line " + std::to_string(number) +
                       " cannot be read; the pack is not used");
            return std::nullopt;
        }
        pack.sprites.push_back(std::move(*entry));
    }
    return pack;
}

namespace {

// The pixels of one sprite's file, checked against its index entry.
std::optional<Bitmap> ReadPackedBitmap(const std::filesystem::path& file,
                                       const PackedSprite& entry) {
    // Opened at the end so that tellg gives the size, which DecodeStoredPng needs for its bounds;
    // then the position goes back to the start.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    in.seekg(0);
    if (size <= 0 || !in) {
        log::Error("sprite pack: cannot read " + file.string());
        return std::nullopt;
    }
    auto bitmap = DecodeStoredPng(in, static_cast<std::size_t>(size));
    if (!bitmap) {
        // The whole file at once: the image reader's own file reading goes in small steps.
        in.clear();
        // The clear() has to come before this: a short read in DecodeStoredPng leaves the stream
        // failed, and a failed stream does not seek.
        in.seekg(0);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
            log::Error("sprite pack: cannot read " + file.string());
            return std::nullopt;
        }
        bitmap = DecodeImage(bytes.data(), bytes.size());
    }
    if (!bitmap) {
        log::Error("sprite pack: " + file.string() + " is not an image");
        return std::nullopt;
    }
    // The index is what gives deferred bitmaps and row readers their size, so a file that
    // disagrees with it is refused.
    if (bitmap->width() != entry.width || bitmap->height() != entry.height) {
        log::Error("sprite pack: " + file.string() + " is " + std::to_string(bitmap->width()) +
                   "x" + std::to_string(bitmap->height()) + ", its index says " +
                   std::to_string(entry.width) + "x" + std::to_string(entry.height));
        return std::nullopt;
    }
    return bitmap;
}

}  // namespace

namespace {

// Makes a reader that can run long after this call: it holds its own copies of the file path and
// the entry, so the pack may be gone by then. `otherwise` is tried only when the file cannot be
// read, and it may be empty.
PixelReader ReaderOf(std::filesystem::path file, const PackedSprite& entry, PixelReader otherwise) {
    return [file = std::move(file), entry,
            otherwise = std::move(otherwise)]() -> std::optional<Bitmap> {
        if (auto again = ReadPackedBitmap(file, entry)) {
            return again;
        }
        return otherwise ? otherwise() : std::nullopt;
    };
}

// A picture large enough to be drawn by rows reads them from its file.
void SetRowsOf(Bitmap& bitmap, const std::filesystem::path& file, const PackedSprite& entry) {
    // Smaller pictures get no row reader. The file's layout is not looked at here; for a file in
    // another layout the row reader itself answers false when called.
    if (bitmap.byteSize() >= kRowReadPixelBytes) {
        bitmap.SetRowReader(StoredPngRows(file, entry.width, entry.height));
    }
}

Sprite SpriteOf(std::shared_ptr<const Bitmap> bitmap, const PackedSprite& entry) {
    Sprite sprite = Sprite::Whole(std::move(bitmap), entry.path, entry.border);
    sprite.pixelsPerUnit = entry.pixelsPerUnit;
    return sprite;
}

}  // namespace

// Reads the pixels now and answers nothing if that fails. `otherwise` is not tried for this first
// read; it only goes into the reader for later ones.
std::optional<Sprite> LoadPackedSprite(const SpritePack& pack, const PackedSprite& entry,
                                       PixelReader otherwise) {
    const auto file = pack.folder / entry.file;
    auto bitmap = ReadPackedBitmap(file, entry);
    if (!bitmap) {
        return std::nullopt;
    }
    // Both readers are attached while the bitmap can still be changed; afterwards it is shared as
    // const.
    bitmap->SetReader(ReaderOf(file, entry, std::move(otherwise)));
    SetRowsOf(*bitmap, file, entry);
    return SpriteOf(std::make_shared<const Bitmap>(std::move(*bitmap)), entry);
}

// Takes the size from the index and does not check the file, so a Sprite comes back even when the
// file is missing. A failure shows only when the reader runs and `otherwise` has no picture
// either.
Sprite PackedSpriteOnDemand(const SpritePack& pack, const PackedSprite& entry,
                            PixelReader otherwise) {
    const auto file = pack.folder / entry.file;
    Bitmap bitmap =
        Bitmap::Deferred(entry.width, entry.height, ReaderOf(file, entry, std::move(otherwise)));
    SetRowsOf(bitmap, file, entry);
    return SpriteOf(std::make_shared<const Bitmap>(std::move(bitmap)), entry);
}

// Picks the pack's folder: the environment variable if it is set and not empty, then the nearest
// folder above the executable that holds `name` with an index in it, then `fallback`. Only the
// searched folders are tested for an index; the other two are answered as they are, so
// ReadSpritePack may still find none there.
std::filesystem::path FindSpritePack(const char* overrideVariable, std::string_view name,
                                     const std::filesystem::path& fallback) {
    if (const char* env = std::getenv(overrideVariable); env != nullptr && *env != '\0') {
        return env;
    }
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path()) {
            const auto candidate = dir / name;
            if (std::filesystem::is_regular_file(candidate / kSpritePackIndex, ec)) {
                return candidate;
            }
        }
    }
    return fallback;
}

}  // namespace engine
