#include "platform/lua/ScriptInterruption.h"

#include <atomic>

#include <lua.hpp>

namespace {

// How often a watch asks its check, in instructions.
constexpr int kWatchSteps = 1000;

std::atomic<lua_State*> g_State{nullptr};
std::atomic<const char*> g_Message{nullptr};
std::atomic<ScriptInterruption::Check> g_Check{nullptr};
std::atomic<int> g_Holds{0};
// A handler that interrupts the main thread while it sets the hook leaves the
// setting to it and marks it stale, so that it is set again after the flags.
std::atomic<bool> g_Setting{false};
std::atomic<bool> g_Stale{false};
static_assert(std::atomic<lua_State*>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
              std::atomic<int>::is_always_lock_free);

void OnHook(lua_State* L, lua_Debug*);

void SetHook()
{
    lua_State* L = g_State.load();
    if (!L)
        return;
    if (g_Holds.load() == 0 && g_Message.load())
        lua_sethook(L, OnHook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT, 1);
    else if (g_Holds.load() == 0 && g_Check.load())
        lua_sethook(L, OnHook, LUA_MASKCOUNT, kWatchSteps);
    else if (lua_gethook(L) == OnHook)
        lua_sethook(L, nullptr, 0, 0);
}

// Sets the hook after the flags, from the main thread or a handler.
void Refresh()
{
    for (;;) {
        if (g_Setting.exchange(true)) {
            g_Stale = true;
            return;
        }
        g_Stale = false;
        SetHook();
        g_Setting = false;
        if (!g_Stale.load())
            return;
    }
}

void OnHook(lua_State* L, lua_Debug*)
{
    if (g_Holds.load() > 0) {
        Refresh();
        return;
    }
    if (const char* message = g_Message.load())
        luaL_error(L, "%s", message);
    if (ScriptInterruption::Check check = g_Check.load()) {
        if (const char* message = check()) {
            ScriptInterruption::Start(message);
            luaL_error(L, "%s", message);
        }
        return;
    }
    // Nothing asked any more. A coroutine made while the hook was set has a copy of its own.
    if (L != g_State.load())
        lua_sethook(L, nullptr, 0, 0);
    else
        Refresh();
}

} // namespace

namespace ScriptInterruption {

void Attach(lua_State* L)
{
    g_Message = nullptr;
    g_Check = nullptr;
    Refresh();
    g_State = L;
}

void Start(const char* message)
{
    g_Message = message;
    Refresh();
}

void Stop()
{
    g_Message = nullptr;
    Refresh();
}

bool IsActive()
{
    return g_Message.load() != nullptr;
}

void Watch(Check check)
{
    g_Check = check;
    Refresh();
}

void Unwatch()
{
    g_Check = nullptr;
    Refresh();
}

Hold::Hold()
{
    ++g_Holds;
    Refresh();
}

Hold::~Hold()
{
    --g_Holds;
    Refresh();
}

} // namespace ScriptInterruption
