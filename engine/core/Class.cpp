/*
 * Keeps the registry of scriptable classes and the property records each class owns, and builds
 * objects from Lua parameter tables. Statically constructed ClassRegistration entries queue class
 * descriptions; InitializeClasses turns them into Class records, each of which registers itself
 * with the ClassManager singleton, links each class to its parent by name and runs the hooks from
 * each root down. Each class also gets a Lua entry in the global "Classes" table, holding its
 * address as light userdata, which GetClass reads back. InstantiateObject finds a class from a
 * parameter table, directly or through the Lua resource search, and calls that class's
 * instantiator.
 */
#include "engine/core/Class.h"

#include "engine/core/CoreHost.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/LuaSerializer.h"
#include "engine/core/Object.h"
#include "engine/core/ScriptFunctionRegistration.h"
#include "engine/core/VelkLuaState.h"
#include "platform/lua/LuaFunction.h"

// ---------------------------------------------------------------- PropertyAccessor

namespace {

PropertyAccessor* MakeAccessor(uint32_t kind, const std::string& name)
{
    // The caller owns the new record; RegisterPropertyGetter and RegisterPropertySetter take that
    // ownership.
    auto* accessor = new PropertyAccessor;
    accessor->kind = kind;
    accessor->name = name;
    return accessor;
}

} // namespace

PropertyAccessor* PropertyAccessor::CreateMemberSetter(SetterFunction setter, const std::string& name)
{
    PropertyAccessor* accessor = MakeAccessor(PROPERTY_SETTER, name);
    accessor->setter = std::move(setter);
    return accessor;
}

PropertyAccessor* PropertyAccessor::CreateScriptFunctionSetter(const std::string& name)
{
    // A script method's setter carries only its name: the PROPERTY_LOCKED kind is all that decides
    // how a write is treated.
    return MakeAccessor(PROPERTY_LOCKED, name);
}

PropertyAccessor* PropertyAccessor::CreateScriptFunctionGetter(const std::string& name, lua_CFunction function)
{
    PropertyAccessor* accessor = MakeAccessor(PROPERTY_SCRIPT_FUNCTION, name);
    accessor->scriptFunction = function;
    return accessor;
}

PropertyAccessor* MakeNamedProperty(const std::string& name)
{
    return MakeAccessor(PROPERTY_NAMED, name);
}

PropertyAccessor* CreateNamedAccessor(const std::string& name)
{
    return MakeAccessor(PROPERTY_STORED, name);
}

PropertyAccessor* CreatePropertyAccessor(uint32_t valueType, PropertyAccessor::MemberAddress member,
                                         const std::string& name)
{
    PropertyAccessor* accessor = MakeAccessor(PROPERTY_MEMBER, name);
    accessor->valueType = valueType;
    accessor->memberAddress = std::move(member);
    return accessor;
}

PropertyAccessor* CreateIgnoredAccessor(const std::string& name)
{
    return MakeAccessor(PROPERTY_IGNORED, name);
}

PropertyAccessor* MakeUnnamedProperty()
{
    // One default-constructed record, so its kind is PROPERTY_UNNAMED and its name is empty; it is
    // handed out for every name no class registered and is owned by no class, so callers must not
    // delete or alter it.
    static PropertyAccessor unnamed;
    return &unnamed;
}

// ---------------------------------------------------------------- Class

Class::Class(const std::string& name, const std::string& parentName, Hook hook, Instantiator instantiator)
    : m_Name(name), m_ParentName(parentName), m_Hook(hook), m_InstantiatorFunction(instantiator)
{
    // Constructing a Class adds it to the manager's list and to "Classes"; the manager deletes
    // every such class in its destructor, so a Class must be allocated with new and never deleted
    // elsewhere.
    ClassManager::GetInstance()->RegisterClassA(this);
}

Class::~Class() = default;

