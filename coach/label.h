// Rollout labels for supervised training of the networks.
//
// Positions come from level-3 self-play: at a decision with contact the
// chosen play's position, and the best rejected one beside it, are labelled
// with their rollout value. Decisions are taken with a chance that grows as
// the networks' values of the two best plays draw together, since close
// decisions are where a better-taught network plays differently. Both
// positions of a decision are rolled out on the same dice.
//
// The file is a plain sequence of fixed-size records, appended one position
// at a time. Every record names its game, and the positions of a game come in
// a fixed order, so a stopped labeller continues from its last record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coach/refine.h"
#include "coach/rollout.h"
#include "engine/position.h"

namespace kv2 {

struct NeuralNets;
class Trainer;

struct LabelSettings {
    uint64_t seed = 1;
    RolloutSettings rollout;     // trials, depth, variance reduction; the seed comes per decision
    double baseChance = 0.01;    // chance of labelling a decision however clear it is
    double closeScale = 0.015;   // equity gap (points) at which the extra chance falls to 1/e
};

// A position right after its mover (Black) has played, with the rollout
// value for that mover on the networks' scale (points / 3).
struct LabelRecord {
    Position pos;
    uint32_t game = 0;
    float value = 0.0f;
    float stdError = 0.0f;
};

// 54 position bytes, then the game (uint32), the value and its standard
// error (IEEE floats), all little-endian.
constexpr size_t LabelRecordSize = 66;
void encodeLabel(const LabelRecord& r, unsigned char* record);
bool decodeLabel(const unsigned char* record, LabelRecord& r);  // false for an impossible record

// One position to label, and the seed of its rollout's dice.
struct LabelItem {
    Position pos;
    uint64_t rolloutSeed = 0;
};

// The positions game `game` offers, in their fixed order.
void labelItemsOfGame(const NeuralNets& nets, const LabelSettings& settings, uint64_t game,
                      std::vector<LabelItem>& out);

// Reads the whole records of a label file; a torn last record is ignored.
// False when the file cannot be read or holds an impossible record.
bool readLabels(const std::string& path, std::vector<LabelRecord>& out);

// Where a label file stands: its whole records, and where to continue.
struct LabelResume {
    uint64_t records = 0;
    uint64_t game = 0;       // the game to continue with
    uint64_t skipItems = 0;  // positions of that game already in the file
};
// Cuts a torn last record off the file (a stop during a write) and reports
// where to continue; a missing file starts at `firstGame`. False on an I/O
// error or an impossible last record.
bool prepareLabelFile(const std::string& path, uint64_t firstGame, LabelResume& resume);

// Appends one record and flushes it to the file; false on an I/O error.
bool appendLabel(const std::string& path, const LabelRecord& r);

// The records as fitting samples, split by game: about `holdout` of the games
// (chosen by a hash of the game number) are kept out for checking, the rest
// are to be fitted. Whole games go one way or the other, since the positions
// of one game are too alike to check each other.
void splitLabels(const std::vector<LabelRecord>& records, double holdout, std::vector<RefineSample>& fit,
                 std::vector<RefineSample>& check);

// The two positions of one labelled decision (the chosen play and the best
// rejected one, rolled out on the same dice) and how much better the first
// is by the rollouts, on the networks' scale. The shared dice make this
// difference far more precise than either value.
struct LabelPair {
    Position chosen, other;
    float difference = 0.0f;
    float chosenValue = 0.0f, otherValue = 0.0f;  // the two rollout values themselves
};

// The decisions of the records (positions 2k and 2k + 1 of each game), split
// by game as splitLabels splits them.
void splitLabelPairs(const std::vector<LabelRecord>& records, double holdout, std::vector<LabelPair>& fit,
                     std::vector<LabelPair>& check);

// One pass of steps that move the nets' difference between each pair's two
// positions toward the rollouts' (half of the error on each side), in an
// order shuffled from the seed and the epoch number. A difference says
// nothing of the values' level, which the cube reads: with `anchor` above 0
// each pair step is followed by a step of each position toward its own
// value, `anchor` times the size.
void fitPairsEpoch(Trainer& trainer, const std::vector<LabelPair>& pairs, double alpha, double alphaHidden,
                   uint64_t seed, int epoch, double anchor = 0.0);

struct PairError {
    double meanSquared = 0.0;  // of the difference, networks' scale
    double reversed = 0.0;     // share of pairs the nets rank the other way round from the rollouts
};
PairError pairError(const NeuralNets& nets, const std::vector<LabelPair>& pairs);

}  // namespace kv2
