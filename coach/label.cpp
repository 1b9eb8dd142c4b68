#include "coach/label.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/candidates.h"
#include "ai/neural_net.h"
#include "coach/pubeval.h"
#include "coach/trainer.h"
#include "coach/arena.h"

namespace kv2 {

namespace {

// Uniform in [0, 1) from a 64-bit state.
double uniform(uint64_t& state)
{
    state = mixSeed(state);
    return static_cast<double>(state >> 11) * (1.0 / 9007199254740992.0);
}

void putU32(uint32_t v, unsigned char* b)
{
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint32_t getU32(const unsigned char* b)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[i]) << (8 * i);
    return v;
}

void putFloat(float f, unsigned char* b)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    putU32(bits, b);
}

float getFloat(const unsigned char* b)
{
    const uint32_t bits = getU32(b);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

bool plausible(const Position& pos)
{
    int black = pos.barBlack + pos.offBlack, white = pos.barWhite + pos.offWhite;
    if (pos.pointCount[0] != 0) return false;
    for (int p = 1; p <= 24; ++p) {
        if (pos.pointOwner[p] > 1 || pos.pointCount[p] > 15) return false;
        if (pos.pointCount[p] > 0) (pos.pointOwner[p] == Black ? black : white) += pos.pointCount[p];
    }
    return black == 15 && white == 15;
}

// About `holdout` of the games, chosen by a hash of the game number.
bool heldOut(uint64_t game, double holdout)
{
    const uint64_t threshold = static_cast<uint64_t>(std::max(0.0, std::min(1.0, holdout)) * 1048576.0);
    return (mixSeed(0x4E1Dull + game) >> 44) < threshold;
}

}  // namespace

void encodeLabel(const LabelRecord& r, unsigned char* record)
{
    static_assert(sizeof(Position) == 54, "label records hold the position's bytes");
    const Position pos = normalized(r.pos);
    std::memcpy(record, &pos, 54);
    putU32(r.game, record + 54);
    putFloat(r.value, record + 58);
    putFloat(r.stdError, record + 62);
}

bool decodeLabel(const unsigned char* record, LabelRecord& r)
{
    std::memcpy(&r.pos, record, 54);
    r.game = getU32(record + 54);
    r.value = getFloat(record + 58);
    r.stdError = getFloat(record + 62);
    return plausible(r.pos) && r.value >= -1.0f && r.value <= 1.0f && r.stdError >= 0.0f && r.stdError < 10.0f;
}

void labelItemsOfGame(const NeuralNets& nets, const LabelSettings& s, uint64_t game, std::vector<LabelItem>& out)
{
    EvalOptions o;
    o.level = 3;
    LevelPlayer player(nets, o, "level3");
    player.newGame(mixSeed(s.seed * 977 + game));
    auto list = std::make_unique<CandidateList>();
    DiceStream dice(mixSeed(s.seed ^ mixSeed(game + 0x1ABE1ull)));
    uint64_t coin = mixSeed(s.seed * 31 + game);
    Position pos = startingPosition();
    int rolls[2] = {0, 0};
    std::vector<std::pair<double, int>> ranked;
    for (int ply = 0; ply < 2000; ++ply) {
        const int m = ply % 2;
        int a, b;
        dice.rollForPly(ply, a, b);
        TurnInfo info;
        info.ownRolls = rolls[m];
        info.opponentRolls = rolls[1 - m];
        info.beganGame = m == 0;
        ++rolls[m];
        Position after;
        if (!player.play(pos, a, b, info, after)) {
            pos = mirrored(pos);
            continue;
        }
        if (after.offBlack == 15) return;
        const double draw = uniform(coin);  // drawn on every ply, so one decision's coin does not shift the others
        if (!noContact(after)) {
            collectCandidates(pos, Black, a, b, *list);
            ranked.clear();
            for (int i = 0; i < list->count; ++i)
                if (!noContact(list->positions[i]) && list->positions[i].offBlack < 15)
                    ranked.emplace_back(3.0 * netOutput(nets, list->positions[i]), i);
            if (ranked.size() >= 2) {
                std::stable_sort(ranked.begin(), ranked.end(),
                                 [](const std::pair<double, int>& x, const std::pair<double, int>& y) {
                                     return x.first > y.first;
                                 });
                const double gap = ranked[0].first - ranked[1].first;
                const double chance = s.baseChance + (1.0 - s.baseChance) * std::exp(-gap / s.closeScale);
                if (draw < chance) {
                    const uint64_t rolloutSeed = mixSeed(s.seed * 1000003 + game * 4099 + static_cast<uint64_t>(ply));
                    // The chosen play, and the best of the others.
                    const Position& other = samePosition(list->positions[ranked[0].second], after)
                                                ? list->positions[ranked[1].second]
                                                : list->positions[ranked[0].second];
                    out.push_back({after, rolloutSeed});
                    out.push_back({normalized(other), rolloutSeed});
                }
            }
        }
        pos = mirrored(after);
    }
}

