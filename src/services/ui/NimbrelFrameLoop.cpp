/*
 * Connects the services to the engine through one frame hook and one pause listener. Each run of
 * the hook updates NimbrelManager first and then looks at its plugin, so a plugin created during
 * that update gets its overlay in the same frame.
 */
#include "services/ui/NimbrelFrameLoop.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "services/DesktopNativePlugin.h"
#include "services/NimbrelManager.h"
#include "services/ui/DesktopAdOverlay.h"

namespace Nimbrel {

using namespace pellix::engine;

namespace {
// Negative while no hook is registered, which makes a second Attach do nothing.
int hookId = -1;
struct PauseListener : AppEventListener {
    void OnApplicationPause(bool paused) override { NimbrelManager::OnApplicationPause(paused); }
} pauseListener;
NativePlugin* overlayFor = nullptr;  // the plugin the overlay was made for
}  // namespace

void NimbrelFrameLoop::Attach() {
    if (hookId >= 0) return;
    Input::AddListener(&pauseListener);
    hookId = Engine::AddFrameHook(FrameStage::BeforeUpdate, [] {
        NimbrelManager::Update(Time::deltaTime());
        NativePlugin* plugin = NimbrelManager::nimbrelManager.get();
        if (plugin && plugin != overlayFor) {
            // Remembered for every kind of plugin, so the cast and the overlay's creation happen
            // once per plugin, not each frame.
            overlayFor = plugin;
            if (auto* desktop = dynamic_cast<DesktopNativePlugin*>(plugin))
                DesktopAdOverlay::Create(*desktop);
        }
    });
}

void NimbrelFrameLoop::Install(const std::string& dataFolder) {
    ServicesEnvironment env;
    env.dataFolder = dataFolder;
    // Configured before attaching, so the hook never runs ahead of the data folder.
    NimbrelManager::Configure(std::move(env));
    Attach();
}

void NimbrelFrameLoop::Detach() {
    if (hookId >= 0) Engine::RemoveFrameHook(hookId);
    Input::RemoveListener(&pauseListener);
    hookId = -1;
    overlayFor = nullptr;
}

}  // namespace Nimbrel
