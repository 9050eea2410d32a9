#pragma once
// The rewarded-advert state: two slots of loaded adverts (so 0, 1 or 2 are ready) and whether one
// is playing. One per process; it receives the plugin's messages addressed to "AdManager".
#include <string>

namespace Nimbrel {

class AdManager {
public:
    static AdManager* instance;

    // Becomes `instance` and registers as the receiver "AdManager". A second one while another
    // lives stays inert (IsLive() false), as a duplicate object removes itself.
    AdManager();
    ~AdManager();
    AdManager(const AdManager&) = delete;
    AdManager& operator=(const AdManager&) = delete;
    bool IsLive() const { return instance == this; }

    const std::string name = "AdManager";

    void OnRewardedLoaded(const std::string& data);
    void OnRewardedClosed(const std::string& data);
    void OnRewardedCompleted(const std::string& data);
    bool RewardedAvailable() const;
    void RewardedStarted();
    bool RewardedIsPlaying() const { return rewardedPlaying; }

    bool rewardedLoaded1 = false;
    bool rewardedLoaded2 = false;
    // Started and its outcome not reported yet; only the first outcome message after a start
    // counts, so a late "closed" after "completed" cannot report a second result.
    bool rewardedPlaying = false;
};

}  // namespace Nimbrel
