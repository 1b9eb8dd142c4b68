// kv2-ai train: self-play training of nn1.bin and nn2.bin, resumable.
//
// The output folder holds the current weights, "train_state.txt" (games done
// and the learning settings), "curve.csv" (strength against the public
// evaluator over the run) and "best/" (the weights that measured best so far).
// Started again on the same folder, training continues from the last
// checkpoint with the same dice it would have had.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "coach/arena.h"
#include "ai/neural_net.h"
#include "coach/trainer.h"
#include "commands.h"

using namespace kv2;

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

struct RunState {
    uint64_t games = 0;
    double bestPpg = -10.0;
    uint64_t bestGames = 0;
    bool pairs = false;  // games two at a time (trainPair)
};

using KeyValues = std::map<std::string, std::string>;

KeyValues readKeyValues(const std::string& path)
{
    KeyValues kv;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        kv[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return kv;
}

bool writeFileAtomically(const std::string& path, const std::string& text)
{
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        if (!out) return false;
        out << text;
        out.flush();
        if (!out) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

std::string stateText(const TrainerSettings& s, const RunState& r)
{
    std::ostringstream o;
    o.precision(17);
    o << "games=" << r.games << "\n"
      << "seed=" << s.seed << "\n"
      << "alpha=" << s.alpha << "\n"
      << "alphaHidden=" << s.alphaHidden << "\n"
      << "alphaFloor=" << s.alphaFloor << "\n"
      << "halfLife=" << s.halfLife << "\n"
      << "lambda=" << s.lambda << "\n"
      << "lambdaFloor=" << s.lambdaFloor << "\n"
      << "initScale=" << s.initScale << "\n"
      << "hiddenInitScale=" << s.hiddenInitScale << "\n"
      << "inactiveScale=" << s.inactiveScale << "\n"
      << "backpropFloor=" << s.backpropFloor << "\n"
      << "expectedTargets=" << (s.expectedTargets ? 1 : 0) << "\n"
      << "heuristicRaces=" << (s.heuristicRaces ? 1 : 0) << "\n"
      << "crossEntropy=" << (s.crossEntropy ? 1 : 0) << "\n"
      << "pairs=" << (r.pairs ? 1 : 0) << "\n"
      << "bestPpg=" << r.bestPpg << "\n"
      << "bestGames=" << r.bestGames << "\n";
    return o.str();
}

void applyKeyValues(const KeyValues& kv, TrainerSettings& s, RunState& r)
{
    auto num = [&kv](const char* key, double& v) {
        auto it = kv.find(key);
        if (it != kv.end()) v = std::strtod(it->second.c_str(), nullptr);
    };
    auto flag = [&num](const char* key, bool& v) {
        double d = v ? 1 : 0;
        num(key, d);
        v = d != 0;
    };
    auto u64 = [&kv](const char* key, uint64_t& v) {
        auto it = kv.find(key);
        if (it != kv.end()) v = std::strtoull(it->second.c_str(), nullptr, 10);
    };
    u64("games", r.games);
    u64("seed", s.seed);
    num("alpha", s.alpha);
    num("alphaHidden", s.alphaHidden);
    num("alphaFloor", s.alphaFloor);
    num("halfLife", s.halfLife);
    num("lambda", s.lambda);
    num("lambdaFloor", s.lambdaFloor);
    num("initScale", s.initScale);
    num("hiddenInitScale", s.hiddenInitScale);
    num("inactiveScale", s.inactiveScale);
    num("backpropFloor", s.backpropFloor);
    flag("expectedTargets", s.expectedTargets);
    flag("heuristicRaces", s.heuristicRaces);
    flag("crossEntropy", s.crossEntropy);
    flag("pairs", r.pairs);
    num("bestPpg", r.bestPpg);
    u64("bestGames", r.bestGames);
}

void usage()
{
    std::printf(
        "usage: kv2-ai train --out DIR [options]\n"
        "  --games N          stop when N games in total are done (default: run until stopped)\n"
        "  --seed S           dice and initial weights (new runs only)\n"
        "  --init DIR         start a new run from the weights in DIR instead of random ones\n"
        "  --alpha A --alpha-hidden A --alpha-floor F --half-life G --lambda L --lambda-floor L\n"
        "                     learning schedule (saved in the state file; given again, they override it)\n"
        "  --init-scale S --hidden-init-scale S\n"
        "                     initial weights of new runs: +-S (first layer: +-S x 4 / 14; the second\n"
        "                     option sets the first layer's S apart from the output layer's)\n"
        "  --inactive-scale C first-layer step factor for inputs at -1 (default 0.1; 1 treats all alike)\n"
        "  --backprop-floor F first-layer steps as if output weights below F were F (default 0: exact)\n"
        "  --expected-targets learn after every play toward its value averaged over the 21 replies\n"
        "  --lambda-returns   learn toward lambda-returns at the end of each game (the default)\n"
        "  --heuristic-races  play every race as level 3 does (its heuristics, breaking contact whenever\n"
        "                     it can) and learn only positions with contact (--net-races undoes it)\n"
        "  --cross-entropy    output step without the sigmoid's slope (cross-entropy; --squared-error\n"
        "                     undoes it)\n"
        "  --pairs            play games two at a time from the same weights, the second on another\n"
        "                     core, then learn from both (kept in the state file; --single undoes it)\n"
        "  --checkpoint N     write weights and state every N games (default 5000)\n"
        "  --eval-every N     measure against pubeval every N games (default 25000; 0: never)\n"
        "  --eval-pairs N     duplicate pairs per measurement (default 1000)\n"
        "  --report N         progress line every N games (default 1000)\n"
        "  --exact-forward    judge candidates with full forward passes (slower; same choices up to rounding)\n"
        "SIGINT/SIGTERM: finish the current game, write a checkpoint and stop.\n");
}

}  // namespace

int cmdTrain(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--supervised") return cmdSupervised(argc, argv);
    std::string out, init;
    uint64_t maxGames = UINT64_MAX;
    uint64_t checkpointEvery = 5000, evalEvery = 25000, evalPairs = 1000, reportEvery = 1000;
    KeyValues overrides;
    bool exactForward = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* what) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kv2-ai train: %s needs a value\n", what);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--out") out = value("--out");
        else if (a == "--init") init = value("--init");
        else if (a == "--games") maxGames = std::strtoull(value("--games").c_str(), nullptr, 10);
        else if (a == "--seed") overrides["seed"] = value("--seed");
        else if (a == "--alpha") overrides["alpha"] = value("--alpha");
        else if (a == "--alpha-hidden") overrides["alphaHidden"] = value("--alpha-hidden");
        else if (a == "--alpha-floor") overrides["alphaFloor"] = value("--alpha-floor");
        else if (a == "--half-life") overrides["halfLife"] = value("--half-life");
        else if (a == "--lambda") overrides["lambda"] = value("--lambda");
        else if (a == "--lambda-floor") overrides["lambdaFloor"] = value("--lambda-floor");
        else if (a == "--init-scale") overrides["initScale"] = value("--init-scale");
        else if (a == "--hidden-init-scale") overrides["hiddenInitScale"] = value("--hidden-init-scale");
        else if (a == "--inactive-scale") overrides["inactiveScale"] = value("--inactive-scale");
        else if (a == "--backprop-floor") overrides["backpropFloor"] = value("--backprop-floor");
        else if (a == "--expected-targets") overrides["expectedTargets"] = "1";
        else if (a == "--lambda-returns") overrides["expectedTargets"] = "0";
        else if (a == "--heuristic-races") overrides["heuristicRaces"] = "1";
        else if (a == "--net-races") overrides["heuristicRaces"] = "0";
        else if (a == "--cross-entropy") overrides["crossEntropy"] = "1";
        else if (a == "--squared-error") overrides["crossEntropy"] = "0";
        else if (a == "--pairs") overrides["pairs"] = "1";
        else if (a == "--single") overrides["pairs"] = "0";
        else if (a == "--exact-forward") exactForward = true;
        else if (a == "--checkpoint") checkpointEvery = std::strtoull(value("--checkpoint").c_str(), nullptr, 10);
        else if (a == "--eval-every") evalEvery = std::strtoull(value("--eval-every").c_str(), nullptr, 10);
        else if (a == "--eval-pairs") evalPairs = std::strtoull(value("--eval-pairs").c_str(), nullptr, 10);
        else if (a == "--report") reportEvery = std::strtoull(value("--report").c_str(), nullptr, 10);
        else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "kv2-ai train: unknown option %s\n", a.c_str());
            usage();
            return 2;
        }
    }
    if (out.empty()) {
        usage();
        return 2;
    }
    if (checkpointEvery == 0) checkpointEvery = 5000;
    if (reportEvery == 0) reportEvery = 1000;
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    const std::string dir = out + "/";
    const std::string statePath = dir + "train_state.txt";

    TrainerSettings settings;
    RunState run;
    const bool resuming = std::filesystem::exists(statePath);
    if (resuming) {
        KeyValues saved = readKeyValues(statePath);
        // Runs started before the option existed treated all inputs alike.
        if (!saved.count("inactiveScale")) saved["inactiveScale"] = "1";
        applyKeyValues(saved, settings, run);
    }
    if (resuming && overrides.count("seed")) {
        std::fprintf(stderr, "kv2-ai train: --seed ignored when resuming\n");
        overrides.erase("seed");
    }
    applyKeyValues(overrides, settings, run);
    settings.exactForward = exactForward;

    Trainer trainer(settings);
    if (resuming) {
        if (!loadNets(trainer.nets(), dir)) {
            std::fprintf(stderr, "kv2-ai train: %s has a state file but no complete weights\n", out.c_str());
            return 1;
        }
        std::printf("resuming at game %llu\n", static_cast<unsigned long long>(run.games));
    } else if (!init.empty()) {
        if (!loadNets(trainer.nets(), init)) {
            std::fprintf(stderr, "kv2-ai train: no complete weights in %s\n", init.c_str());
            return 1;
        }
        std::printf("new run from the weights in %s\n", init.c_str());
    } else {
        trainer.initialise();
        std::printf("new run, seed %llu\n", static_cast<unsigned long long>(settings.seed));
    }
    std::fflush(stdout);

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    auto checkpoint = [&]() {
        if (!saveNets(trainer.nets(), dir) || !writeFileAtomically(statePath, stateText(settings, run)))
            std::fprintf(stderr, "kv2-ai train: could not write the checkpoint into %s\n", out.c_str());
    };
    auto measure = [&]() {
        NetPlayer net(trainer.nets());
        PubevalPlayer pub;
        auto t0 = std::chrono::steady_clock::now();
        ArenaStats s = runDuplicate(net, pub, 20240601, 0, static_cast<long>(evalPairs));
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        bool fresh = !std::filesystem::exists(dir + "curve.csv");
        std::ofstream csv(dir + "curve.csv", std::ios::app);
        if (fresh) csv << "games,ppg,ci95,winrate,evalgames\n";
        csv << run.games << "," << s.ppg() << "," << s.ci95() << "," << static_cast<double>(s.winsA) / s.games
            << "," << s.games << "\n";
        std::printf("eval at %llu games: net vs pubeval %+.4f ppg (+-%.4f), wins %.1f%%, %d games in %.0f s\n",
                    static_cast<unsigned long long>(run.games), s.ppg(), s.ci95(), 100.0 * s.winsA / s.games,
                    s.games, secs);
        if (s.ppg() > run.bestPpg) {
            run.bestPpg = s.ppg();
            run.bestGames = run.games;
            std::filesystem::create_directories(dir + "best", ec);
            saveNets(trainer.nets(), dir + "best/");
            writeFileAtomically(dir + "best/info.txt",
                                "games=" + std::to_string(run.games) + "\nppg=" + std::to_string(s.ppg()) + "\n");
        }
        std::fflush(stdout);
    };

    if (!resuming) {
        if (evalEvery > 0) measure();
        checkpoint();
    }
    auto start = std::chrono::steady_clock::now();
    uint64_t startGames = run.games, plies = 0, startEvals = trainer.evaluations;
    auto lastReport = start;
    uint64_t lastReportGames = run.games;
    // Whether a multiple of `every` lies in (before, now].
    auto reached = [](uint64_t before, uint64_t now, uint64_t every) { return now / every != before / every; };
    while (run.games < maxGames && !stopRequested) {
        const uint64_t before = run.games;
        if (run.pairs && run.games + 1 < maxGames) {
            plies += static_cast<uint64_t>(trainer.trainPair(run.games, true));
            run.games += 2;
        } else {
            plies += static_cast<uint64_t>(trainer.trainGame(run.games));
            ++run.games;
        }
        if (reached(before, run.games, reportEvery)) {
            auto now = std::chrono::steady_clock::now();
            double secs = std::chrono::duration<double>(now - lastReport).count();
            double total = std::chrono::duration<double>(now - start).count();
            Schedule sc = scheduleAt(settings, static_cast<double>(run.games));
            std::printf(
                "games %llu  %.0f games/h (run %.0f)  %.1f plies/game  %.0f evals/s  alpha %.4g/%.4g lambda "
                "%.3f\n",
                static_cast<unsigned long long>(run.games), (run.games - lastReportGames) / secs * 3600.0,
                (run.games - startGames) / total * 3600.0, static_cast<double>(plies) / (run.games - startGames),
                (trainer.evaluations - startEvals) / total, sc.alpha, sc.alphaHidden, sc.lambda);
            std::fflush(stdout);
            lastReport = now;
            lastReportGames = run.games;
        }
        if (reached(before, run.games, checkpointEvery)) checkpoint();
        if (evalEvery > 0 && reached(before, run.games, evalEvery)) {
            checkpoint();
            measure();
            checkpoint();
        }
    }
    checkpoint();
    std::printf("stopped at game %llu\n", static_cast<unsigned long long>(run.games));
    return 0;
}
