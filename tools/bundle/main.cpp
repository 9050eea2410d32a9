// pellix-bundle: packs one animal's built folder (rig.json, 1x/ and 2x/ pictures) into the zip the
// game downloads. The zip is reproducible: manifest.json first, then the files sorted by name,
// deflated, every time stamp 1980-01-01 00:00 and fixed attributes, so the same folder always
// gives the same bytes (a changed bundle on the server means changed art). The written file is
// read back with the game's own reader, so a bundle the game would refuse never ships.
//
//   pellix-bundle --animal Tiger --in <generated>/animals/tiger --out <file>
#include <sodium.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "animal/Bundle.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
    std::fprintf(stderr, "usage: pellix-bundle --animal <Name> --in <folder> --out <file>\n");
    return 2;
}

int Error(const std::string& what) {
    std::fprintf(stderr, "pellix-bundle: %s\n", what.c_str());
    return 1;
}

bool ReadWhole(const fs::path& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    *out = std::move(text).str();
    return bool(in) || in.eof();
}

std::string Sha256Hex(const std::string& bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : digest) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

// Zip time stamps are local DOS times: 1980-01-01 00:00 in whatever zone the build runs in.
time_t FixedStamp() {
    std::tm tm{};
    tm.tm_year = 80;
    tm.tm_mon = 0;
    tm.tm_mday = 1;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Adds one entry; `bytes` must outlive the archive (libzip reads it on close).
bool AddEntry(zip_t* zip, const std::string& name, const std::string& bytes, std::string* why) {
    zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    if (!source) return *why = zip_strerror(zip), false;
    const zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return *why = zip_strerror(zip), false;
    }
    const auto i = zip_uint64_t(index);
    if (zip_set_file_compression(zip, i, ZIP_CM_DEFLATE, 9) != 0 ||
        zip_file_set_mtime(zip, i, FixedStamp(), 0) != 0 ||
        zip_file_set_external_attributes(zip, i, 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(S_IFREG | 0644) << 16) != 0)
        return *why = zip_strerror(zip), false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string animal, in, out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return Usage();
        if (arg == "--animal")
            animal = argv[++i];
        else if (arg == "--in")
            in = argv[++i];
        else if (arg == "--out")
            out = argv[++i];
        else
            return Usage();
    }
    if (animal.empty() || in.empty() || out.empty()) return Usage();
    if (sodium_init() < 0) return Error("libsodium cannot start");

    // Every regular file under the folder, by its name inside the bundle.
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(in, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::file_status status = it->symlink_status();
        if (fs::is_directory(status)) continue;
        const std::string name = it->path().lexically_relative(in).generic_string();
        if (!fs::is_regular_file(status)) return Error(name + " is not a regular file");
        if (name == "manifest.json") return Error("the folder holds its own manifest.json");
        if (!ReadWhole(it->path(), &files[name])) return Error("cannot read " + name);
    }
    if (ec) return Error("cannot list " + in + ": " + ec.message());
    if (!files.contains("rig.json")) return Error("no rig.json in " + in);

    nlohmann::json hashes = nlohmann::json::object();
    for (const auto& [name, bytes] : files)
        hashes[name] = Sha256Hex(bytes);
    const std::string manifest =
        nlohmann::json{{"format", 1}, {"animal", animal}, {"entries", hashes}}.dump(1) + "\n";

    int code = 0;
    zip_t* zip = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string what = zip_error_strerror(&error);
        zip_error_fini(&error);
        return Error("cannot create " + out + ": " + what);
    }
    std::string why;
    bool ok = AddEntry(zip, "manifest.json", manifest, &why);
    for (auto it = files.begin(); ok && it != files.end(); ++it)
        ok = AddEntry(zip, it->first, it->second, &why);
    if (!ok) {
        zip_discard(zip);
        return Error(out + ": " + why);
    }
    if (zip_close(zip) != 0) {
        why = zip_strerror(zip);
        zip_discard(zip);
        return Error("cannot write " + out + ": " + why);
    }

    std::string written;
    if (!ReadWhole(out, &written)) return Error("cannot read back " + out);
    if (!pellix::animal::VerifyBundle(written, animal, &why)) {
        fs::remove(out, ec);
        return Error(out + " would be refused by the game (" + why + "); removed");
    }
    std::printf("pellix-bundle: %s: %zu files, %zu bytes\n", animal.c_str(), files.size(),
                written.size());
    return 0;
}
