#include "game/board/game_init.hpp"

#include "game/data/static_data_manager.hpp"
#include "game/services/service.hpp"
#include "game/services/tasks.hpp"

namespace wumble {

void GameInit::Start() {
    // Multi-touch stays off: the engine routes one pointer.
    WumbleStaticDataManager::Instance().Init();
    Service<Tasks>::Get().Init();
}

}  // namespace wumble
