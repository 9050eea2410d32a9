/*
 * Chooses the folder the game writes to and creates it. Resolve uses an explicit --data-dir value
 * if there is one and otherwise DefaultPath, which tries XDG_DATA_HOME and then the home folder
 * from HOME or the user database. An explicit value that cannot be used ends in an error, not in
 * the default folder. Failures come back as text in Result, with its path left empty.
 */
#include "engine/io/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/io/Files.h"

namespace pellix::engine {
namespace fs = std::filesystem;

namespace {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    // Started without HOME (some service managers do that): ask the user database.
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry and then leaves found null, so both are
    // tested.
    if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir) {
        // pw_dir points into buffer, so it is copied into the returned string before buffer is
        // destroyed.
        return found->pw_dir;
    }
    return {};
}

}  // namespace

std::optional<std::string> DataFolder::FindDataDirArg(int argc, const char* const* argv) {
    std::optional<std::string> value;
    constexpr std::string_view kOption = "--data-dir";
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == kOption) {
            if (i + 1 < argc)
                value = argv[++i];
            else
                value = std::string();  // given without a value: reported by Resolve
        } else if (arg.size() > kOption.size() && arg.substr(0, kOption.size()) == kOption &&
                   arg[kOption.size()] == '=') {
            // `--data-dir=` gives an empty string, which Resolve rejects like the bare option.
            // `--data-dirs=x` has an 's' where '=' is expected and is passed over.
            value = std::string(arg.substr(kOption.size() + 1));
        }
    }
    return value;
}

fs::path DataFolder::DefaultPath() {
    // Relative values of XDG_DATA_HOME are invalid by the XDG rules and are ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "pellix";
    std::string home = HomeFolder();
    if (home.empty()) return {};
    return fs::path(home) / ".local" / "share" / "pellix";
}

DataFolder::Result DataFolder::Resolve(const std::optional<std::string>& dataDirArg) {
    Result result;
    fs::path folder;
    if (dataDirArg) {
        if (dataDirArg->empty()) {
            result.error = "--data-dir needs a folder";
            return result;
        }
        std::error_code ec;
        folder = fs::absolute(*dataDirArg, ec);
        if (ec) {
            result.error = "--data-dir " + *dataDirArg + ": " + ec.message();
            return result;
        }
    } else {
        folder = DefaultPath();
        if (folder.empty()) {
            result.error = "no data folder: neither XDG_DATA_HOME nor a home folder is known";
            return result;
        }
    }
    // Works on the text alone: /a/./b/../c becomes /a/c.
    folder = folder.lexically_normal();
    if (!Files::MakeFolders(folder, &result.error)) return result;
    result.path = folder;
    return result;
}

DataFolder::Result DataFolder::Resolve(int argc, const char* const* argv) {
    return Resolve(FindDataDirArg(argc, argv));
}

}  // namespace pellix::engine
