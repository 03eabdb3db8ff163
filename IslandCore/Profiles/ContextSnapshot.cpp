#include "IslandCore/Profiles/ContextSnapshot.h"

#include "IslandCore/Profiles/ProfileSupport.h"

AppCategory ContextSnapshot::frontmostCategory() const { return ProfileSupport::category(frontmostBundleID); }
