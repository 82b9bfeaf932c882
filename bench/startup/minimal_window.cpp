// The start-up yardstick: the least an SDL2 + SDL_ttf program does to show a text in a window
// (a window, one text, one present). `minimal_window [--frames N] [--font FILE]` presents N frames
// (default 1) of that text at about 60 per second, then quits. startup.sh starts it and the game
// the same way and compares their start-up, memory and CPU.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    long frames = 1;
    std::string font = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--frames") == 0) {
            frames = std::max(1L, std::strtol(argv[i + 1], nullptr, 10));
        } else if (std::strcmp(argv[i], "--font") == 0) {
            font = argv[i + 1];
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "minimal_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("yardstick", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 450, 800, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer =
        window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
    TTF_Font* face = TTF_OpenFont(font.c_str(), 48);
    if (window == nullptr || renderer == nullptr || face == nullptr) {
        std::fprintf(stderr, "minimal_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface* text = TTF_RenderUTF8_Blended(face, "600", SDL_Color{40, 40, 40, 255});
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, text);
    const SDL_Rect where{20, 20, text->w, text->h};
    SDL_FreeSurface(text);
    for (long frame = 0; frame < frames; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
        }
        const Uint64 start = SDL_GetTicks64();
        SDL_SetRenderDrawColor(renderer, 230, 240, 230, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &where);
        SDL_RenderPresent(renderer);
        const Uint64 spent = SDL_GetTicks64() - start;
        if (frame + 1 < frames && spent < 16) {
            SDL_Delay(static_cast<Uint32>(16 - spent));
        }
    }
    SDL_DestroyTexture(texture);
    TTF_CloseFont(face);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_Quit();
    return 0;
}
