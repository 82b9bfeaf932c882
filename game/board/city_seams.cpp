/*
 * Keeps a single, changeable set of hooks, built on first use.
 */
#include "game/board/city_seams.hpp"

namespace wumble {

CitySeams& CitySeams::Instance() {
    static CitySeams seams;
    return seams;
}

}  // namespace wumble
