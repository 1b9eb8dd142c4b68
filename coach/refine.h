// Supervised refinement of trained nets toward looked-ahead values.
//
// Self-play teaches a net the value of the positions its own plays lead to,
// one noisy game result at a time. Refinement gathers positions from
// self-play of the current nets and scores each by looking one roll further:
// the opponent's 21 rolls, each answered by its best play, averaged. The net
// is then fitted to those scores. Besides the positions the mover chose, some
// of the close alternatives it rejected are scored too, since the net plays
// by ranking them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ai/neural_net.h"
#include "engine/position.h"

namespace kv2 {

// A position after the mover's play, the mover being Black, and its value for
// the mover (points / 3).
struct RefineSample {
    Position pos;
    float target = 0.0f;
};

struct SampleSettings {
    uint64_t seed = 1;
    double chosenContact = 0.5;  // chance of scoring a chosen position with contact
    double chosenRace = 0.1;     // ... without contact (kept so race values stay anchored)
    double alternative = 0.5;    // chance of also scoring one rejected play (contact only)
    int alternativesFrom = 4;    // drawn among this many next-best plays
};

// Plays games [first, first + count) greedily with `nets` (dice from the seed
// and the game number) and returns the sampled positions with their
// looked-ahead values, in game order. `threads` games are played at a time;
// the result does not depend on it.
std::vector<RefineSample> makeSamples(const NeuralNets& nets, const SampleSettings& settings, uint64_t first,
                                      uint64_t count, int threads);

// 58 bytes per sample: the 54 position bytes, then the target as a
// little-endian IEEE float.
constexpr size_t SampleRecordSize = 58;
void encodeSample(const RefineSample& s, unsigned char* record);
bool decodeSample(const unsigned char* record, RefineSample& s);  // false for an impossible position

// Appends samples to a file; false on an I/O error.
bool appendSamples(const std::string& path, const std::vector<RefineSample>& samples);
// Reads every whole record of a file (a torn last record is ignored); false
// when the file cannot be read or holds an impossible position.
bool readSamples(const std::string& path, std::vector<RefineSample>& out);

class Trainer;
// The indices 0..count-1 in an order shuffled from the seed and the epoch
// number: every fitting pass visits its samples so.
std::vector<uint32_t> shuffledOrder(size_t count, uint64_t seed, int epoch);

// One pass of supervised steps over `samples`, in an order shuffled from the
// seed and the epoch number.
void fitEpoch(Trainer& trainer, const std::vector<RefineSample>& samples, double alpha, double alphaHidden,
              uint64_t seed, int epoch);

// Mean squared difference between the nets' values and the targets.
double meanSquaredError(const NeuralNets& nets, const std::vector<RefineSample>& samples);

}  // namespace kv2
