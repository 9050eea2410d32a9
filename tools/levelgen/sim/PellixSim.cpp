// pellix-sim: the balancing tool. The bot plays a range of levels with many seeds, one worker
// process per core, and the tool writes one CSV row per level and a plot of win rate and game
// time against the level number with the target band of each level. With --tune it also moves
// each level's correction in the tuning file one step towards its band; run levelgen and this
// again until the levels sit in their bands.
//
//   pellix-sim [--from 1] [--to 150] [--seeds 40] [--jobs N] [--max-seconds 400]
//              [--random-shots 0.4] [--tune data/balancing/tuning.csv]
//   pellix-sim --replot data/balancing/report.csv   (draws the plot of a report again)
//              [--csv FILE] [--svg FILE] [--png FILE]
//
// Every run is level n with seed s (s = 1 .. seeds), so a report is reproducible; the worker
// count changes only the speed. The board keeps engine state in process-wide singletons, so
// runs are spread over forked processes rather than threads.
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/HeadlessPlay.h"
#include "balls/Ball.h"
#include "board/GameManager.h"
#include "board/ScoreManager.h"
#include "data/SaveManager.h"
#include "engine/io/Files.h"
#include "levelgen/Plan.h"
#include "levelgen/Shapes.h"
#include "levelgen/Tuning.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

extern char** environ;

namespace {

using namespace pellix;

struct Options {
    int from = 1, to = 150, seeds = 40, jobs = 0;
    float maxSeconds = 400.0f;  // game seconds before a run counts as not won
    // Share of the bot's shots fired at random: 0 is the bot at its best, which wins almost
    // everything; the default stands for an average player.
    float randomShots = 0.4f;
    std::string csv = "data/balancing/report.csv";
    std::string svg = "data/balancing/report.svg";
    std::string png = "data/balancing/report.png";
    std::string tune;    // tuning file to move one step towards the target bands
    std::string replot;  // a report CSV to draw again without playing
    std::string stars;   // star table to write from the wins' scores
};

struct Run {
    int level = 0, seed = 0;
    bool won = false, lost = false;
    int stars = 0, shots = 0;
    double seconds = 0.0;
    double remaining = 1.0;  // least fraction of track left ahead of a chain's lead ball
    // The bot's random shot landed on the pause button: the board waits for a player who is not
    // there, so the run says nothing about the level and is left out of the figures.
    bool voided = false;
    double scoreRatio = 0.0;  // final score over the first star's threshold
};

template <typename T>
bool Parse(const char* s, T& out) {
    const char* end = s + std::strlen(s);
    auto [p, ec] = std::from_chars(s, end, out);
    return ec == std::errc() && p == end;
}

bool ParseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return false;
        const char* v = argv[++i];
        bool ok = true;
        if (a == "--from")
            ok = Parse(v, o.from);
        else if (a == "--to")
            ok = Parse(v, o.to);
        else if (a == "--seeds")
            ok = Parse(v, o.seeds);
        else if (a == "--jobs")
            ok = Parse(v, o.jobs);
        else if (a == "--max-seconds")
            ok = Parse(v, o.maxSeconds);
        else if (a == "--replot")
            o.replot = v;
        else if (a == "--tune")
            o.tune = v;
        else if (a == "--stars")
            o.stars = v;
        else if (a == "--random-shots")
            ok = Parse(v, o.randomShots);
        else if (a == "--csv")
            o.csv = v;
        else if (a == "--svg")
            o.svg = v;
        else if (a == "--png")
            o.png = v;
        else
            return false;
        if (!ok) return false;
    }
    return o.from >= 1 && o.to >= o.from && o.seeds >= 1;
}

Run PlayOne(int level, int seed, float maxSeconds, float randomShots) {
    Run r;
    r.level = level;
    r.seed = seed;
    HeadlessOptions play;
    play.level = level;
    play.seed = static_cast<uint64_t>(seed);
    play.maxSeconds = maxSeconds;
    play.randomShotChance = randomShots;
    int firstStar = 0;
    play.afterFrame = [&r, &firstStar](GameManager& gm) {
        if (gm.scoreManager != nullptr) firstStar = gm.scoreManager->starsScore[0];
        if (gm.pausePopupOpen) {
            r.voided = true;
            return false;
        }
        for (size_t t = 0; t < gm.ballsOnPath.size() && t < gm._Paths.size(); ++t) {
            const auto& chain = gm.ballsOnPath[t];
            const float length = gm._Paths[t].Length();
            if (chain.empty() || length <= 0.0f) continue;
            const float lead = chain.back()->distanceTravelled;
            r.remaining = std::min(r.remaining, std::clamp(1.0 - lead / length, 0.0, 1.0));
        }
        return true;
    };
    const HeadlessResult h = PlayLevelHeadless(play);
    r.won = h.won;
    r.lost = h.lost;
    r.stars = h.stars;
    r.shots = h.shots;
    r.seconds = h.gameSeconds;
    r.scoreRatio = firstStar > 0 ? static_cast<double>(h.score) / firstStar : 0.0;
    if (r.lost) r.remaining = 0.0;
    return r;
}

