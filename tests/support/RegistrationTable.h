#pragma once

#include "engine/core/Class.h"
#include "engine/core/ScriptFunctionRegistration.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// One row of a table of registered classes: the class, its parent's name and
// what its own hook declares. Rows whose hook belongs to another area's
// class say so, and only their name and parent are checked.
struct RegisteredClassRow
{
    const char* name;
    const char* parent;
    std::vector<std::string> properties;
    std::vector<std::string> methods;
    bool ownHookElsewhere = false;
};

// The names a class's own hook declares, read or written.
inline std::set<std::string> OwnDeclaredNames(const Class& c)
{
    std::set<std::string> names;
    for (const auto& [name, accessor] : c.GetOwnPropertyGetters())
        names.insert(name);
    for (const auto& [name, accessor] : c.GetOwnPropertySetters())
        names.insert(name);
    return names;
}

// The row against the registry: the class and its parent are there, its hook
// declares the row's names and, of others, only those named `beside`, the
// properties can be written (and, where they can be read, are no methods),
// and the methods are script functions that refuse assignment.
inline void ExpectRegisteredAsListed(const RegisteredClassRow& row, const std::set<std::string>& beside = {})
{
    SCOPED_TRACE(row.name);
    ClassManager* manager = ClassManager::GetInstance();
    Class* c = manager->GetClass(row.name, true);
    ASSERT_NE(c, nullptr) << "not registered";
    EXPECT_EQ(c->GetParentName(), row.parent);
    if (std::string(row.parent) != "NULL") {
        EXPECT_EQ(c->GetParent(), manager->GetClass(row.parent, true));
    }
    if (row.ownHookElsewhere)
        return;
    std::set<std::string> listed(row.properties.begin(), row.properties.end());
    listed.insert(row.methods.begin(), row.methods.end());
    listed.insert(beside.begin(), beside.end());
    EXPECT_EQ(OwnDeclaredNames(*c), listed);
    for (const std::string& name : row.properties) {
        const PropertyAccessor* setter = c->FindPropertySetter(name);
        EXPECT_NE(c->FindPropertyGetter(name)->kind, PROPERTY_SCRIPT_FUNCTION) << name << " is a method";
        EXPECT_EQ(setter->name, name) << name << " has no setter";
        EXPECT_NE(setter->kind, PROPERTY_LOCKED) << name << " cannot be written";
    }
    for (const std::string& name : row.methods) {
        const PropertyAccessor* getter = c->FindPropertyGetter(name);
        EXPECT_EQ(getter->kind, PROPERTY_SCRIPT_FUNCTION) << name << " is not a method";
        EXPECT_NE(getter->scriptFunction, nullptr) << name;
        EXPECT_EQ(c->FindPropertySetter(name)->kind, PROPERTY_LOCKED) << name << " can be assigned";
    }
}

// Every class in the registry, by name.
inline std::set<std::string> RegisteredClassNames()
{
    std::set<std::string> names;
    for (const Class* c : ClassManager::GetInstance()->GetClasses())
        names.insert(c->GetName());
    return names;
}

template <typename Rows>
std::set<std::string> NamesOfRows(const Rows& rows)
{
    std::set<std::string> names;
    for (const RegisteredClassRow& row : rows)
        names.insert(row.name);
    return names;
}

// The script functions a run makes globals at start: the registered list, not
// the tools' own.
inline std::set<std::string> RegisteredScriptFunctionNames()
{
    std::set<std::string> names;
    for (const ScriptFunctionRegistration::Entry& entry : ScriptFunctionRegistration::GetList())
        names.insert(entry.name);
    return names;
}

inline std::set<std::string> ToolFunctionNames()
{
    std::set<std::string> names;
    for (const ScriptFunctionRegistration::Entry& entry : ToolFunctionRegistration::GetList())
        names.insert(entry.name);
    return names;
}
