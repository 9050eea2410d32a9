/*
 * Tests the SQLite preference store against real files: what is written must come back after
 * closing and reopening, with its type. The fixture gives each test its own folder and database
 * path, OpenStore opens the store under test, and RawConnection plays another process that looks
 * at the rows or holds the write lock. Most cases close the store by ending a block or calling
 * reset before they check the disk. The rest cover what happens when the file is missing, broken,
 * locked or filled with rows of foreign kinds.
 */
#include "engine/io/SqlitePreferenceStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <fstream>
#include <sstream>

#include "TempFolder.h"
#include "engine/io/Files.h"

using namespace pellix::engine;
using pellix::test::TempFolder;
namespace fs = std::filesystem;

namespace {

class SqliteStoreTest : public ::testing::Test {
protected:
    // A failed open is recorded but does not end the test, so the result can be null and some
    // callers assert on it. It also demands an empty notice, which is why tests that expect a
    // broken file or a failed open call Open themselves.
    std::unique_ptr<SqlitePreferenceStore> OpenStore(SqlitePreferenceStore::Options options = {}) {
        SqlitePreferenceStore::OpenResult opened = SqlitePreferenceStore::Open(file, options);
        EXPECT_TRUE(opened.store) << opened.error;
        EXPECT_EQ(opened.notice, "");
        // The explicit move is needed because the store is a member of a local, which a return
        // statement does not move by itself.
        return std::move(opened.store);
    }

    // A second, plain SQLite connection to the same file, as another process would have.
    sqlite3* RawConnection() {
        // The caller owns the handle and must pass it to sqlite3_close.
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        return db;
    }

    // Must stay above file, whose initializer uses it.
    TempFolder folder;
    fs::path file = folder / SqlitePreferenceStore::kFileName;
};

std::string Bytes(const fs::path& path) {
    // The marker keeps a missing file from comparing equal to an empty one.
    return Files::ReadText(path).value_or("<missing>");
}

}  // namespace

TEST_F(SqliteStoreTest, StringsAndIntsRoundTripThroughReopen) {
    struct Case {
        std::string key;
        std::string value;
    };
    // "nul" gives its length, 12, so the bytes after the NUL count too. "big" is one mebibyte with
    // a marker at the end, which would be lost if the value were cut.
    const std::vector<Case> strings = {
        {"empty", ""},
        {"plain", "hello"},
        {"unicode", "Gr\u00fc\u00dfe \U0001F388 \u65e5\u672c\u8a9e"},
        {"quotes", "it's \"quoted\" \\ ' ; DROP TABLE prefs; --"},
        {"nul", std::string("before\0after", 12)},
        {"json", R"({"level":12,"purchases":["a","b"],"leftDuringLastLevel":true})"},
        {"big", std::string(1 << 20, 'x') + "end"},
    };
    // Both ends of the 32-bit range, where a wrong conversion to or from SQLite's 64-bit integers
    // would show.
    const std::vector<std::pair<std::string, int32_t>> ints = {
        {"zero", 0}, {"minusOne", -1}, {"min", INT32_MIN}, {"max", INT32_MAX}};
    {
        // Closed at the end of the block, so the checks after it read what a new connection finds
        // in the file.
        auto store = OpenStore();
        ASSERT_TRUE(store);
        for (const Case& c : strings)
            ASSERT_TRUE(store->SetString(c.key, c.value)) << c.key;
        for (const auto& [key, value] : ints)
            ASSERT_TRUE(store->SetInt(key, value)) << key;
        for (const Case& c : strings)
            EXPECT_EQ(store->GetString(c.key, "default"), c.value);
    }
    auto store = OpenStore();
    ASSERT_TRUE(store);
    for (const Case& c : strings) {
        EXPECT_TRUE(store->HasKey(c.key)) << c.key;
        EXPECT_EQ(store->GetString(c.key, "default"), c.value) << c.key;
    }
    for (const auto& [key, value] : ints)
        EXPECT_EQ(store->GetInt(key, 42), value) << key;
    // Seven strings and four integers make 11 entries; more would mean that a key was stored
    // twice.
    EXPECT_EQ(store->Entries().size(), strings.size() + ints.size());
}

