/*
 * Checks that a store's preferences survive the trip into a checksummed JSON document and back,
 * and that bad input is refused with a telling error. The SaveChecksum and SaveDocument tests work
 * on text alone, passing values through WriteSaveDocument and ReadSaveDocument. The SaveFiles
 * tests use a temporary folder: ExportSave writes a store to a file, and ImportSave checks a file,
 * backs up the present values and then replaces them. A failure shows as a false result with an
 * error text, in which the tests look for a fragment rather than the whole wording.
 */
#include "game/debug/save_transfer.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/prefs/memory_pref_store.hpp"
#include "engine/prefs/sqlite_pref_store.hpp"
#include "tests/support/temp_dir.hpp"

namespace wumble::debug {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Binary mode keeps line ends as they are, so comparing two results compares the files byte for
// byte. A file that cannot be opened gives an empty string, not an error.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller's next line opens it.
void WriteText(const fs::path& file, std::string_view text) {
    std::ofstream(file, std::ios::binary) << text;
}

// A document with `prefs` as given and a checksum that matches it, so that a test reaches the
// checks behind the checksum.
std::string SignedDocument(const json& prefs, int version = kSaveFormatVersion) {
    // "crc32:" takes 6 characters, the hex digits 8 and the terminator 1, so 15 of the 16 bytes
    // are used.
    char checksum[16];
    // The checksum covers the compact dump of `prefs` alone. Format and version lie outside it,
    // which is why a document with version 2 can still carry a matching checksum.
    std::snprintf(checksum, sizeof checksum, "crc32:%08x", Crc32(prefs.dump()));
    return json{
        {"format", "wumble-save"}, {"version", version}, {"checksum", checksum}, {"prefs", prefs}}
        .dump();
}

// Each value is a likely victim of a text format: the lowest 32-bit int, a float without an exact
// binary form, an empty text, characters that JSON must escape, and multi-byte UTF-8.
SaveValues SampleValues() {
    return {
        {"CITY_NAME", std::string("Shanghai")},
        {"Level", std::int32_t{7}},
        {"Min", std::int32_t{INT32_MIN}},
        {"Volume", 0.1f},
        {"Empty", std::string()},
        {"Quoted", std::string("{\"a\":[1,2]}\n\t")},
        {"Thai",
         std::string("\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5")}};
}

TEST(SaveChecksum, IsTheCrc32OfZipAndPng) {
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);  // the algorithm's published check value
    // With no bytes to process, the initial and the final inversion of the CRC cancel out and
    // leave 0.
    EXPECT_EQ(Crc32(""), 0u);
}

TEST(SaveDocument, EveryKindOfValueComesBackExactly) {
    const SaveValues values = SampleValues();
    const auto document = WriteSaveDocument(values);
    ASSERT_TRUE(document);
    const auto read = ReadSaveDocument(*document);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, values);
    // The same values always give the same document.
    EXPECT_EQ(WriteSaveDocument(*read), document);
}

