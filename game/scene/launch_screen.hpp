#pragma once

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

// The launch page's screen.
namespace wumble::scene {

// Registers the launch page's template (kLaunchTemplate).
void RegisterLaunchTemplate(engine::Scene& scene);

// Instantiates the launch page as a root object named "LaunchPage" over the whole screen: the
// cover with the game's title, the consent text with its two links and the decline button, the
// play button, and the progress bar with its spinner. `coinManager`, when given, is the object
// the page switches on when the launch ends.
engine::GameObject& BuildLaunchPage(engine::Scene& scene, engine::GameObject* coinManager);

}  // namespace wumble::scene
