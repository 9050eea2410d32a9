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

TEST(MemoryPreferenceStore, ApplyIsAllOrNothing) {
    MemoryPreferenceStore store;
    ASSERT_TRUE(store.SetInt("a", 1));
    // Changes run in list order: "a" becomes 2 and is then deleted, so it must be gone afterwards.
    ASSERT_TRUE(store.Apply({PreferenceChange::Int("a", 2), PreferenceChange::String("b", "x"),
                             PreferenceChange::Delete("a"), PreferenceChange::Int("c", 3)}));
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetString("b"), "x");
    EXPECT_EQ(store.GetInt("c"), 3);
    store.failWrites = true;
    EXPECT_FALSE(store.Apply({PreferenceChange::Int("c", 4), PreferenceChange::String("b", "y")}));
    EXPECT_EQ(store.GetInt("c"), 3);
    EXPECT_EQ(store.GetString("b"), "x");
}