TEST_F(SqliteStoreTest, OtherTypeOrMissingKeyReadsDefault) {
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        store->SetInt("number", 5);
        // Looks like a number, but a string must not be converted when read as an integer: the
        // default comes back.
        store->SetString("text", "7");
        // A key has one value and one type. Writing an integer replaces the string instead of
        // standing beside it.
        store->SetString("changes", "was text");
        store->SetInt("changes", 9);
    }
    auto store = OpenStore();
    EXPECT_EQ(store->GetString("number", "d"), "d");
    EXPECT_EQ(store->GetInt("text", -3), -3);
    EXPECT_EQ(store->GetInt("changes"), 9);
    EXPECT_EQ(store->GetString("changes", "d"), "d");
    EXPECT_FALSE(store->HasKey("missing"));
    EXPECT_EQ(store->GetInt("missing", 11), 11);
    EXPECT_EQ(store->GetString("missing", "dflt"), "dflt");
}

TEST_F(SqliteStoreTest, DeletePersistsAndMissingKeyDeletesQuietly) {
    {
        auto store = OpenStore();
        store->SetString("a", "1");
        store->SetInt("b", 2);
        EXPECT_TRUE(store->DeleteKey("a"));
        // Deleting a key that is not there counts as success.
        EXPECT_TRUE(store->DeleteKey("never-stored"));
        EXPECT_FALSE(store->HasKey("a"));
    }
    auto store = OpenStore();
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("b"), 2);
}

// Keys come from game code but also from outside (remote configuration, server names): none of
// them may change the statement they are used in.
TEST_F(SqliteStoreTest, KeysWithSqlMetacharactersAreJustKeys) {
    // The list mixes quotes that could end a literal, LIKE wildcards, and the forms of SQL
    // parameters. The empty string is a valid key as well.
    const std::vector<std::string> keys = {"'; DROP TABLE prefs; --",
                                           "a\"b",
                                           "%",
                                           "_",
                                           "a%",
                                           "?1",
                                           ":key",
                                           "$x",
                                           "key with spaces",
                                           "",
                                           "\u00e9t\u00e9"};
    {
        auto store = OpenStore();
        store->SetString("abc", "keep");
        for (size_t i = 0; i < keys.size(); ++i) {
            // Each key stores its own index, so a key that reached another key's row would show up
            // as a wrong number.
            ASSERT_TRUE(store->SetInt(keys[i], static_cast<int32_t>(i))) << keys[i];
        }
        // LIKE-style patterns must not match other keys.
        EXPECT_TRUE(store->DeleteKey("a%"));
        // As a pattern, "%" would match each row and "a%" would match "abc", whose survival is
        // checked after reopening.
        EXPECT_TRUE(store->DeleteKey("%"));
    }
    auto store = OpenStore();
    EXPECT_EQ(store->GetString("abc"), "keep");
    EXPECT_FALSE(store->HasKey("a%"));
    EXPECT_FALSE(store->HasKey("%"));
    for (size_t i = 0; i < keys.size(); ++i) {
        // These two were deleted above and are checked on their own.
        if (keys[i] == "a%" || keys[i] == "%") continue;
        EXPECT_EQ(store->GetInt(keys[i], -1), static_cast<int32_t>(i)) << keys[i];
    }
}

TEST_F(SqliteStoreTest, EntriesAreOrderedByKeyBytes) {
    {
        auto store = OpenStore();
        // Inserted out of order, so the sorted result cannot come from insertion order.
        for (const char* key : {"playerdata", "B", "\u00e9", "a", "nosound", "A"}) {
            store->SetInt(key, 1);
        }
    }
    auto store = OpenStore();
    std::vector<std::string> keys;
    for (const PreferenceEntry& e : store->Entries())
        keys.push_back(e.key);
    // Bytes decide, not a language's alphabet: "B" (0x42) comes before "a" (0x61), and the
    // accented letter comes last because its UTF-8 form starts with 0xC3.
    EXPECT_EQ(keys, (std::vector<std::string>{"A", "B", "a", "nosound", "playerdata", "\u00e9"}));
}

