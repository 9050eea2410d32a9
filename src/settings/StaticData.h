#pragma once
// Process-wide holders shared between scenes. Not persisted: their sources are the preferences
// "nomusic", "nosound" and "hasmeta".
namespace pellix {

struct GameSettings;

class StaticData {
public:
    // The settings record every scene uses; set once at start-up (not owned here).
    static inline GameSettings* gameSettings = nullptr;
    static inline bool hasMusic = false;
    static inline bool hasSound = false;
    static inline bool usingBooster1 = false;    // the next level starts with the TNT booster
    static inline bool usingBooster2 = false;    // ... with the paint booster
    static inline bool isSimpleVersion = false;  // the variant without animals

    static void ResetForTests() {
        gameSettings = nullptr;
        hasMusic = hasSound = usingBooster1 = usingBooster2 = isSimpleVersion = false;
    }
};

}  // namespace pellix
