#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/prefs/sqlite_pref_store.hpp"

namespace wumble::test {

// What the preference store file in `folder` holds under `key` right now, read by a connection of
// its own as the next start would read it; nothing when the key is absent. A file that cannot be
// opened fails the test. For programs that link SQLite.
inline std::optional<std::string> StoreFileValue(const std::filesystem::path& folder,
                                                 const std::string& key) {
    sqlite3* db = nullptr;
    const std::filesystem::path file = folder / engine::SqlitePrefStore::kFileName;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << file;
    sqlite3_stmt* row = nullptr;
    std::optional<std::string> value;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &row, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_text(row, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(row) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(row, 0);
            value = text != nullptr ? reinterpret_cast<const char*>(text) : "";
        }
    }
    sqlite3_finalize(row);
    sqlite3_close(db);
    return value;
}

}  // namespace wumble::test
