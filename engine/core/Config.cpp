/*
 * Keeps the engine's settings in Lua tables: ConstConfig for constants, Config_Data for values,
 * and a Config proxy whose metamethods route reads and writes. Each write through the proxy
 * refuses constant keys, runs the value past CheckedSetting through Config_CheckValue, stores it
 * raw, and, when the key has observers, calls back into SignalObservers, which sends each
 * observing EventReceiver a VELK_CONFIGUPDATE event. Observers are stored as light userdata in
 * Config_Metadata[key].observers. The first Config constructed becomes the global one reached by
 * GetConfig, ConfigDataBinder and the signalling callback. Write saves only the entries of
 * Config_Data that serialise, as a LoadConfig call that DoFile reads back.
 */
#include "engine/core/Config.h"

#include "engine/core/CoreHost.h"
#include "engine/core/DataFile.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/LuaSerializer.h"
#include "engine/core/VelkLuaState.h"
#include "platform/lua/LuaFunction.h"
#include "platform/lua/ScriptInterruption.h"

#include <climits>
#include <cstdio>
#include <cmath>
#include <exception>

namespace {

// Set by the first Config constructed or by SetConfig; while it is null, writes from Lua signal
// nobody.
Config* g_Config = nullptr;

// The Lua side of the store: the tables, the proxy's metamethods and the
// observer lists.
const char* const kConfigSupportSource = R"lua(
function InitTables()
    assert(ConstConfig == nil and Config == nil and Config_Data == nil and Config_Metadata == nil)
    ConstConfig = {}
    Config = {}
    Config_Data = {}
    Config_GlobalObservers = {}
    Config_Metadata = {}
    setmetatable(Config, { __newindex = Config_OnNewIndex, __index = Config_OnIndex })
end

function LoadConstConfig(t)
    assert(type(ConstConfig) == "table")
    for k, v in pairs(t) do
        ConstConfig[k] = v
    end
end

function LoadConfig(t)
    assert(type(Config) == "table")
    for k, v in pairs(t) do
        Config[k] = v
    end
end

function WriteConfigHeader()
    io.write("LoadConfig ")
end

-- A stored false stays false; only a missing value falls back to the constant.
function Config_OnIndex(table, key)
    local value = Config_Data[key]
    if value == nil then
        value = ConstConfig[key]
    end
    return value
end

function Config_OnNewIndex(table, key, value)
    if ConstConfig[key] ~= nil then
        error("Cannot overwrite a const config variable", 2)
    end
    value = Config_CheckValue(key, value, rawget(Config_Data, key))
    rawset(Config_Data, key, value)
    local metadata = Config_Metadata[key]
    if metadata ~= nil and metadata.observers ~= nil then
        Config_SignalObservers(key)
    end
end

function Config_AttachObserver(observer, key)
    local metadata = Config_Metadata[key]
    if metadata == nil then
        metadata = {}
        Config_Metadata[key] = metadata
    end
    if metadata.observers == nil then
        metadata.observers = {}
    end
    table.insert(metadata.observers, observer)
end

function Config_DetachObserver(observer, key)
    local metadata = Config_Metadata[key]
    assert(type(metadata) == "table")
    assert(type(metadata.observers) == "table")
    for i, o in ipairs(metadata.observers) do
        if o == observer then
            table.remove(metadata.observers, i)
            break
        end
    end
    if table.getn(metadata.observers) == 0 then
        metadata.observers = nil
    end
end
)lua";

int Script_Config_SignalObservers(lua_State* L)
{
    // lua_tostring also turns a number key into its text; any other key gives null and nothing is
    // signalled.
    const char* key = lua_tostring(L, 1);
    if (g_Config && key)
        g_Config->SignalObservers(key);
    return 0;
}

// ---------------------------------------------------------------- settings the engine relies on

enum class SettingKind { Flag, Percent, Guid };

struct SettingRule
{
    const char* key;
    SettingKind kind;
};

// The settings file is the player's: these are the values the engine reads
// back from it, and what each may hold.
const SettingRule kSettingRules[] = {
    {"full_screen", SettingKind::Flag},           {"use_3d_acceleration", SettingKind::Flag},
    {"music_volume", SettingKind::Percent},       {"sfx_volume", SettingKind::Percent},
    {"current_player_1_guid", SettingKind::Guid},
};

// An exact, linear match over the short table; null for any other key, whose values CheckedSetting
// passes through unchecked.
const SettingRule* FindSettingRule(const std::string& key)
{
    for (const SettingRule& rule : kSettingRules)
        if (key == rule.key)
            return &rule;
    return nullptr;
}

