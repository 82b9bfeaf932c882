/*
 * File and folder helpers that report trouble through their return value, using the error_code
 * forms of the file system calls. Text and byte access share WriteWhole and ReadWhole, both in
 * binary mode, so line ends are neither translated on reading nor on writing.
 */
#include "game/data/ct_file.hpp"

#include <chrono>
#include <fstream>
#include <iterator>
#include <system_error>

namespace wumble {

namespace fs = std::filesystem;

namespace {

// Ticks from 0001-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochTicks = 621355968000000000;

// Writes to a neighbour named with ".tmp" and renames it over the target, so the target is not
// touched until the data is written. Writes to the same path must not overlap, because they share
// that temporary name. Parent folders are not created.
bool WriteWhole(const fs::path& path, const char* data, std::size_t size) {
    fs::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            return false;
        }
        out.write(data, static_cast<std::streamsize>(size));
        // Flushing brings out errors that buffering would hide, and an earlier failed write still
        // shows in the stream state.
        if (!out.flush()) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

// An empty file gives an empty container; none means that the path is no regular file or could not
// be read.
template <class Container>
std::optional<Container> ReadWhole(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    Container content;
    std::string buffer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    content.assign(buffer.begin(), buffer.end());
    return content;
}

}  // namespace

bool CTFile::Exists(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool CTFile::Delete(const fs::path& path) {
    // fs::remove would also remove an empty folder, so anything but a regular file is turned away
    // first.
    if (!Exists(path)) {
        return false;
    }
    std::error_code ec;
    return fs::remove(path, ec);
}

bool CTFile::Copy(const fs::path& from, const fs::path& to, bool overwrite) {
    std::error_code ec;
    const auto options = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    return fs::copy_file(from, to, options, ec) && !ec;
}

std::optional<std::int64_t> CTFile::GetLastWriteTime(const fs::path& path) {
    std::error_code ec;
    const auto written = fs::last_write_time(path, ec);
    if (ec) {
        return std::nullopt;
    }
    // The file clock may have its own epoch, so the time is moved to the system clock, which
    // counts from 1970.
    const auto system = std::chrono::file_clock::to_sys(written);
    const auto sinceEpoch =
        std::chrono::duration_cast<std::chrono::nanoseconds>(system.time_since_epoch()).count();
    // One tick is 100 ns: a file written one second after the epoch adds 1000000000 / 100 =
    // 10000000 ticks.
    return kUnixEpochTicks + sinceEpoch / 100;
}

std::optional<std::string> CTFile::ReadAllText(const fs::path& path) {
    return ReadWhole<std::string>(path);
}

std::optional<std::vector<std::uint8_t>> CTFile::ReadAllBytes(const fs::path& path) {
    return ReadWhole<std::vector<std::uint8_t>>(path);
}

bool CTFile::WriteAllText(const fs::path& path, std::string_view text) {
    return WriteWhole(path, text.data(), text.size());
}

bool CTFile::WriteAllBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    return WriteWhole(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool CTDirectory::Exists(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool CTDirectory::CreateDirectory(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories answers false for a folder that was already there, so the outcome is
    // judged by looking.
    return Exists(path);
}

bool CTDirectory::Delete(const fs::path& path, bool recursive) {
    if (!Exists(path)) {
        return false;
    }
    std::error_code ec;
    if (recursive) {
        // On an error remove_all returns the largest count, which is above 0, so ec has to be
        // checked as well.
        return fs::remove_all(path, ec) > 0 && !ec;
    }
    return fs::remove(path, ec) && !ec;
}

}  // namespace wumble