// Runs jobs w, w + workers, ... and writes one line per run to `fd`.
void Worker(int w, int workers, const std::vector<std::pair<int, int>>& jobs, float maxSeconds,
            float randomShots, int fd) {
    FILE* out = fdopen(fd, "w");
    for (size_t j = static_cast<size_t>(w); j < jobs.size(); j += static_cast<size_t>(workers)) {
        const Run r = PlayOne(jobs[j].first, jobs[j].second, maxSeconds, randomShots);
        std::fprintf(out, "%d %d %d %d %d %d %.4f %.5f %d %.5f\n", r.level, r.seed, r.won ? 1 : 0,
                     r.lost ? 1 : 0, r.stars, r.shots, r.seconds, r.remaining, r.voided ? 1 : 0,
                     r.scoreRatio);
        std::fflush(out);
    }
    std::fclose(out);
}

std::vector<Run> PlayAll(const Options& o) {
    std::vector<std::pair<int, int>> jobs;
    for (int n = o.from; n <= o.to; ++n)
        for (int s = 1; s <= o.seeds; ++s)
            jobs.emplace_back(n, s);
    const int workers = std::max(
        1,
        std::min<int>(o.jobs > 0 ? o.jobs : static_cast<int>(std::thread::hardware_concurrency()),
                      static_cast<int>(jobs.size())));
    std::vector<pid_t> pids;
    std::vector<int> fds;
    for (int w = 0; w < workers; ++w) {
        int p[2];
        if (pipe(p) != 0) break;
        const pid_t pid = fork();
        if (pid == 0) {
            close(p[0]);
            for (int fd : fds)
                close(fd);
            Worker(w, workers, jobs, o.maxSeconds, o.randomShots, p[1]);
            _exit(0);
        }
        close(p[1]);
        if (pid < 0) {
            close(p[0]);
            break;
        }
        pids.push_back(pid);
        fds.push_back(p[0]);
    }
    std::vector<std::string> pending(fds.size());
    std::vector<Run> runs;
    size_t open = fds.size();
    std::vector<pollfd> polls(fds.size());
    while (open > 0) {
        for (size_t i = 0; i < fds.size(); ++i)
            polls[i] = {fds[i], POLLIN, 0};
        if (poll(polls.data(), polls.size(), -1) < 0) break;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (fds[i] < 0 || (polls[i].revents & (POLLIN | POLLHUP)) == 0) continue;
            char buf[4096];
            const ssize_t n = read(fds[i], buf, sizeof buf);
            if (n <= 0) {
                close(fds[i]);
                fds[i] = -1;
                --open;
                continue;
            }
            pending[i].append(buf, static_cast<size_t>(n));
            size_t nl;
            while ((nl = pending[i].find('\n')) != std::string::npos) {
                std::istringstream line(pending[i].substr(0, nl));
                pending[i].erase(0, nl + 1);
                Run r;
                int won = 0, lost = 0, voided = 0;
                if (line >> r.level >> r.seed >> won >> lost >> r.stars >> r.shots >> r.seconds >>
                    r.remaining >> voided >> r.scoreRatio) {
                    r.won = won != 0;
                    r.lost = lost != 0;
                    r.voided = voided != 0;
                    runs.push_back(r);
                }
            }
        }
    }
    int failed = 0;
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
    if (failed > 0)
        std::fprintf(stderr, "pellix-sim: %d worker(s) died; their runs are missing\n", failed);
    if (runs.size() != jobs.size())
        std::fprintf(stderr, "pellix-sim: %zu of %zu runs reported\n", runs.size(), jobs.size());
    return runs;
}

