// pellix-server: the level routes over plain http. In production it listens on loopback behind
// the TLS proxy (server/nginx/), which also serves the static tree itself.
//
//   pellix-server --root DIR [--host 127.0.0.1] [--port 8780] [--password-hash-file FILE]
//                 [--trust-proxy] [--threads N]
//   pellix-server --hash-password < password.txt      prints the hash to store
//
// The upload password is never given on the command line (every user can read that). The
// server keeps only its hash, from --password-hash-file or PELLIX_UPLOAD_PASSWORD_HASH; without
// one, uploads are switched off.
#include <httplib.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "server/LevelRoutes.h"
#include "server/LevelStore.h"
#include "server/UploadGate.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: pellix-server --root DIR [--host H] [--port P] "
                 "[--password-hash-file FILE] [--trust-proxy] [--threads N]\n"
                 "       pellix-server --hash-password < file-with-the-password\n");
    return 2;
}

std::string ReadHashFile(const std::string& path, bool& ok) {
    ok = false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        std::fprintf(stderr, "pellix-server: cannot read %s\n", path.c_str());
        return {};
    }
    if (st.st_mode & 0022) {
        // Anyone who can write the file can choose the password.
        std::fprintf(stderr, "pellix-server: %s is writable by others; refusing it\n",
                     path.c_str());
        return {};
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    ok = static_cast<bool>(in) || in.eof();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    std::string root, host = "127.0.0.1", hashFile;
    int port = 8780, threads = 0;
    bool trustProxy = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--hash-password") {
            std::string password;
            std::getline(std::cin, password);
            if (password.empty()) {
                std::fprintf(stderr, "pellix-server: no password on standard input\n");
                return 2;
            }
            const auto hash = pellix::server::UploadGate::HashPassword(password);
            if (!hash) return 1;
            std::printf("%s\n", hash->c_str());
            return 0;
        } else if (a == "--root" && i + 1 < argc) {
            root = next();
        } else if (a == "--host" && i + 1 < argc) {
            host = next();
        } else if (a == "--port" && i + 1 < argc) {
            port = std::atoi(next());
        } else if (a == "--password-hash-file" && i + 1 < argc) {
            hashFile = next();
        } else if (a == "--threads" && i + 1 < argc) {
            threads = std::atoi(next());
        } else if (a == "--trust-proxy") {
            trustProxy = true;
        } else {
            return Usage();
        }
    }
    if (root.empty() || port < 0 || port > 65535) return Usage();

    std::string hash;
    if (const char* env = std::getenv("PELLIX_UPLOAD_PASSWORD_HASH"); env && *env) hash = env;
    if (!hashFile.empty()) {
        bool ok = false;
        hash = ReadHashFile(hashFile, ok);
        if (!ok) return 1;
    }
    if (!hash.empty() && hash.rfind("$argon2", 0) != 0) {
        std::fprintf(stderr, "pellix-server: the password hash is not a crypto_pwhash_str hash\n");
        return 1;
    }

    pellix::server::LevelStore store(root);
    std::string error;
    if (!store.Open(&error)) {
        std::fprintf(stderr, "pellix-server: %s\n", error.c_str());
        return 1;
    }
    pellix::server::UploadGate gate(hash);
    if (!gate.enabled())
        std::fprintf(stderr, "pellix-server: no upload password set; uploads are switched off\n");

    httplib::Server server;
    // One worker per open connection: a keep-alive client holds its worker between requests,
    // so the pool is sized for many clients rather than for the cores.
    if (threads <= 0) threads = 64;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // Headers and body go out in separate writes; without this each answer waits on the
    // peer's delayed acknowledgement.
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(1000);
    pellix::server::InstallRoutes(server, store, gate, {.trustProxyHeader = trustProxy});
    // The library listens with a backlog of 5: a burst of uploads then loses connections in the
    // kernel. Listening again on the bound socket raises it.
    int listenSocket = -1;
    server.set_socket_options([&listenSocket](int sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listenSocket = sock;
    });
    const int bound = port == 0                         ? server.bind_to_any_port(host)
                      : server.bind_to_port(host, port) ? port
                                                        : -1;
    if (bound < 0) {
        std::fprintf(stderr, "pellix-server: cannot listen on %s:%d\n", host.c_str(), port);
        return 1;
    }
    if (listenSocket >= 0) ::listen(listenSocket, SOMAXCONN);
    std::printf("pellix-server: listening on http://%s:%d\n", host.c_str(), bound);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