bool IsUsableSetting(SettingKind kind, const LuaObject& value)
{
    switch (kind) {
    case SettingKind::Flag:
        return value.IsBoolean();
    case SettingKind::Percent:
        // Both ends are inclusive, so 0 and 100 pass while 100.5 and NaN fail.
        return value.IsNumber() && std::isfinite(value.GetNumber()) && value.GetNumber() >= 0 &&
               value.GetNumber() <= 100;
    case SettingKind::Guid: {
        if (!value.IsNumber())
            return false;
        const double n = value.GetNumber();
        // The floor test rejects fractions, so 3.5 fails while 3 passes; 0 and negatives fail too.
        return std::isfinite(n) && std::floor(n) == n && n >= 1 && n <= INT_MAX;
    }
    }
    return false;
}

const char* ExpectedSetting(SettingKind kind)
{
    switch (kind) {
    case SettingKind::Flag:
        return "true or false";
    case SettingKind::Percent:
        return "a number from 0 to 100";
    case SettingKind::Guid:
        return "a whole number from 1 to 2147483647";
    }
    return "";
}

int Script_Config_CheckValue(lua_State* L)
{
    LuaState state(L);
    LuaObject key(state, 1);
    LuaObject value(state, 2);
    LuaObject previous(state, 3);
    // Only string keys are checked; any other key's value is passed through as given.
    if (key.IsString())
        value = CheckedSetting(key.GetString(), value, previous);
    // A nil result is pushed as nil, so Config_OnNewIndex rawsets nil and the key leaves
    // Config_Data.
    if (value.IsNil())
        lua_pushnil(L);
    else
        value.Push(state);
    return 1;
}

void AssertGlobalFunction(const LuaObject& value)
{
    if (!value.IsFunction())
        VELK_THROW(Exception, AssertionText("m_LuaState->Stack(-1).IsFunction()"));
}

LuaObject RequireTable(LuaState state, const char* name)
{
    LuaObject table = state.GetGlobal(name);
    if (!table.IsTable())
        VELK_THROW(Exception, AssertionText("m_LuaState->Stack(-1).IsTable()"));
    return table;
}

LuaObject KeyObject(LuaState state, const std::string& key)
{
    LuaObject k;
    // Raw lookups need the key as a Lua string object.
    k.AssignString(state, key);
    return k;
}

// A setting's key as the log names it.
std::string KeyText(const LuaObject& key)
{
    if (key.IsString())
        return "\"" + EscapeLuaString(key.GetString()) + "\"";
    if (key.IsNumber())
        return (boost::format("%1%") % key.GetNumber()).str();
    return std::string("a ") + key.TypeName();
}

// The settings minus those that cannot be written (a coroutine, a table that
// holds itself, one nested too deep): one of those must not cost all the others.
LuaObject SaveableSettings(LuaState state, const LuaObject& data)
{
    LuaObject saveable;
    saveable.AssignNewTable(state);
    // Each key and value is serialised into a throwaway string only to test it; a pair is copied
    // only when both serialise.
    for (LuaTableIterator it(data); it; ++it) {
        try {
            std::string scratch;
            SerializeLuaObjectToString(it.GetKey(), scratch, SERIALIZE_SORTED, state);
            SerializeLuaObjectToString(it.GetValue(), scratch, SERIALIZE_SORTED, state);
        } catch (const Exception& e) {
            // Broken off, not unsaveable: the whole save is abandoned, and says so once.
            if (ScriptInterruption::IsActive())
                throw;
            const std::string reason = AssertionExplanation(e.GetMessage());
            LogWrite("WARNING: The setting %s cannot be saved and was left out: %s\n", KeyText(it.GetKey()).c_str(),
                     reason.c_str());
            continue;
        }
        // A raw set, so the copied values pass no metamethod or check a second time.
        saveable.RawSetObject(it.GetKey(), it.GetValue());
    }
    return saveable;
}

// Removes the receiver from the key's observer list without the script's help.
void DropObserver(LuaState state, EventReceiver* receiver, const std::string& key)
{
    // Raw reads and writes throughout, so none of the script's functions run while a receiver is
    // being removed.
    LuaObject metadata = state.GetGlobal("Config_Metadata").RawGetByObject(KeyObject(state, key));
    LuaObject observers = metadata.RawGetByName("observers");
    if (!observers.IsTable())
        return;
    int n = observers.GetN();
    int kept = 0;
    // The list is packed in place, dropping every entry for the receiver: {A, R, B, R} with n = 4
    // keeps A and B at 1 and 2, then clears 3 and 4.
    for (int i = 1; i <= n; ++i) {
        LuaObject observer = observers[i];
        if (observer.GetLightUserData() != receiver)
            observers.SetObject(++kept, observer);
    }
    for (int i = kept + 1; i <= n; ++i)
        observers.SetNil(i);
    // An emptied list is removed, matching what Config_DetachObserver does.
    if (kept == 0)
        metadata.SetNil("observers");
}

} // namespace