struct Row {
    int level = 0, record = 0, runs = 0, wins = 0;
    int undecided = 0;  // runs that reached --max-seconds with neither a win nor a loss
    int voided = 0;     // runs left out (see Run::voided)
    double shots = 0, seconds = 0, remaining = 0, stars = 0;
    levelgen::TargetBand band;
    std::string mode;
    int tracks = 1;
    bool Fits() const {
        const double w = runs > 0 ? static_cast<double>(wins) / runs : 0.0;
        return w >= band.lo && w <= band.hi;
    }
    double WinRate() const { return runs > 0 ? static_cast<double>(wins) / runs : 0.0; }
};

std::string Plot(const std::vector<Row>& rows) {
    const double W = 1400, H = 700, L = 70, R = 70, T = 50, B = 60;
    const double pw = W - L - R, ph = H - T - B;
    const int first = rows.front().level, last = rows.back().level;
    double maxSec = 60;
    for (const Row& r : rows)
        if (r.mode != "timer") maxSec = std::max(maxSec, r.seconds);
    maxSec = std::ceil(maxSec / 60.0) * 60.0;
    auto X = [&](double n) {
        return L + (last == first ? 0.5 : (n - first) / (last - first)) * pw;
    };
    auto Yw = [&](double w) { return T + (1.0 - w) * ph; };
    auto Ys = [&](double s) { return T + (1.0 - s / maxSec) * ph; };
    std::ostringstream o;
    o << "<svg xmlns='http://www.w3.org/2000/svg' width='" << W << "' height='" << H
      << "' font-family='sans-serif' font-size='13'>\n<rect width='100%' height='100%' "
         "fill='white'/>\n";
    o << "<text x='" << L
      << "' y='30' font-size='18'>Bot win rate (blue, left) and mean game "
         "time (orange, right) per level; grey: target band</text>\n";
    const double step = rows.size() > 1 ? pw / (rows.size() - 1) : pw;
    for (const Row& r : rows)
        o << "<rect x='" << X(r.level) - step / 2 << "' y='" << Yw(r.band.hi) << "' width='" << step
          << "' height='" << Yw(r.band.lo) - Yw(r.band.hi) << "' fill='#ddd'/>\n";
    for (int k = 0; k <= 10; ++k) {
        const double y = T + ph * k / 10.0;
        o << "<line x1='" << L << "' x2='" << L + pw << "' y1='" << y << "' y2='" << y
          << "' stroke='#eee'/>\n<text x='" << L - 8 << "' y='" << y + 4 << "' text-anchor='end'>"
          << (100 - 10 * k) << "%</text>\n<text x='" << L + pw + 8 << "' y='" << y + 4 << "'>"
          << static_cast<int>(maxSec * (10 - k) / 10.0) << "s</text>\n";
    }
    for (int n = first; n <= last; ++n)
        if (n % 10 == 0 || n == first)
            o << "<text x='" << X(n) << "' y='" << T + ph + 20 << "' text-anchor='middle'>" << n
              << "</text>\n";
    o << "<text x='" << L + pw / 2 << "' y='" << H - 15 << "' text-anchor='middle'>level</text>\n";
    auto line = [&](auto value, const char* colour) {
        o << "<polyline fill='none' stroke='" << colour << "' stroke-width='2' points='";
        for (const Row& r : rows)
            if (r.mode != "timer") o << X(r.level) << ',' << value(r) << ' ';
        o << "'/>\n";
    };
    line([&](const Row& r) { return Ys(r.seconds); }, "#e8893a");
    line([&](const Row& r) { return Yw(r.WinRate()); }, "#2a6fdb");
    // Timer levels stand apart in grey, off the lines: the board has no clock yet, so they only
    // end when the balls run out.
    for (const Row& r : rows) {
        const bool timer = r.mode == "timer";
        o << "<circle cx='" << X(r.level) << "' cy='" << Yw(r.WinRate()) << "' r='3' fill='"
          << (timer      ? "#aaa"
              : r.Fits() ? "#2a6fdb"
                         : "#d22")
          << "'/>\n";
    }
    o << "<text x='" << L << "' y='" << H - 15 << "' fill='#d22'>red: outside its band</text>"
      << "<text x='" << L + 180 << "' y='" << H - 15 << "' fill='#888'>grey: timer level</text>\n";
    o << "</svg>\n";
    return o.str();
}

