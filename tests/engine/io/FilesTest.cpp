/*
 * Checks the file helpers and the choice of the data folder against real temporary folders. The
 * joining tests are tables of names that must be accepted or refused. The Files tests write, read
 * back and then count what is left in the folder, so that a failed write can be seen to change
 * nothing. The DataFolder tests drive Resolve through arguments and environment variables, which
 * ScopedEnv puts back after each case.
 */
#include "engine/io/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "TempFolder.h"
#include "engine/io/DataFolder.h"

using namespace pellix::engine;
using pellix::test::TempFolder;
namespace fs = std::filesystem;

TEST(SafeJoin, AcceptsPlainNamesOnly) {
    const fs::path base = "/data/pellix/bundles";
    struct Case {
        std::string name;
        bool ok;
    };
    // Dots are refused just when they are the whole name: ".." fails while "..double" and
    // "trailing.." pass. A backslash is refused too, although Linux allows it in file names. The
    // last case gives its length, 3, because a plain literal would end at the NUL and become the
    // acceptable name "a".
    const std::vector<Case> cases = {
        {"elephant.bundle", true},
        {"level_3.json", true},
        {".hidden", true},
        {"..double", true},
        {"trailing..", true},
        {"a b", true},
        {"\u540d\u524d.txt", true},
        {"", false},
        {".", false},
        {"..", false},
        {"/etc/passwd", false},
        {"/", false},
        {"a/b", false},
        {"../escape", false},
        {"sub/../../escape", false},
        {"dir/", false},
        {"a\\b", false},
        {"..\\escape", false},
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        std::optional<fs::path> joined = Files::SafeJoin(base, c.name);
        EXPECT_EQ(joined.has_value(), c.ok) << "name: " << c.name;
        if (joined) {
            // Parent and file name together show that the join added exactly one component and
            // left the name unchanged.
            EXPECT_EQ(joined->parent_path(), base) << c.name;
            EXPECT_EQ(joined->filename().string(), c.name);
        }
    }
}

TEST(SafeJoin, RelativePathsStayInsideTheBase) {
    const fs::path base = "/data/pellix";
    EXPECT_EQ(Files::SafeJoinRelative(base, "levels/12.json"), base / "levels" / "12.json");
    EXPECT_EQ(Files::SafeJoinRelative(base, "a"), base / "a");
    // Slashes may separate components here, but each component must be a plain name. "a//b" and
    // "a/" fail for an empty one, and "a/../b" fails even though it would end up inside the base.
    for (const char* bad : {"", "/abs", "a/../b", "..", "a//b", "a/", "./a", "a/.", "a\\..\\b"}) {
        EXPECT_FALSE(Files::SafeJoinRelative(base, bad).has_value()) << bad;
    }
}

TEST(Files, WriteReadOverwriteAndList) {
    TempFolder folder;
    const fs::path file = folder / "level.json";
    EXPECT_FALSE(Files::Exists(file));
    EXPECT_EQ(Files::ReadText(file), std::nullopt);
    // The explicit length keeps all five bytes; without it the string would stop at the NUL after
    // "a".
    const std::string binary("a\0b\xff\n", 5);
    ASSERT_TRUE(Files::WriteAllAtomic(file, binary));
    EXPECT_TRUE(Files::Exists(file));
    EXPECT_EQ(Files::ReadText(file), binary);
    ASSERT_TRUE(Files::WriteAllAtomic(file, "second"));
    EXPECT_EQ(Files::ReadText(file), "second");
    ASSERT_TRUE(Files::WriteAllAtomic(folder / "a.txt", ""));
    // An empty file reads as an empty string, which callers can tell from the nullopt of a missing
    // file.
    EXPECT_EQ(Files::ReadText(folder / "a.txt"), "");
    ASSERT_TRUE(Files::MakeFolders(folder / "sub" / "deeper"));
    // Nothing else is left beside the written files (no temporary files).
    EXPECT_EQ(Files::List(folder.path()), (std::vector<std::string>{"a.txt", "level.json", "sub"}));
    // Counted with the standard library as well, so the check does not depend on which names List
    // reports.
    int rawCount = 0;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        (void)entry;
        ++rawCount;
    }
    EXPECT_EQ(rawCount, 3);
    EXPECT_EQ(Files::List(folder / "missing"), std::vector<std::string>{});
    // A folder is not readable as text and gives the same nullopt as a missing file.
    EXPECT_EQ(Files::ReadText(folder / "sub"), std::nullopt);
}

