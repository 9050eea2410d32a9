#pragma once
// The tournament: a star race against generated bots, kept on the device. A won level's stars
// go in with SendStars (which starts a tournament when none runs); when the end time has passed
// the list opens with a claim that pays the rank's reward and starts over. One per process,
// kept across scene loads.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/SingleInstance.h"
#include "events/tournament/TournamentSettings.h"
#include "events/tournament/TournanentData.h"
#include "liveops/RewardGrant.h"

namespace pellix {

class TournamentManager : public engine::ProcessInstance<TournamentManager> {
public:
    static constexpr const char* kUnreadableKey = "tournamentdata_unreadable";

    // One row of the ranked list.
    struct ListRow {
        std::string name;
        int32_t score = 0;
        int rank = 0;
        bool isMainPlayer = false;
    };

    // Services; default to the facade. Tests install their own.
    static inline std::function<std::string(const std::string& key)> remoteConfig;
    static inline std::function<void(const std::string& name, float value)> designEvent;
    // Opens the tournament popup (the home screen installs it); empty: nothing opens.
    static inline std::function<void()> openTournamentPopup;

    TournanentData tournanentData;
    std::string playerprefskey = "tournamentdata";
    TournamentSettings settings = TournamentSettings::Defaults();
    std::vector<std::string> colors;
    std::vector<std::string> animals;
    int colorLength = 0;
    int animalLength = 0;

    // Reads the settings from data/ and the stored record.
    void Awake() override;
    // Sets the name words; shows the result of a finished tournament.
    void Start() override;

    // Reads the record under playerprefskey. A record that is not JSON, has unreadable members
    // or damaged bot lists is kept aside first (never over an earlier copy), then repaired: the
    // unreadable members start empty, damaged bot lists are emptied.
    void Load();
    // Adds the stars of a won level; starts a tournament when none runs. Stars after the end are
    // ignored (the finished tournament waits for its claim). Stores the record.
    void SendStars(int32_t stars);
    // 1 + the bots whose score is above the player's (the player wins ties).
    int GetRank();
    bool HasFinishedTournament() const;
    int64_t SecondsLeft() const;
    // A new, empty record, stored.
    void ResetTournament();
    std::string GetRandomName();
    // Moves the bots' scores to where their curves have them at `now`: final score x the
    // curve's share of the elapsed fraction, never below what they showed before.
    void AdvanceBots(int64_t now);
    // The ranked list, the player's row named `playerName`.
    std::vector<ListRow> BuildList(const std::string& playerName);

    // The finished tournament's claim: reports the result, pays the rank's reward and starts
    // over, the player record and the empty tournament written in one store transaction.
    // Nothing (an empty list) unless a finished tournament waits; also when the store refused,
    // and then nothing has changed.
    GrantedRewards Claim();
    // Opens the popup one frame from now.
    void ShowTournamentResult();

    // "H:MM:SS", hours unpadded (may pass 24); "00:00:00" when negative.
    static std::string TimerText(int64_t secondsLeft);
    static std::string RankingEventName(int rank);
    static std::string StarsEventName(int32_t score);

protected:
    bool ClaimBeforeAwake() override;

private:
    engine::Routine ShowResultNextFrame();
    std::string Remote(const std::string& key) const;
    void Design(const std::string& name) const;
    bool Store();

    // Set when a damaged stored record could not be kept aside: writing would lose it.
    bool storeBlocked_ = false;
};

}  // namespace pellix
