#include "IslandCore/Geometry.h"

#include <gtest/gtest.h>

TEST(Geometry, placeholder) { EXPECT_TRUE(Rect::null().isNull()); }