TEST(Files, FailedWriteLeavesWhatWasThere) {
    TempFolder folder;
    std::string error;
    // The parent folder does not exist, and writing does not create it; that is left to
    // MakeFolders.
    EXPECT_FALSE(Files::WriteAllAtomic(folder / "missing" / "x.txt", "data", &error));
    EXPECT_NE(error, "");

    // A folder where the file should go: the rename fails, the folder and its contents stay,
    // and no temporary file is left behind.
    ASSERT_TRUE(Files::MakeFolders(folder / "taken"));
    ASSERT_TRUE(Files::WriteAllAtomic(folder / "taken" / "inner", "keep"));
    // Cleared so that the message checked below must come from the second failure.
    error.clear();
    EXPECT_FALSE(Files::WriteAllAtomic(folder / "taken", "data", &error));
    EXPECT_NE(error, "");
    EXPECT_EQ(Files::ReadText(folder / "taken" / "inner"), "keep");
    int rawCount = 0;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        (void)entry;
        ++rawCount;
    }
    // The one entry is "taken" itself.
    EXPECT_EQ(rawCount, 1);

    ASSERT_TRUE(Files::WriteAllAtomic(folder / "plain", "x"));
    // A regular file stands in the middle of the wanted path; it must not be replaced by a folder.
    EXPECT_FALSE(Files::MakeFolders(folder / "plain" / "sub", &error));
    EXPECT_EQ(Files::ReadText(folder / "plain"), "x");
}

namespace {

// Sets (or unsets, with nullptr) an environment variable for one test and puts it back after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied into a string before the change, because setenv and unsetenv may invalidate the
        // pointer that getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        // A variable that was unset is unset again, while one that was set but empty gets its
        // empty value back.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Not copied, so the name must outlive this object; the tests here pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(DataFolder, ResolvesFromArgumentThenXdgThenHome) {
    TempFolder tmp;
    // These strings are locals because the cases below keep c_str() pointers into them.
    const std::string home = (tmp / "home").string();
    const std::string xdg = (tmp / "xdg").string();
    const std::string arg = (tmp / "arg" / "nested").string();
    struct Case {
        std::vector<std::string> args;
        const char* xdg;
        fs::path expected;
    };
    // The argument wins over XDG_DATA_HOME and is used as it stands, while the XDG folder gets
    // "pellix" added. An unset, empty or relative XDG_DATA_HOME falls back to the folder under
    // HOME.
    const std::vector<Case> cases = {
        {{"pellix", "--data-dir", arg}, xdg.c_str(), arg},
        {{"pellix", "--level", "3", "--data-dir=" + arg}, nullptr, arg},
        {{"pellix"}, xdg.c_str(), fs::path(xdg) / "pellix"},
        {{"pellix"}, nullptr, fs::path(home) / ".local/share/pellix"},
        {{"pellix"}, "", fs::path(home) / ".local/share/pellix"},
        {{"pellix"}, "relative/xdg", fs::path(home) / ".local/share/pellix"},
    };
    ScopedEnv homeEnv("HOME", home.c_str());
    for (const Case& c : cases) {
        // Destroyed at the end of each pass, so one case's value does not leak into the next.
        ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdg);
        // Holds pointers into c.args, which outlives the call.
        std::vector<const char*> argv;
        for (const std::string& a : c.args)
            argv.push_back(a.c_str());
        DataFolder::Result r = DataFolder::Resolve(static_cast<int>(argv.size()), argv.data());
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.path, c.expected) << c.args.back();
        // The test creates none of these folders beforehand, so Resolve must have made them,
        // parents included.
        EXPECT_TRUE(fs::is_directory(r.path));
    }
}

TEST(DataFolder, ArgumentErrorsAreReported) {
    TempFolder tmp;
    const char* noValue[] = {"pellix", "--data-dir"};
    EXPECT_FALSE(DataFolder::Resolve(2, noValue).ok());
    const char* empty[] = {"pellix", "--data-dir="};
    EXPECT_FALSE(DataFolder::Resolve(2, empty).ok());
    ASSERT_TRUE(Files::WriteAllAtomic(tmp / "file", "x"));
    // This overload takes the folder directly. A regular file in that place is an error and keeps
    // its content.
    DataFolder::Result r = DataFolder::Resolve((tmp / "file").string());
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error, "");
    EXPECT_EQ(Files::ReadText(tmp / "file"), "x");
}

TEST(DataFolder, RelativeArgumentBecomesAbsolute) {
    DataFolder::Result r = DataFolder::Resolve(std::string("."));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.path.is_absolute());
    // Both sides are made canonical because the resolved path may still contain the "." and would
    // then differ as text.
    EXPECT_EQ(fs::canonical(r.path), fs::canonical(fs::current_path()));
}
