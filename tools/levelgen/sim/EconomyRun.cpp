// pellix-sim --economy: a player who never pays, played through levels 1-150 in order on the
// shipped settings. Each attempt is won with the level's measured win rate from the balancing
// report (report.csv, the bot with 40 % random shots) and earns its mean stars; a lost attempt
// is continued for coins while they last (up to two continues, each a fresh chance at the
// level's win rate), otherwise it costs a life. Out of lives the player waits for the refill
// (four refills or fifteen attempts make a day). Stars open the real star chest (ChestOpener on the
// shipped table), each day from minLevelBooster brings one spin of the real wheel's draw, and from
// that level a retry takes a TNT booster when one is owned (worth +10 points of win rate). Writes
// one CSV row per level and a plot of coins, chests and boosters against the level.
//
//   pellix-sim --economy [--players 200] [--report data/balancing/report.csv]
//              [--csv data/balancing/economy.csv] [--svg ...economy.svg] [--png ...economy.png]
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "chest/ChestOpener.h"
#include "dailygift/DailyGiftSettings.h"
#include "dailygift/DailySpin.h"
#include "dailygift/WheelMotion.h"
#include "data/SaveManager.h"
#include "engine/core/Random.h"
#include "engine/io/Files.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "rewards/RewardGrant.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

// Plays the simulated players one after another on the process-wide SaveManager::playerData, so
// the loop's own bookkeeping and the calls that spend coins, open chests and grant rewards share
// one record. The settings, chest table and wheel are loaded first; then each player gets a new
// preference store and fixed seeds and repeats levels until level 150 is won. At each win the
// player's running counters are added to the Totals slot of that level. Division by the number of
// players waits until the CSV, the plot and the closing summary are written.
extern char** environ;

namespace {

using namespace pellix;

// The defaults apply to a level without a usable report row: it is won at the first attempt and
// earns three stars.
struct LevelStats {
    double winRate = 1, stars = 3;
};

// The counters run from level 1, so attempts in slot 10 covers everything played up to the win of
// level 10, not that level alone. coinsShort instead counts the players who were short of coins at
// that one level.
struct Totals {  // summed over players, per level (at the moment the level is won)
    double coins = 0, stars = 0, chests = 0, booster1 = 0, booster2 = 0, bonuses = 0;
    double attempts = 0, continues = 0, livesLost = 0, days = 0, coinsShort = 0;
    // Starts at the largest value so that the first player's coins replace it in std::min.
    int minCoins = INT32_MAX;
};

// The result is indexed by level number, which leaves slot 0 unused. A file that cannot be opened
// gives no rows, so the levels keep their defaults.
std::vector<LevelStats> ReadStats(const std::string& file) {
    std::vector<LevelStats> out(151);
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, ','))
            f.push_back(cell);
        // Column 9 is the last one read below, so a shorter row is skipped before it can be
        // indexed.
        if (f.size() < 10) continue;
        const int level = std::atoi(f[0].c_str());
        if (level < 1 || level > 150) continue;
        // Columns 5 and 9 are win_rate and mean_stars in the report PellixSim.cpp writes; moving a
        // column there means changing these indexes.
        out[static_cast<size_t>(level)] = {std::atof(f[5].c_str()), std::atof(f[9].c_str())};
    }
    return out;
}