void Class::RegisterPropertyGetter(PropertyAccessor* accessor)
{
    // Ownership is taken before the duplicate check so the record is freed on every exit;
    // propertyName refers into the record, which stays alive inside the map once emplaced.
    std::unique_ptr<PropertyAccessor> owned(accessor);
    const std::string& propertyName = accessor->name;
    VELK_ASSERT_MSG(m_PropertyGetters.find(propertyName) == m_PropertyGetters.end(),
                    (boost::format("An attempt was made to register two property getters with the same name in the "
                                   "same class.\nclass = %1%\nproperty name = %2%") %
                     m_Name % propertyName)
                        .str());
    m_PropertyGetters.emplace(propertyName, std::move(owned));
}

void Class::RegisterPropertySetter(PropertyAccessor* accessor)
{
    std::unique_ptr<PropertyAccessor> owned(accessor);
    const std::string& propertyName = accessor->name;
    VELK_ASSERT_MSG(m_PropertySetters.find(propertyName) == m_PropertySetters.end(),
                    (boost::format("An attempt was made to register two property setters with the same name in the "
                                   "same class.\nclass = %1%\nproperty name = %2%") %
                     m_Name % propertyName)
                        .str());
    m_PropertySetters.emplace(propertyName, std::move(owned));
}

PropertyAccessor* Class::FindPropertyGetter(const std::string& name) const
{
    // The search goes from this class up the parent chain and the first match wins, so a subclass
    // record shadows an ancestor's record of the same name; the result is never null.
    for (const Class* c = this; c; c = c->m_Parent) {
        auto it = c->m_PropertyGetters.find(name);
        if (it != c->m_PropertyGetters.end())
            return it->second.get();
    }
    return MakeUnnamedProperty();
}

PropertyAccessor* Class::FindPropertySetter(const std::string& name) const
{
    for (const Class* c = this; c; c = c->m_Parent) {
        auto it = c->m_PropertySetters.find(name);
        if (it != c->m_PropertySetters.end())
            return it->second.get();
    }
    return MakeUnnamedProperty();
}

void Class::AddSubClass(Class* subClass)
{
    // Guards against adding a class that already lies in this subtree, which would make IsA and
    // the hook walk revisit it.
    VELK_ASSERT(IsA(subClass) == false);
    m_SubClasses.push_back(subClass);
}

bool Class::IsA(const Class* other) const
{
    // A null class is never a match.
    return other && IsA(other->m_Name);
}

bool Class::IsA(const std::string& name) const
{
    if (name == m_Name)
        return true;
    // The search goes down through the subclasses, so A.IsA(B) holds when B is A or a descendant
    // of A, not an ancestor.
    for (const Class* sub : m_SubClasses)
        if (sub->IsA(name))
            return true;
    return false;
}

Object* Class::Instantiate(const LuaObject& params)
{
    // Only a class registered with an instantiator can be built; CanInstantiate reports the same
    // test.
    VELK_ASSERT_MSG(m_InstantiatorFunction != 0,
                    (boost::format("Classes of type \"%1%\" cannot be instantiated.") % m_Name).str());
    return m_InstantiatorFunction(params);
}

Object* Class::GetDefaultInstance()
{
    // The empty table lives in the object Lua state, so the instantiator sees no parameters; the
    // caller owns the returned object.
    LuaObject empty;
    empty.AssignNewTable(ObjectLuaState());
    return Instantiate(empty);
}

// ---------------------------------------------------------------- registration list

ClassRegistration::ClassRegistration(const char* name, const char* parentName, Class::Hook hook,
                                     Class::Instantiator instantiator, Class** slot)
{
    // Runs during static initialisation; only the description is queued, and the Class itself is
    // made later by InitializeClasses.
    GetList().push_back({name, parentName, hook, instantiator, slot});
}

std::vector<ClassRegistration::Entry>& ClassRegistration::GetList()
{
    // A function-local static is built on first use, so registrations from other files' static
    // initialisers never meet an unconstructed list.
    static std::vector<Entry> list;
    return list;
}