TEST(SaveDocument, ValuesJsonCannotHoldAreRefusedByName) {
    struct Case {
        const char* name;
        SaveValues values;
        const char* expected;
    };
    // The bytes FF and FE cannot occur in UTF-8, and JSON has no number for NaN or infinity. For
    // the floats the expected fragment is the quoted key, so the message has to tell which entry
    // is at fault.
    const std::vector<Case> cases = {
        {"text that is not UTF-8", {{"Bad", std::string("\xFF\xFE")}}, "not valid UTF-8"},
        {"not a number", {{"Speed", std::numeric_limits<float>::quiet_NaN()}}, "\"Speed\""},
        {"infinity", {{"Speed", std::numeric_limits<float>::infinity()}}, "\"Speed\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(WriteSaveDocument(c.values, &error)) << c.name;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
    }
}

TEST(SaveDocument, ADamagedOrForeignDocumentIsRefusedWithItsFault) {
    const std::string good = *WriteSaveDocument(SampleValues());
    std::string edited = good;
    // Both names have 8 letters, so the edited text is still well-formed JSON with valid entries.
    // Only the checksum can tell that it was changed.
    edited.replace(edited.find("Shanghai"), 8, "Shenzhen");
    struct Case {
        const char* name;
        std::string text;
        const char* expected;
    };
    // Each text is sound up to the check it aims at, or an earlier check would answer first. That
    // is why the cases about single entries go through SignedDocument. The int cases lie one step
    // outside the range, at 2147483648 and -2147483649, and 1e300 fits a double but is far above
    // the largest float, about 3.4e38.
    const std::vector<Case> cases = {
        {"empty", "", "not a JSON object"},
        {"not JSON", "{\"format\":", "not a JSON object"},
        {"an array", "[1,2]", "not a JSON object"},
        {"another format", R"({"format":"other","version":1,"checksum":"crc32:0","prefs":{}})",
         "not a Wumble save"},
        {"a later version", SignedDocument(json::object(), 2), "format version"},
        {"no prefs", R"({"format":"wumble-save","version":1,"checksum":"crc32:00000000"})",
         "\"prefs\""},
        {"an edited value", edited, "checksum"},
        {"a truncated file", good.substr(0, good.size() / 2), "not a JSON object"},
        {"an int that is not whole", SignedDocument({{"L", {{"type", "int"}, {"value", 1.5}}}}),
         "not a whole number"},
        {"an int beyond 32 bits",
         SignedDocument({{"L", {{"type", "int"}, {"value", 2147483648LL}}}}), "32-bit"},
        {"an int below 32 bits",
         SignedDocument({{"L", {{"type", "int"}, {"value", -2147483649LL}}}}), "32-bit"},
        {"a float beyond float", SignedDocument({{"F", {{"type", "float"}, {"value", 1e300}}}}),
         "range of a float"},
        {"a text that is a number", SignedDocument({{"S", {{"type", "string"}, {"value", 3}}}}),
         "not a text"},
        {"an unknown kind", SignedDocument({{"S", {{"type", "bool"}, {"value", true}}}}),
         "unknown type \"bool\""},
        {"an entry without its kind", SignedDocument({{"S", {{"value", 3}}}}), "\"S\""},
        {"the device's identity",
         SignedDocument({{"DeviceInfo", {{"type", "string"}, {"value", "someone-else"}}}}),
         "identity"},
        {"an entry with more members",
         SignedDocument({{"S", {{"type", "int"}, {"value", 3}, {"x", 1}}}}), "\"S\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ReadSaveDocument(c.text, &error)) << c.name;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
    }
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own folder and
// backup numbers begin at 1 again.
class SaveFiles : public ::testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works in a folder that
    // could not be made.
    void SetUp() override { ASSERT_TRUE(dir_.Ok()); }

    [[nodiscard]] fs::path Path(std::string_view name) const { return dir_.path() / name; }

    wumble::test::TempDir dir_{"wumble-save"};
};

TEST_F(SaveFiles, ExportImportExportGivesTheSameDocument) {
    const fs::path first = Path("first.json");
    const fs::path second = Path("second.json");
    {
        // The inner scopes close each store before the next step, so the later Open of "to" cannot
        // share state with the store that took the import.
        auto store = engine::SqlitePrefStore::Open(Path("from"));
        ASSERT_TRUE(store);
        for (const auto& [key, value] : SampleValues()) {
            store->Set(key, value);
        }
        const SaveResult exported = ExportSave(*store, first);
        ASSERT_TRUE(exported) << exported.error;
        EXPECT_EQ(exported.keys, SampleValues().size());
    }
    {
        auto store = engine::SqlitePrefStore::Open(Path("to"));
        ASSERT_TRUE(store);
        // This key is not in the file. Its absence after the import shows that an import replaces
        // the content and does not merge into it.
        store->SetInt("OnlyHere", 1);
        const SaveResult imported = ImportSave(*store, first, Path("to"));
        ASSERT_TRUE(imported) << imported.error;
    }
    // Read back from the file, not from the store's memory: the import reached storage.
    auto reopened = engine::SqlitePrefStore::Open(Path("to"));
    ASSERT_TRUE(reopened);
    EXPECT_FALSE(reopened->HasKey("OnlyHere"));
    ASSERT_TRUE(ExportSave(*reopened, second));
    EXPECT_EQ(ReadText(first), ReadText(second));
    // The exported file is readable and writable by its owner and closed to group and others.
    EXPECT_EQ(fs::status(first).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SaveFiles, TheBackupHoldsThePreviousStoreAndRestoresIt) {
    engine::MemoryPrefStore store;
    store.SetInt("Coins", 600);
    store.SetString("CITY_NAME", "Shanghai");
    store.SetString("DeviceInfo", "this-installation");
    // ValuesOf leaves DeviceInfo out, so neither an export nor a backup carries the identity of
    // the installation.
    const SaveValues before = ValuesOf(store);
    EXPECT_FALSE(before.contains("DeviceInfo"));

    const fs::path save = Path("save.json");
    WriteText(save, *WriteSaveDocument({{"Coins", std::int32_t{90000}}}));
    const SaveResult first = ImportSave(store, save, dir_.path());
    ASSERT_TRUE(first) << first.error;
    EXPECT_EQ(first.backup, Path("prefs-backup-1.json"));
    // CITY_NAME is gone because the file did not hold it.
    EXPECT_EQ(ValuesOf(store), (SaveValues{{"Coins", std::int32_t{90000}}}));

    EXPECT_EQ(store.GetString("DeviceInfo"), "this-installation");

    // A second import never overwrites the first backup.
    const SaveResult second = ImportSave(store, save, dir_.path());
    ASSERT_TRUE(second);
    EXPECT_EQ(second.backup, Path("prefs-backup-2.json"));

    ASSERT_TRUE(ImportSave(store, first.backup, dir_.path()));
    EXPECT_EQ(ValuesOf(store), before);
}

TEST_F(SaveFiles, ABadFileChangesNothingAndSaysWhy) {
    fs::create_directory(Path("a folder.json"));
    WriteText(Path("damaged.json"), "{\"format\":\"wumble-save\",\"version\":1");
    const fs::path huge = Path("huge.json");
    WriteText(huge, "{");
    // The size is one byte over the limit of 64 * 1024 * 1024 = 67108864. The content would not
    // parse either, so getting the size message shows that the size is checked before the text is
    // parsed.
    fs::resize_file(huge, kMaxSaveFileBytes + 1);  // sparse: nothing is written to the disk
    struct Case {
        const char* file;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"missing.json", "does not exist"},
        {"a folder.json", "not a regular file"},
        {"damaged.json", "not a JSON object"},
        {"huge.json", "more than the 67108864"},
    };
    // Each case has a fresh store, but the folder is shared. A file must be refused before the
    // backup is written, so no case may leave prefs-backup-1.json behind.
    for (const Case& c : cases) {
        engine::MemoryPrefStore store;
        store.SetInt("Coins", 600);
        const SaveResult result = ImportSave(store, Path(c.file), dir_.path());
        EXPECT_FALSE(result) << c.file;
        EXPECT_NE(result.error.find(c.expected), std::string::npos)
            << c.file << ": " << result.error;
        EXPECT_EQ(ValuesOf(store), (SaveValues{{"Coins", std::int32_t{600}}})) << c.file;
        EXPECT_FALSE(fs::exists(Path("prefs-backup-1.json"))) << c.file;
    }
}

// A store whose commit fails, as a full disk makes SQLite's.
class RefusingStore final : public engine::PrefStore {
  public:
    [[nodiscard]] std::optional<engine::PrefValue> Get(std::string_view key) const override {
        return inner_.Get(key);
    }
    bool Set(std::string_view key, engine::PrefValue value) override {
        return inner_.Set(key, std::move(value));
    }
    [[nodiscard]] bool HasKey(std::string_view key) const override { return inner_.HasKey(key); }
    bool DeleteKey(std::string_view key) override { return inner_.DeleteKey(key); }
    bool DeleteAll() override { return inner_.DeleteAll(); }
    [[nodiscard]] std::vector<std::string> Keys() const override { return inner_.Keys(); }
    // This is the one override that does not forward. The inner store keeps the changes made
    // before it, so the test below judges the result and the backup, not the store's content.
    bool EndTransaction() override { return false; }

  private:
    engine::MemoryPrefStore inner_;
};

TEST_F(SaveFiles, ARefusedCommitIsAFailureThatNamesTheBackup) {
    RefusingStore store;
    store.SetInt("Coins", 600);
    const fs::path save = Path("save.json");
    WriteText(save, *WriteSaveDocument({{"Coins", std::int32_t{1}}}));
    const SaveResult result = ImportSave(store, save, dir_.path());
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("prefs-backup-1.json"), std::string::npos) << result.error;
    // The backup holds 600 and not 1, so it was written before the import touched the store. After
    // a refused commit it is the copy to go back to, hence its name in the error.
    const auto backup = ReadSaveFile(Path("prefs-backup-1.json"));
    ASSERT_TRUE(backup);
    EXPECT_EQ(*backup, (SaveValues{{"Coins", std::int32_t{600}}}));
}

TEST_F(SaveFiles, AnExportThatCannotBeWrittenSaysWhere) {
    engine::MemoryPrefStore store;
    // The export does not create the folder, and the path in the error tells the user which one is
    // wrong.
    const SaveResult result = ExportSave(store, Path("no such folder") / "save.json");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("no such folder"), std::string::npos) << result.error;
}

}  // namespace
}  // namespace wumble::debug