Config* GetConfig()
{
    return g_Config;
}

void SetConfig(Config* config)
{
    g_Config = config;
}

Config::Config(LuaState state) : m_LuaState(state)
{
    VELK_ASSERT(m_LuaState);
    // The support chunk must run first: InitTables and the metamethods it installs are defined by
    // it.
    VelkLuaState::LoadStringA(m_LuaState, kConfigSupportSource, 0, 0);
    m_LuaState.GetGlobals().SetLightUserData("Config_Instance", this);
    // InitTables asserts that none of the tables exist yet, so a second Config on the same Lua
    // state fails here.
    LuaFunction<void>(m_LuaState.GetGlobal("InitTables"))();
    // Registered after the tables exist; the metamethods look these globals up only when a write
    // happens.
    m_LuaState.GetGlobals().Register("Config_SignalObservers", Script_Config_SignalObservers);
    m_LuaState.GetGlobals().Register("Config_CheckValue", Script_Config_CheckValue);
    // Only the first Config becomes global; later ones need SetConfig.
    if (!g_Config)
        g_Config = this;
}

int Config::DoFile(const std::string& path)
{
    DataFileResult result = LoadDataFile(m_LuaState, path, "LoadConfig", m_LuaState.GetGlobal("LoadConfig"));
    // Only a Bad load reports 1; every other result reports 0.
    return result == DataFileResult::Bad ? 1 : 0;
}

Variant Config::Retrieve(const std::string& key)
{
    lua_State* L = m_LuaState.GetCState();
    int top = lua_gettop(L);
    // Constants are looked up before stored values; a value whose Variant is empty counts as
    // absent and the next table is tried.
    for (const char* tableName : {"ConstConfig", "Config_Data"}) {
        LuaObject table = RequireTable(m_LuaState, tableName);
        table.RawGetByObject(KeyObject(m_LuaState, key)).Push();
        Variant value;
        try {
            value = VelkLuaState::GetVariant(m_LuaState, -1);
        } catch (...) {
            // The stack goes back to its starting height on both the throwing and the normal path.
            lua_settop(L, top);
            throw;
        }
        lua_settop(L, top);
        if (!value.IsEmpty())
            return value;
    }
    return Variant();
}

LuaObject Config::GetLuaValue(const std::string& key)
{
    // Raw reads with the constant first; nil when neither table holds the key.
    LuaObject value = m_LuaState.GetGlobal("ConstConfig").RawGetByObject(KeyObject(m_LuaState, key));
    if (value.IsNil())
        value = m_LuaState.GetGlobal("Config_Data").RawGetByObject(KeyObject(m_LuaState, key));
    return value;
}

double Config::GetDouble(const std::string& key)
{
    return GetLuaValue(key).GetNumber();
}

std::string Config::GetString(const std::string& key)
{
    return GetLuaValue(key).GetString();
}

Color Config::GetColor(const std::string& key, const Color& defaultColor)
{
    LuaObject value = GetLuaValue(key);
    if (value.IsNil())
        return defaultColor;
    // Only a missing value falls back to the default; any other value goes to Color's constructor.
    return Color(value);
}

void Config::Store(const std::string& key, const Variant& value)
{
    // The key travels as an argument too, so no key text can break the statement.
    m_LuaState.PushString(key);
    // A Variant type other than bool, double or string becomes nil, so storing it clears the
    // stored value.
    switch (value.GetType()) {
    case Variant::V_BOOL:
        m_LuaState.PushBoolean(value.ToBool());
        break;
    case Variant::V_DOUBLE:
        m_LuaState.PushNumber(value.ToDouble());
        break;
    case Variant::V_STRING:
        m_LuaState.PushString(value.ToString());
        break;
    default:
        m_LuaState.PushNil();
        break;
    }
    // Assigning through Config runs __newindex, so constants are refused and the value is checked
    // and observers are told as for a script write.
    VelkLuaState::LoadStringA(m_LuaState, "local key, value = ... Config[key] = value", 2, 0);
}

