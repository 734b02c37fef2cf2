#include <gtest/gtest.h>
#include "scanner/snapshot.h"
TEST(Parse, Builds) { EXPECT_TRUE(true); }
