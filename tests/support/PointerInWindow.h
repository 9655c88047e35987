#pragma once

#include "engine/core/Point.h"

// The dummy display never gives the window the pointer, so the main loop's
// look under the pointer finds nothing there. A test that parks the pointer on
// the window says so, and from then on the look finds what lies under it.
template <class App>
class PointerInWindow : public App
{
public:
    using App::App;

    bool pointerInWindow = false;

protected:
    void ResetRollover() override
    {
        if (!pointerInWindow) {
            App::ResetRollover();
            return;
        }
        const Point<int> at = this->GetMousePosition();
        this->ResetRolloverAt(at.x, at.y, true);
    }
};
