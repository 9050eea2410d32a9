#include <gtest/gtest.h>

#include "engine/io/MemoryPreferenceStore.h"

using namespace pellix::engine;

TEST(MemoryPreferenceStore, TypesAndDefaults) {
    MemoryPreferenceStore s;
    EXPECT_FALSE(s.HasKey("a"));
    EXPECT_EQ(s.GetInt("a", 7), 7);
    s.SetInt("a", 3);
    s.SetString("b", "x");
    EXPECT_EQ(s.GetInt("a"), 3);
    EXPECT_EQ(s.GetString("a", "d"), "d");  // stored as an integer
    EXPECT_EQ(s.GetString("b"), "x");
    s.DeleteKey("a");
    EXPECT_FALSE(s.HasKey("a"));
    s.failWrites = true;
    EXPECT_FALSE(s.SetString("b", "y"));
    EXPECT_EQ(s.GetString("b"), "x");
}
