#pragma once

#include "engine/core/Object.h"

// An object that shows nothing and only runs: named states, timers and
// observers, as every Object has them. Scripts create one by the class name
// "Logic" where a sequence needs an owner that is not an actor.
class Logic : public Object
{
    VELK_DECLARE_CLASS(Logic)
public:
    Logic() = default;
};
