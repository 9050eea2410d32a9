#pragma once
// pellix-server started as its own process on 127.0.0.1 (any free port) over a level tree in a
// temporary folder, as the tests' peer.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <httplib.h>

#include "server/UploadGate.h"

extern char** environ;

namespace pellix::test {

namespace fs = std::filesystem;

inline fs::path MakeTempFolder(const std::string& tag) {
    std::random_device rd;
    fs::path p = fs::temp_directory_path() / ("pellix-" + tag + "-" + std::to_string(rd()));
    fs::create_directories(p);
    return p;
}

class ServerProcess {
public:
    // Null when the server did not come up (its output goes to the test's stderr).
    static std::unique_ptr<ServerProcess> Start(const fs::path& root, const fs::path& hashFile,
                                                std::vector<std::string> extra = {}) {
        int out[2];
        if (::pipe(out) != 0) return nullptr;
        std::vector<std::string> args = {PELLIX_SERVER_BIN, "--root", root.string(), "--port", "0"};
        if (!hashFile.empty()) args.insert(args.end(), {"--password-hash-file", hashFile});
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        auto p = std::unique_ptr<ServerProcess>(new ServerProcess);
        const int rc = posix_spawn(&p->pid, argv[0], &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        ::close(out[1]);
        if (rc != 0) {
            ::close(out[0]);
            return nullptr;
        }
        FILE* f = ::fdopen(out[0], "r");
        char line[256] = {};
        const bool got = std::fgets(line, sizeof line, f) != nullptr;
        std::fclose(f);
        const std::string text = line;
        const auto colon = text.rfind(':');
        if (!got || colon == std::string::npos) return nullptr;  // the destructor reaps it
        p->port = std::stoi(text.substr(colon + 1));
        return p;
    }
    ~ServerProcess() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
    void KillHard() {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    std::unique_ptr<httplib::Client> Client() const {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
        c->set_read_timeout(30, 0);
        return c;
    }

    pid_t pid = -1;
    int port = 0;

private:
    ServerProcess() = default;
};

// A hash file for `password`, readable only by its owner.
inline fs::path WriteHashFile(const fs::path& folder, const std::string& password) {
    const fs::path p = folder / "upload.hash";
    std::ofstream(p) << *server::UploadGate::HashPassword(password) << "\n";
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
    return p;
}

// A small record the level reader accepts: one track of one segment, one shooter.
inline std::string SmallLevelJson(float shift = 0.0f) {
    return "{\"path1\":[{\"x\":" + std::to_string(-2.0f + shift) +
           ",\"y\":0},{\"x\":-1,\"y\":1},{\"x\":1,\"y\":-1},{\"x\":2,\"y\":0}],\"pathCount\":1,"
           "\"shooter1\":{\"x\":0,\"y\":-3},\"shooterCount\":1}";
}

}  // namespace pellix::test
