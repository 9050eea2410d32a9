/*
 * Runs a star-collecting tournament against invented opponents and pays its reward. The state is
 * one record, saved as JSON in the preferences; a score of 0 means no tournament. The first stars
 * start one and draw each bot's final score and progress curve, later stars add to the player's
 * score, and after the end time stars are ignored until Claim or ResetTournament empties the
 * record. Bots are not simulated: when ranks are needed, AdvanceBots computes their scores from
 * the clock. Awake must load the settings before the record, whose check depends on them.
 */
#include "events/tournament/TournamentManager.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "data/SaveManager.h"
#include "engine/core/Clock.h"
#include "engine/core/Numbers.h"
#include "engine/core/Random.h"
#include "engine/io/PreferenceStore.h"
#include "events/tournament/TournamentReward.h"
#include "services/NimbrelManager.h"
#include "settings/DesignerData.h"

namespace pellix {
namespace {

int64_t Now() {
    return engine::Clock::Current().UtcNowSeconds();
}

// Padding only widens: 7 with 2 digits gives 07, while 12345 with 4 keeps all five digits.
std::string Padded(int64_t value, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*lld", digits, static_cast<long long>(value));
    return text;
}

const std::vector<std::string>& ColorWords() {
    static const std::vector<std::string> words = {
        "Orange", "Yellow", "Green",  "Blue", "Purple", "Gold",   "Cyan", "Olive", "Maroon",
        "Navy",   "Red",    "Silver", "Lime", "Indigo", "Violet", "Pink", "Grey",  "Bronze"};
    return words;
}

const std::vector<std::string>& AnimalWords() {
    static const std::vector<std::string> words = {
        "Ant",   "Bear",   "Bee",     "Bird",    "Camel",   "Cat",   "Cheetah", "Chicken",
        "Croco", "Deer",   "Dog",     "Dolphin", "Duck",    "Eagle", "Fish",    "Fly",
        "Fox",   "Frog",   "Giraffe", "Goat",    "Hamster", "Hippo", "Horse",   "Kitten",
        "Lion",  "Monkey", "Octopus", "Owl",     "Panda",   "Puppy", "Rabbit",  "Squirrel",
        "Tiger", "Turtle", "Wolf",    "Zebra"};
    return words;
}

int32_t ToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

bool TournamentManager::ClaimBeforeAwake() {
    // The home scene entered again brings a second manager: before it goes, a finished
    // tournament of the live one is shown.
    if (instance != nullptr && instance != this && instance->HasFinishedTournament())
        instance->ShowTournamentResult();
    return engine::ProcessInstance<TournamentManager>::ClaimBeforeAwake();
}

void TournamentManager::Awake() {
    std::vector<std::string> problems;
    settings = TournamentSettings::Load(DesignerData::DataDir() / TournamentSettings::kFileName,
                                        &problems);
    for (const auto& p : problems)
        std::cerr << "pellix: " << p << "\n";
    colors = ColorWords();
    animals = AnimalWords();
    colorLength = static_cast<int>(colors.size());
    animalLength = static_cast<int>(animals.size());
    Load();
}

void TournamentManager::Start() {
    colors = ColorWords();
    animals = AnimalWords();
    colorLength = static_cast<int>(colors.size());
    animalLength = static_cast<int>(animals.size());
    if (HasFinishedTournament()) ShowTournamentResult();
}

// Damage is handled in steps: unreadable text or a negative score leaves no tournament, while
// faulty bot data costs just the bots, so the player's score and end time carry on and the rank is
// 1.
void TournamentManager::Load() {
    tournanentData = TournanentData{};
    storeBlocked_ = false;
    auto& store = engine::Preferences::Get();
    if (!store.HasKey(playerprefskey)) return;

    TournanentData read;
    TournanentData::ReadReport report;
    std::string problem;
    if (!read.ReadJsonText(store.GetString(playerprefskey), &report)) {
        problem = "could not be read; no tournament runs";
        read = TournanentData{};
    } else {
        if (!report.unreadable.empty()) {
            std::string names;
            for (const auto& m : report.unreadable)
                names += (names.empty() ? "" : ", ") + m;
            problem = "has members that could not be read (" + names + "); they start empty";
        }
        if (read.score < 0) {
            problem += std::string(problem.empty() ? "" : "; ") + "its score " +
                       std::to_string(read.score) + " is negative; no tournament runs";
            read = TournanentData{};
        }
        if (std::string damage = read.Damage(settings.progressACs.size()); !damage.empty()) {
            problem +=
                std::string(problem.empty() ? "" : "; ") + damage + "; the bots are left out";
            read.ClearBots();
        }
    }
    if (!problem.empty()) {
        // The damaged text is copied aside before a later Store can overwrite it. If the copy
        // fails, the stored text is the only one left, and storeBlocked_ keeps Store and Claim
        // from replacing it.
        const std::string aside = engine::KeepAside(store, playerprefskey, kUnreadableKey, Now());
        if (aside.empty()) {
            storeBlocked_ = true;
            std::cerr << "pellix: the saved tournament " << problem
                      << "; the stored text could not be kept aside, so the tournament is not "
                         "saved this session\n";
        } else {
            std::cerr << "pellix: the saved tournament " << problem
                      << "; the stored text is kept under \"" << aside << "\"\n";
        }
    }
    tournanentData = std::move(read);
    // Time checks read endTime, so it is set from endTimeLong after loading, as SendStars does for
    // a new tournament.
    tournanentData.endTime = tournanentData.endTimeLong;
}

bool TournamentManager::Store() {
    if (storeBlocked_) {
        std::cerr << "pellix: tournament not saved (the damaged stored record is kept)\n";
        return false;
    }
    if (!engine::Preferences::Get().SetString(playerprefskey, tournanentData.ToJson())) {
        std::cerr << "pellix: the tournament could not be saved; the previous save is kept\n";
        return false;
    }
    return true;
}

std::string TournamentManager::Remote(const std::string& key) const {
    return remoteConfig ? remoteConfig(key) : Nimbrel::NimbrelManager::GetRemoteConfig(key);
}

void TournamentManager::Design(const std::string& name) const {
    if (designEvent)
        designEvent(name, 1.0f);
    else
        Nimbrel::NimbrelManager::GameAnalyticsDesign(name, 1.0f);
}

std::string TournamentManager::GetRandomName() {
    if (colorLength <= 0 || animalLength <= 0)
        return "Bot" + std::to_string(engine::Random::Range(10, 99));
    // The upper bound of Range is exclusive, so a list's size can be passed, and the number runs
    // from 10 to 98. Names such as BlueOwl42 may repeat, as nothing compares them.
    const int c = engine::Random::Range(0, std::min(colorLength, static_cast<int>(colors.size())));
    const int a =
        engine::Random::Range(0, std::min(animalLength, static_cast<int>(animals.size())));
    return colors[static_cast<size_t>(c)] + animals[static_cast<size_t>(a)] +
           std::to_string(engine::Random::Range(10, 99));
}

// Zero and negative amounts are dropped first, so the score set at the end is positive and marks
// the tournament as running.
void TournamentManager::SendStars(int32_t stars) {
    if (stars <= 0) return;
    TournanentData& d = tournanentData;
    const int64_t now = Now();
    if (d.score != 0) {
        if (now < d.endTime) {
            AdvanceBots(now);
            AddItems(d.score, stars);
            Store();
        }
        return;
    }
    // A new tournament runs for its configured length from now.
    d.endTimeLong = now + settings.LengthSeconds();
    d.endTime = d.endTimeLong;
    d.ClearBots();
    int top = engine::Random::Range(250, 350);
    const std::string range = Remote("tmt_top_score");
    // A single pair such as 300:400 is accepted and gives a top score from 300 to 399. No colon,
    // two colons, a low of 0 or less, or a low not below the high leaves the default draw.
    if (auto colon = range.find(':');
        colon != std::string::npos && range.find(':', colon + 1) == std::string::npos) {
        auto low = engine::ParseInt(std::string_view(range).substr(0, colon));
        auto high = engine::ParseInt(std::string_view(range).substr(colon + 1));
        if (low && high && *low > 0 && *low < *high) top = engine::Random::Range(*low, *high);
    }
    const int curves = static_cast<int>(settings.progressACs.size());
    const int players = std::max(settings.maxPlayers, 1);
    // The player takes one of the places, so 10 players means 9 bots, placed at 0.1 to 0.9 on the
    // overall curve. The four lists are filled together because one index stands for the same bot
    // in all of them.
    for (int i = 1; i < players; ++i) {
        d.scores.push_back(engine::Random::Range(1, 4));
        d.names.push_back(GetRandomName());
        d.progressAC.push_back(engine::Random::Range(0, curves));
        const double shape = settings.overallScoresAC.Evaluate(static_cast<float>(i) / players);
        // With a shape of 0.5 and a top of 300, the final score is 150 plus -15 to 14, so 135 to
        // 164.
        d.finalScores.push_back(
            ToInt32(engine::RoundHalfEven(shape * top) + engine::Random::Range(-15, 15)));
    }
    d.score = stars;
    Store();
}

// Scores come from the elapsed share of the tournament and not from the time since the last call,
// so this may run at any moment and any number of times. A clock before the start counts as 0, one
// past the end as 1.
void TournamentManager::AdvanceBots(int64_t now) {
    TournanentData& d = tournanentData;
    if (d.score == 0 || !d.Damage(settings.progressACs.size()).empty()) return;
    const int64_t length = std::max<int64_t>(settings.LengthSeconds(), 1);
    const int64_t start = d.endTime - length;
    const double elapsed =
        std::clamp(static_cast<double>(now - start) / static_cast<double>(length), 0.0, 1.0);
    for (size_t i = 0; i < d.Bots(); ++i) {
        const ProgressCurve& curve = settings.progressACs[static_cast<size_t>(d.progressAC[i])];
        const double share = curve.Evaluate(static_cast<float>(elapsed));
        const int64_t target =
            engine::RoundHalfEven(static_cast<double>(std::max(d.finalScores[i], 0)) * share);
        // A bot's score does not fall here: with a final score of 200 and a curve value of 0.25
        // the target is 50, so a bot at 3 rises to 50 and one at 60 stays there.
        d.scores[i] = std::max(d.scores[i], ToInt32(target));
    }
}

int TournamentManager::GetRank() {
    AdvanceBots(Now());
    const auto& s = tournanentData.scores;
    // Only bots strictly above count, so ties go to the player: 120 against 150, 120 and 90 is
    // rank 2.
    return 1 + static_cast<int>(std::count_if(s.begin(), s.end(),
                                              [&](int32_t b) { return b > tournanentData.score; }));
}

bool TournamentManager::HasFinishedTournament() const {
    return tournanentData.score > 0 && Now() > tournanentData.endTime;
}

int64_t TournamentManager::SecondsLeft() const {
    return tournanentData.endTime - Now();
}

void TournamentManager::ResetTournament() {
    tournanentData = TournanentData{};
    Store();
}

std::vector<TournamentManager::ListRow> TournamentManager::BuildList(
    const std::string& playerName) {
    AdvanceBots(Now());
    const TournanentData& d = tournanentData;
    // Each bot goes before the first already placed one whose score is not above its own.
    std::vector<size_t> sorted;
    for (size_t i = 0; i < d.Bots(); ++i) {
        // Among equal bots the later one comes first: scores 50, 80, 50 give the order 1, 2, 0.
        auto at = std::find_if(sorted.begin(), sorted.end(),
                               [&](size_t j) { return d.scores[j] <= d.scores[i]; });
        sorted.insert(at, i);
    }
    std::vector<ListRow> rows;
    int rank = 1;
    bool placed = false;
    for (size_t j : sorted) {
        // Placing the player before the first bot that is not above them settles ties as GetRank
        // does, so both give the same rank.
        if (!placed && d.scores[j] <= d.score) {
            rows.push_back({playerName, d.score, rank++, true});
            placed = true;
        }
        rows.push_back({d.names[j], d.scores[j], rank++, false});
    }
    if (!placed) rows.push_back({playerName, d.score, rank, true});
    return rows;
}

GrantedRewards TournamentManager::Claim() {
    if (!HasFinishedTournament() || !SaveManager::playerData || storeBlocked_) return {};
    // Rank and score are taken before the reset below, which empties the record they come from.
    const int rank = GetRank();
    const int32_t score = tournanentData.score;
    PlayerData& player = *SaveManager::playerData;
    const PlayerData playerBefore = player;
    const TournanentData tournamentBefore = tournanentData;

    GrantedRewards granted;
    // A rank without a tier grants nothing, yet the tournament is still reset and reported.
    if (const auto* tier = settings.RewardTier(rank))
        granted = TournamentReward::Grant(*tier, player);
    tournanentData = TournanentData{};
    // The reward and the reset land together or not at all: a kill in between can neither
    // pay twice (reward saved, tournament still waiting) nor lose the reward.
    if (!SaveManager::SavePlayerDataWith(
            {engine::PreferenceChange::String(playerprefskey, tournanentData.ToJson())})) {
        player = playerBefore;
        tournanentData = tournamentBefore;
        return {};
    }
    // Events go out only after the save has succeeded, so a claim that failed and is repeated is
    // not reported twice.
    Design(RankingEventName(rank));
    Design(StarsEventName(score));
    return granted;
}

void TournamentManager::ShowTournamentResult() {
    StartRoutine(ShowResultNextFrame());
}

engine::Routine TournamentManager::ShowResultNextFrame() {
    co_await engine::NextFrame();
    // The hook is read after the wait, so one set during the current frame still gets called.
    if (openTournamentPopup) openTournamentPopup();
}

// Hours are neither padded nor wrapped: 90061 seconds gives 25:01:01 and 59 gives 0:00:59.
std::string TournamentManager::TimerText(int64_t secondsLeft) {
    if (secondsLeft < 0) return "00:00:00";
    return std::to_string(secondsLeft / 3600) + ":" + Padded(secondsLeft / 60 % 60, 2) + ":" +
           Padded(secondsLeft % 60, 2);
}

std::string TournamentManager::RankingEventName(int rank) {
    return "tournament_ranking:" + Padded(rank, 2);
}

std::string TournamentManager::StarsEventName(int32_t score) {
    // The first part is the score in whole hundreds: 1234 gives tournament_stars:012:1234.
    return "tournament_stars:" + Padded(score / 100, 3) + ":" + Padded(score, 4);
}

}  // namespace pellix
