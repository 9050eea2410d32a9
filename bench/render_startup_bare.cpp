// Baseline for start-up: a bare SDL program that opens a window, presents one frame and exits;
// with a number argument it presents that many frames (the memory pair in a real window), and
// with "picture" after it each of those frames also draws one 100 x 100 picture scaled up by
// half: the smallest program whose GL driver compiles a textured shader, which a game cannot
// avoid (llvmpipe copies a picture drawn at its own size without one).
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1;
    const bool picture = argc > 2 && std::strcmp(argv[2], "picture") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540,
                                     1170, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w) return 1;
    SDL_Renderer* r =
        SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    if (!r) return 1;
    SDL_Texture* tex = nullptr;
    if (picture) {
        constexpr int kSide = 100;
        std::vector<Uint32> pixels(kSide * kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                pixels[y * kSide + x] =
                    0xff000000u | Uint32(x * 2) << 16 | Uint32(y * 2) << 8 | Uint32((x + y) & 0xff);
        tex =
            SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
        if (!tex || SDL_UpdateTexture(tex, nullptr, pixels.data(), kSide * 4) != 0) return 1;
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    }
    for (long f = 0; f < (frames > 0 ? frames : 1); ++f) {
        SDL_SetRenderDrawColor(r, 30, 40, static_cast<Uint8>(80 + f % 2), 255);
        SDL_RenderClear(r);
        if (tex) {
            const SDL_Rect dst{int(f % 200), 100, 150, 150};
            SDL_RenderCopy(r, tex, nullptr, &dst);
        }
        SDL_RenderPresent(r);
    }
    if (tex) SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
