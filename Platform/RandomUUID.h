#pragma once

// New random (version 4) identifiers from the kernel's random source.

#include "IslandCore/Foundation/UUID.h"

UUID randomUUID();
