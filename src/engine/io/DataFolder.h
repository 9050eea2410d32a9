#pragma once
// Where the game keeps what it writes (preferences database, bundle cache, editor files).
#include <filesystem>
#include <optional>
#include <string>

namespace pellix::engine {

class DataFolder {
public:
    struct Result {
        std::filesystem::path path;  // absolute; empty on failure
        std::string error;           // why no folder could be used; empty on success
        bool ok() const { return error.empty(); }
    };

    // The folder named by --data-dir DIR (or --data-dir=DIR) on the command line, else
    // $XDG_DATA_HOME/pellix (when that variable holds an absolute path), else
    // ~/.local/share/pellix. The folder is created when missing.
    static Result Resolve(int argc, const char* const* argv);

    // The same with the command-line value already extracted (nullopt: not given).
    static Result Resolve(const std::optional<std::string>& dataDirArg);

    // The value of --data-dir in argv, if any. An option given twice takes the last value.
    static std::optional<std::string> FindDataDirArg(int argc, const char* const* argv);

    // The default folder (without --data-dir), not created; empty when no home folder is known.
    static std::filesystem::path DefaultPath();
};

}  // namespace pellix::engine
