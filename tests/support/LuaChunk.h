// Runs a chunk on a bare Lua state, for the tests of what breaks scripts.

#pragma once

#include <string>

#include <lua.hpp>

// Lua's error message, or empty when the code ran to its end.
inline std::string RunChunk(lua_State* L, const std::string& code)
{
    if (luaL_dostring(L, code.c_str()) == 0)
        return std::string();
    std::string message = lua_tostring(L, -1);
    lua_pop(L, 1);
    return message;
}

inline bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
