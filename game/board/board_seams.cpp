/*
 * Holds the process's seams, built on first use, and a non-owning city pointer; null selects the
 * process's own manager.
 */
#include "game/board/board_seams.hpp"

#include "game/board/city_manager.hpp"

namespace wumble {

namespace {
CityManager* g_city = nullptr;
}  // namespace

BoardSeams& BoardSeams::Instance() {
    static BoardSeams seams;
    return seams;
}

CityManager& BoardCity() {
    return g_city != nullptr ? *g_city : CityManager::Instance();
}

void UseBoardCity(CityManager* manager) {
    g_city = manager;
}

}  // namespace wumble
