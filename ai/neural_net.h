// The two evaluation networks of the strongest computer level.
//
// Net 1 (196-128-1) judges Black's candidates while Black still has checkers
// outside its home board, net 2 (196-48-1) once all of Black's remaining
// checkers are home. No biases; every unit uses the bipolar sigmoid. The sums
// run in one fixed order (inputs ascending per hidden unit, then hidden units
// ascending), and the library is built without fused multiply-add, so the
// game, the trainer and the tests get bit-identical scores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/position.h"

namespace kv2 {

constexpr int NetInputs = 196;
constexpr int Net1Hidden = 128;
constexpr int Net2Hidden = 48;

struct NeuralNets {
    alignas(64) double W1[NetInputs][Net1Hidden] = {};
    alignas(64) double V1[Net1Hidden] = {};
    alignas(64) double W2[NetInputs][Net2Hidden] = {};
    alignas(64) double V2[Net2Hidden] = {};
};

// Which of the two nets judges a position (the rule of netScore).
enum class NetChoice { Net1, Net2 };
NetChoice netFor(const LevelPosition& pos);

// f(x) = 2 / (1 + e^-x) - 1 = tanh(x / 2); finite for every finite x.
double bipolarSigmoid(double x);

// Fills the 196 inputs from Black's side: for k = 1..24 the point 25 - k.
void fillNetInput(const LevelPosition& pos, double netInput[NetInputs]);

// The intermediate values of one forward pass (the trainer's backward pass
// reads them). Only the first 48 hidden entries are used by net 2.
struct NetActivations {
    alignas(64) double hiddenSum[Net1Hidden];
    alignas(64) double hidden[Net1Hidden];
    double outSum;
    double y;
};

// The forward pass of one net on a filled input; returns y in -1..1.
double forwardNet(const NeuralNets& nets, NetChoice net, const double netInput[NetInputs],
                  NetActivations& act);

// The two halves of forwardNet: the first-layer sums into act.hiddenSum, and
// the hidden activations and output from them. The trainer reuses the sums
// of the position before a move to judge the candidates quickly.
void hiddenLayerSums(const NeuralNets& nets, NetChoice net, const double netInput[NetInputs], double* sums);
double outputFromSums(const NeuralNets& nets, NetChoice net, NetActivations& act);

// The instruction sets the first-layer sums can run on. Every path adds each
// unit's inputs in the same order without fused multiply-add, so all of them
// give the same bits; the widest one the processor has is chosen at start-up.
enum class ForwardPath { Portable, Avx2, Avx512 };
bool forwardPathAvailable(ForwardPath path);
const char* forwardPathName(ForwardPath path);
ForwardPath forwardPath();
// Switches the path for the whole program (tests and benchmarks, before any
// other thread evaluates); false, and no change, when the processor lacks it.
bool setForwardPath(ForwardPath path);

// The output y of the net that judges `pos` (no rounding, no bonus).
double netOutput(const NeuralNets& nets, const LevelPosition& pos);

// The integer score of a Black candidate with contact: 10000 x y rounded half
// to even, plus the Aggressive bonus when netNormal is false.
int32_t netScore(const NeuralNets& nets, const LevelPosition& pos, bool netNormal);

// 1000 when the Aggressive bonus applies to the position, else 0.
int32_t aggressiveBonus(const LevelPosition& pos);

// 10000 x y rounded to the nearest integer, halves to the even neighbour.
int32_t scaleNetOutput(double y);

// Reads programDir + "nn1.bin" and "nn2.bin" into `nets`. A missing file
// leaves that net's weights at 0; a short file fills them in order as far as
// it goes, and so does one that cannot be read to its end. A folder, pipe or
// device under either name counts as a missing file. Never throws. Returns
// true when both files were complete.
bool loadNets(NeuralNets& nets, const std::string& programDir);

// Fills one net's weights in file order from the image of its weight file
// (nn1.bin for Net1, nn2.bin for Net2), as far as the image goes; returns the
// number of values taken.
size_t fillNetWeights(NeuralNets& nets, NetChoice net, const uint8_t* data, size_t size);

// Writes both files into `dir` (a trailing separator is optional) in the
// format loadNets reads; each file goes to a temporary name first and is then
// renamed over the old one. Returns false on any I/O error.
bool saveNets(const NeuralNets& nets, const std::string& dir);

}  // namespace kv2
