#pragma once

#include <string>
#include <string_view>

namespace wumble {

// The SHA-1 digest of `bytes` as 40 lowercase hexadecimal digits: the file name of a cached
// download, so no outside text ever reaches the file system as a name.
[[nodiscard]] std::string Sha1Hex(std::string_view bytes);

}  // namespace wumble
