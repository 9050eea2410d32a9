#pragma once
// What the headless player remembers of level tables it has already checked in full. Reading and
// checking all the level files costs more than playing a short level, and a run of the bot plays
// one or a few: when this very program has already checked exactly these bytes (the same
// settings file, the same names in the level folder, every level file byte for byte), the check
// is known to pass and is not repeated. The keys live in a small file in the user's cache
// folder; a missing, unreadable or garbled file only means the check runs again.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellix::app {

// The running program's build id (the linker's GNU build-id note) in hex; nullopt where the
// program carries none. Any change to the code gives another id.
std::optional<std::string> ProgramBuildId();

// The key of the package's designer data for a program: a BLAKE2b-256 digest, in hex, of the
// program's id and every input of the full check in its fixed order.
std::string CheckedDataKey(std::string_view programId);

class CheckedDataCache {
public:
    static constexpr size_t kMaxKeys = 16;  // the newest are kept: a few builds side by side

    explicit CheckedDataCache(std::filesystem::path file) : file_(std::move(file)) {}
    // $XDG_CACHE_HOME/pellix/checked-data, else ~/.cache/pellix/checked-data; nullopt without
    // either variable.
    static std::optional<std::filesystem::path> DefaultFile();

    bool Contains(std::string_view key) const;
    // Adds the key as the newest (once), dropping the oldest past kMaxKeys; written atomically.
    // False when the file cannot be written (nothing else changes).
    bool Remember(std::string_view key) const;

    const std::filesystem::path& file() const { return file_; }

private:
    std::vector<std::string> Keys() const;  // the well-formed keys in the file, oldest first

    std::filesystem::path file_;
};

}  // namespace pellix::app