TEST_F(SqliteStoreTest, DatabaseIsInWalModeWithOneRowPerKey) {
    auto store = OpenStore();
    store->SetString("playerdata", "{}");
    // The second write must replace the first row, not add another.
    store->SetString("playerdata", "{\"level\":2}");
    store->SetInt("nosound", 1);
    sqlite3* db = RawConnection();
    sqlite3_stmt* s = nullptr;
    // WAL mode is recorded in the database file, so a separate connection can report it.
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
    sqlite3_finalize(s);
    // The checks below fix the stored form: kind 1 goes with an integer value and kind 0 with
    // text. A change here would make existing databases unreadable to the store.
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs ORDER BY key", -1, &s, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "nosound");
    EXPECT_EQ(sqlite3_column_int(s, 1), 1);
    EXPECT_EQ(sqlite3_column_type(s, 2), SQLITE_INTEGER);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    // Column text belongs to the statement and is valid until the next step, so it is compared
    // right away.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)), "{\"level\":2}");
    EXPECT_EQ(sqlite3_column_int(s, 1), 0);
    // No third row: the two writes of "playerdata" left one.
    EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
    // Finalized before closing, because sqlite3_close refuses while a statement is still open.
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// While another connection holds the write lock (and longer than the store waits), a write fails
// and the old value stays, in memory and on disk.
TEST_F(SqliteStoreTest, FailedWriteKeepsOldValue) {
    SqlitePreferenceStore::Options options;
    // A short wait keeps the test quick, since each refused write below first waits this long for
    // the lock.
    options.busyTimeoutMs = 20;
    auto store = OpenStore(options);
    ASSERT_TRUE(store->SetString("playerdata", "old"));
    ASSERT_TRUE(store->SetInt("count", 1));

    sqlite3* other = RawConnection();
    // IMMEDIATE takes the write lock at once, while a plain BEGIN would wait for its first write.
    // Reads still work in WAL mode.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(store->SetString("playerdata", "new"));
    EXPECT_NE(store->lastError(), "");
    EXPECT_FALSE(store->SetInt("count", 2));
    EXPECT_FALSE(store->DeleteKey("count"));
    EXPECT_EQ(store->GetString("playerdata"), "old");
    EXPECT_EQ(store->GetInt("count"), 1);
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // With the lock gone the same store must write again, so the failures may not leave it stuck
    // in a transaction.
    EXPECT_TRUE(store->SetString("later", "works"));
    // Closed before reopening, so the values below come from disk and not from this object.
    store.reset();
    store = OpenStore();
    EXPECT_EQ(store->GetString("playerdata"), "old");
    EXPECT_EQ(store->GetInt("count"), 1);
    EXPECT_EQ(store->GetString("later"), "works");
}

// What `pellix --dump-prefs` does while the game runs: a read-only second connection sees the
// committed rows, writes nothing, and the game's writes go on.
TEST_F(SqliteStoreTest, ReadOnlyReaderBesideTheWriter) {
    auto game = OpenStore();
    game->SetString("playerdata", "{\"level\":4}");
    SqlitePreferenceStore::Options readOnly;
    readOnly.readOnly = true;
    {
        auto reader = OpenStore(readOnly);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->GetString("playerdata"), "{\"level\":4}");
        EXPECT_FALSE(reader->SetInt("x", 1));
        EXPECT_FALSE(reader->DeleteKey("playerdata"));
        // The game commits while the reader is still open, so the reader must not hold anything
        // that blocks a writer.
        EXPECT_TRUE(game->SetString("playerdata", "{\"level\":5}"));
    }
    game.reset();  // the last connection closes: the log is folded into the file
    auto reader = OpenStore(readOnly);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->GetString("playerdata"), "{\"level\":5}");
    EXPECT_FALSE(reader->HasKey("x"));
}

TEST_F(SqliteStoreTest, ReadOnlyOpenOfMissingFileCreatesNothing) {
    SqlitePreferenceStore::Options readOnly;
    readOnly.readOnly = true;
    // Opened directly because OpenStore would count the missing store as a test failure.
    SqlitePreferenceStore::OpenResult opened = SqlitePreferenceStore::Open(file, readOnly);
    EXPECT_FALSE(opened.store);
    EXPECT_NE(opened.error, "");
    EXPECT_EQ(Files::List(folder.path()), std::vector<std::string>{});
}

