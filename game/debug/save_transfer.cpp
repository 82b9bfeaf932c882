/*
 * Turns a preference store into one checksummed JSON text and back, and swaps a store's contents
 * for such a text. An export collects the values, encodes them and writes the file; an import
 * reads and checks the file, writes the current keys to a backup and only then touches the store.
 * Writer and reader compute the checksum over the same CanonicalText, so both must agree on how an
 * entry is laid out. The inner steps report a failure as text through an optional `error` pointer,
 * which ExportSave and ImportSave turn into a SaveResult.
 */
#include "game/debug/save_transfer.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/log/log.hpp"
#include "engine/paths/paths.hpp"
#include "game/save/pref_keys.hpp"

namespace wumble::debug {

namespace {

using Json = nlohmann::json;  // keys in byte order: the checksum's canonical form

constexpr std::string_view kChecksumPrefix = "crc32:";
constexpr std::string_view kBackupStem = "prefs-backup-";

// Entry i is what the CRC register becomes after the eight bits of i are shifted out at its low
// end. The polynomial is in reflected bit order, which is why the shifts go right: i = 128 reaches
// 1 after seven shifts, and the eighth makes it 0xEDB88320.
std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < table.size(); ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) {
            c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[i] = c;
    }
    return table;
}

// Gives eight lower-case digits, highest first and with leading zeros, because ReadSaveDocument
// compares the text exactly: 0x1A becomes "crc32:0000001a".
std::string ChecksumText(std::uint32_t crc) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text(kChecksumPrefix);
    for (int shift = 28; shift >= 0; shift -= 4) {
        text += kHex[(crc >> shift) & 0xFu];
    }
    return text;
}

// The compact text of `prefs` that the checksum covers; nothing when it holds invalid UTF-8.
std::optional<std::string> CanonicalText(const Json& prefs) {
    // dump() throws on invalid UTF-8; the exception ends here, so callers only have to test for an
    // empty result.
    try {
        return prefs.dump();
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

void SetError(std::string* error, std::string text) {
    if (error != nullptr) {
        *error = std::move(text);
    }
}

// Turns one {"type","value"} object into a typed value. The entry must have exactly these two
// members, so an additional one is refused too.
std::optional<engine::PrefValue> ReadEntry(const std::string& key, const Json& entry,
                                           std::string* error) {
    const auto fail = [&](const std::string& why) {
        SetError(error, "the value of \"" + key + "\" " + why);
        return std::nullopt;
    };
    // The order of the tests matters: operator[] on a const object must not be asked for an absent
    // key, so contains() comes first.
    if (!entry.is_object() || entry.size() != 2 || !entry.contains("type") ||
        !entry.contains("value") || !entry["type"].is_string()) {
        return fail("is not {\"type\":…,\"value\":…}");
    }
    const std::string& type = entry["type"].get_ref<const std::string&>();
    const Json& value = entry["value"];
    if (type == "int") {
        if (!value.is_number_integer()) {
            return fail("is not a whole number");
        }
        // The parser holds non-negative whole numbers as unsigned, and these are compared
        // unsigned. Read as a signed number, 18446744073709551615 would turn into -1 and pass the
        // range test.
        if (value.is_number_unsigned()
                ? value.get<std::uint64_t>() >
                      static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                : (value.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
                   value.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())) {
            return fail("is outside the 32-bit range");
        }
        return engine::PrefValue{static_cast<std::int32_t>(value.get<std::int64_t>())};
    }
    if (type == "float") {
        if (!value.is_number()) {
            return fail("is not a number");
        }
        const double number = value.get<double>();
        // A finite double such as 1e39 is still too large for a float, and converting it would be
        // undefined, so the range is tested before the cast. Whole numbers are accepted here: 3
        // becomes 3.0f.
        if (!std::isfinite(number) ||
            std::abs(number) > static_cast<double>(std::numeric_limits<float>::max())) {
            return fail("is outside the range of a float");
        }
        return engine::PrefValue{static_cast<float>(number)};
    }
    if (type == "string") {
        if (!value.is_string()) {
            return fail("is not a text");
        }
        return engine::PrefValue{value.get<std::string>()};
    }
    return fail("has the unknown type \"" + type + "\"");
}

// The first "prefs-backup-<n>.json" in `folder` that does not exist yet.
std::filesystem::path FreeBackupName(const std::filesystem::path& folder) {
    for (unsigned n = 1;; ++n) {
        std::filesystem::path candidate =
            folder / (std::string(kBackupStem) + std::to_string(n) + ".json");
        std::error_code ec;
        // symlink_status looks at the link itself, so a link to nowhere also counts as a taken
        // name. A status that cannot be read counts as free, which ends the loop instead of
        // letting it count on.
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, ec))) {
            return candidate;
        }
    }
}

}  // namespace

