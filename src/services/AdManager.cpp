/*
 * Tracks loaded rewarded adverts and passes the outcome of each started one to NimbrelManager.
 * Plugin messages arrive through MessageQueue and are sent on by method name; RewardedStarted uses
 * up a slot and opens the wait for an outcome.
 */
#include "services/AdManager.h"

#include "services/MessageQueue.h"
#include "services/NimbrelManager.h"

namespace Nimbrel {

AdManager* AdManager::instance = nullptr;

AdManager::AdManager() {
    if (instance != nullptr) return;
    instance = this;
    MessageQueue::Register(name, [this](const std::string& method, const std::string& data) {
        if (method == "OnRewardedLoaded")
            OnRewardedLoaded(data);
        else if (method == "OnRewardedCompleted")
            OnRewardedCompleted(data);
        else if (method == "OnRewardedClosed")
            OnRewardedClosed(data);
    });
}

AdManager::~AdManager() {
    // A duplicate never registered, so it must not remove the live object's receiver.
    if (instance != this) return;
    MessageQueue::Unregister(name);
    instance = nullptr;
}

void AdManager::OnRewardedLoaded(const std::string&) {
    if (rewardedLoaded1)
        rewardedLoaded2 = true;
    else
        rewardedLoaded1 = true;
}

void AdManager::OnRewardedClosed(const std::string&) {
    if (!rewardedPlaying) return;
    rewardedPlaying = false;
    NimbrelManager::OnRewardedFinished(false);
}

void AdManager::OnRewardedCompleted(const std::string&) {
    if (!rewardedPlaying) return;
    rewardedPlaying = false;
    NimbrelManager::OnRewardedFinished(true);
}

bool AdManager::RewardedAvailable() const {
    return rewardedLoaded1 || rewardedLoaded2;
}

void AdManager::RewardedStarted() {
    rewardedPlaying = true;
    // One advert is used per start: with both slots full the first empties, and the next load
    // fills it again.
    if (rewardedLoaded1)
        rewardedLoaded1 = false;
    else if (rewardedLoaded2)
        rewardedLoaded2 = false;
}

}  // namespace Nimbrel
