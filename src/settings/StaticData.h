#pragma once
// Process-wide holders shared between scenes. Not persisted: their sources are the preferences
// "nomusic", "nosound" and "hasmeta".
namespace pellix {

struct GameSettings;

class StaticData {
public:
    // The settings record every scene uses (not owned here). Read it freely; set it only through
    // InstallGameSettings, which also hands the save the rules it keeps.
    static inline GameSettings* gameSettings = nullptr;
    static inline bool hasMusic = false;
    static inline bool hasSound = false;
    static inline bool usingBooster1 = false;    // the next level starts with the TNT booster
    static inline bool usingBooster2 = false;    // ... with the paint booster
    static inline bool isSimpleVersion = false;  // the variant without animals

    // Makes `settings` (may be null) the record in use, for the scenes and for the save.
    static void InstallGameSettings(GameSettings* settings);

    static void ResetForTests() {
        InstallGameSettings(nullptr);
        hasMusic = hasSound = usingBooster1 = usingBooster2 = isSimpleVersion = false;
    }
};

}  // namespace pellix
