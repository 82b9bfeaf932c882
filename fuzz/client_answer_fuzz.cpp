// The client's reading of server answers: any body is taken as an envelope or refused with a
// reason, for every record the client reads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/json/json.hpp"
#include "game/net/net_request.hpp"
#include "game/net/net_settings.hpp"

namespace {

template <class T>
void Read(std::string_view text) {
    std::string problem;
    if (!wumble::ParseNetResponse<T>(text, &problem) && problem.empty()) {
        __builtin_trap();  // a refused answer is refused for a stated reason
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Read<engine::json::Json>(text);
    Read<wumble::BaseModel>(text);
    Read<wumble::BaseHttpResultModel>(text);
    if (const auto tree = engine::json::ParseJson(text)) {
        (void)engine::json::FromJson<wumble::BaseModel>(*tree);
        (void)engine::json::FromJson<wumble::BaseHttpResultModel>(*tree);
        (void)engine::json::FromJson<wumble::NetSettings>(*tree);
    }
    return 0;
}
