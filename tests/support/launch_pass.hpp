#pragma once

namespace engine {
class Runtime;
}  // namespace engine

namespace wumble::test {

// The longest a launch is waited for: the bar's longest run with room to spare.
inline constexpr float kLaunchWaitSeconds = 30.0f;

// Gets past the launch page of `runtime`'s scene as a player does: taps its play button through
// the pointer when the consent is asked for, then steps frames of 1/60 s until the launch has
// ended (at most kLaunchWaitSeconds). True when it ended; without a launch page, false.
bool PassLaunchPage(engine::Runtime& runtime);

}  // namespace wumble::test
