#include "coach/refine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "coach/arena.h"
#include "coach/pubeval.h"
#include "coach/trainer.h"
#include "engine/candidates.h"

namespace kv2 {

namespace {

// Uniform in [0, 1) from a 64-bit state.
double uniform(uint64_t& state)
{
    state = mixSeed(state);
    return static_cast<double>(state >> 11) * (1.0 / 9007199254740992.0);
}

// One self-play game's samples. The trainer supplies the looked-ahead values
// (its expectedValue: every reply roll answered by the best play).
void sampleGame(Trainer& trainer, const SampleSettings& s, uint64_t game, CandidateList& list,
                std::vector<RefineSample>& out)
{
    const NeuralNets& nets = trainer.nets();
    DiceStream dice(mixSeed(s.seed ^ mixSeed(game)));
    uint64_t coin = mixSeed(s.seed * 31 + game);
    Position pos = startingPosition();
    std::vector<std::pair<double, int>> ranked;
    for (int ply = 0;; ++ply) {
        int a, b;
        dice.rollForPly(ply, a, b);
        collectCandidates(pos, Black, a, b, list);
        if (list.count == 0) {
            pos = mirrored(pos);
            continue;
        }
        ranked.clear();
        bool won = false;
        for (int i = 0; i < list.count; ++i) {
            if (list.positions[i].offBlack == 15) {
                won = true;
                break;
            }
            ranked.emplace_back(netOutput(nets, list.positions[i]), i);
        }
        if (won) return;
        // Highest value first; ties keep the enumeration order, as the
        // trainer's greedy choice does.
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const std::pair<double, int>& x, const std::pair<double, int>& y) { return x.first > y.first; });
        const Position& chosen = list.positions[ranked[0].second];
        const bool contact = !noContact(chosen);
        if (uniform(coin) < (contact ? s.chosenContact : s.chosenRace))
            out.push_back({chosen, static_cast<float>(trainer.expectedValue(chosen))});
        const int others = std::min<int>(s.alternativesFrom, static_cast<int>(ranked.size()) - 1);
        if (others > 0 && uniform(coin) < s.alternative) {
            const int pick = 1 + static_cast<int>(uniform(coin) * others);
            const Position& alt = list.positions[ranked[pick].second];
            if (!noContact(alt)) out.push_back({alt, static_cast<float>(trainer.expectedValue(alt))});
        }
        pos = mirrored(chosen);
    }
}

}  // namespace

std::vector<RefineSample> makeSamples(const NeuralNets& nets, const SampleSettings& settings, uint64_t first,
                                      uint64_t count, int threads)
{
    if (threads < 1) threads = 1;
    std::vector<std::vector<RefineSample>> perGame(count);
    auto work = [&](int t) {
        Trainer trainer{TrainerSettings{}};
        trainer.nets() = nets;
        auto list = std::make_unique<CandidateList>();
        for (uint64_t g = static_cast<uint64_t>(t); g < count; g += static_cast<uint64_t>(threads))
            sampleGame(trainer, settings, first + g, *list, perGame[g]);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work, t);
    work(0);
    for (std::thread& th : pool) th.join();
    std::vector<RefineSample> out;
    for (auto& v : perGame) out.insert(out.end(), v.begin(), v.end());
    return out;
}

void encodeSample(const RefineSample& s, unsigned char* record)
{
    static_assert(sizeof(Position) == 54, "sample records hold the position's bytes");
    std::memcpy(record, &s.pos, 54);
    uint32_t bits;
    std::memcpy(&bits, &s.target, 4);
    for (int i = 0; i < 4; ++i) record[54 + i] = static_cast<unsigned char>(bits >> (8 * i));
}

bool decodeSample(const unsigned char* record, RefineSample& s)
{
    std::memcpy(&s.pos, record, 54);
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(record[54 + i]) << (8 * i);
    std::memcpy(&s.target, &bits, 4);
    if (!(s.target >= -1.0f && s.target <= 1.0f)) return false;
    int black = s.pos.barBlack + s.pos.offBlack, white = s.pos.barWhite + s.pos.offWhite;
    if (s.pos.pointCount[0] != 0) return false;
    for (int p = 1; p <= 24; ++p) {
        if (s.pos.pointOwner[p] > 1 || s.pos.pointCount[p] > 15) return false;
        (s.pos.pointOwner[p] == Black ? black : white) += s.pos.pointCount[p];
    }
    return black == 15 && white == 15;
}

bool appendSamples(const std::string& path, const std::vector<RefineSample>& samples)
{
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return false;
    std::vector<unsigned char> buf(samples.size() * SampleRecordSize);
    for (size_t i = 0; i < samples.size(); ++i) encodeSample(samples[i], &buf[i * SampleRecordSize]);
    bool ok = std::fwrite(buf.data(), 1, buf.size(), f) == buf.size();
    ok = std::fflush(f) == 0 && ok;
    return std::fclose(f) == 0 && ok;
}

bool readSamples(const std::string& path, std::vector<RefineSample>& out)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char record[SampleRecordSize];
    bool ok = true;
    RefineSample s;
    while (std::fread(record, 1, SampleRecordSize, f) == SampleRecordSize) {
        if (!decodeSample(record, s)) {
            ok = false;
            break;
        }
        out.push_back(s);
    }
    std::fclose(f);
    return ok;
}

std::vector<uint32_t> shuffledOrder(size_t count, uint64_t seed, int epoch)
{
    std::vector<uint32_t> order(count);
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
    uint64_t state = mixSeed(seed * 1000003 + static_cast<uint64_t>(epoch));
    for (size_t i = order.size(); i > 1; --i) {
        state = mixSeed(state);
        std::swap(order[i - 1], order[state % i]);
    }
    return order;
}

void fitEpoch(Trainer& trainer, const std::vector<RefineSample>& samples, double alpha, double alphaHidden,
              uint64_t seed, int epoch)
{
    for (uint32_t i : shuffledOrder(samples.size(), seed, epoch))
        trainer.fitStep(samples[i].pos, samples[i].target, alpha, alphaHidden);
}

double meanSquaredError(const NeuralNets& nets, const std::vector<RefineSample>& samples)
{
    if (samples.empty()) return 0.0;
    double sum = 0.0;
    for (const RefineSample& s : samples) {
        const double d = netOutput(nets, s.pos) - s.target;
        sum += d * d;
    }
    return sum / static_cast<double>(samples.size());
}

}  // namespace kv2
