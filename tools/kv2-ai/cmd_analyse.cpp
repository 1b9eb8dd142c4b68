// kv2-ai analyse: each player's plays in a match file judged against the
// best play of the same roll by the strongest evaluator at hand.
#include <cstdio>
#include <memory>
#include <string>

#include "ai/match_analysis.h"
#include "ai/neural_net.h"
#include "commands.h"
#include "storage/mat_file.h"

using namespace kv2;

namespace {

void usage()
{
    std::printf(
        "usage: kv2-ai analyse FILE.mat [--net-dir DIR]\n"
        "  per player: decisions (plays with a choice), total and average equity lost in\n"
        "  millipoints, errors (loss >= 0.040), blunders (>= 0.080) and the three worst plays\n");
}

}  // namespace

int cmdAnalyse(int argc, char** argv)
{
    std::string path;
    std::string netDir = KV2_DEFAULT_NET_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--net-dir" && i + 1 < argc) {
            netDir = argv[++i];
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else if (path.empty() && a.rfind("--", 0) != 0) {
            path = a;
        } else {
            usage();
            return 2;
        }
    }
    if (path.empty()) {
        usage();
        return 2;
    }
    const MatReadResult read = readMatFile(path);
    if (!read.record) {
        std::fprintf(stderr, "kv2-ai analyse: %s: %s\n", path.c_str(), read.error.c_str());
        return 1;
    }
    auto nets = std::make_unique<NeuralNets>();
    if (!loadNets(*nets, netDir + "/")) {
        std::fprintf(stderr, "kv2-ai analyse: no complete nn1.bin/nn2.bin in %s\n", netDir.c_str());
        return 1;
    }
    NetPlayJudge judge(*nets);
    const MatchRecord& record = *read.record;
    const MatchAnalysis analysis = analyseMatch(record, judge);
    if (!analysis.problem.empty()) {
        std::fprintf(stderr, "kv2-ai analyse: %s: line %d: %s\n", path.c_str(), analysis.line,
                     analysis.problem.c_str());
        return 1;
    }
    std::printf("%s: %zu games, judged by %s\n", path.c_str(), record.games.size(), judge.name().c_str());
    for (int p = 0; p < 2; ++p) {
        const PlayerAnalysis& a = analysis.players[p];
        std::printf("\n%s\n", record.names[p].c_str());
        std::printf(
            "  decisions %d  total loss %.0f mp  average %.1f mp per decision  errors %d  blunders %d\n",
            a.decisions, 1000.0 * a.totalLoss, a.averageMillipoints(), a.errors, a.blunders);
        for (const JudgedPlay& j : a.worst)
            std::printf("  game %d, line %d: %-28s loses %.3f; better %s\n", j.game, j.line, j.played.c_str(),
                        j.loss, j.better.c_str());
    }
    return 0;
}
