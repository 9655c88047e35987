/*
 * Native functions, tool functions and start-up Lua text are gathered into function-local static
 * lists at static initialisation, so each registration finds its list built whatever the order in
 * which translation units initialise. The yield guard is a vector of flags used as a stack: Enter
 * pushes 0, RequestYield marks the innermost call, and FinishScriptFunctionCall pops it and
 * decides whether to yield.
 */
#include "engine/core/ScriptFunctionRegistration.h"

#include <lua.hpp>

namespace {
std::vector<unsigned char>& YieldFlags()
{
    static std::vector<unsigned char> flags;
    return flags;
}
} // namespace

ScriptFunctionRegistration::ScriptFunctionRegistration(ScriptNativeFunction function, const char* name)
{
    GetList().push_back({function, name});
}

std::vector<ScriptFunctionRegistration::Entry>& ScriptFunctionRegistration::GetList()
{
    static std::vector<Entry> list;
    return list;
}

ToolFunctionRegistration::ToolFunctionRegistration(ScriptNativeFunction function, const char* name)
{
    GetList().push_back({function, name});
}

std::vector<ScriptFunctionRegistration::Entry>& ToolFunctionRegistration::GetList()
{
    static std::vector<ScriptFunctionRegistration::Entry> list;
    return list;
}

StartupSourceRegistration::StartupSourceRegistration(const char* text)
{
    GetText() += text;
}

std::string& StartupSourceRegistration::GetText()
{
    static std::string text;
    return text;
}

void ScriptCallGuard::Enter()
{
    YieldFlags().push_back(0);
}

void ScriptCallGuard::RequestYield()
{
    if (!YieldFlags().empty())
        YieldFlags().back() = 1;
}

std::size_t ScriptCallGuard::Depth()
{
    return YieldFlags().size();
}

void ScriptCallGuard::UnwindTo(std::size_t depth)
{
    if (YieldFlags().size() > depth)
        YieldFlags().resize(depth);
}

// With an empty guard stack, as when a native was called without Enter, no flag is popped and the
// results are returned without a yield.
int FinishScriptFunctionCall(lua_State* L, int numResults)
{
    unsigned char flag = 0;
    if (!YieldFlags().empty()) {
        flag = YieldFlags().back();
        YieldFlags().pop_back();
    }
    return flag == 1 ? lua_yield(L, numResults) : numResults;
}
