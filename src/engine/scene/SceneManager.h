#pragma once
// Scenes by name. A scene is built by a registered builder function that creates its objects.
// Loading unloads the current scene's objects (except those kept with DontDestroyOnLoad) and
// then builds the new one; a load requested during a frame happens at the end of that frame (the
// latest request wins).
#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/Scene.h"

namespace pellix::engine {

using SceneBuilder = std::function<void(Scene& scene)>;

class SceneManager {
public:
    // Registers (or replaces) the builder of scene `name`.
    static void RegisterScene(std::string name, SceneBuilder builder);
    static bool HasScene(std::string_view name);
    // Loads scene `name` now (outside a frame) or at the end of the current frame. Returns false,
    // changing nothing, for a name with no builder.
    static bool LoadScene(std::string_view name);
    static Scene& GetActiveScene();
    // The scene holding the objects kept across loads.
    static Scene& GetDontDestroyOnLoadScene();
    // A load was requested and will run at the end of this frame.
    static bool isLoadPending();
    // Scenes loaded since start (or since Engine::Reset).
    static int loadCount();
};

}  // namespace pellix::engine
