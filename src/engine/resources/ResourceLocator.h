#pragma once
// Where packaged pictures, sounds and designer data live on disk. Pictures and sounds are made at
// build time into the generated folder (art/<Folder>/<Name>.png, art/<Folder>/<Name>@2x.png,
// sound/<Name>.wav); a packaged install may instead ship them under the resource folder.
//
//   auto png = engine::ResourceLocator::Picture("Balls/Red", 2);  // empty when not found
//
// Names come from code and designer records, so they are checked before they touch the file
// system: only letters, digits, '_', '-', '.', and '/' between parts; no "..", no leading '/'.
#include <string>
#include <string_view>

namespace pellix::engine {

class ResourceLocator {
public:
    // The folder holding data/ and assets/: $PELLIX_RESOURCES, else the build's resource folder.
    static std::string ResourceRoot();
    // The folder the build wrote art/ and sound/ into: $PELLIX_GENERATED, else the build's folder.
    static std::string GeneratedRoot();

    // The PNG for a picture name at density 1 or 2 (2 reads "<Name>@2x.png"). When that density
    // is missing the other one is returned, so a caller always gets a picture if one exists.
    // Searches the generated folder, then the resource folder's art/. Empty when not found or
    // when the name is not a valid resource name.
    static std::string Picture(std::string_view name, int density = 1);
    // The clip for a sound name ("Core_Shoot", "Music/Track0"): sound/<name>.wav, then .ogg.
    static std::string Sound(std::string_view name);
    // A designer data file under the resource folder ("loc/terms.csv" → <root>/data/loc/terms.csv);
    // empty when the name is not valid. The file need not exist.
    static std::string DataFile(std::string_view relative);

    static bool IsValidName(std::string_view name);

    // Tests: use these folders instead of the environment and the build's defaults (empty: undo).
    static void OverrideRoots(std::string resourceRoot, std::string generatedRoot);
};

}  // namespace pellix::engine
