#pragma once
// Puts the services layer into the engine's frame loop: before the behaviours' Update of every
// frame it runs NimbrelManager::Update (the plugin's messages are delivered between frames, HTTP is
// polled, analytics timers and senders run), and once the desktop plugin exists it shows its
// advert overlay; pause and resume notifications reach the analytics. Attach once at start-up;
// Detach for tests.
#include <string>

namespace Nimbrel {

class NimbrelFrameLoop {
public:
    static void Attach();
    static void Detach();
    // Start-up in one call: the services' data folder (settings, event queue, configuration
    // file) and the frame hook. NimbrelManager::Initialize() then runs when the home scene starts.
    static void Install(const std::string& dataFolder);
};

}  // namespace Nimbrel
