/*
 * Loads, checks and saves the level server's address and the upload password. Load reads the JSON
 * file first and the environment second, so a non-empty variable replaces the file's value;
 * troubles go into the problems list while loading carries on. Both address tests rest on one
 * small parser, which leaves ok false for what it cannot accept.
 */
#include "editor/core/EditorSettings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/io/Files.h"

namespace PellixEditor {

namespace {

constexpr const char* kFileName = "editor.json";

struct Parsed {
    std::string scheme;
    std::string host;
    bool ok = false;
};

Parsed ParseAddress(const std::string& url) {
    Parsed p;
    const auto colon = url.find("://");
    if (colon == std::string::npos) return p;
    p.scheme = url.substr(0, colon);
    std::transform(p.scheme.begin(), p.scheme.end(), p.scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    std::string rest = url.substr(colon + 3);
    const auto end = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, end);
    // A user name in the address could make "https://127.0.0.1@evil.example" look local.
    if (authority.empty() || authority.find('@') != std::string::npos) return p;
    // An IPv6 host stands in brackets because it holds colons itself: "[::1]:8080" gives "::1".
    if (authority[0] == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos) return p;
        p.host = authority.substr(1, close - 1);
        const std::string after = authority.substr(close + 1);
        if (!after.empty() && after[0] != ':') return p;
    } else {
        p.host = authority.substr(0, authority.find(':'));
    }
    std::transform(p.host.begin(), p.host.end(), p.host.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    p.ok = !p.host.empty();
    return p;
}

}  // namespace

bool IsHttpAddress(const std::string& url) {
    const Parsed p = ParseAddress(url);
    return p.ok && (p.scheme == "https" || p.scheme == "http");
}

bool AddressAllowsSecrets(const std::string& url) {
    const Parsed p = ParseAddress(url);
    if (!p.ok) return false;
    if (p.scheme == "https") return true;
    return p.scheme == "http" &&
           (p.host == "127.0.0.1" || p.host == "::1" || p.host == "localhost");
}

std::string EditorSettings::Base() const {
    // An empty address stays empty instead of becoming "/".
    if (server.empty() || server.back() == '/') return server;
    return server + "/";
}

EditorSettings EditorSettings::Load(const std::filesystem::path& dataFolder) {
    EditorSettings s;
    const auto path = dataFolder / kFileName;
    if (auto text = pellix::engine::Files::ReadText(path)) {
        // With exceptions off, broken text gives a discarded value, which is not an object and so
        // is reported below.
        auto json = nlohmann::json::parse(*text, nullptr, false);
        if (!json.is_object()) {
            s.problems.push_back(path.string() + " is not a JSON object; ignored");
        } else {
            if (json.contains("server") && json["server"].is_string()) s.server = json["server"];
            if (json.contains("password") && json["password"].is_string()) {
                struct stat st {};
                // Any permission bit for group or others drops the password: 0640 fails, 0600
                // passes. The server address is taken either way.
                if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
                    s.problems.push_back(path.string() +
                                         " can be read by other users: its password is ignored "
                                         "(chmod 600 it)");
                } else {
                    s.password = json["password"];
                }
            }
        }
    }
    if (const char* env = std::getenv("PELLIX_LEVEL_SERVER"); env && *env) s.server = env;
    if (const char* env = std::getenv("PELLIX_LEVEL_PASSWORD"); env && *env) s.password = env;
    // The address stays in place after this report, so a sender has to run the check itself, as
    // the upload does.
    if (!s.server.empty() && !IsHttpAddress(s.server)) {
        s.problems.push_back("the level server address is not an http or https address");
    }
    return s;
}

bool EditorSettings::Save(const std::filesystem::path& dataFolder, std::string* error) const {
    nlohmann::json json;
    json["server"] = server;
    json["password"] = password;
    if (!pellix::engine::Files::MakeFolders(dataFolder, error)) return false;
    // The atomic write's temporary file is created for the owner only, and the rename keeps it.
    const auto path = dataFolder / kFileName;
    if (!pellix::engine::Files::WriteAllAtomic(path, json.dump(2) + "\n", error)) return false;
    ::chmod(path.c_str(), 0600);
    return true;
}

}  // namespace PellixEditor
