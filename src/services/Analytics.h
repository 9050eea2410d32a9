#pragma once
// The analytics component: the services user record ("nimbreldata"), GameAnalytics and Google
// Analytics events, the remote configuration and the install campaign. One per process, created by
// NimbrelManager::Initialize; it is the receiver "NimbrelManager" of the plugin's messages.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "services/EventQueue.h"
#include "services/GameAnalyticsClient.h"
#include "services/GoogleAnalyticsTracker.h"
#include "services/UserData.h"

namespace Nimbrel {

struct ServicesEnvironment;

class Analytics {
public:
    static Analytics* instance;

    // Becomes `instance`, registers as "NimbrelManager" and counts the session. A second one
    // while another lives stays inert (IsLive() false).
    explicit Analytics(const ServicesEnvironment& environment);
    ~Analytics();
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;
    bool IsLive() const { return instance == this; }

    const std::string name = "NimbrelManager";

    // Starts the GameAnalytics client (the facade's last set-up step).
    void InitializeGameAnalytics();
    // Once per frame: the first-frame checks, the delayed progression events, the senders.
    void Update(float deltaSeconds);
    // The game went to the background (true) or came back: the GameAnalytics session ends and
    // what is queued is sent at once, as the system may end a background game without notice.
    void OnApplicationPause(bool paused);

    void GA(const std::string& page, const std::string& category, const std::string& action,
            int32_t amount);
    void GameAnalyticsProgression(GAProgressionStatus status, const std::string& p1,
                                  const std::string& p2, const std::string& p3, int score);
    void GameAnalyticsDesign(const std::string& eventName, float eventValue);
    void GameAnalyticsAddCurrency(const std::string& currency, int amount, const std::string& where,
                                  const std::string& how);
    void GameAnalyticsLoseCurrency(const std::string& currency, int amount,
                                   const std::string& where, const std::string& how);
    std::string GetRemoteConfig(const std::string& key) const;

    void RemoteConfigCallback(const std::string& data);
    void FBDeepLinkCallback(const std::string& data);
    void ShowGDPRConsent(const std::string&) {}

    // The campaign piece of a deferred deep link, or empty when the link has none.
    static std::string CampaignOfDeepLink(const std::string& data);
    // Days since 1970-01-01 of a "yyyy-MM-dd" date; false when it is not one.
    static bool ParseDate(const std::string& text, int64_t& daysSinceEpoch);
    static std::string FormatDate(int64_t utcMs);

    std::unique_ptr<GoogleAnalyticsTracker> googleAnalytics;  // made on the first GA call
    bool firstOpenEver = false;
    UserData userData;
    bool remoteConfigFetched = false;
    std::map<std::string, std::string, std::less<>> remoteConfigDictionnary;

    // Sends what is queued at the next frame instead of waiting for the dispatch period.
    void Flush();
    EventQueue& Queue() { return queue_; }
    GameAnalyticsClient* GameAnalyticsClientOrNull() { return gameAnalytics_.get(); }

private:
    void CountSession();
    void FirstFrame();
    std::string InstallId();

    const ServicesEnvironment& env_;
    EventQueue queue_;
    std::unique_ptr<GameAnalyticsClient> gameAnalytics_;
    struct DelayedProgression {
        float wait;
        GAProgressionStatus status;
        std::string p1, p2, p3;
        int score;
    };
    std::vector<DelayedProgression> delayed_;
    bool firstFrameDone_ = false;
};

}  // namespace Nimbrel
