#pragma once

#include "engine/core/Class.h"

#include <gtest/gtest.h>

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

// The row against the registry: the class and its parent are there, the
// properties can be written (and, where they can be read, are no methods),
// and the methods are script functions that refuse assignment. Names a hook
// declares beyond the row's are the scripts' own business.
inline void ExpectRegisteredAsListed(const RegisteredClassRow& row)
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