// Returns true only when rsvg-convert could be started, ended normally and gave exit code 0.
bool Png(const std::string& svg, const std::string& png) {
    std::vector<std::string> args = {"rsvg-convert", "--format=png", "--output=" + png, svg};
    std::vector<char*> argv;
    // argv holds pointers into the strings of args, so args must be complete before this loop and
    // must not change until the spawn call is done.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Reports failure through a nonzero return value rather than -1. The paths are passed as
    // separate arguments with no shell between, so spaces in them need no quoting.
    if (posix_spawnp(&pid, "rsvg-convert", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    // Waits for the converter to finish, so the PNG is complete when this function returns true,
    // and no zombie process is left.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Draws two scales over one plot area: coins on the left axis, and chests, boosters and continues
// on the right.
std::string Plot(const std::vector<Totals>& t, int players, int continuePrice) {
    const double W = 900, H = 520, L = 70, R = 70, T = 40, B = 60;
    const double pw = W - L - R, ph = H - T - B;
    // Starting at twice the price keeps the shaded band to at most half the height, even if the
    // players are poor throughout. The top is then rounded up to a multiple of 200: a highest mean
    // of 1850 gives an axis to 2000.
    double maxCoins = continuePrice * 2.0;
    for (size_t i = 1; i < t.size(); ++i)
        maxCoins = std::max(maxCoins, t[i].coins / players);
    maxCoins = std::ceil(maxCoins / 200) * 200;
    double maxRight = 10;
    for (size_t i = 1; i < t.size(); ++i)
        maxRight = std::max({maxRight, t[i].chests / players,
                             (t[i].booster1 + t[i].booster2) / players, t[i].continues / players});
    // Rounded up to a multiple of 5, so 12.3 gives an axis to 15.
    maxRight = std::ceil(maxRight / 5) * 5;
    // 150 levels have 149 gaps between them: level 1 lands at x = 70 and level 150 at x = 830.
    auto x = [&](double level) { return L + pw * (level - 1) / 149.0; };
    // SVG's y grows downwards, hence the 1 - v / maxCoins: zero coins lie at y = 460 and the axis
    // maximum at y = 40.
    auto yl = [&](double v) { return T + ph * (1 - v / maxCoins); };
    auto yr = [&](double v) { return T + ph * (1 - v / maxRight); };
    std::ostringstream s;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << W << "\" height=\"" << H
      << "\" font-family=\"sans-serif\" font-size=\"13\">\n<rect width=\"100%\" height=\"100%\" "
         "fill=\"#fff\"/>\n";
    s << "<text x=\"" << L << "\" y=\"24\" font-size=\"16\">Economy run: " << players
      << " players who never pay, levels 1-150 (means at each level's win)</text>\n";
    // The first continue's price: below it the player cannot continue.
    s << "<rect x=\"" << L << "\" y=\"" << yl(continuePrice) << "\" width=\"" << pw
      << "\" height=\"" << (yl(0) - yl(continuePrice)) << "\" fill=\"#f4dede\"/>\n";
    s << "<text x=\"" << L + 6 << "\" y=\"" << yl(continuePrice) + 16
      << "\" fill=\"#a33\">below one continue (" << continuePrice << ")</text>\n";
    // Both axes share these five grid lines. With maxima of 2000 and 15, the line at k = 1 is
    // labelled 500 on the left and 3.75 on the right.
    for (int k = 0; k <= 4; ++k) {
        const double v = maxCoins * k / 4, y = yl(v);
        s << "<line x1=\"" << L << "\" x2=\"" << L + pw << "\" y1=\"" << y << "\" y2=\"" << y
          << "\" stroke=\"#ddd\"/><text x=\"" << L - 8 << "\" y=\"" << y + 4
          << "\" text-anchor=\"end\">" << v << "</text><text x=\"" << L + pw + 8 << "\" y=\""
          << y + 4 << "\">" << maxRight * k / 4 << "</text>\n";
    }
    for (int level = 10; level <= 150; level += 20)
        s << "<text x=\"" << x(level) << "\" y=\"" << T + ph + 20 << "\" text-anchor=\"middle\">"
          << level << "</text>\n";
    s << "<text x=\"" << L + pw / 2 << "\" y=\"" << H - 16
      << "\" text-anchor=\"middle\">level</text>\n";
    // value picks the figure from a slot and y picks the axis, so a curve and its scale are chosen
    // together at each call.
    auto line = [&](auto value, auto y, const char* colour, double width) {
        s << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"" << width
          << "\" points=\"";
        for (size_t i = 1; i < t.size(); ++i)
            s << x(static_cast<double>(i)) << "," << y(value(t[i])) << " ";
        s << "\"/>\n";
    };
    line([&](const Totals& v) { return v.coins / players; }, yl, "#d4a000", 2.5);
    // Already the figure of a single player, so it is not divided by the player count.
    line([&](const Totals& v) { return static_cast<double>(v.minCoins); }, yl, "#e0c060", 1);
    line([&](const Totals& v) { return v.chests / players; }, yr, "#8a4518", 2);
    line([&](const Totals& v) { return (v.booster1 + v.booster2) / players; }, yr, "#2f8df0", 2);
    line([&](const Totals& v) { return v.continues / players; }, yr, "#43c447", 2);
    // The legend pairs names and colours by index, and both follow the order of the line calls
    // above; a new curve needs an entry in each array and a higher loop count.
    const char* names[] = {"coins (left axis, mean)", "coins (least of any player)",
                           "star chests opened (right)", "boosters owned (right)",
                           "continues bought so far (right)"};
    const char* colours[] = {"#d4a000", "#e0c060", "#8a4518", "#2f8df0", "#43c447"};
    for (int i = 0; i < 5; ++i)
        s << "<rect x=\"" << L + 10 << "\" y=\"" << T + 10 + 18 * i
          << "\" width=\"14\" height=\"4\" fill=\"" << colours[i] << "\"/><text x=\"" << L + 30
          << "\" y=\"" << T + 16 + 18 * i << "\">" << names[i] << "</text>\n";
    s << "</svg>\n";
    return s.str();
}

}  // namespace

// Returns 0 on success, 1 when an output could not be produced and 2 for an unknown option.
int RunEconomy(int argc, char** argv) {
    int players = 200;
    std::string report = "data/balancing/report.csv", csv = "data/balancing/economy.csv",
                svg = "data/balancing/economy.svg", png = "data/balancing/economy.png";
    // argv[1] is --economy itself, so the name and value pairs start at 2.
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        // Text that is no number reads as 0 and is raised to 1, which keeps the later divisions by
        // players defined.
        if (a == "--players")
            players = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--report")
            report = argv[i + 1];
        else if (a == "--csv")
            csv = argv[i + 1];
        else if (a == "--svg")
            svg = argv[i + 1];
        else if (a == "--png")
            png = argv[i + 1];
        else {
            std::fprintf(stderr, "pellix-sim --economy: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    const auto stats = ReadStats(report);
    // Static because InstallGameSettings below receives its address; the object then stays in
    // place until the process ends.
    static GameSettings settings;
    // Problems in the data files are reported, but the run goes on with what was loaded.
    for (const auto& p : DesignerData::LoadGameSettings(DesignerData::DataDir(), settings).problems)
        std::fprintf(stderr, "pellix-sim: %s\n", p.c_str());
    StarChestSettings table;
    for (const auto& p : DesignerData::LoadStarChestSettings(
                             DesignerData::DataDir() / "star_chest_settings.json", table)
                             .problems)
        std::fprintf(stderr, "pellix-sim: %s\n", p.c_str());
    DailyGiftSettings wheel;
    std::vector<std::string> problems;
    DailyGiftSettings::Load(DesignerData::DataDir() / "daily_gift_settings.json", wheel, &problems);
    for (const auto& p : problems)
        std::fprintf(stderr, "pellix-sim: %s\n", p.c_str());
    StaticData::InstallGameSettings(&settings);

    std::vector<Totals> totals(151);
    int longestShort = 0;     // most levels in a row any player spent unable to buy one continue
    int longestShortEnd = 0;  // the level that run ended on
    for (int player = 0; player < players; ++player) {
        // A new store per player, so preferences written during one player's run do not carry over
        // to the next.
        engine::Preferences::Install(std::make_unique<engine::MemoryPreferenceStore>());
        // Two separate generators: the engine's serves the wheel draw, rng the wins and stars.
        // Both seeds depend only on the player's index (player 1 gets 1001 and 7936), so raising
        // --players leaves the earlier players' seeds unchanged.
        engine::Random::InitState(1000 + static_cast<uint64_t>(player));
        std::mt19937 rng(static_cast<uint32_t>(player) * 7919u + 17u);
        std::uniform_real_distribution<double> u(0, 1);
        PlayerData pd;
        pd.level = 1;
        pd.coins = 300;
        pd.bonus1 = pd.bonus2 = pd.bonus3 = pd.booster1 = pd.booster2 = 3;
        pd.lives = settings.maxLives;
        pd.lifeTimestamp = 1;
        SaveManager::playerData = pd;
        // From here on p is the shared record and pd only a leftover starting value; changing pd
        // would have no effect on the run.
        PlayerData& p = *SaveManager::playerData;
        // lastSpinDay starts at -1 so that day 0 also counts as not yet spun.
        int sessions = 0, day = 0, lastSpinDay = -1, chests = 0, continues = 0, livesLost = 0,
            attempts = 0, shortRun = 0;
        // May be called more than once a day, since lastSpinDay lets only the first eligible call
        // spin. A call below the booster level does not use up the day, so a player who reaches
        // that level midway can still spin at the next refill.
        auto newDayIfDue = [&] {
            if (p.level >= settings.minLevelBooster && lastSpinDay != day && wheel.Usable()) {
                // Marked before the draw, so a draw that lands on no segment also uses up the day.
                lastSpinDay = day;
                std::array<int32_t, 8> w{};
                for (size_t i = 0; i < 8; ++i)
                    w[i] = wheel.items[i].proba;
                const int64_t total = WheelMotion::TotalWeight(w);
                const int seg =
                    WheelMotion::DrawSegment(w, engine::Random::Range(0, static_cast<int>(total)));
                if (seg >= 0) {
                    RewardGrant g("daily_gift");
                    for (const auto& r :
                         DailySpin::RewardFor(wheel.items[static_cast<size_t>(seg)]))
                        g.Add(r);
                    g.Commit();
                    RewardGrant::MarkClaimed();
                }
            }
        };
        // Matters only when boosters are open from level 1; otherwise the first spin comes from a
        // call inside the loop.
        newDayIfDue();
        while (p.level <= 150) {
            const LevelStats& s = stats[static_cast<size_t>(p.level)];
            if (p.lives <= 0 && !SaveManager::HasInfiniteLife()) {
                // Wait for the refill: the next session, a new day every fourth one.
                p.lives = settings.maxLives;
                // Refills 1 to 3 leave the day alone and the fourth advances it. This adds to the
                // fifteen-attempt rule below: either one can start a new day.
                if (++sessions % 4 == 0) ++day;
                newDayIfDue();
            }
            ++attempts;
            // About fifteen attempts make a day's play.
            if (attempts % 15 == 0) {
                ++day;
                newDayIfDue();
            }
            // Counts attempts at the current level: 1 on the first, and still counting after a
            // loss because only a win resets it.
            ++p.tries;
            double chance = s.winRate;
            // The booster is used up before the draw, whether or not the attempt is won. A win
            // rate of 0.62 becomes 0.72, and 0.95 is capped at 1.
            if (p.tries >= 2 && p.level >= settings.minLevelBooster && p.booster1 > 0) {
                --p.booster1;
                chance = std::min(1.0, chance + 0.1);
            }
            bool won = u(rng) < chance;
            // The second continue costs twice the first, and being unable to pay ends the offers.
            // At a win rate of 0.6, without a booster and with coins for both, the three draws
            // together win with 1 - 0.4 * 0.4 * 0.4 = 0.936.
            for (int k = 1; !won && k <= 2; ++k) {
                const int32_t price = settings.priceToContinueIfLose * k;
                if (!SaveManager::SpendCoins(price)) break;
                ++continues;
                // Uses the plain win rate rather than chance: the booster's bonus counts for the
                // opening draw alone.
                won = u(rng) < s.winRate;
            }
            if (!won) {
                // With infinite life no life is taken, but the failure still counts in livesLost.
                if (!SaveManager::HasInfiniteLife()) --p.lives;
                ++livesLost;
                // Leaves level and tries as they are, so the next pass is a retry of the same
                // level.
                continue;
            }
            // Stars: the mean, the fraction drawn.
            const int stars = std::clamp(
                static_cast<int>(s.stars) + (u(rng) < s.stars - std::floor(s.stars) ? 1 : 0), 1, 3);
            // A mean of 2.3 has given 2 stars here, or 3 in about three draws of ten; the clamp
            // lifts a mean below 1 to one star, since a won level earns at least that.
            p.starChests += stars;
            p.tries = 0;
            // One win can fill more than one chest, so this repeats. The opened check ends the
            // loop when a full chest does not open, which would otherwise repeat without end.
            while (ChestOpener::StarChestFull() && ChestOpener::OpenStarChest(table).opened) {
                ++chests;
                RewardGrant::MarkClaimed();
            }
            // Taken after the chests are opened and before the level advances, so the figures
            // include this win's rewards and land in the slot of the level just won.
            Totals& t = totals[static_cast<size_t>(p.level)];
            t.coins += p.coins;
            t.minCoins = std::min(t.minCoins, p.coins);
            t.stars += p.starChests;
            t.chests += chests;
            t.booster1 += p.booster1;
            t.booster2 += p.booster2;
            t.bonuses += p.bonus1 + p.bonus2 + p.bonus3;
            t.attempts += attempts;
            t.continues += continues;
            t.livesLost += livesLost;
            t.days += day;
            // Measured against the first continue's price; the second costs more and is not
            // considered here.
            const bool isShort = p.coins < settings.priceToContinueIfLose;
            t.coinsShort += isShort ? 1 : 0;
            // Short after levels 12, 13 and 14 but not 15 gives 1, 2, 3 and 0, so the longest run
            // is 3 and ends on level 14. The strict comparison keeps the first of equally long
            // runs.
            shortRun = isShort ? shortRun + 1 : 0;
            if (shortRun > longestShort) {
                longestShort = shortRun;
                longestShortEnd = p.level;
            }
            ++p.level;
        }
    }
    std::ostringstream out;
    out << "level,coins_mean,coins_min,share_below_one_continue,star_chests_opened,"
           "boosters_owned,bonuses_owned,attempts,continues,lives_lost,days\n";
    char buf[256];
    for (int level = 1; level <= 150; ++level) {
        const Totals& t = totals[static_cast<size_t>(level)];
        const double n = players;
        // The values must stay in the order of the header above. Only minCoins is printed
        // undivided; coinsShort becomes a share, so 37 of 200 players gives 0.185.
        std::snprintf(buf, sizeof buf, "%d,%.0f,%d,%.3f,%.2f,%.2f,%.2f,%.1f,%.2f,%.1f,%.1f\n",
                      level, t.coins / n, t.minCoins, t.coinsShort / n, t.chests / n,
                      (t.booster1 + t.booster2) / n, t.bonuses / n, t.attempts / n, t.continues / n,
                      t.livesLost / n, t.days / n);
        out << buf;
    }
    // The order matters: the converter reads the SVG from disk, so it has to be written first. The
    // chain stops at the first failure, and files written before it remain.
    if (!engine::Files::WriteAllAtomic(csv, out.str()) ||
        !engine::Files::WriteAllAtomic(svg,
                                       Plot(totals, players, settings.priceToContinueIfLose)) ||
        !Png(svg, png)) {
        std::fprintf(stderr, "pellix-sim --economy: cannot write %s / %s\n", csv.c_str(),
                     png.c_str());
        return 1;
    }
    // The counters accumulate, so the slot of level 150 describes the whole run.
    const Totals& last = totals[150];
    std::printf(
        "economy run: %d players; at level 150 on average %.0f coins (least %d), %.1f "
        "star chests, %.1f boosters, %.1f continues, %.0f days; longest run of levels "
        "won below one continue's price by any player: %d (to level %d)\n",
        players, last.coins / players, last.minCoins, last.chests / players,
        (last.booster1 + last.booster2) / players, last.continues / players, last.days / players,
        longestShort, longestShortEnd);
    return 0;
}