bool readLabels(const std::string& path, std::vector<LabelRecord>& out)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char record[LabelRecordSize];
    bool ok = true;
    LabelRecord r;
    while (std::fread(record, 1, LabelRecordSize, f) == LabelRecordSize) {
        if (!decodeLabel(record, r)) {
            ok = false;
            break;
        }
        out.push_back(r);
    }
    std::fclose(f);
    return ok;
}

bool prepareLabelFile(const std::string& path, uint64_t firstGame, LabelResume& resume)
{
    resume = LabelResume();
    resume.game = firstGame;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return !ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const uint64_t size = std::filesystem::file_size(path, ec);
    if (ec) return false;
    const uint64_t whole = size / LabelRecordSize;
    if (whole * LabelRecordSize != size) {
        std::filesystem::resize_file(path, whole * LabelRecordSize, ec);
        if (ec) return false;
    }
    resume.records = whole;
    if (whole == 0) return true;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // Count the trailing records of the last game (a game offers a few dozen
    // positions at most, so reading back a little suffices).
    const uint64_t back = std::min<uint64_t>(whole, 4096);
    std::vector<unsigned char> bytes(back * LabelRecordSize);
    bool ok = std::fseek(f, static_cast<long>((whole - back) * LabelRecordSize), SEEK_SET) == 0 &&
              std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    if (!ok) return false;
    LabelRecord last;
    if (!decodeLabel(&bytes[(back - 1) * LabelRecordSize], last)) return false;
    uint64_t same = 0;
    for (uint64_t k = back; k > 0; --k) {
        if (getU32(&bytes[(k - 1) * LabelRecordSize + 54]) != last.game) break;
        ++same;
    }
    resume.game = last.game;
    resume.skipItems = same;
    return true;
}

bool appendLabel(const std::string& path, const LabelRecord& r)
{
    unsigned char record[LabelRecordSize];
    encodeLabel(r, record);
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return false;
    bool ok = std::fwrite(record, 1, LabelRecordSize, f) == LabelRecordSize;
    ok = std::fflush(f) == 0 && ok;
    return std::fclose(f) == 0 && ok;
}

void splitLabels(const std::vector<LabelRecord>& records, double holdout, std::vector<RefineSample>& fit,
                 std::vector<RefineSample>& check)
{
    for (const LabelRecord& r : records) (heldOut(r.game, holdout) ? check : fit).push_back({r.pos, r.value});
}

void splitLabelPairs(const std::vector<LabelRecord>& records, double holdout, std::vector<LabelPair>& fit,
                     std::vector<LabelPair>& check)
{
    size_t i = 0;
    while (i < records.size()) {
        // The positions of a game come in decision order from its first one.
        size_t end = i;
        while (end < records.size() && records[end].game == records[i].game) ++end;
        for (size_t k = i; k + 1 < end; k += 2) {
            const LabelPair pair{records[k].pos, records[k + 1].pos, records[k].value - records[k + 1].value,
                                 records[k].value, records[k + 1].value};
            (heldOut(records[i].game, holdout) ? check : fit).push_back(pair);
        }
        i = end;
    }
}

void fitPairsEpoch(Trainer& trainer, const std::vector<LabelPair>& pairs, double alpha, double alphaHidden,
                   uint64_t seed, int epoch, double anchor)
{
    for (uint32_t i : shuffledOrder(pairs.size(), seed, epoch)) {
        const LabelPair& p = pairs[i];
        const double a = netOutput(trainer.nets(), p.chosen);
        const double b = netOutput(trainer.nets(), p.other);
        const double error = p.difference - (a - b);
        trainer.fitStep(p.chosen, a + 0.5 * error, alpha, alphaHidden);
        trainer.fitStep(p.other, b - 0.5 * error, alpha, alphaHidden);
        if (anchor > 0.0) {
            trainer.fitStep(p.chosen, p.chosenValue, anchor * alpha, anchor * alphaHidden);
            trainer.fitStep(p.other, p.otherValue, anchor * alpha, anchor * alphaHidden);
        }
    }
}

PairError pairError(const NeuralNets& nets, const std::vector<LabelPair>& pairs)
{
    PairError e;
    if (pairs.empty()) return e;
    size_t reversed = 0;
    for (const LabelPair& p : pairs) {
        const double d = netOutput(nets, p.chosen) - netOutput(nets, p.other);
        e.meanSquared += (d - p.difference) * (d - p.difference);
        if (d * p.difference < 0) ++reversed;
    }
    e.meanSquared /= static_cast<double>(pairs.size());
    e.reversed = static_cast<double>(reversed) / static_cast<double>(pairs.size());
    return e;
}

}  // namespace kv2