// The register starts with all bits set and is inverted at the end, so leading zero bytes change
// the result. Empty input gives 0, and "123456789" gives 0xCBF43926. The table is built once, on
// the first call.
std::uint32_t Crc32(std::string_view bytes) {
    static const std::array<std::uint32_t, 256> kTable = MakeCrcTable();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc = kTable[(crc ^ static_cast<unsigned char>(byte)) & 0xFFu] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

std::optional<std::string> WriteSaveDocument(const SaveValues& values, std::string* error) {
    Json prefs = Json::object();
    for (const auto& [key, value] : values) {
        Json entry;
        // The last branch takes whatever is neither int nor float for a text, and std::get throws
        // if it is not. A new kind of value needs a branch here and one in ReadEntry.
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            entry = {{"type", "int"}, {"value", *i}};
        } else if (const auto* f = std::get_if<float>(&value)) {
            // JSON has no NaN or infinity: dump() would write null, which ReadEntry refuses as not
            // a number.
            if (!std::isfinite(*f)) {
                SetError(error, "the float of \"" + key + "\" is not a finite number");
                return std::nullopt;
            }
            // Widening to double is exact, so the number read back narrows to the same float: 0.1f
            // is written as about 0.10000000149 and returns as 0.1f.
            entry = {{"type", "float"}, {"value", static_cast<double>(*f)}};
        } else {
            entry = {{"type", "string"}, {"value", std::get<std::string>(value)}};
        }
        prefs[key] = std::move(entry);
    }
    const auto canonical = CanonicalText(prefs);
    if (!canonical) {
        SetError(error, "a key or text of the store is not valid UTF-8");
        return std::nullopt;
    }
    // The ordered type keeps the header members in the order they are added, ahead of the long
    // `prefs`. The indentation of dump(1) does not disturb the checksum, since the reader makes
    // the compact text anew from the parsed values.
    nlohmann::ordered_json document;
    document["format"] = kSaveFormat;
    document["version"] = kSaveFormatVersion;
    document["checksum"] = ChecksumText(Crc32(*canonical));
    document["prefs"] = std::move(prefs);
    return document.dump(1) + "\n";
}

// Checks from the outside in: JSON, format, version, `prefs`, checksum, then each entry. Format
// and version come before the checksum so that a foreign file or another version is reported as
// such and not as damage.
std::optional<SaveValues> ReadSaveDocument(std::string_view text, std::string* error) {
    const Json document = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded() || !document.is_object()) {
        SetError(error, "not a JSON object");
        return std::nullopt;
    }
    const auto format = document.find("format");
    if (format == document.end() || !format->is_string() ||
        format->get_ref<const std::string&>() != kSaveFormat) {
        SetError(error,
                 "not a Wumble save (\"format\" is not \"" + std::string(kSaveFormat) + "\")");
        return std::nullopt;
    }
    const auto version = document.find("version");
    if (version == document.end() || !version->is_number_integer() ||
        version->get<std::int64_t>() != kSaveFormatVersion) {
        SetError(error, "a save of another format version (this game reads version " +
                            std::to_string(kSaveFormatVersion) + ")");
        return std::nullopt;
    }
    const auto prefs = document.find("prefs");
    if (prefs == document.end() || !prefs->is_object()) {
        SetError(error, "\"prefs\" is missing or not an object");
        return std::nullopt;
    }
    const auto checksum = document.find("checksum");
    const auto canonical = CanonicalText(*prefs);
    // The checksum is taken over the parsed values, not the file's bytes: new indentation or
    // another key order still passes, a changed value does not. `canonical` is tested before it is
    // dereferenced.
    if (checksum == document.end() || !checksum->is_string() || !canonical ||
        checksum->get_ref<const std::string&>() != ChecksumText(Crc32(*canonical))) {
        SetError(error, "the checksum does not match: the file is damaged or was edited");
        return std::nullopt;
    }
    SaveValues values;
    for (const auto& [key, entry] : prefs->items()) {
        // The whole document is refused rather than the key skipped. ImportSave overwrites such a
        // key only when the store has its own, so a store without one would take on another
        // device's identity.
        if (IsInstallationKey(key)) {
            SetError(error, "a save never holds the device's identity (\"" + key + "\")");
            return std::nullopt;
        }
        // ReadEntry has already filled `error`, and one bad entry drops the entries read so far,
        // so a caller never gets a partial save.
        auto value = ReadEntry(key, entry, error);
        if (!value) {
            return std::nullopt;
        }
        values.emplace(key, std::move(*value));
    }
    return values;
}

