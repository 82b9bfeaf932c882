#pragma once

#include <string_view>

namespace engine {
class GameObject;
class Scene;
class TweenManager;
}  // namespace engine

namespace app {

// A small scene of the program's own, shown until the game's main scene takes its place: a
// title text, a tinted picture drawn by code, a ring whose radial fill a tween animates, and a
// button whose clicks a label counts. Built through the template "Demo"; its objects are found
// by the paths below.
inline constexpr std::string_view kDemoTemplate = "Demo";
inline constexpr std::string_view kDemoButtonPath = "Demo/Button";
inline constexpr std::string_view kDemoCounterPath = "Demo/Counter";
inline constexpr std::string_view kDemoRingPath = "Demo/Ring";

// Registers the template in the scene. The ring's tween runs on `tweens`, which must outlive the
// template's instances.
void RegisterDemoTemplate(engine::Scene& scene, engine::TweenManager& tweens);

// Registers the template and instantiates it as a scene root.
engine::GameObject& BuildDemoScene(engine::Scene& scene, engine::TweenManager& tweens);

}  // namespace app
