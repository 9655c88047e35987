#pragma once

#include "engine/core/DataFile.h"
#include "engine/core/VelkLuaState.h"

#include <string>

// A disk that fails the writes under a folder until this goes. The scripts
// reach the fault through a tool function, which the state is given first, as
// the program's tools are.
class ScopedWriteFault
{
public:
    explicit ScopedWriteFault(LuaState state) { VelkLuaState::RegisterToolFunctions(state); }
    ~ScopedWriteFault() { SetWriteFault("", 0); }
    ScopedWriteFault(const ScopedWriteFault&) = delete;
    ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;

    void Set(const std::string& folder, int error) { SetWriteFault(folder, error); }
};
