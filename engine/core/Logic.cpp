/*
 * Registers Logic under "Object", made through the generic instantiator.
 */
#include "engine/core/Logic.h"

VELK_REGISTER_CLASS(Logic, "Object", nullptr, InstantiateObjectOfClass<Logic>);
