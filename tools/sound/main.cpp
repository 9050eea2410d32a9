// pellix_soundgen --out DIR --recipes DIR
// Writes every sound effect and every music loop (one per recipe *.json) as 16-bit mono WAV.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "Effects.h"

namespace fs = std::filesystem;
using namespace pellix::sound;

namespace {

// Clip names become file paths: keep them to plain words and folders.
bool SafeName(const std::string& name) {
    // A leading slash must be refused because joining an absolute path onto the output folder with
    // `/` would discard that folder.
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        // The cast matters: `isalnum` is undefined for negative values, which a plain char can
        // hold for non-ASCII bytes.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '/';
    });
}

bool Write(const fs::path& out, const NamedClip& clip) {
    if (!SafeName(clip.name)) {
        std::fprintf(stderr, "soundgen: bad clip name '%s'\n", clip.name.c_str());
        return false;
    }
    // A slash in the name becomes a subfolder, so "a/b" lands in out/a/b.wav and its parent folder
    // has to be created first.
    fs::path file = out / (clip.name + ".wav");
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (!WriteWav(file.string(), clip.samples)) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", file.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path out = "sound", recipes;
    // Arguments are read as flag and value pairs. With argc 5, i takes 1 and 3; the bound keeps
    // `argv[i + 1]` a real argument.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--out")
            out = argv[i + 1];
        else if (a == "--recipes")
            recipes = argv[i + 1];
    }
    auto started = std::chrono::steady_clock::now();
    bool ok = true;
    int count = 0;
    // Each music loop renders on its own thread beside the effects: the build waits on this.
    auto effects = std::async(std::launch::async, MakeEffects);
    if (!recipes.empty()) {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(recipes, ec))
            if (e.path().extension() == ".json") files.push_back(e.path());
        // Directory iteration order is unspecified, so sorting keeps the order of writes and
        // messages stable between runs.
        std::sort(files.begin(), files.end());
        struct Result {
            bool made;
            NamedClip clip;
            std::string error;
        };
        std::vector<std::future<Result>> tracks;
        for (const fs::path& f : files) {
            // The path is captured by copy, so the task owns its own.
            tracks.push_back(std::async(std::launch::async, [f] {
                std::ifstream in(f);
                // With exceptions turned off, bad JSON yields a discarded value, and the preset
                // error text below then stands.
                nlohmann::json recipe = nlohmann::json::parse(in, nullptr, false);
                Result r{false, {}, "not valid JSON"};
                if (!recipe.is_discarded()) r.made = MakeMusic(recipe, r.clip, &r.error);
                return r;
            }));
        }
        // Futures are collected in launch order, so `tracks[i]` belongs to `files[i]`. A failed
        // recipe marks the run as failed but the rest still get written.
        for (size_t i = 0; i < tracks.size(); ++i) {
            Result r = tracks[i].get();
            if (!r.made) {
                std::fprintf(stderr, "soundgen: %s: %s\n", files[i].c_str(), r.error.c_str());
                ok = false;
                continue;
            }
            // `Write` stands left of `&&` so it still runs once `ok` is false.
            ok = Write(out, r.clip) && ok;
            ++count;
        }
    }
    // `get` blocks until the effects are rendered; files are written one at a time on this thread.
    for (const NamedClip& clip : effects.get()) {
        ok = Write(out, clip) && ok;
        ++count;
    }
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    std::printf("soundgen: %d clips in %.0f ms\n", count, ms);
    return ok ? 0 : 1;
}
