// Feeds arbitrary bytes to the frame parser and to the stream reassembly.
// Whatever arrives, the reader keeps at most one frame's worth of text and a
// bounded part of an open chat line, every
// frame it hands out is one the encoder could have written, and frames that
// were really sent come back intact however the stream is cut into reads.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "net/frame.h"

using namespace kv2::net;

namespace {

void check(bool ok)
{
    if (!ok) std::abort();
}

// A decoded command or response must survive encoding and decoding again.
void checkFrame(const Frame& f)
{
    if (f.kind != FrameKind::Command && f.kind != FrameKind::Response) return;
    check(f.key != 0);
    check(!f.payload.empty() && f.payload.size() <= MaxPayload);
    const std::string text = frameText(f.kind == FrameKind::Command ? "cmnd" : "resp", f.key, f.payload);
    check(text.size() >= MinFrameLength && text.size() <= MaxFrameLength);
    const Frame back = parseFrame(text);
    check(back.kind == f.kind && back.key == f.key && back.payload == f.payload);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // 1. The whole input as one frame.
    checkFrame(parseFrame(input));

    // 2. The input as a stream, cut into reads whose sizes come from the input itself.
    FrameReader reader;
    std::size_t at = 0, cut = 0;
    while (at < size) {
        const std::size_t len = 1 + (size > 0 ? data[cut++ % size] % 64 : 0);
        for (const Frame& f : reader.feed(input.substr(at, len))) checkFrame(f);
        check(reader.pendingSize() <= MaxFrameLength);
        check(reader.chatSize() <= FrameReader::MaxChatKept);
        at += len;
    }
    for (const Frame& f : reader.endChat()) check(f.kind == FrameKind::Chat && !f.chat.empty());
    check(!reader.chatOpen() && reader.chatSize() == 0);

    // 3. Frames built from the input, sent as one stream and cut anywhere,
    //    come back exactly: none lost, none invented.
    std::vector<Frame> sent;
    std::string stream;
    for (std::size_t i = 0; i + 2 < size && sent.size() < 8;) {
        Frame f;
        f.kind = data[i] & 1 ? FrameKind::Command : FrameKind::Response;
        f.key = static_cast<uint8_t>(data[i + 1] | 1);
        const std::size_t n = 1 + data[i + 2] % MaxPayload;
        i += 3;
        for (std::size_t k = 0; k < n; ++k) f.payload.push_back(i < size ? data[i++] : 0);
        stream += frameText(f.kind == FrameKind::Command ? "cmnd" : "resp", f.key, f.payload);
        sent.push_back(std::move(f));
    }
    FrameReader clean;
    std::vector<Frame> got;
    for (std::size_t pos = 0, k = 0; pos < stream.size(); ++k) {
        const std::size_t len = 1 + (size > 0 ? data[k % size] % 97 : 0);
        for (Frame& f : clean.feed(std::string_view(stream).substr(pos, len))) got.push_back(std::move(f));
        pos += len;
    }
    check(got.size() == sent.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        check(got[i].kind == sent[i].kind && got[i].key == sent[i].key && got[i].payload == sent[i].payload);
    }
    check(clean.pendingSize() == 0);
    return 0;
}
