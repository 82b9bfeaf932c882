// The art baker: `wumble-art-baker FOLDER` writes every picture the art code draws into a sprite
// pack in FOLDER. The build runs it whenever the drawing code changes; the program reads the pack
// at start instead of drawing.
#include <iostream>

#include "game/art/art.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: wumble-art-baker FOLDER\n";
        return 2;
    }
    if (!wumble::BakeAllSprites(argv[1])) {
        std::cerr << "wumble-art-baker: the pack in " << argv[1]
                  << " could not be written (see the log)\n";
        return 1;
    }
    return 0;
}