TEST_F(SqliteStoreTest, NotADatabaseIsKeptWhenMovingAsideIsOff) {
    const std::string junk = "these are not the preferences you are looking for\n";
    ASSERT_TRUE(Files::WriteAllAtomic(file, junk));
    SqlitePreferenceStore::Options options;
    options.moveAsideIfBroken = false;
    SqlitePreferenceStore::OpenResult opened = SqlitePreferenceStore::Open(file, options);
    EXPECT_FALSE(opened.store);
    EXPECT_NE(opened.error, "");
    EXPECT_EQ(Bytes(file), junk);
    // The same must hold for a read-only open, which may not touch the file either.
    options.readOnly = true;
    EXPECT_FALSE(SqlitePreferenceStore::Open(file, options).store);
    EXPECT_EQ(Bytes(file), junk);
    // One name shows that no copy was set aside and no journal files were left.
    EXPECT_EQ(Files::List(folder.path()), std::vector<std::string>{"prefs.sqlite"});
}

TEST_F(SqliteStoreTest, NotADatabaseIsMovedAsideAndAFreshOneStarts) {
    const std::string junk(3000, 'j');
    ASSERT_TRUE(Files::WriteAllAtomic(file, junk));
    SqlitePreferenceStore::OpenResult opened = SqlitePreferenceStore::Open(file);
    ASSERT_TRUE(opened.store) << opened.error;
    // The open succeeds, so the caller learns of the move from notice, not from error.
    EXPECT_NE(opened.notice.find(".broken-"), std::string::npos) << opened.notice;
    EXPECT_TRUE(opened.store->Entries().empty());
    EXPECT_TRUE(opened.store->SetString("playerdata", "fresh"));
    // Closed here so that the last check opens the new database afresh.
    opened.store.reset();

    std::vector<std::string> broken;
    for (const std::string& name : Files::List(folder.path())) {
        // rfind with position 0 can match at the start alone, so this tests for a prefix.
        if (name.rfind("prefs.sqlite.broken-", 0) == 0) broken.push_back(name);
    }
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(Bytes(folder / broken[0]), junk);
    // OpenStore also expects an empty notice: the second open must find a sound database and move
    // nothing.
    EXPECT_EQ(OpenStore()->GetString("playerdata"), "fresh");
}

