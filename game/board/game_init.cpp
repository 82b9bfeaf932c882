#include "game/board/game_init.hpp"

#include "game/board/city_seams.hpp"
#include "game/data/static_data_manager.hpp"

namespace wumble {

void GameInit::Start() {
    CitySeams& seams = CitySeams::Instance();
    seams.Input.multiTouchEnabled(false);
    WumbleStaticDataManager::Instance().Init();
    seams.TaskManager.Init();
}

}  // namespace wumble
