#pragma once
// Where the editor finds the level server and the upload password. Both are deployment
// settings, never built in: the file "editor.json" in the data folder ({"server": "https://...",
// "password": "...."}), which must be readable by its owner only when it holds the password, or
// the environment (PELLIX_LEVEL_SERVER, PELLIX_LEVEL_PASSWORD), which wins. The password is
// never printed or shown, and only ever sent over https (plain http only to this machine).
#include <filesystem>
#include <string>
#include <vector>

namespace PellixEditor {

struct EditorSettings {
    std::string server;                 // base address; paths are joined to it
    std::string password;               // the upload password; empty: none set
    std::vector<std::string> problems;  // what was wrong with the file (never the password)

    bool hasPassword() const { return !password.empty(); }

    static EditorSettings Load(const std::filesystem::path& dataFolder);
    // Writes the file readable by its owner only. False with `error` when it cannot.
    bool Save(const std::filesystem::path& dataFolder, std::string* error = nullptr) const;

    // The address with a trailing '/', ready for "games/pellix/..." to follow.
    std::string Base() const;
};

// True when a secret may travel to `url`: https anywhere, http only to the loopback host
// (127.0.0.1, ::1, localhost). Addresses with user names, without a host or of any other
// scheme are refused.
bool AddressAllowsSecrets(const std::string& url);
// True for an http or https address with a host.
bool IsHttpAddress(const std::string& url);

}  // namespace PellixEditor
