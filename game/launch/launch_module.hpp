#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace engine {
class Runtime;
}  // namespace engine

namespace wumble {

class GameContext;

// The launch folder's entry point: the system browser (the desktop's handler with the addresses
// of "links.json" in the data folder) as the WebPages provider, the `state` member "launch" and
// the console's `launch wait`. The launch page itself is built by the scene (its template
// "LaunchPage").
void InstallLaunch(GameContext& context);

namespace launch {

// The `state` member "launch": {"shown":…,"consentNeeded":…,"progress":0..1,"ended":…}; null
// while no launch page exists.
void AddLaunchState(nlohmann::ordered_json& state);

// The console's `launch wait`: runs frames of `runtime` until the launch page has ended. While the
// bar has run and only the resource information is awaited, it runs no frames (game time stands)
// and gives the workers real time instead, handing their results to the main thread as the frame
// loop does, for at most kAnswerWaitMs in all. Answers {"ended":true,"time":T}; an error while
// the page asks for consent, when there is no page or when it did not end.
inline constexpr int kAnswerWaitMs = 60'000;
nlohmann::ordered_json WaitForLaunchEnd(engine::Runtime& runtime, std::string* error);

}  // namespace launch

}  // namespace wumble
