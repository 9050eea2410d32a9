// pellix-server: the level routes, or a read-only static tree (the animal bundles), over plain
// http. In production it listens on loopback behind the TLS proxy (server/nginx/), which also
// serves the static trees itself.
//
//   pellix-server --root DIR [--host 127.0.0.1] [--port 8780] [--password-hash-file FILE]
//                 [--trust-proxy] [--threads N]
//   pellix-server --static --root DIR [--host 127.0.0.1] [--port 8090] [--threads N]
//   pellix-server --hash-password < password.txt      prints the hash to store
//
// The two trees are served by separate processes: the level tree is written by this server and
// holds only level names, while a static tree is served whole and never written; one process
// per tree keeps a file of one tree from ever being reachable through the other.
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
#include <memory>
#include <sstream>
#include <string>

#include "server/LevelRoutes.h"
#include "server/LevelStore.h"
#include "server/StaticTree.h"
#include "server/UploadGate.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: pellix-server --root DIR [--host H] [--port P] "
                 "[--password-hash-file FILE] [--trust-proxy] [--threads N]\n"
                 "         the level server over the level tree DIR (default port 8780)\n"
                 "       pellix-server --static --root DIR [--host H] [--port P] [--threads N]\n"
                 "         DIR read-only: GET and HEAD of its files, with ETag and ranges\n"
                 "         (default port 8090, the game's default asset address\n"
                 "         http://127.0.0.1:8090/; `make serve` serves the built bundles)\n"
                 "       pellix-server --hash-password < file-with-the-password\n"
                 "The host defaults to 127.0.0.1.\n");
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

int InstallLevelServer(httplib::Server& server, const std::string& root,
                       const std::string& hashFile, bool trustProxy,
                       std::unique_ptr<pellix::server::LevelStore>& store,
                       std::unique_ptr<pellix::server::UploadGate>& gate) {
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

    store = std::make_unique<pellix::server::LevelStore>(root);
    std::string error;
    if (!store->Open(&error)) {
        std::fprintf(stderr, "pellix-server: %s\n", error.c_str());
        return 1;
    }
    gate = std::make_unique<pellix::server::UploadGate>(hash);
    if (!gate->enabled())
        std::fprintf(stderr, "pellix-server: no upload password set; uploads are switched off\n");
    pellix::server::InstallRoutes(server, *store, *gate, {.trustProxyHeader = trustProxy});
    return 0;
}

int Serve(httplib::Server& server, const std::string& host, int port) {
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

}  // namespace

int main(int argc, char** argv) {
    std::string root, host = "127.0.0.1", hashFile;
    int port = -1, threads = 0;
    bool trustProxy = false, staticTree = false;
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
        } else if (a == "--static") {
            staticTree = true;
        } else {
            return Usage();
        }
    }
    if (port == -1) port = staticTree ? 8090 : 8780;
    if (root.empty() || port < 0 || port > 65535) return Usage();
    if (staticTree && (trustProxy || !hashFile.empty())) return Usage();  // no uploads there

    httplib::Server server;
    // One worker per open connection: a keep-alive client holds its worker between requests,
    // so the pool is sized for many clients rather than for the cores.
    if (threads <= 0) threads = 64;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // Headers and body go out in separate writes; without this each answer waits on the
    // peer's delayed acknowledgement.
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(1000);

    std::unique_ptr<pellix::server::StaticTree> tree;
    std::unique_ptr<pellix::server::LevelStore> store;
    std::unique_ptr<pellix::server::UploadGate> gate;
    if (staticTree) {
        tree = std::make_unique<pellix::server::StaticTree>(root);
        std::string error;
        if (!tree->Check(&error)) {
            std::fprintf(stderr, "pellix-server: %s\n", error.c_str());
            return 1;
        }
        pellix::server::InstallStaticRoutes(server, *tree);
    } else {
        const int rc = InstallLevelServer(server, root, hashFile, trustProxy, store, gate);
        if (rc != 0) return rc;
    }
    return Serve(server, host, port);
}
