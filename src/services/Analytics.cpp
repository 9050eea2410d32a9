/*
 * Counts launches, keeps the install date, and passes events to the two analytics clients, which
 * share one on-disk queue. The constructor registers for plugin messages, updates the stored user
 * record and opens the queue; the clients are created later, the game client by
 * InitializeGameAnalytics and the Google one by the first GA call. Update drives the rest:
 * first-frame events, delayed progression events and both clients. Plugin messages bring in the
 * remote configuration and the deep link campaign.
 */
#include "services/Analytics.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>

#include "engine/io/JsonText.h"
#include "engine/io/PreferenceStore.h"
#include "services/MessageQueue.h"
#include "services/NimbrelManager.h"

namespace Nimbrel {

using pellix::engine::Preferences;

Analytics* Analytics::instance = nullptr;

namespace {
// 64-bit on purpose: the 30 days used for trimming come to 2,592,000,000 ms, which is more than a
// 32-bit int holds.
constexpr int64_t kDayMs = 86'400'000;
}

Analytics::Analytics(const ServicesEnvironment& environment) : env_(environment) {
    // A second object stops here, without registering, counting a session or opening the queue, so
    // one launch is not counted twice.
    if (instance != nullptr) return;
    instance = this;
    MessageQueue::Register(name, [this](const std::string& method, const std::string& data) {
        if (method == "RemoteConfigCallback")
            RemoteConfigCallback(data);
        else if (method == "FBDeepLinkCallback")
            FBDeepLinkCallback(data);
        else if (method == "ShowGDPRConsent")
            ShowGDPRConsent(data);
    });
    CountSession();
    const ServiceSettings& s = Settings::Current();
    // Without keys nothing is kept, so the queue is not even opened.
    if (!env_.dataFolder.empty() && (s.GameAnalyticsEnabled() || s.GoogleAnalyticsEnabled())) {
        std::error_code ec;
        // The error_code form does not throw for a folder that cannot be made. Later code asks
        // queue_.IsOpen() before it needs the install id.
        std::filesystem::create_directories(env_.dataFolder, ec);
        queue_.Open(env_.dataFolder + "/analytics.db");
        // An offline month at most, and a bounded file.
        queue_.Trim(NimbrelManager::UtcNowMs(), 30 * kDayMs, 20000);
    }
}

Analytics::~Analytics() {
    // Only the live object registered the name, so only it may take the registration away.
    if (instance != this) return;
    MessageQueue::Unregister(name);
    instance = nullptr;
}

std::string Analytics::FormatDate(int64_t utcMs) {
    using namespace std::chrono;
    // Rounds down to whole days for times before 1970 too. Plain division would turn -1 ms into
    // day 0; here it becomes -86,400,000 / 86,400,000 = -1, which is 1969-12-31.
    const sys_days day{days{utcMs >= 0 ? utcMs / kDayMs : (utcMs - kDayMs + 1) / kDayMs}};
    const year_month_day ymd{day};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()));
    return buf;
}

bool Analytics::ParseDate(const std::string& text, int64_t& daysSinceEpoch) {
    using namespace std::chrono;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    // With ten characters and digits in these places, the stoi calls below cannot throw.
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    const int y = std::stoi(text.substr(0, 4));
    const unsigned m = unsigned(std::stoi(text.substr(5, 2)));
    const unsigned d = unsigned(std::stoi(text.substr(8, 2)));
    const year_month_day ymd{year{y}, month{m}, day{d}};
    // Catches dates that have the right form but do not exist, such as 2023-02-30.
    if (!ymd.ok()) return false;
    daysSinceEpoch = sys_days{ymd}.time_since_epoch().count();
    return true;
}

void Analytics::CountSession() {
    auto& prefs = Preferences::Get();
    firstOpenEver = false;
    userData = UserData{};
    if (prefs.HasKey("nimbreldata")) {
        const std::string stored = prefs.GetString("nimbreldata");
        auto j = pellix::engine::ParseJson(stored);
        if (userData.FromJson(j)) {
            // The count stays at the top of its range, since one more would overflow a signed
            // integer.
            if (userData.sessionCount < std::numeric_limits<int32_t>::max())
                userData.sessionCount += 1;
        } else {
            // Not a record we can read: keep the text aside rather than lose it (never over a
            // copy kept at an earlier launch), and go on as a known installation whose install
            // day is unknown (no "D3" from it).
            const std::string aside = pellix::engine::KeepAside(
                prefs, "nimbreldata", "nimbreldata.unreadable", NimbrelManager::UtcNowMs() / 1000);
            if (aside.empty()) {
                // Rewriting would lose the only copy: this session counts without storing.
                std::cerr << "Nimbrel: the services user record was unreadable and could not be "
                             "kept aside; it is left as it is\n";
                userData.sessionCount = 1;
                // Returning here skips the SetString at the end, which would overwrite the
                // unreadable text.
                return;
            }
            std::cerr << "Nimbrel: the services user record was unreadable; kept aside as \""
                      << aside << "\"\n";
            userData.sessionCount = 1;
        }
    } else {
        firstOpenEver = true;
        userData.installDate = FormatDate(NimbrelManager::UtcNowMs());
        userData.sessionCount = 1;
    }
    prefs.SetString("nimbreldata", userData.ToJson().dump());
}

