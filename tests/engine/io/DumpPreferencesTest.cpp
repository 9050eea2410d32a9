/*
 * Pins down the text form of a preference dump: one JSON object per line with key, type and value,
 * ordered by key. The DumpPreferences tests fill an in-memory store and look at the stream. The
 * command tests point DumpPreferencesCommand at a temporary folder and check its return value, its
 * two streams and what the folder holds afterwards, since a dump must leave the folder as it was.
 */
#include "engine/io/DumpPreferences.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "TempFolder.h"
#include "engine/io/Files.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/SqlitePreferenceStore.h"

using namespace pellix::engine;
using pellix::test::TempFolder;

TEST(DumpPreferences, OneJsonObjectPerKeyInKeyOrder) {
    MemoryPreferenceStore store;
    // This value is itself JSON text. It has to come out as one escaped string, not as a nested
    // object.
    store.SetString("playerdata", R"({"level":3,"purchases":["x"]})");
    store.SetInt("nosound", 1);
    store.SetInt("galevel", -2);
    store.SetString("gdprconsent", "");
    std::ostringstream out;
    DumpPreferences(store, out);
    EXPECT_EQ(out.str(),
              "{\"key\":\"galevel\",\"type\":\"int\",\"value\":-2}\n"
              "{\"key\":\"gdprconsent\",\"type\":\"string\",\"value\":\"\"}\n"
              "{\"key\":\"nosound\",\"type\":\"int\",\"value\":1}\n"
              "{\"key\":\"playerdata\",\"type\":\"string\",\"value\":"
              "\"{\\\"level\\\":3,\\\"purchases\\\":[\\\"x\\\"]}\"}\n");
}

TEST(DumpPreferences, BytesThatAreNotUtf8DoNotStopTheDump) {
    MemoryPreferenceStore store;
    // The bytes 0xFF and 0xFE never occur in UTF-8, and nlohmann's dump() throws on them unless
    // told to replace or ignore them.
    store.SetString("a", "bad \xff\xfe bytes");
    store.SetString("b", "fine");
    std::ostringstream out;
    ASSERT_NO_THROW(DumpPreferences(store, out));
    std::istringstream lines(out.str());
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
        ++count;
    }
    // Two lines mean that the bad entry was kept and the one after it was still written.
    EXPECT_EQ(count, 2);
}

TEST(DumpPreferencesCommand, DumpsTheDatabaseWithoutChangingAnything) {
    TempFolder folder;
    std::ostringstream out, err;
    // No database yet: nothing printed, nothing created.
    EXPECT_EQ(DumpPreferencesCommand(folder.path(), out, err), 0);
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(Files::List(folder.path()).empty());

    // The result stays in scope to the end of the test, so this connection is open during the
    // second dump.
    auto opened = SqlitePreferenceStore::Open(folder / SqlitePreferenceStore::kFileName);
    ASSERT_TRUE(opened.store);
    opened.store->SetInt("hasmeta", 1);
    opened.store->SetString("playerdata", "{}");
    // The game still has the database open.
    EXPECT_EQ(DumpPreferencesCommand(folder.path(), out, err), 0) << err.str();
    EXPECT_EQ(out.str(),
              "{\"key\":\"hasmeta\",\"type\":\"int\",\"value\":1}\n"
              "{\"key\":\"playerdata\",\"type\":\"string\",\"value\":\"{}\"}\n");
}

TEST(DumpPreferencesCommand, BrokenDatabaseIsReportedAndLeftAlone) {
    TempFolder folder;
    const auto file = folder / SqlitePreferenceStore::kFileName;
    ASSERT_TRUE(Files::WriteAllAtomic(file, "garbage, not sqlite"));
    std::ostringstream out, err;
    EXPECT_EQ(DumpPreferencesCommand(folder.path(), out, err), 1);
    EXPECT_NE(err.str(), "");
    EXPECT_EQ(Files::ReadText(file), "garbage, not sqlite");
    // A single name in the list shows that the broken file was not moved aside and no new database
    // was started.
    EXPECT_EQ(Files::List(folder.path()), std::vector<std::string>{"prefs.sqlite"});
}
