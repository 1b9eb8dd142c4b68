// Feeds arbitrary bytes to the weight reader: the first half of the input as
// nn1.bin, the rest as nn2.bin, read through the files as the game reads
// them. The files must load exactly as the same bytes decoded in memory, and
// whatever the weights (NaN and infinities included), every score must stay
// within the range the search expects.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ai/neural_net.h"

using namespace kv2;

namespace {

void check(bool ok)
{
    if (!ok) std::abort();
}

const std::string& folder()
{
    // In memory where the system offers a folder there: on a disk, each
    // rewrite of a file waits for the disk.
    static const std::string dir = [] {
        std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/kv2-weights-fuzz-XXXXXX"
                                                            : "/tmp/kv2-weights-fuzz-XXXXXX";
        check(mkdtemp(pattern.data()) != nullptr);
        static std::string made = pattern;
        std::atexit([] {
            for (const char* name : {"/nn1.bin", "/nn2.bin"}) std::remove((made + name).c_str());
            ::rmdir(made.c_str());
        });
        return pattern + "/";
    }();
    return dir;
}

// A plain write: the game's own writer flushes to the disk on every call.
void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    check(fd >= 0);
    check(::write(fd, data, size) == static_cast<ssize_t>(size));
    ::close(fd);
}

Position put(Position pos, int p, int n, Side s)
{
    pos.pointCount[p] = static_cast<uint8_t>(n);
    pos.pointOwner[p] = s;
    return pos;
}

// One position for each net: the opening (net 1) and a bear-off with contact
// and a White checker on the bar (net 2, the Aggressive bonus in play).
const Position& openingPosition()
{
    static const Position pos = startingPosition();
    return pos;
}

const Position& bearOffPosition()
{
    static const Position pos = [] {
        Position p{};
        for (int q = 1; q <= 5; ++q) p = put(p, q, 3, Black);
        p = put(p, 6, 1, White);
        p = put(p, 20, 10, White);
        p = put(p, 22, 3, White);
        p.barWhite = 1;
        return p;
    }();
    return pos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t half = size / 2;
    writeFile(folder() + "nn1.bin", data, half);
    writeFile(folder() + "nn2.bin", data + half, size - half);

    auto fromFiles = std::make_unique<NeuralNets>();
    const bool complete = loadNets(*fromFiles, folder());
    auto inMemory = std::make_unique<NeuralNets>();
    const size_t n1 = fillNetWeights(*inMemory, NetChoice::Net1, data, half);
    const size_t n2 = fillNetWeights(*inMemory, NetChoice::Net2, data + half, size - half);
    check(n1 == half / 8 && n2 == (size - half) / 8);
    check(!complete);  // no input is long enough to fill both nets
    check(std::memcmp(fromFiles.get(), inMemory.get(), sizeof(NeuralNets)) == 0);

    check(netFor(openingPosition()) == NetChoice::Net1);
    check(netFor(bearOffPosition()) == NetChoice::Net2);
    for (const Position* pos : {&openingPosition(), &bearOffPosition()}) {
        for (bool normal : {true, false}) {
            const int32_t score = netScore(*fromFiles, *pos, normal);
            check(score >= -10000 && score <= 11000);
        }
    }
    return 0;
}