ToolClassHookRegistration::ToolClassHookRegistration(const char* className, Class::Hook hook)
{
    GetList().push_back({className, hook});
}

std::vector<ToolClassHookRegistration::Entry>& ToolClassHookRegistration::GetList()
{
    static std::vector<Entry> list;
    return list;
}

// ---------------------------------------------------------------- ClassManager

namespace {

// Created lazily by GetInstance and reset by DestroyInstance, so a later GetInstance builds a
// fresh manager.
ClassManager* g_ClassManager = nullptr;

int Script_CanInstantiate(lua_State* L)
{
    // Called as Classes[name]:canInstantiate().
    lua_getfield(L, 1, "instance");
    // Argument 1 is the class's entry in "Classes", reached through the method-call colon; a
    // missing or non-userdata "instance" gives a null pointer and so false.
    auto* c = static_cast<Class*>(lua_touserdata(L, -1));
    lua_pushboolean(L, c && c->CanInstantiate());
    return 1;
}

} // namespace

ClassManager* ClassManager::GetInstance()
{
    if (!g_ClassManager)
        g_ClassManager = new ClassManager();
    return g_ClassManager;
}

void ClassManager::DestroyInstance()
{
    delete g_ClassManager;
    g_ClassManager = nullptr;
}

ClassManager::ClassManager()
{
    LuaState state = ObjectLuaState();
    m_ClassTable.AssignNewTable(state);
    state.GetGlobals().SetObject("Classes", m_ClassTable);
}

ClassManager::~ClassManager()
{
    // Slots are cleared before the classes are deleted so that a later InitializeClasses builds
    // new records instead of keeping pointers to freed ones.
    for (const ClassRegistration::Entry& entry : ClassRegistration::GetList())
        if (entry.slot)
            *entry.slot = nullptr;
    for (Class* c : m_Classes)
        delete c;
    // Lua errors while clearing the global are logged, not thrown, because this runs from a
    // destructor.
    try {
        LuaState state = m_ClassTable.GetState();
        if (state)
            state.GetGlobals().SetNil("Classes");
    } catch (...) {
        LogWrite("WARNING: ClassManager::~ClassManager: %s\n", CurrentExceptionMessage().c_str());
    }
}

void ClassManager::RegisterClassA(Class* classObject)
{
    const std::string& className = classObject->GetName();
    // The Lua table, not m_Classes, is the duplicate check: a second class of one name fails here
    // before any state changes.
    VELK_ASSERT_MSG(m_ClassTable.GetByName(className.c_str()).IsNil(),
                    (boost::format("\"%1%\" has already been registered with the ClassManager.") % className).str());
    LuaObject entry = m_ClassTable.CreateTable(className.c_str());
    entry.SetLightUserData("instance", classObject);
    // Lets scripts call Classes[name]:canInstantiate().
    entry.Register("canInstantiate", Script_CanInstantiate);
    classObject->GetLuaClassTable() = entry;
    m_Classes.push_back(classObject);
}

Class* ClassManager::GetClass(const std::string& name, bool quiet)
{
    LuaObject classObject = m_ClassTable.GetByName(name.c_str());
    // A quiet lookup returns null for a missing entry or a missing instance; otherwise a missing
    // entry throws ClassNotFoundException and a missing instance fails the assertion.
    if (!classObject.IsTable() && quiet)
        return nullptr;
    VELK_ASSERT_THROW(ClassNotFoundException, classObject.IsTable(),
                      (boost::format("Could not find class with name \"%1%\"") % name).str());
    if (!classObject.GetByName("instance").IsUserData() && quiet)
        return nullptr;
    VELK_ASSERT_MSG(classObject.GetByName("instance").IsUserData(),
                    (boost::format("Could not find class instance with name \"%1%\"") % name).str());
    return static_cast<Class*>(classObject.GetByName("instance").GetUserData());
}