void Config::SetValue(const std::string& key, const LuaObject& value)
{
    // The proxy's write, run protected so a refused constant is a ScriptError.
    LuaFunction<void>(m_LuaState.GetGlobal("Config_OnNewIndex"))(m_LuaState.GetGlobal("Config"), key, value);
}

void Config::SetBool(const std::string& key, bool value)
{
    LuaObject v;
    v.AssignBoolean(m_LuaState, value);
    SetValue(key, v);
}

void Config::AttachObserver(EventReceiver* receiver, const std::string& key)
{
    // The receiver goes in as light userdata and is appended each time, so attaching twice lists
    // it twice.
    LuaFunction<void>(m_LuaState.GetGlobal("Config_AttachObserver"))(static_cast<void*>(receiver), key);
}

void Config::DetachObserver(EventReceiver* receiver, const std::string& key)
{
    // The script removes only the first matching entry and asserts that the key has metadata.
    LuaFunction<void>(m_LuaState.GetGlobal("Config_DetachObserver"))(static_cast<void*>(receiver), key);
}

void Config::ForgetObserver(EventReceiver* receiver)
{
    std::vector<std::string> keys;
    for (LuaTableIterator it(m_LuaState.GetGlobal("Config_Metadata")); it; it.Next()) {
        LuaObject observers = it.GetValue()["observers"];
        if (!it.GetKey().IsString() || !observers.IsTable())
            continue;
        int n = observers.GetN();
        // A key is recorded once per occurrence, so a receiver listed twice under one key is
        // detached twice.
        for (int i = 1; i <= n; ++i)
            if (observers[i].GetLightUserData() == receiver)
                keys.push_back(it.GetKey().GetString());
    }
    // A receiver being deleted must leave every list even when the script's
    // detach fails: it would be told of later writes. The first failure is
    // passed on once the lists are clean.
    std::exception_ptr failure;
    for (const std::string& key : keys) {
        try {
            DetachObserver(receiver, key);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
            // The raw removal drops every occurrence under that key, so later detaches for it find
            // nothing left.
            DropObserver(m_LuaState, receiver, key);
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

void Config::SignalObservers(const std::string& key)
{
    LuaObject metadata = m_LuaState.GetGlobal("Config_Metadata").RawGetByObject(KeyObject(m_LuaState, key));
    LuaObject observers = metadata["observers"];
    if (!observers.IsTable())
        return;
    // Collected first: an observer may detach itself while it is told.
    std::vector<EventReceiver*> receivers;
    // The whole table is walked, not just its sequence; entries that are not light userdata are
    // skipped.
    for (LuaTableIterator it(observers); it; it.Next())
        if (it.GetValue().IsLightUserData())
            receivers.push_back(static_cast<EventReceiver*>(it.GetValue().GetLightUserData()));
    for (EventReceiver* receiver : receivers) {
        auto table = std::make_unique<LuaObject>();
        table->AssignNewTable(m_LuaState);
        table->SetString("key", key);
        // Each event carries the current value as GetLuaValue reads it, the constant first.
        table->SetObject("value", GetLuaValue(key));
        // Without a core host the receiver is called directly, before this returns.
        if (GetCoreHost())
            SendEvent(receiver, VELK_CONFIGUPDATE, 0, table.get(), nullptr);
        else
            receiver->OnEvent(MakeEventRecord(VELK_CONFIGUPDATE, 0, table.get(), nullptr));
    }
}

void Config::ApplyMetadata()
{
    LuaObject data = m_LuaState.GetGlobal("Config_Data");
    std::vector<std::string> keys;
    // Keys are gathered first because each signal runs observers that may change Config_Metadata
    // while it would be traversed.
    for (LuaTableIterator it(m_LuaState.GetGlobal("Config_Metadata")); it; it.Next()) {
        if (!it.GetKey().IsString() || !it.GetValue()["observers"].IsTable())
            continue;
        // Only keys holding a stored value in Config_Data are signalled; constants are not.
        if (!data.RawGetByObject(it.GetKey()).IsNil())
            keys.push_back(it.GetKey().GetString());
    }
    for (const std::string& key : keys)
        SignalObservers(key);
}

void Config::Write(const std::string& path)
{
    LogWrite("writing cfg to: %s\n", path.c_str());
    // All four script functions are checked before WriteOutputFile runs, so a missing one fails
    // before the output is opened.
    AssertGlobalFunction(m_LuaState.GetGlobal("OpenOutputFile"));
    LuaObject header = m_LuaState.GetGlobal("WriteConfigHeader");
    AssertGlobalFunction(header);
    LuaObject serialize = m_LuaState.GetGlobal("Serialize");
    AssertGlobalFunction(serialize);
    AssertGlobalFunction(m_LuaState.GetGlobal("CloseOutputFile"));
    LuaObject data = SaveableSettings(m_LuaState, RequireTable(m_LuaState, "Config_Data"));
    // The header writes "LoadConfig " and Serialize writes the table after it, so the file is a
    // LoadConfig call that DoFile passes to the LoadConfig function.
    WriteOutputFile(m_LuaState, path, [&] {
        LuaFunction<void>{header}();
        LuaFunction<void>{serialize}(data);
    });
}

// ---------------------------------------------------------------- checking settings

std::string SettingValueText(const LuaObject& value)
{
    if (value.IsNumber()) {
        const double n = value.GetNumber();
        // As the file would have to say it: Lua has no literal for these.
        if (std::isnan(n))
            return "0/0";
        if (std::isinf(n))
            return n > 0 ? "1/0" : "-1/0";
        char text[64];
        // Whole numbers below 1e18 print without a fraction and others with 17 digits so they read
        // back exactly: 150 gives "150" and 0.1 gives "0.10000000000000001".
        std::snprintf(text, sizeof(text), std::floor(n) == n && std::fabs(n) < 1e18 ? "%.0f" : "%.17g", n);
        return text;
    }
    if (value.IsString())
        return "\"" + EscapeLuaString(value.GetString()) + "\"";
    if (value.IsBoolean())
        return value.GetBoolean() ? "true" : "false";
    return std::string("a ") + value.TypeName();
}

LuaObject CheckedSetting(const std::string& key, const LuaObject& value, const LuaObject& previous)
{
    const SettingRule* rule = FindSettingRule(key);
    // An unknown key, a nil value or a usable value is returned unchanged.
    if (!rule || value.IsNil() || IsUsableSetting(rule->kind, value))
        return value;
    const std::string found = SettingValueText(value);
    // A finite percentage out of range is clamped rather than dropped: 150 becomes 100 and -5
    // becomes 0.
    if (rule->kind == SettingKind::Percent && value.IsNumber() && std::isfinite(value.GetNumber())) {
        LuaObject bound;
        bound.AssignNumber(value.GetState(), value.GetNumber() < 0 ? 0 : 100);
        LogWrite("WARNING: The setting %s = %s is outside 0 to 100; using %s.\n", key.c_str(), found.c_str(),
                 SettingValueText(bound).c_str());
        return bound;
    }
    // Otherwise the previous stored value is kept if it is usable: music_volume = "loud" over a
    // stored 40 stays 40.
    if (IsUsableSetting(rule->kind, previous)) {
        LogWrite("WARNING: The setting %s = %s is not %s; using %s.\n", key.c_str(), found.c_str(),
                 ExpectedSetting(rule->kind), SettingValueText(previous).c_str());
        return previous;
    }
    LogWrite("WARNING: The setting %s = %s is not %s; it was left out.\n", key.c_str(), found.c_str(),
             ExpectedSetting(rule->kind));
    // Nil tells Config_OnNewIndex to store nothing for the key.
    return LuaObject();
}

// ---------------------------------------------------------------- ConfigDataBinder

ConfigDataBinder::ConfigDataBinder(const std::string& key) : m_Key(key)
{
    // Attaches only if a global Config exists when the binder is built.
    if (Config* config = GetConfig())
        config->AttachObserver(this, m_Key);
}

ConfigDataBinder::~ConfigDataBinder()
{
    if (Config* config = GetConfig()) {
        // Failures are logged and not thrown, because this runs from a destructor.
        try {
            config->DetachObserver(this, m_Key);
        } catch (...) {
            LogWrite("WARNING: ConfigDataBinder could not detach from \"%s\": %s\n", m_Key.c_str(),
                     CurrentExceptionMessage().c_str());
        }
    }
}

Variant ConfigDataBinder::Retrieve()
{
    Config* config = GetConfig();
    VELK_ASSERT(config != 0);
    return config->Retrieve(m_Key);
}

bool ConfigDataBinder::OnValueChange(const EventRecord& event)
{
    Config* config = GetConfig();
    // data1 carries the control that changed; nothing is stored when it or the global Config is
    // missing.
    auto* control = static_cast<Object*>(event.user.data1);
    if (config && control)
        config->Store(m_Key, Variant(control->RetrieveProperty("value").GetNumber()));
    return true;
}