bool RenderPng(const std::string& svg, const std::string& png) {
    // rsvg-convert is already needed by the art build; the paths go in as plain arguments.
    std::vector<std::string> args = {"rsvg-convert", "--format=png", "--output=" + png, svg};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "rsvg-convert", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The rows of a report written by this tool, for --replot.
std::vector<Row> ReadReport(const std::string& file) {
    std::vector<Row> rows;
    auto text = engine::Files::ReadText(file);
    if (!text) return rows;
    std::istringstream in(*text);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        Row r;
        char mode[16] = {};
        double win = 0;
        int inBand = 0;
        if (std::sscanf(line.c_str(), "%d,%d,%15[a-z],%d,%d,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%d",
                        &r.level, &r.record, mode, &r.tracks, &r.runs, &win, &r.shots, &r.seconds,
                        &r.remaining, &r.stars, &r.band.lo, &r.band.hi, &inBand) != 13 ||
            r.runs <= 0)
            continue;
        r.mode = mode;
        r.wins = static_cast<int>(std::lround(win * r.runs));
        rows.push_back(r);
    }
    return rows;
}

}  // namespace

// The star thresholds of each level record from the wins' final scores: the third star at the
// median, so about half of the reference player's wins earn it, the second at the lower
// quartile, so the rest split between one and two stars. Records played twice (the cycle) keep
// their first level's figures.
bool WriteStars(const std::string& file, const std::vector<Run>& runs, int records) {
    std::map<int, std::vector<double>> wins;
    for (const Run& r : runs)
        if (r.won && !r.voided && r.scoreRatio > 0.0) wins[r.level].push_back(r.scoreRatio);
    auto quantile = [](std::vector<double>& v, double q) {
        std::sort(v.begin(), v.end());
        const double at = q * static_cast<double>(v.size() - 1);
        const size_t lo = static_cast<size_t>(at);
        const size_t hi = std::min(lo + 1, v.size() - 1);
        return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
    };
    levelgen::StarTable table = levelgen::ReadStarTable(file).value_or(levelgen::StarTable{});
    std::map<int, bool> done;
    for (auto& [level, ratios] : wins) {
        const int record = SaveManager::RecordNumberFor(level, records);
        if (ratios.size() < 4 || done[record]) continue;
        done[record] = true;
        // A score exactly at the median earns the star: nudge it up by a hair so ties split.
        const double third = std::max(1.2, quantile(ratios, 0.5) + 0.005);
        const double second = std::clamp(quantile(ratios, 0.25), 1.1, third - 0.1);
        table[record] = {static_cast<float>(second), static_cast<float>(third)};
    }
    if (!levelgen::WriteStarTable(file, table)) {
        std::fprintf(stderr, "pellix-sim: cannot write %s\n", file.c_str());
        return false;
    }
    std::printf("wrote the star thresholds of %zu levels to %s\n", done.size(), file.c_str());
    return true;
}

