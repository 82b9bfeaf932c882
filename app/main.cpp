/*
 * Parses the command line into either an exit code or options, and starts the game only with
 * options.
 */
#include <iostream>
#include <variant>

#include "app/command_line.hpp"
#include "app/game_hooks.hpp"
#include "app/wumble_app.hpp"

int main(int argc, char** argv) {
    auto parsed = app::ParseCommandLine(argc, argv, std::cout, std::cerr);
    // An int ends the process here, before RunWumble prepares folders or opens a window.
    if (const int* exitCode = std::get_if<int>(&parsed)) {
        return *exitCode;
    }
    return app::RunWumble(std::get<app::Options>(parsed), std::cout, std::cerr, app::GameHooks());
}