void ClassManager::InitializeClasses()
{
    // A slot that already holds a class is left alone, so calling this again does not create
    // duplicates, which RegisterClassA would reject.
    for (const ClassRegistration::Entry& entry : ClassRegistration::GetList())
        if (!*entry.slot)
            *entry.slot = new Class(entry.name, entry.parentName, entry.hook, entry.instantiator);

    for (Class* c : m_Classes) {
        // The parent name "NULL" marks a root; a class whose parent is already set is skipped, so
        // a second call does not add it as a subclass twice. A parent name that no class has
        // throws.
        if (!c->GetParent() && c->GetParentName() != "NULL") {
            Class* parent = GetClass(c->GetParentName(), false);
            c->SetParent(parent);
            parent->AddSubClass(c);
        }
    }
    // Hooks run from each root down, parents before children.
    std::function<void(Class*)> runHooks = [&](Class* c) {
        // The hook runs before the recursion, so a parent's property records exist before any
        // child's hook runs.
        if (c->GetHook())
            c->GetHook()(c);
        for (Class* sub : c->GetSubClasses())
            runHooks(sub);
    };
    // Starting only from parentless classes reaches each linked class once, through its parent's
    // subclass list.
    for (Class* c : m_Classes)
        if (!c->GetParent())
            runHooks(c);
}

void ClassManager::InitializeToolHooks()
{
    // A name registered twice is an assertion: the hooks run once per registry.
    if (m_ToolHooksRun)
        return;
    m_ToolHooksRun = true;
    // An unknown class name throws, since the lookup is not quiet.
    for (const ToolClassHookRegistration::Entry& entry : ToolClassHookRegistration::GetList())
        entry.hook(GetClass(entry.className, false));
}

Class* ClassManager::FindClass(const LuaObject& params)
{
    LuaObject own = params.GetByName("class");
    // An explicit string "class" field wins outright and is not searched for in resources.
    if (own.IsString())
        return GetClass(own.GetString(), false);
    LuaObject search = ObjectLuaState().GetGlobal("findKeysInResourceTree");
    LuaObject found = LuaFunction<LuaObject>(search)("class", params);
    // A non-table result counts as no match; otherwise the class name is the last entry, so a
    // result such as {"Object", "Actor"} gives n = 2 and the class "Actor".
    int n = found.IsTable() ? found.GetN() : 0;
    if (n == 0)
        return nullptr;
    LuaObject searchResult = found;
    VELK_ASSERT(searchResult.GetByIndex(n).IsString());
    return GetClass(searchResult.GetByIndex(n).GetString(), false);
}

Object* ClassManager::InstantiateObject(const LuaObject& paramTable)
{
    VELK_ASSERT(paramTable.IsTable());
    Class* c = FindClass(paramTable);
    if (c)
        return c->Instantiate(paramTable);
    // The failing table is serialised into the log before the assertion so the missing class can
    // be traced.
    std::string text;
    SerializeLuaObjectToString(paramTable, text);
    Log(0, "Failed to find a class in:\n%s", text.c_str());
    VELK_ASSERT_MSG(c != 0, "Could not find a class in the parameter table.");
    return nullptr;
}

Object* ClassManager::InstantiateObjectFromResource(const std::string& resourceName)
{
    // The resource must be a table; its table becomes the parameter table.
    CoreHost::ResourceEntry entry = RequireCoreHost().AcquireResource(resourceName);
    VELK_ASSERT_MSG(entry.type == RESOURCE_TABLE,
                    (boost::format("The resource, \"%1%\", is not a table.") % resourceName).str());
    return InstantiateObject(entry.table);
}