// The id is created on first use and kept in the queue's own store, so both clients get the same
// one. Callers ask for it only when the queue is open and otherwise pass an empty id.
std::string Analytics::InstallId() {
    std::string id = queue_.GetMeta("install_id");
    if (id.empty()) {
        id = NewUuid();
        queue_.SetMeta("install_id", id);
    }
    return id;
}

void Analytics::InitializeGameAnalytics() {
    // A repeated call must not replace the client, as that would start a second session in the
    // same run.
    if (gameAnalytics_ || !IsLive()) return;
    gameAnalytics_ = std::make_unique<GameAnalyticsClient>(
        Settings::Current(), queue_, NimbrelManager::HttpClient(),
        queue_.IsOpen() ? InstallId() : std::string(), userData.sessionCount);
    gameAnalytics_->StartSession(NimbrelManager::UtcNowMs());
}

void Analytics::FirstFrame() {
    auto& prefs = Preferences::Get();
    if (prefs.HasKey("fb_install"))
        GA("facebookads", "fb_install", prefs.GetString("fb_install"), 0);
    // The stored "D3" key lets the event go out once per installation, not once per launch.
    if (prefs.HasKey("D3")) return;
    int64_t installDay = 0;
    if (!ParseDate(userData.installDate, installDay)) return;
    // Time runs from 00:00 UTC of the install day, not from the hour of installing. An install at
    // any time on 10 March passes the test as soon as it is later than 00:00 UTC on 13 March.
    if (NimbrelManager::UtcNowMs() - installDay * kDayMs > 3 * kDayMs) {
        prefs.SetInt("D3", 1);
        NimbrelManager::LogFirebaseEvent("D3");
    }
}

void Analytics::Update(float deltaSeconds) {
    if (!IsLive()) return;
    if (!firstFrameDone_) {
        firstFrameDone_ = true;
        FirstFrame();
    }
    for (size_t i = 0; i < delayed_.size();) {
        delayed_[i].wait -= deltaSeconds;
        if (delayed_[i].wait <= 0) {
            // Moved out before the erase, which destroys the slot. The index stays put because the
            // next entry slides into it: when the first of two is due, the second becomes entry 0
            // and is still counted down in this pass.
            DelayedProgression d = std::move(delayed_[i]);
            delayed_.erase(delayed_.begin() + long(i));
            if (gameAnalytics_)
                gameAnalytics_->NewProgressionEvent(d.status, d.p1, d.p2, d.p3, d.score,
                                                    NimbrelManager::UtcNowMs());
        } else {
            ++i;
        }
    }
    // Senders run on real time: a paused board must not hold the queue.
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const int64_t utc = NimbrelManager::UtcNowMs();
    if (gameAnalytics_) gameAnalytics_->Update(now, utc);
    if (googleAnalytics) googleAnalytics->Update(now, utc);
}

// Going to the background ends the game analytics session and coming back starts a new one. The
// flush comes last so that the event of either change is already with the client.
void Analytics::OnApplicationPause(bool paused) {
    if (!gameAnalytics_) return;
    if (paused)
        gameAnalytics_->EndSession(NimbrelManager::UtcNowMs());
    else
        gameAnalytics_->StartSession(NimbrelManager::UtcNowMs());
    Flush();
}

void Analytics::Flush() {
    // A client may exist without a sender, so both are checked.
    if (gameAnalytics_ && gameAnalytics_->Sender()) gameAnalytics_->Sender()->Flush();
    if (googleAnalytics && googleAnalytics->Sender()) googleAnalytics->Sender()->Flush();
}

