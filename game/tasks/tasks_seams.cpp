/*
 * Holds the process's single TasksSeams, built on first use.
 */
#include "game/tasks/tasks_seams.hpp"

namespace wumble {

TasksSeams& TasksSeams::Instance() {
    static TasksSeams seams;
    return seams;
}

}  // namespace wumble
