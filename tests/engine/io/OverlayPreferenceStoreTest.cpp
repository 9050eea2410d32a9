/*
 * Checks a store that lays a session over a lasting store. Keys named at construction are read
 * from and written to the lasting store; the rest live in the session and are gone with it. The
 * tests keep a raw pointer to the lasting store, so they can compare what the overlay reports with
 * what really got through.
 */
#include <gtest/gtest.h>

#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/OverlayPreferenceStore.h"

using namespace pellix::engine;

namespace {

// The overlay owns the lasting store, so the raw pointer is valid just as long as store is.
struct Overlay {
    MemoryPreferenceStore* lasting = nullptr;
    std::unique_ptr<OverlayPreferenceStore> store;

    // "player" is saved in the base but is not a lasting key by default, so the overlay must hide
    // it.
    explicit Overlay(std::vector<std::string> keys = {"consent"}) {
        auto base = std::make_unique<MemoryPreferenceStore>();
        base->SetInt("consent", 1);
        base->SetString("player", "saved");
        // Taken before the move below, which leaves base null.
        lasting = base.get();
        store = std::make_unique<OverlayPreferenceStore>(std::move(base), std::move(keys));
    }
};

}  // namespace

TEST(OverlayPreferenceStore, LastingKeysPassThroughAndTheRestStaysInTheSession) {
    Overlay o;
    // Read through: consent given earlier is seen; the saved record is not (the session starts
    // empty).
    EXPECT_EQ(o.store->GetInt("consent"), 1);
    EXPECT_FALSE(o.store->HasKey("player"));

    ASSERT_TRUE(o.store->SetString("player", "practice"));
    ASSERT_TRUE(o.store->SetInt("consent", 0));
    EXPECT_EQ(o.store->GetString("player"), "practice");
    EXPECT_EQ(o.lasting->GetString("player"), "saved");  // never touched
    EXPECT_EQ(o.lasting->GetInt("consent"), 0);          // written through

    ASSERT_TRUE(o.store->DeleteKey("consent"));
    EXPECT_FALSE(o.lasting->HasKey("consent"));
}

TEST(OverlayPreferenceStore, ApplySplitsAndARefusedLastingWriteChangesNothing) {
    Overlay o;
    ASSERT_TRUE(
        o.store->Apply({PreferenceChange::Int("consent", 2), PreferenceChange::String("a", "x")}));
    EXPECT_EQ(o.lasting->GetInt("consent"), 2);
    EXPECT_FALSE(o.lasting->HasKey("a"));
    EXPECT_EQ(o.store->GetString("a"), "x");

    // The lasting half of the batch is refused, so the session half must not land on its own: "a"
    // stays "x".
    o.lasting->failWrites = true;
    EXPECT_FALSE(
        o.store->Apply({PreferenceChange::Int("consent", 3), PreferenceChange::String("a", "y")}));
    EXPECT_EQ(o.store->GetInt("consent"), 2);
    EXPECT_EQ(o.store->GetString("a"), "x");
}

TEST(OverlayPreferenceStore, EntriesListBothLayersInKeyOrder) {
    Overlay o;
    o.store->SetString("b", "1");
    o.store->SetString("z", "2");
    std::vector<std::string> keys;
    for (const PreferenceEntry& e : o.store->Entries())
        keys.push_back(e.key);
    // "consent" comes from the base and is sorted in between the session keys. "player" is missing
    // because it is not a lasting key.
    EXPECT_EQ(keys, (std::vector<std::string>{"b", "consent", "z"}));
}

TEST(OverlayPreferenceStore, InstallOverCurrentKeepsTheInstalledStoreUnderneath) {
    auto base = std::make_unique<MemoryPreferenceStore>();
    MemoryPreferenceStore* raw = base.get();
    // Ownership passes to Preferences; raw remains for looking at the store under the overlay.
    Preferences::Install(std::move(base));
    OverlayPreferenceStore::InstallOverCurrent({"consent"});
    Preferences::Get().SetInt("consent", 1);
    Preferences::Get().SetInt("level", 40);
    EXPECT_EQ(raw->GetInt("consent"), 1);
    EXPECT_FALSE(raw->HasKey("level"));
    // The installed store is global, so it is reset here instead of being left to later tests. raw
    // is not used after this.
    Preferences::Reset();
}
