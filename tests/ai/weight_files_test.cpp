// The weight reader against what can lie under the names nn1.bin and nn2.bin
// besides a weight file: a folder, a pipe, an endless device, a file far
// larger than the format. Each must load like a missing or short file,
// without a throw, a wait or a read of more than the format holds.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>

#include "ai/neural_net.h"
#include "tests/common/hostile_files.h"

using namespace kv2;
using kv2test::Hostile;
using kv2test::HostileUnderName;

namespace {

constexpr std::uintmax_t kNet1Bytes = 201728;

struct Folder {
    std::filesystem::path path;
    Folder()
    {
        path = std::filesystem::temp_directory_path() /
               ("kv2_weights_" + std::to_string(std::random_device{}()) + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string dir() const { return path.string() + "/"; }
    std::string file(const char* name) const { return (path / name).string(); }
};

std::unique_ptr<NeuralNets> someNets()
{
    auto nets = std::make_unique<NeuralNets>();
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-0.5, 0.5);
    for (auto& row : nets->W1)
        for (double& w : row) w = u(rng);
    for (double& v : nets->V1) v = u(rng);
    for (auto& row : nets->W2)
        for (double& w : row) w = u(rng);
    for (double& v : nets->V2) v = u(rng);
    return nets;
}

bool allZero(const double* values, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k)
        if (values[k] != 0.0) return false;
    return true;
}

long peakResidentKb()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

TEST(WeightFiles, AnythingButAFileUnderEitherNameLoadsLikeAMissingFile)
{
    const auto written = someNets();
    for (const char* hostileName : {"nn1.bin", "nn2.bin"}) {
        for (Hostile h : {Hostile::Folder, Hostile::Pipe, Hostile::EndlessDevice}) {
            SCOPED_TRACE(std::string(hostileName) + " is " + kv2test::nameOf(h));
            Folder folder;
            ASSERT_TRUE(saveNets(*written, folder.dir()));
            std::filesystem::remove(folder.file(hostileName));
            HostileUnderName hostile(h, folder.file(hostileName));

            auto loaded = std::make_unique<NeuralNets>();
            bool complete = true;
            EXPECT_NO_THROW(complete = loadNets(*loaded, folder.dir()));
            EXPECT_FALSE(complete);
            EXPECT_FALSE(hostile.stalled()) << "the reader waited on a pipe";

            const bool net1Hostile = std::string(hostileName) == "nn1.bin";
            EXPECT_TRUE(allZero(&loaded->W1[0][0], NetInputs * Net1Hidden) == net1Hostile);
            EXPECT_TRUE(allZero(loaded->V1, Net1Hidden) == net1Hostile);
            EXPECT_TRUE(allZero(&loaded->W2[0][0], NetInputs * Net2Hidden) != net1Hostile);
            EXPECT_TRUE(allZero(loaded->V2, Net2Hidden) != net1Hostile);
            // The other file loaded whole.
            if (net1Hostile)
                EXPECT_EQ(std::memcmp(loaded->W2, written->W2, sizeof loaded->W2), 0);
            else
                EXPECT_EQ(std::memcmp(loaded->W1, written->W1, sizeof loaded->W1), 0);
        }
    }
}

// A file of 512 MB, nearly all of it a hole that costs no disk, behind the
// real weights: the loader takes the weights and reads nothing beyond them.
// Each test runs in a process of its own, so the peak resident size before
// the load is that of this test alone.
TEST(WeightFiles, AHugeFileCostsNoMoreMemoryThanTheFormatHolds)
{
    const auto written = someNets();
    Folder folder;
    ASSERT_TRUE(saveNets(*written, folder.dir()));
    std::filesystem::resize_file(folder.file("nn1.bin"), kNet1Bytes + (std::uintmax_t(512) << 20));

    const long before = peakResidentKb();
    auto loaded = std::make_unique<NeuralNets>();
    EXPECT_TRUE(loadNets(*loaded, folder.dir()));
    const long grownKb = peakResidentKb() - before;

    EXPECT_EQ(std::memcmp(loaded.get(), written.get(), sizeof(NeuralNets)), 0);
    EXPECT_LT(grownKb, 64 * 1024) << "the loader held " << grownKb / 1024 << " MB for a file of 512 MB";
}