bool IsInstallationKey(std::string_view key) {
    return key == prefkeys::DeviceInfo;
}

SaveValues ValuesOf(const engine::PrefStore& store) {
    SaveValues values;
    for (const std::string& key : store.Keys()) {
        if (IsInstallationKey(key)) {
            continue;
        }
        if (auto value = store.Get(key)) {
            values.emplace(key, std::move(*value));
        }
    }
    return values;
}

// The document is complete before the file is touched, so a value that cannot be encoded leaves an
// existing file as it was.
SaveResult ExportSave(const engine::PrefStore& store, const std::filesystem::path& file) {
    SaveResult result;
    const SaveValues values = ValuesOf(store);
    std::string why;
    const auto document = WriteSaveDocument(values, &why);
    if (!document) {
        result.ok = false;
        result.error = "cannot export the save: " + why;
        return result;
    }
    if (const auto written = engine::paths::WritePrivateFileAtomic(file, *document); !written) {
        result.ok = false;
        result.error = "cannot write " + file.string() + ": " + written.error;
        return result;
    }
    result.keys = values.size();
    engine::log::Info("save: exported " + std::to_string(result.keys) + " keys to " +
                      file.string());
    return result;
}

std::optional<SaveValues> ReadSaveFile(const std::filesystem::path& file, std::string* error) {
    const engine::paths::FileRead read = engine::paths::ReadRegularFile(file, kMaxSaveFileBytes);
    switch (read.status) {
        case engine::paths::FileRead::Status::Read:
            break;
        case engine::paths::FileRead::Status::Missing:
            SetError(error, file.string() + " does not exist");
            return std::nullopt;
        case engine::paths::FileRead::Status::Refused:
        case engine::paths::FileRead::Status::Failed:
            SetError(error, read.error);
            return std::nullopt;
    }
    // The reason goes through a local string so that the file name can be put in front of it.
    std::string why;
    auto values = ReadSaveDocument(read.text, &why);
    if (!values) {
        SetError(error, file.string() + ": " + why);
    }
    return values;
}

// Everything that can fail without harm comes first: reading the save, encoding the current keys
// and writing the backup. The store is changed after these have succeeded.
SaveResult ImportSave(engine::PrefStore& store, const std::filesystem::path& file,
                      const std::filesystem::path& backupFolder) {
    SaveResult result;
    // Returns a copy of `result` as it stands, so after a late failure `backup` may already be
    // set; callers must go by `ok`.
    const auto fail = [&](std::string why) {
        result.ok = false;
        result.error = std::move(why);
        engine::log::Error("save: import refused: " + result.error);
        return result;
    };
    std::string why;
    const auto values = ReadSaveFile(file, &why);
    if (!values) {
        return fail(why);
    }
    const auto previous = WriteSaveDocument(ValuesOf(store), &why);
    if (!previous) {
        return fail("cannot keep the current store as a backup: " + why);
    }
    result.backup = FreeBackupName(backupFolder);
    if (const auto written = engine::paths::WritePrivateFileAtomic(result.backup, *previous);
        !written) {
        return fail("cannot write the backup " + result.backup.string() + ": " + written.error);
    }
    // Begun and ended by hand rather than by PrefTransaction: the commit's answer decides the
    // result.
    SaveValues merged = *values;
    // DeleteAll below also removes the installation's keys, so they are copied into the new set
    // while the store still has them.
    for (const std::string& key : store.Keys()) {
        if (IsInstallationKey(key)) {
            merged.insert_or_assign(key, *store.Get(key));
        }
    }
    store.BeginTransaction();
    bool stored = store.DeleteAll();
    for (const auto& [key, value] : merged) {
        // The call stands before `&& stored` so that it runs even after an earlier failure. With
        // the operands swapped, a failed step would skip the remaining keys and, below,
        // EndTransaction, leaving the transaction open.
        stored = store.Set(key, value) && stored;
    }
    stored = store.EndTransaction() && stored;
    if (!stored) {
        return fail("the store refused the change; the previous keys are in " +
                    result.backup.string());
    }
    // Counts the save's own keys; the installation keys kept in `merged` are not included.
    result.keys = values->size();
    engine::log::Info("save: imported " + std::to_string(result.keys) + " keys from " +
                      file.string() + "; the previous store is in " + result.backup.string());
    return result;
}

}  // namespace wumble::debug
