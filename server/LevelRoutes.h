#pragma once
// The level server's three routes:
//   GET  /games/pellix/levels/_levels.json   the list
//   GET  /games/pellix/levels/NNNNN.json     one level
//   POST /games/pellix/save_level.php        form fields "id" (1-5 digits or empty) and "data"
//                                            (the level JSON), header "password"; answers the
//                                            level's number in decimal
// Reads are plain files of the tree (nginx serves the same tree in production); the upload is
// checked in full before anything is written.
#include <map>
#include <string>
#include <string_view>

#include "server/LevelStore.h"
#include "server/UploadGate.h"

namespace httplib {
class Server;
}

namespace pellix::server {

inline constexpr size_t kMaxLevelBytes = 1u << 20;  // the "data" field
// The whole request body: the level and the form's own overhead.
inline constexpr size_t kMaxBodyBytes = kMaxLevelBytes + 64u * 1024u;

struct Reply {
    int status = 200;
    std::string body;
};

struct UploadRequest {
    std::string client;                              // the address failures are counted against
    std::string password;                            // the "password" header
    std::multimap<std::string, std::string> fields;  // the form's fields
};

// The upload: password, then the fields, then the record; 200 with the number once stored.
Reply HandleUpload(LevelStore& store, UploadGate& gate, const UploadRequest& request);

// The checks on the fields alone (no password, no writing): the level number (0 = new) and the
// record as it will be stored, or the 400 reply.
struct CheckedUpload {
    bool ok = false;
    Reply refusal;
    int level = 0;
    std::string json;
};
CheckedUpload CheckUploadFields(const std::multimap<std::string, std::string>& fields);

struct RouteOptions {
    // Behind the TLS proxy every peer is the proxy: take the client's address from its
    // X-Real-IP header, but only when the peer is the loopback proxy itself.
    bool trustProxyHeader = false;
};

void InstallRoutes(httplib::Server& server, LevelStore& store, UploadGate& gate,
                   RouteOptions options = {});

}  // namespace pellix::server