int RunEconomy(int argc, char** argv);  // EconomyRun.cpp

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--economy") == 0) return RunEconomy(argc, argv);
    Options o;
    if (!ParseArgs(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: pellix-sim [--from N] [--to N] [--seeds N] [--jobs N] "
                     "[--max-seconds T] [--random-shots P] [--csv FILE] [--svg FILE] [--png FILE] "
                     "[--tune FILE] [--stars FILE] [--replot CSV]\n");
        return 2;
    }
    if (!o.replot.empty()) {
        const std::vector<Row> rows = ReadReport(o.replot);
        if (rows.empty()) {
            std::fprintf(stderr, "pellix-sim: no report rows in %s\n", o.replot.c_str());
            return 1;
        }
        if (!engine::Files::WriteAllAtomic(o.svg, Plot(rows)) || !RenderPng(o.svg, o.png)) {
            std::fprintf(stderr, "pellix-sim: cannot draw %s\n", o.png.c_str());
            return 1;
        }
        return 0;
    }
    static GameSettings settings;
    const DataLoadResult loaded = DesignerData::LoadGameSettings(DesignerData::DataDir(), settings);
    for (const auto& p : loaded.problems)
        std::fprintf(stderr, "pellix-sim: %s\n", p.c_str());
    if (settings.levels.empty()) return 1;
    StaticData::InstallGameSettings(&settings);

    const std::vector<Run> runs = PlayAll(o);
    std::map<int, Row> byLevel;
    for (const Run& r : runs) {
        Row& row = byLevel[r.level];
        row.level = r.level;
        if (r.voided) {
            ++row.voided;
            continue;
        }
        ++row.runs;
        row.wins += r.won ? 1 : 0;
        row.undecided += !r.won && !r.lost ? 1 : 0;
        row.shots += r.shots;
        row.seconds += r.seconds;
        row.remaining += r.remaining;
        row.stars += r.stars;
    }
    std::vector<Row> rows;
    const int L = static_cast<int>(settings.levels.size());
    for (auto& [n, row] : byLevel) {
        if (row.runs == 0) continue;
        row.shots /= row.runs;
        row.seconds /= row.runs;
        row.remaining /= row.runs;
        row.stars /= row.runs;
        row.record = SaveManager::RecordNumberFor(n, L);
        const LevelData& data = settings.levels[static_cast<size_t>(row.record - 1)];
        row.mode = levelgen::ModeName(data.gameModeId);
        row.tracks = data.pathCount;
        row.band = levelgen::TargetWinRate(n);
        rows.push_back(row);
    }
    if (rows.empty()) return 1;

    std::string csv =
        "level,record,mode,tracks,runs,win_rate,mean_shots,mean_seconds,mean_remaining_track,"
        "mean_stars,target_lo,target_hi,in_band,undecided,voided\n";
    int fits = 0, judged = 0;
    for (const Row& r : rows) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "%d,%d,%s,%d,%d,%.3f,%.1f,%.1f,%.3f,%.2f,%.2f,%.2f,%d,%.3f,%d\n", r.level,
                      r.record, r.mode.c_str(), r.tracks, r.runs, r.WinRate(), r.shots, r.seconds,
                      r.remaining, r.stars, r.band.lo, r.band.hi, r.Fits() ? 1 : 0,
                      static_cast<double>(r.undecided) / r.runs, r.voided);
        csv += line;
        if (r.mode != "timer") {
            ++judged;
            fits += r.Fits() ? 1 : 0;
        }
    }
    for (const std::string* f : {&o.csv, &o.svg, &o.png}) {
        const auto parent = std::filesystem::path(*f).parent_path();
        if (!parent.empty()) engine::Files::MakeFolders(parent);
    }
    if (!engine::Files::WriteAllAtomic(o.csv, csv) ||
        !engine::Files::WriteAllAtomic(o.svg, Plot(rows))) {
        std::fprintf(stderr, "pellix-sim: cannot write the report\n");
        return 1;
    }
    if (!RenderPng(o.svg, o.png))
        std::fprintf(stderr, "pellix-sim: no rsvg-convert; the plot is in %s only\n",
                     o.svg.c_str());
    if (!o.tune.empty()) {
        levelgen::Tuning tuning = levelgen::ReadTuning(o.tune).value_or(levelgen::Tuning{});
        int moved = 0;
        for (const Row& r : rows) {
            // The board has no clock yet, so timer levels only end when their balls run out;
            // their win rate says nothing about their rules until it has.
            if (r.mode == "timer" || r.level != r.record) continue;
            const levelgen::LevelTuning before = tuning[r.level];
            tuning[r.level] = levelgen::NextTuning(before, r.WinRate(), r.band.lo, r.band.hi);
            moved += tuning[r.level] == before ? 0 : 1;
        }
        if (!levelgen::WriteTuning(o.tune, tuning)) {
            std::fprintf(stderr, "pellix-sim: cannot write %s\n", o.tune.c_str());
            return 1;
        }
        std::printf("moved the tuning of %d levels in %s\n", moved, o.tune.c_str());
    }
    // How the wins' stars spread, per range of 25 levels.
    std::map<int, std::array<int, 4>> spread;
    for (const Run& r : runs)
        if (r.won && !r.voided) ++spread[(r.level - 1) / 25][std::clamp(r.stars, 0, 3)];
    for (const auto& [range, n] : spread) {
        const int wins = n[0] + n[1] + n[2] + n[3];
        if (wins == 0) continue;
        std::printf(
            "stars of the wins, levels %3d-%3d: %4d wins, 1 star %3.0f %%, 2 stars %3.0f %%, "
            "3 stars %3.0f %%\n",
            range * 25 + 1, range * 25 + 25, wins, 100.0 * (n[0] + n[1]) / wins,
            100.0 * n[2] / wins, 100.0 * n[3] / wins);
    }
    if (!o.stars.empty() && !WriteStars(o.stars, runs, static_cast<int>(settings.levels.size())))
        return 1;
    std::printf(
        "%zu levels x %d seeds: %d of %d levels (timer levels aside) inside their target "
        "band; report in %s\n",
        rows.size(), o.seeds, fits, judged, o.csv.c_str());
    return 0;
}
