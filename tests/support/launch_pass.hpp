#pragma once

namespace engine {
class Runtime;
}  // namespace engine

namespace wumble::test {

// Gets past the launch page of `runtime`'s scene as a player does: taps its play button through
// the pointer when the consent is asked for, then runs the bar and waits for the resource
// information as the console's `launch wait` does. True when it ended; without a launch page,
// false.
bool PassLaunchPage(engine::Runtime& runtime);

}  // namespace wumble::test
