#include "tests/support/temp_dir.hpp"

#include <stdlib.h>

#include <string>
#include <system_error>

namespace wumble::test {
namespace {

// Gives the owner full access to `dir` and every folder below it, so that a test that took
// access away (to make a folder unreadable or unwritable) does not leave its folder behind.
void MakeRemovable(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (!it->is_symlink(kind) && it->is_directory(kind)) {
            MakeRemovable(it->path());
        }
    }
}

}  // namespace

TempDir::TempDir(std::string_view prefix) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) {
        return;
    }
    std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
    }
}

TempDir::~TempDir() {
    if (path_.empty()) {
        return;
    }
    MakeRemovable(path_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace wumble::test