void Analytics::GA(const std::string& page, const std::string& category, const std::string& action,
                   int32_t amount) {
    // The tracker is built on the first call, from the settings as they are then; later calls
    // reuse it.
    if (!googleAnalytics) {
        const ServiceSettings& s = Settings::Current();
        GoogleAnalyticsConfig c;
        c.bundleVersion = s.appVersion;
        c.anonymizeIP = true;
        c.bundleIdentifier = s.appIdentifier;
        c.productName = s.productName;
        c.dontCollectAdvertisingId = false;
        c.sessionTimeout = 1800;
        c.logLevel = GoogleAnalyticsConfig::LogLevel::Warning;
        c.dispatchPeriod = 5;
        c.sampleFrequency = 100;
        c.androidTrackingCode = s.androidTrackingCode;
        c.endpoint = s.googleAnalyticsEndpoint;
        googleAnalytics = std::make_unique<GoogleAnalyticsTracker>(
            std::move(c), queue_, NimbrelManager::HttpClient(),
            queue_.IsOpen() ? InstallId() : std::string());
        googleAnalytics->Start();
    }
    const int64_t now = NimbrelManager::UtcNowMs();
    // An empty category marks a screen view, and action and amount are then ignored.
    if (category.empty())
        googleAnalytics->LogScreen(page, now);
    else
        googleAnalytics->LogEvent(page, category, action, amount, now);
}

void Analytics::GameAnalyticsProgression(GAProgressionStatus status, const std::string& p1,
                                         const std::string& p2, const std::string& p3, int score) {
    // The event waits two seconds, counted down by Update. Whether a client exists is checked only
    // when the wait ends, so one created in the meantime still gets the event; with none, it is
    // dropped.
    delayed_.push_back({2.0f, status, p1, p2, p3, score});
}

void Analytics::GameAnalyticsDesign(const std::string& eventName, float eventValue) {
    if (gameAnalytics_)
        gameAnalytics_->NewDesignEvent(eventName, eventValue, NimbrelManager::UtcNowMs());
}

void Analytics::GameAnalyticsAddCurrency(const std::string& currency, int amount,
                                         const std::string& where, const std::string& how) {
    if (gameAnalytics_)
        gameAnalytics_->NewResourceEvent(GAResourceFlowType::Source, currency, float(amount), where,
                                         how, NimbrelManager::UtcNowMs());
}

void Analytics::GameAnalyticsLoseCurrency(const std::string& currency, int amount,
                                          const std::string& where, const std::string& how) {
    if (gameAnalytics_)
        gameAnalytics_->NewResourceEvent(GAResourceFlowType::Sink, currency, float(amount), where,
                                         how, NimbrelManager::UtcNowMs());
}

std::string Analytics::GetRemoteConfig(const std::string& key) const {
    auto it = remoteConfigDictionnary.find(key);
    // Looks up without inserting, so asking for an unknown key leaves the map unchanged.
    return it == remoteConfigDictionnary.end() ? std::string() : it->second;
}

void Analytics::RemoteConfigCallback(const std::string& data) {
    if (remoteConfigFetched) return;
    // Set before parsing, so the first delivery is the only one looked at, even when it turns out
    // unusable.
    remoteConfigFetched = true;
    std::string why;
    auto doc = pellix::engine::ParseJson(data, &why);
    if (!doc.is_discarded() && !doc.is_object()) why = "not a JSON object";
    if (!why.empty()) {
        std::cerr << "Nimbrel: the remote configuration is unusable (" << why
                  << "); built-in values stay\n";
        return;
    }
    // Values that are not strings are kept as their JSON text, so 5 becomes "5" and true becomes
    // "true". A key that is already present is overwritten.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        remoteConfigDictionnary[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
}

std::string Analytics::CampaignOfDeepLink(const std::string& data) {
    const size_t q = data.find('?');
    const size_t e = data.find('=');
    if (q == std::string::npos || q < 1 || e == std::string::npos || e <= q) return {};
    const std::string query = data.substr(q + 1);
    const size_t first = query.find('=');
    const size_t second = query.find('=', first + 1);
    return query.substr(first + 1,
                        second == std::string::npos ? std::string::npos : second - first - 1);
}

void Analytics::FBDeepLinkCallback(const std::string& data) {
    const size_t q = data.find('?');
    const size_t e = data.find('=');
    if (q == std::string::npos || q < 1 || e == std::string::npos || e <= q) return;
    const std::string campaign = CampaignOfDeepLink(data);
    // Stored as well as sent, because FirstFrame reads this key at later launches.
    Preferences::Get().SetString("fb_install", campaign);
    GA("facebookads", "fb_install", campaign, 0);
}

}  // namespace Nimbrel
