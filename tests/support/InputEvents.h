#pragma once

#include <SDL.h>

#include <cstdint>

// A press (SDL_MOUSEBUTTONDOWN) or a release (SDL_MOUSEBUTTONUP) of a mouse
// button at a point of the window, queued as SDL queues a real one; false when
// SDL's queue did not take it.
inline bool PushMouseButton(std::uint8_t type, int button, int x, int y)
{
    SDL_Event e{};
    e.button.type = type;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.button = static_cast<Uint8>(button);
    e.button.x = static_cast<Uint16>(x);
    e.button.y = static_cast<Uint16>(y);
    return SDL_PushEvent(&e) == 0;
}

// A key going down (SDL_KEYDOWN) or up (SDL_KEYUP) with the modifiers held,
// queued as SDL queues a real one; false when SDL's queue did not take it.
inline bool PushKey(std::uint8_t type, int sym, int modifiers)
{
    SDL_Event e{};
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = static_cast<SDLKey>(sym);
    e.key.keysym.mod = static_cast<SDLMod>(modifiers);
    return SDL_PushEvent(&e) == 0;
}
