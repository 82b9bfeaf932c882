#pragma once

#include <filesystem>
#include <string_view>

namespace wumble::test {

// A new, empty folder under the system's temporary folder, named from `prefix` and a unique
// suffix (mode 0700), removed with all its contents when the object ends, also folders inside it
// whose access a test took away. When the folder cannot be made the path is empty (Ok() is
// false) and nothing is removed.
class TempDir {
  public:
    explicit TempDir(std::string_view prefix = "wumble-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] bool Ok() const { return !path_.empty(); }
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace wumble::test
