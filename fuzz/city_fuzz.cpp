// The saved city reader: any text reads as a city or as none, and a city read once writes a text
// that reads back as the same city.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/board/city.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto city = wumble::CityFromJson(text);
    if (!city) {
        return 0;
    }
    wumble::GrowBuildingGot(*city);
    const std::string written = wumble::CityToJson(*city);
    const auto again = wumble::CityFromJson(written);
    if (!again || wumble::CityToJson(*again) != written) {
        __builtin_trap();  // what the game writes it must read back unchanged
    }
    return 0;
}
