#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wumble {

// File access for the picture cache: thin, non-throwing pass-throughs to the file system.
// Failures answer false or none.
class CTFile {
  public:
    CTFile() = delete;

    [[nodiscard]] static bool Exists(const std::filesystem::path& path);
    // False when there is no such file.
    static bool Delete(const std::filesystem::path& path);
    static bool Copy(const std::filesystem::path& from, const std::filesystem::path& to,
                     bool overwrite = false);
    // The last write time in ticks: 100-nanosecond units since 0001-01-01 00:00 UTC.
    [[nodiscard]] static std::optional<std::int64_t> GetLastWriteTime(
        const std::filesystem::path& path);
    [[nodiscard]] static std::optional<std::string> ReadAllText(const std::filesystem::path& path);
    [[nodiscard]] static std::optional<std::vector<std::uint8_t>> ReadAllBytes(
        const std::filesystem::path& path);
    // Writes replace the file as a whole: a crash leaves the old or the new content, never a mix.
    static bool WriteAllText(const std::filesystem::path& path, std::string_view text);
    static bool WriteAllBytes(const std::filesystem::path& path,
                              const std::vector<std::uint8_t>& bytes);
};

class CTDirectory {
  public:
    CTDirectory() = delete;

    [[nodiscard]] static bool Exists(const std::filesystem::path& path);
    // Creates the folder and its missing parents; true when it exists afterwards.
    static bool CreateDirectory(const std::filesystem::path& path);
    // False when there is no such folder, or it is not empty and `recursive` is false.
    static bool Delete(const std::filesystem::path& path, bool recursive);
};

}  // namespace wumble
