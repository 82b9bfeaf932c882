/*
 * Holds the process's one UISeams, built with its defaults on first use.
 */
#include "game/ui/ui_seams.hpp"

namespace wumble {

UISeams& UISeams::Instance() {
    static UISeams seams;
    return seams;
}

}  // namespace wumble
