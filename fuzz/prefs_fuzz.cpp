// The readers of stored values: a stored text list decodes without a fault and its items encode
// back to the same text; a save document either reads or names its fault, and what it reads
// writes a document that reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/debug/save_transfer.hpp"
#include "game/save/user_prefs.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (text != wumble::UserPrefs::kEmptyListSentinel) {
        const std::vector<std::string> items = wumble::UserPrefs::Decode(text);
        const std::vector<std::string_view> views(items.begin(), items.end());
        if (!items.empty() && wumble::UserPrefs::Encode(views) != text &&
            text.find('"') == std::string_view::npos) {
            __builtin_trap();  // without quotes, decoding and encoding are each other's inverse
        }
    }

    std::string error;
    const auto values = wumble::debug::ReadSaveDocument(text, &error);
    if (!values) {
        if (error.empty()) {
            __builtin_trap();  // a refused save always says why
        }
        return 0;
    }
    const auto written = wumble::debug::WriteSaveDocument(*values);
    if (!written || wumble::debug::ReadSaveDocument(*written) != values) {
        __builtin_trap();
    }
    return 0;
}
