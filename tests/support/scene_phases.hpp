#pragma once

#include "engine/scene/scene.hpp"

namespace wumble::test {

// One frame of `scene` without a runtime, for a test that moves frame time itself: starts,
// updates, routines and end-of-frame routines, then what was destroyed in the frame is released.
// No input, tweens, layout or drawing.
inline void RunScenePhases(engine::Scene& scene) {
    scene.RunStarts();
    scene.RunUpdates();
    scene.RunRoutines();
    scene.RunEndOfFrameRoutines();
    scene.FlushDestroyed();
}

}  // namespace wumble::test
