#pragma once
// The game's package: every file the game ships and only reads (data/*.json, data/levels/,
// data/loc/terms.csv, data/services/remote_config.json, the art PNGs and slices, the sound clips,
// the fonts) is read through here, by its package name, so a port whose package is not a folder
// (an Android APK's assets) plugs in its own reader and nothing else changes.
//
//   auto csv = engine::Assets::Read("data/loc/terms.csv");   // nullopt: not in the package
//   engine::Assets::SetReader(std::make_shared<ApkAssetReader>(manager));
//
// Package names: "data/<file>", "art/<Folder>/<Name>.png" (and "@2x.png", ".slice"),
// "sound/<Name>.wav", "fonts/<File>.ttf". Parts are letters, digits, '_', '-', '.', joined by
// '/'; no "..", no leading '/' (ResourceLocator::IsValidName).
//
// What the player's device keeps for the game - the preference database, the remote_config.json
// override, services.json, the bundle cache - is NOT here: that is the writable data folder
// (engine/io DataFolder and Files), a different place on every platform. Nothing in the package
// is ever written; nothing in the data folder is ever read through this reader.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellix::engine {

// A platform's view of its package. Read and List may be called from several threads at once
// (pictures are decoded in parallel at start-up).
class AssetReader {
public:
    virtual ~AssetReader() = default;
    // The whole file; nullopt when the package has no such file or it cannot be read.
    virtual std::optional<std::string> Read(std::string_view name) = 0;
    // File names (not paths) directly inside a package folder ("data/levels"), sorted; empty when
    // there is no such folder.
    virtual std::vector<std::string> List(std::string_view folder) = 0;
    // Whether the package has the file, without reading it (this default does read it).
    virtual bool Exists(std::string_view name) { return Read(name).has_value(); }
};

// The desktop package: the folders of a build tree or an unpacked install (ResourceLocator).
// data/ comes from the resource folder; animals/ (the packaged Elephant) from the generated
// folder; art/ and sound/ from the generated folder, then the
// resource folder (art/ also from assets/art, where the nine-slice borders live); fonts/ from
// the resource folder's assets/fonts, then the system's font folders.
class FolderAssetReader final : public AssetReader {
public:
    std::optional<std::string> Read(std::string_view name) override;
    std::vector<std::string> List(std::string_view folder) override;
    bool Exists(std::string_view name) override { return !Locate(name).empty(); }
    // The file on disk that holds a package name; empty when none does.
    static std::string Locate(std::string_view name);
};

class Assets {
public:
    // Reads through the installed reader. Names that are not valid package names read nothing.
    static std::optional<std::string> Read(std::string_view name);
    static std::vector<std::string> List(std::string_view folder);
    static bool Exists(std::string_view name);
    // Installs the platform's reader (null: the desktop folders again). Install it before
    // anything is loaded; the reader lives until it is replaced.
    static void SetReader(std::shared_ptr<AssetReader> reader);
    static AssetReader& Reader();
};

}  // namespace pellix::engine
