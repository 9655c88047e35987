// A bare Lua state that runs chunks, for the tests of what breaks scripts.

#pragma once

#include "platform/lua/ScriptInterruption.h"

#include <gtest/gtest.h>

#include <string>

#include <lua.hpp>

class LuaChunkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        ScriptInterruption::TrackCoroutines(L);
    }
    void TearDown() override { lua_close(L); }

    // Lua's error message, or empty when the code ran to its end.
    std::string Run(const std::string& code)
    {
        if (luaL_dostring(L, code.c_str()) == 0)
            return std::string();
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        return message;
    }

    lua_State* L = nullptr;
};
