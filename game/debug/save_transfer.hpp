#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/prefs/pref_store.hpp"

// A game's saved state as one document, to hand to a colleague or to take to another machine.
//
// The document is JSON:
//
//     {"format":"wumble-save","version":1,"checksum":"crc32:1a2b3c4d",
//      "prefs":{"Coins":{"type":"string","value":"600"},"Level":{"type":"int","value":3}}}
//
// `prefs` holds every key of the preference store with its kind ("int", "float", "string") and
// value; the checksum is the CRC-32 of `prefs` written compactly with its keys in byte order, so
// a damaged or hand-edited file is refused. The device's identity (the device id file beside the
// store and its copy, the token under "DeviceInfo") is never part of a save: an imported game
// keeps the installation's own identity.
namespace wumble::debug {

inline constexpr std::string_view kSaveFormat = "wumble-save";
inline constexpr int kSaveFormatVersion = 1;
// A save larger than this is refused before it is read (a store holds some kilobytes).
inline constexpr std::uintmax_t kMaxSaveFileBytes = 64u * 1024u * 1024u;

// Every key of a store with its value, keys in byte order.
using SaveValues = std::map<std::string, engine::PrefValue, std::less<>>;

// Outcome of an export or import: ok, or why not (a text fit for the log and the player).
struct SaveResult {
    bool ok = true;
    std::string error;
    std::size_t keys = 0;          // keys written or imported
    std::filesystem::path backup;  // import: the previous store's keys, as a save document
    explicit operator bool() const { return ok; }
};

// The CRC-32 (the polynomial of zip and PNG) of `bytes`.
[[nodiscard]] std::uint32_t Crc32(std::string_view bytes);

// The document of `values`, as ExportSave writes it. Fails for a value JSON cannot hold (a text
// that is not UTF-8, a float that is not finite), naming the key.
[[nodiscard]] std::optional<std::string> WriteSaveDocument(const SaveValues& values,
                                                           std::string* error = nullptr);
// Reads a document: its format name, version, checksum and every entry's kind and value must be
// right, and it holds no installation key; the first fault found is named in `error`.
[[nodiscard]] std::optional<SaveValues> ReadSaveDocument(std::string_view text,
                                                         std::string* error = nullptr);

// Keys that belong to the installation, not to the game: never exported, kept by an import.
[[nodiscard]] bool IsInstallationKey(std::string_view key);

// Every key of `store` but the installation's: what a save holds.
[[nodiscard]] SaveValues ValuesOf(const engine::PrefStore& store);

// Writes every key of `store` but the installation's to `file` (mode 0600, replaced whole or not
// at all).
[[nodiscard]] SaveResult ExportSave(const engine::PrefStore& store,
                                    const std::filesystem::path& file);

// Reads and checks the save in `file` (a regular file of at most kMaxSaveFileBytes).
[[nodiscard]] std::optional<SaveValues> ReadSaveFile(const std::filesystem::path& file,
                                                     std::string* error = nullptr);

// Replaces every key of `store` but the installation's with the save in `file`, in one
// transaction. Before anything
// changes, the store's current keys are written as a save document "prefs-backup-<n>.json" (the
// first free n) in `backupFolder`, which the same import restores. A file that fails its checks,
// a backup that cannot be written or a commit the store refuses change nothing and say why.
[[nodiscard]] SaveResult ImportSave(engine::PrefStore& store, const std::filesystem::path& file,
                                    const std::filesystem::path& backupFolder);

}  // namespace wumble::debug