TEST_F(SqliteStoreTest, DamagedDatabaseIsMovedAsideNotOverwritten) {
    {
        auto store = OpenStore();
        // 200 values of 500 bytes make about 100 KB, far more than the 16384 bytes asserted below,
        // so there are many pages to damage.
        for (int i = 0; i < 200; ++i) {
            store->SetString("key" + std::to_string(i), std::string(500, char('a' + i % 26)));
        }
    }
    // Scribble over the pages after the first one, as a failing disk would.
    std::string bytes = Bytes(file);
    ASSERT_GT(bytes.size(), 16384u);
    // The first 4096 bytes stay intact, so the file still begins like an SQLite database and the
    // damage has to be noticed beyond its header. The rest gets a fixed pattern, the same on each
    // run: the byte at 4096 becomes 4096 * 131 % 251 = 189.
    for (size_t i = 4096; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 131 % 251);
    {
        // The block closes the stream, so all bytes are in the file before the store opens it.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    SqlitePreferenceStore::OpenResult opened = SqlitePreferenceStore::Open(file);
    ASSERT_TRUE(opened.store) << opened.error;
    EXPECT_NE(opened.notice, "");
    EXPECT_TRUE(opened.store->Entries().empty());
    int asideCount = 0;
    for (const std::string& name : Files::List(folder.path())) {
        if (name.rfind("prefs.sqlite.broken-", 0) != 0) continue;
        // Log and shared-memory files may be set aside along with the database; the count is for
        // the main file.
        if (name.find("-wal") != std::string::npos || name.find("-shm") != std::string::npos) {
            continue;
        }
        ++asideCount;
        // The damaged content is kept byte for byte, so something may still be recovered from it.
        EXPECT_EQ(Bytes(folder / name), bytes);
    }
    EXPECT_EQ(asideCount, 1);
}

TEST_F(SqliteStoreTest, UnopenableFolderFallsBackToMemoryAndSaysSo) {
    const fs::path missing = folder / "no" / "such" / "folder";
    SqlitePreferenceStore::OpenResult opened =
        SqlitePreferenceStore::Open(missing / "prefs.sqlite");
    EXPECT_FALSE(opened.store);
    EXPECT_NE(opened.error, "");

    std::ostringstream console;
    std::unique_ptr<PreferenceStore> store =
        SqlitePreferenceStore::OpenOrFallBack(missing, console);
    ASSERT_TRUE(store);
    // The fallback must be a working store for the session, although nothing it holds reaches the
    // disk.
    EXPECT_TRUE(store->SetInt("nosound", 1));
    EXPECT_EQ(store->GetInt("nosound"), 1);
    EXPECT_NE(console.str().find("memory"), std::string::npos) << console.str();
    // Falling back must not create the folder that was missing.
    EXPECT_FALSE(Files::Exists(missing));
}

TEST_F(SqliteStoreTest, OpenOrFallBackUsesTheDatabaseWhenItCan) {
    std::ostringstream console;
    {
        auto store = SqlitePreferenceStore::OpenOrFallBack(folder.path(), console);
        // Both outcomes come back as a PreferenceStore, so the cast is what tells the database
        // from the memory fallback.
        ASSERT_NE(dynamic_cast<SqlitePreferenceStore*>(store.get()), nullptr);
        store->SetString("hasRated", "yes");
    }
    EXPECT_EQ(console.str(), "");
    // Read through the fixture's own path, which shows that OpenOrFallBack uses the same file name
    // in the folder.
    EXPECT_EQ(OpenStore()->GetString("hasRated"), "yes");
}

// Rows that this store would never write (another tool, an older build) read as missing instead
// of as a wrong value, and do not stop the store from opening.
TEST_F(SqliteStoreTest, ForeignRowsReadAsMissing) {
    // Opening and closing once creates the prefs table that the raw inserts need.
    OpenStore().reset();
    sqlite3* db = RawConnection();
    // 5000000000 is above the 32-bit maximum of 2147483647, "textint" claims to be an integer but
    // holds text, and 7 is neither of the two kinds the store writes. The last row is well formed
    // and must still be read.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO prefs VALUES ('huge', 1, 5000000000);"
                           "INSERT INTO prefs VALUES ('textint', 1, 'seven');"
                           "INSERT INTO prefs VALUES ('oddkind', 7, 'x');"
                           "INSERT INTO prefs VALUES ('ok', 1, 3);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->HasKey("huge"));
    EXPECT_FALSE(store->HasKey("textint"));
    EXPECT_FALSE(store->HasKey("oddkind"));
    EXPECT_EQ(store->GetInt("ok"), 3);
    // A foreign row does not block its key: a normal write replaces it.
    EXPECT_TRUE(store->SetInt("huge", 4));
    EXPECT_EQ(OpenStore()->GetInt("huge"), 4);
}

// A grant and its bookkeeping go to disk together or not at all.
TEST_F(SqliteStoreTest, ApplyWritesEveryChangeOrNone) {
    SqlitePreferenceStore::Options options;
    // Short, so that the refused batch below gives up quickly.
    options.busyTimeoutMs = 20;
    auto store = OpenStore(options);
    ASSERT_TRUE(store->SetString("playerdata", "old"));
    ASSERT_TRUE(store->SetInt("chest", 4));
    // Stored first so that the Delete in the batch has a row to remove.
    ASSERT_TRUE(store->SetString("gone", "x"));

    ASSERT_TRUE(store->Apply({PreferenceChange::String("playerdata", "new"),
                              PreferenceChange::Int("chest", 5), PreferenceChange::Delete("gone"),
                              PreferenceChange::Int("chest", 6)}));
    EXPECT_EQ(store->GetString("playerdata"), "new");
    EXPECT_EQ(store->GetInt("chest"), 6) << "a later change of the same key wins";
    EXPECT_FALSE(store->HasKey("gone"));
    // An empty batch has nothing to write and counts as success.
    EXPECT_TRUE(store->Apply({}));

    // Another connection holds the write lock: nothing of the batch lands, in memory or on disk.
    sqlite3* other = RawConnection();
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The old values must also be what the store reports afterwards, so memory may not run ahead
    // of a commit that failed.
    EXPECT_FALSE(store->Apply(
        {PreferenceChange::String("playerdata", "newer"), PreferenceChange::Int("chest", 7)}));
    EXPECT_NE(store->lastError(), "");
    EXPECT_EQ(store->GetString("playerdata"), "new");
    EXPECT_EQ(store->GetInt("chest"), 6);
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // The refused batch must not leave a transaction open, or this one would fail.
    EXPECT_TRUE(store->Apply({PreferenceChange::Int("chest", 8)}));
    store.reset();
    store = OpenStore();
    EXPECT_EQ(store->GetString("playerdata"), "new");
    EXPECT_EQ(store->GetInt("chest"), 8);
    EXPECT_FALSE(store->HasKey("gone"));
}
