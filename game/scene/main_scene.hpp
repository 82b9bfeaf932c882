#pragma once

#include <string_view>

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace wumble::scene {

// Registers the templates of the main scene: the board piece (kHouseTemplate) and the scene
// itself (kMainTemplate). Sprites must be registered first (RegisterAllSprites) for the scene
// to show pictures; without them it shows plain quads.
void RegisterMainSceneTemplates(engine::Scene& scene);

// Registers the templates and instantiates the main scene as a root object named kRootName:
// the top bar (coins, cash, level and experience bar, income), the board of 25 slots with the
// drag layer above it, the box button, the trash, the extra-slot dialog and the Random Rewards
// dialog, with the board's and the ledgers' components.
engine::GameObject& BuildMainScene(engine::Scene& scene);

}  // namespace wumble::scene
