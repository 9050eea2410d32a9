/*
 * Turns checked resource names into paths under two roots, one for shipped resources and one for
 * generated files. A root is worked out again on each call, from the override, then the
 * environment variable, then the compiled-in default, so a new override counts from the next
 * lookup. Picture and Sound probe the disk and return the first file that exists, while DataFile
 * only joins the path.
 */
#include "engine/resources/ResourceLocator.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace pellix::engine {
namespace {

#ifndef PELLIX_RESOURCE_DIR
// Used when the build defines no folder; a relative path is resolved against the working
// directory.
#define PELLIX_RESOURCE_DIR "."
#endif
#ifndef PELLIX_GENERATED_DIR
#define PELLIX_GENERATED_DIR "generated"
#endif

struct Roots {
    std::string resource;
    std::string generated;
};

Roots& Overrides() {
    static Roots roots;
    return roots;
}

std::string FromEnv(const char* var, const char* fallback) {
    const char* v = std::getenv(var);
    // A variable set to an empty string counts as unset.
    return (v && *v) ? std::string(v) : std::string(fallback);
}

bool IsFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// '@' marks a picture's density ("art/Balls/Red@2x.png").
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == '@';
}

}  // namespace

std::string ResourceLocator::ResourceRoot() {
    if (!Overrides().resource.empty()) return Overrides().resource;
    return FromEnv("PELLIX_RESOURCES", PELLIX_RESOURCE_DIR);
}

std::string ResourceLocator::GeneratedRoot() {
    if (!Overrides().generated.empty()) return Overrides().generated;
    return FromEnv("PELLIX_GENERATED", PELLIX_GENERATED_DIR);
}

bool ResourceLocator::IsValidName(std::string_view name) {
    if (name.empty() || name.size() > 200) return false;
    size_t start = 0;
    // `<=` gives a trailing '/' one more pass: for "a/" start becomes 2, the size, and the empty
    // part is refused.
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        std::string_view part = name.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Empty parts would mean a leading '/' (absolute path) or "//"; dot-only parts climb out.
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part)
            if (!IsNameChar(c)) return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

std::string ResourceLocator::Picture(std::string_view name, int density) {
    if (!IsValidName(name)) return {};
    const std::string base(name);
    const std::string one = base + ".png";
    const std::string two = base + "@2x.png";
    // Density 2 or more tries "@2x" first and the plain file second; lower values do the reverse.
    const std::string* order[2] = {density >= 2 ? &two : &one, density >= 2 ? &one : &two};
    const std::string roots[2] = {GeneratedRoot() + "/art/", ResourceRoot() + "/art/"};
    // The root is the outer loop, so a generated picture at the other density wins over a
    // resource-folder picture at the density asked for.
    for (const std::string& root : roots)
        for (const std::string* file : order) {
            std::string path = root + *file;
            if (IsFile(path)) return path;
        }
    return {};
}

std::string ResourceLocator::Sound(std::string_view name) {
    if (!IsValidName(name)) return {};
    const std::string roots[2] = {GeneratedRoot() + "/sound/", ResourceRoot() + "/sound/"};
    // Here too the root outranks the extension: a generated .ogg is taken before a .wav in the
    // resource folder.
    for (const std::string& root : roots)
        for (const char* ext : {".wav", ".ogg"}) {
            std::string path = root + std::string(name) + ext;
            if (IsFile(path)) return path;
        }
    return {};
}

std::string ResourceLocator::DataFile(std::string_view relative) {
    if (!IsValidName(relative)) return {};
    return ResourceRoot() + "/data/" + std::string(relative);
}

void ResourceLocator::OverrideRoots(std::string resourceRoot, std::string generatedRoot) {
    Overrides().resource = std::move(resourceRoot);
    Overrides().generated = std::move(generatedRoot);
}

}  // namespace pellix::engine
