// The level server's upload handler on any form body: the fields are decoded as the server
// decodes them, then checked and (when they pass) stored in a scratch tree. Nothing may crash,
// and whatever is stored must read back as a buildable level.
#include <httplib.h>

#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "data/LevelData.h"
#include "server/LevelRoutes.h"

namespace {

constexpr const char* kPassword = "fz01";

struct Scratch {
    Scratch()
        : root(std::filesystem::temp_directory_path() /
               ("pellix-fuzz-upload-" + std::to_string(::getpid()))),
          store(root),
          gate(*pellix::server::UploadGate::HashPassword(kPassword)) {
        if (!store.Open()) std::abort();
    }
    ~Scratch() { std::filesystem::remove_all(root); }
    std::filesystem::path root;
    pellix::server::LevelStore store;
    pellix::server::UploadGate gate;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scratch scratch;
    httplib::Params form;
    httplib::detail::parse_query_text(std::string(reinterpret_cast<const char*>(data), size), form);
    pellix::server::UploadRequest request;
    request.client = "fuzz";
    request.password = kPassword;
    for (const auto& [k, v] : form)
        request.fields.emplace(k, v);
    const auto reply = pellix::server::HandleUpload(scratch.store, scratch.gate, request);
    if (reply.status == 200) {
        const int level = std::atoi(reply.body.c_str());
        std::ifstream in(scratch.store.LevelsFolder() /
                         pellix::server::LevelStore::FileName(level));
        std::stringstream text;
        text << in.rdbuf();
        const auto stored = pellix::LevelData::FromJson(text.str());
        if (!stored || !stored->BuildProblems(false).empty()) std::abort();
    } else if (reply.status != 400) {
        std::abort();
    }
    return 0;
}
