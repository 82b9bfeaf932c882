#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {
class Runtime;
namespace console {
class CommandRegistry;
}
}  // namespace engine

namespace wumble::scene {

// What a console command of the board answers: ok with its fields, or an error message.
struct ConsoleAnswer {
    bool ok = true;
    std::string error;
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
};

// The board's members of the console's `state`: cityName, city, coins, cash, income, level, xp,
// allXP, gridLevel, slots, spawner, labels, dialog and screens (the screens open over the board,
// the top one first; whether the TV is shown; whether the free auto-merge is ready; the home
// buttons whose red dot shows).
void AddBoardState(nlohmann::ordered_json& state);
// The same members as providers that name what they write, so that a query of a few members
// (`state coins slots`) writes neither the city record nor the labels.
void RegisterBoardState(engine::console::CommandRegistry& commands);

// `drag A B`: drags the piece of slot A onto slot B ("trash" for the trash), pressing, moving in
// steps over several frames and releasing, then runs frames until the board is no longer busy.
[[nodiscard]] ConsoleAnswer DragCommand(engine::Runtime& runtime, std::string_view from,
                                        std::string_view to);
// `tapslot N`: taps slot N (its piece when it has one).
[[nodiscard]] ConsoleAnswer TapSlotCommand(engine::Runtime& runtime, std::string_view slot);

}  // namespace wumble::scene
