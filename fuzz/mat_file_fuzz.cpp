// Feeds arbitrary bytes to the match-file reader. A file it accepts has
// passed the replay through the engine's rules; written out again, it must
// read back, and writing that gives the same text (the writer and the reader
// agree on everything the reader lets through).
#include <cstdlib>
#include <string>

#include "engine/match_replay.h"
#include "storage/mat_file.h"

using namespace kv2;

namespace {

void check(bool ok)
{
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const MatReadResult first = readMatText(std::string(reinterpret_cast<const char*>(data), size));
    if (!first.record) {
        check(!first.error.empty());
        return 0;
    }
    check(replayMatch(*first.record).ok());
    const std::string text = formatMatFile(*first.record);
    const MatReadResult second = readMatText(text);
    check(second.record.has_value());
    check(formatMatFile(*second.record) == text);
    return 0;
}