int ClassManager::InstantiateObjects(const LuaObject& paramTables, std::vector<Object*>& objects, LuaObject* keyTable)
{
    VELK_ASSERT(paramTables.IsTable());
    int created = 0;
    // Values that are not tables are skipped without being counted.
    for (LuaTableIterator it(paramTables); it; it.Next()) {
        if (!it.GetValue().IsTable())
            continue;
        objects.push_back(InstantiateObject(it.GetValue()));
        ++created;
        if (keyTable) {
            // keyTable gets one entry per object, indexed 1, 2, 3 in creation order, each holding
            // the source key; with {a = {...}, 7, b = {...}} only the two table values are built
            // and 7 leaves no entry.
            LuaObject keyEntry = keyTable->CreateTable(created);
            keyEntry.SetObject("key", it.GetKey());
        }
    }
    return created;
}

void RegisterScriptMethod(Class* c, const char* name, lua_CFunction function)
{
    // The getter returns the C function; the setter is the locked record, so each name needs both
    // maps.
    c->RegisterPropertyGetter(PropertyAccessor::CreateScriptFunctionGetter(name, function));
    c->RegisterPropertySetter(PropertyAccessor::CreateScriptFunctionSetter(name));
}

void RegisterMemberProperty(Class* c, uint32_t valueType, PropertyAccessor::MemberAddress member, const char* name)
{
    c->RegisterPropertyGetter(CreatePropertyAccessor(valueType, member, name));
    // The getter copies the address function and only the setter takes the moved one, so the
    // getter's copy is made first.
    c->RegisterPropertySetter(CreatePropertyAccessor(valueType, std::move(member), name));
}

void StoreClassDefaults(Class* classObject)
{
    // The default instance is deleted when this returns; only its stored properties are kept.
    std::unique_ptr<Object> instance(classObject->GetDefaultInstance());
    LuaObject defaults;
    defaults.AssignNewTable(ObjectLuaState());
    instance->StoreClassAndName(defaults);
    // "class" is removed so that the defaults hold only property values.
    defaults.SetNil("class");
    classObject->GetLuaClassTable().SetObject("defaults", defaults);
}

// ---------------------------------------------------------------- script functions

namespace {

void PrintClass(const Class* c, const std::string& indent)
{
    LogWrite("%s%s\n", indent.c_str(), c->GetName().c_str());
    for (const Class* sub : c->GetSubClasses())
        PrintClass(sub, indent + "    ");
}

int Script_PrintClassTree(lua_State*)
{
    // A quiet lookup, so nothing is printed when no "Object" root class exists.
    if (Class* root = ClassManager::GetInstance()->GetClass("Object", true))
        PrintClass(root, "");
    return 0;
}

int Script_getPropertiesFromClassAndResourceNames(lua_State* L)
{
    LuaState state(L);
    LuaObject params;
    params.AssignNewTable(state);
    // Argument 1 is the class and argument 2 the resources, placed where InstantiateObject and the
    // resource search look for them.
    params.SetObject("class", LuaObject(state, 1));
    params.SetObject("resources", LuaObject(state, 2));
    LuaObject debug = state.GetGlobal("DebugPropertyReducer");
    // Logs only when the global DebugPropertyReducer is exactly true.
    if (debug.IsBoolean() && debug.GetBoolean()) {
        std::string text;
        SerializeLuaObjectToString(params, text);
        LogWrite("applying properties to dummy object = %s\n", text.c_str());
    }
    std::unique_ptr<Object> object(ClassManager::GetInstance()->InstantiateObject(params));
    LuaObject result;
    result.AssignNewTable(state);
    object->StoreClassAndName(result);
    // The temporary object is destroyed before the result is pushed; only its stored class and
    // properties are returned.
    object.reset();
    result.Push(state);
    return 1;
}

// Static registration objects expose both functions to scripts under these names.
ScriptFunctionRegistration s_PrintClassTree(Script_PrintClassTree, "PrintClassTree");
ScriptFunctionRegistration s_getProperties(Script_getPropertiesFromClassAndResourceNames,
                                           "getPropertiesFromClassAndResourceNames");

} // namespace
