// The content baker: `wumble-content-baker FOLDER` draws the pictures our game server hands out
// as remote resources and writes them, with the resource information that lists them, into
// FOLDER. The build runs it whenever the drawing code changes; the server serves the folder.
#include <iostream>

#include "game/art/content_art.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: wumble-content-baker FOLDER\n";
        return 2;
    }
    if (!wumble::BakeServerContent(argv[1])) {
        std::cerr << "wumble-content-baker: the content in " << argv[1]
                  << " could not be written (see the log)\n";
        return 1;
    }
    return 0;
}
