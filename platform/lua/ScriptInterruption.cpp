#include "platform/lua/ScriptInterruption.h"

#include <algorithm>
#include <atomic>

#include <lua.hpp>

namespace {

// How often a watch asks its check, in instructions.
constexpr int kWatchSteps = 1000;
// More than Lua lets C calls nest (LUAI_MAXCCALLS), so every coroutine that
// runs has a place.
constexpr int kMaxRunning = 256;

std::atomic<lua_State*> g_State{nullptr};
// The coroutines resumed and not yet back, outermost first.
std::atomic<lua_State*> g_Running[kMaxRunning];
std::atomic<int> g_Depth{0};
std::atomic<const char*> g_Message{nullptr};
std::atomic<ScriptInterruption::Check> g_Check{nullptr};
std::atomic<int> g_Holds{0};
// A handler that interrupts the main thread while it sets the hooks leaves the
// setting to it and marks it stale, so that they are set again after the flags.
std::atomic<bool> g_Setting{false};
std::atomic<bool> g_Stale{false};
static_assert(std::atomic<lua_State*>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
              std::atomic<int>::is_always_lock_free);

void OnHook(lua_State* L, lua_Debug*);

bool Asked()
{
    return g_Message.load(std::memory_order_relaxed) || g_Check.load(std::memory_order_relaxed);
}

void SetHook(lua_State* L)
{
    if (!L)
        return;
    if (g_Holds.load() == 0 && g_Message.load())
        lua_sethook(L, OnHook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT, 1);
    else if (g_Holds.load() == 0 && g_Check.load())
        lua_sethook(L, OnHook, LUA_MASKCOUNT, kWatchSteps);
    else if (lua_gethook(L) == OnHook)
        lua_sethook(L, nullptr, 0, 0);
}

// Only the innermost runs, but each of the others runs again once the one it
// resumed yields or ends.
void SetHooks()
{
    SetHook(g_State.load());
    const int depth = std::min(g_Depth.load(), kMaxRunning);
    for (int i = 0; i < depth; ++i)
        SetHook(g_Running[i].load());
}

// Sets the hooks after the flags, from the main thread or a handler.
void Refresh()
{
    for (;;) {
        if (g_Setting.exchange(true)) {
            g_Stale = true;
            return;
        }
        g_Stale = false;
        SetHooks();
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
    // Nothing asked any more. This one may be a coroutine that has yielded
    // since, which the hooks are no longer set on.
    lua_sethook(L, nullptr, 0, 0);
}

// ---- coroutine.resume and coroutine.wrap, as Lua's own

enum CoroutineStatus
{
    kRunningCoroutine,
    kSuspendedCoroutine,
    kNormalCoroutine,
    kDeadCoroutine,
};

CoroutineStatus StatusOf(lua_State* L, lua_State* co)
{
    if (L == co)
        return kRunningCoroutine;
    if (lua_status(co) == LUA_YIELD)
        return kSuspendedCoroutine;
    if (lua_status(co) != 0)
        return kDeadCoroutine;
    lua_Debug frame;
    if (lua_getstack(co, 0, &frame) > 0)
        return kNormalCoroutine;  // it resumed the one running
    return lua_gettop(co) == 0 ? kDeadCoroutine : kSuspendedCoroutine;
}

// Resumes co with the top narg values of L and moves what it yields or
// returns onto L, answering how many; or moves its error and answers -1.
int ResumeFrom(lua_State* L, lua_State* co, int narg)
{
    static const char* const kNames[] = {"running", "suspended", "normal", "dead"};
    const CoroutineStatus status = StatusOf(L, co);
    if (!lua_checkstack(co, narg))
        luaL_error(L, "too many arguments to resume");
    if (status != kSuspendedCoroutine) {
        lua_pushfstring(L, "cannot resume %s coroutine", kNames[status]);
        return -1;
    }
    lua_xmove(L, co, narg);
    lua_setlevel(L, co);
    const int result = ScriptInterruption::Resume(co, narg);
    if (result != 0 && result != LUA_YIELD) {
        lua_xmove(co, L, 1);
        return -1;
    }
    const int count = lua_gettop(co);
    if (!lua_checkstack(L, count))
        luaL_error(L, "too many results to resume");
    lua_xmove(co, L, count);
    return count;
}

int CoroutineResume(lua_State* L)
{
    lua_State* co = lua_tothread(L, 1);
    luaL_argcheck(L, co, 1, "coroutine expected");
    const int count = ResumeFrom(L, co, lua_gettop(L) - 1);
    lua_pushboolean(L, count >= 0);
    if (count < 0) {
        lua_insert(L, -2);
        return 2;
    }
    lua_insert(L, -(count + 1));
    return count + 1;
}

int CallWrapped(lua_State* L)
{
    lua_State* co = lua_tothread(L, lua_upvalueindex(1));
    const int count = ResumeFrom(L, co, lua_gettop(L));
    if (count >= 0)
        return count;
    // The error as the caller's, where it called.
    if (lua_isstring(L, -1)) {
        luaL_where(L, 1);
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

int CoroutineWrap(lua_State* L)
{
    luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
    lua_State* co = lua_newthread(L);
    lua_pushvalue(L, 1);
    lua_xmove(L, co, 1);
    lua_pushcclosure(L, CallWrapped, 1);
    return 1;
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

int Resume(lua_State* T, int narg)
{
    // Every resume comes here: no fence and no locked instruction. Only the
    // main thread writes the list, and what reads it besides runs in a signal
    // handler on that thread (Interrupts.h), which needs the compiler's order
    // alone.
    struct Running
    {
        explicit Running(lua_State* T)
        {
            const int depth = g_Depth.load(std::memory_order_relaxed);
            if (depth < kMaxRunning)
                g_Running[depth].store(T, std::memory_order_relaxed);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            g_Depth.store(depth + 1, std::memory_order_relaxed);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            // Asked for before it was known as running: it is hooked now.
            if (Asked())
                Refresh();
        }
        ~Running() { g_Depth.store(g_Depth.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed); }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
    } running(T);
    return lua_resume(T, narg);
}

void TrackCoroutines(lua_State* L)
{
    lua_getglobal(L, "coroutine");
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, CoroutineResume);
        lua_setfield(L, -2, "resume");
        lua_pushcfunction(L, CoroutineWrap);
        lua_setfield(L, -2, "wrap");
    }
    lua_pop(L, 1);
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
