#pragma once

#include <functional>

namespace wumble {

// What the sound and haptic managers read from features in other folders; each member answers
// what the game sees while its owner does not exist. Owners install theirs at start-up.
struct SoundSeams {
    // Experiments: whether the haptic setting is offered (fixed answer: no).
    struct {
        std::function<bool()> HasHaptic = [] { return false; };
    } ABTestHelper;

    static SoundSeams& Instance();
};

}  // namespace wumble
