// The text frames two connected copies exchange, as pure functions over bytes.
//
// Grammar (no terminator, no separator between frames):
//   command  := "cmnd" body          response := "resp" body
//   body     := KK CC LL payload     (each pair two hexadecimal digits)
//   KK       key 1..255; every payload byte is sent XOR this key
//   CC       XOR of the payload bytes before mixing
//   LL       total frame length in characters, 10 + 2n, n = 1..120 payload bytes
//   chat     := "chat" text          (no length: runs until a frame begins or the peer pauses)
// Payload byte 0 is the command or response code (codes.h). The encoder writes
// upper-case digits; the parser accepts either case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv2::net {

constexpr std::size_t MaxPayload = 120;      // bytes of one command or response
constexpr std::size_t MinFrameLength = 11;   // "cmnd" + 6 header digits + one digit
constexpr std::size_t MaxFrameLength = 250;  // 10 + 2 * MaxPayload

enum class FrameKind : uint8_t { None, Command, Response, Chat };

// One decoded frame. For a command or response `payload` holds the unmixed
// bytes (payload[0] is the code); for a chat line `chat` holds the text.
struct Frame {
    FrameKind kind = FrameKind::None;
    uint8_t key = 0;
    std::vector<uint8_t> payload;
    std::string chat;
};

// hexPair: the two upper-case hexadecimal digits of a byte, high nibble first.
std::string hexPair(uint8_t b);
// hexByte: the byte two digits stand for; a character that is no hex digit counts as 0.
uint8_t hexByte(char high, char low);
bool isHexDigit(char c);

// The frame text for a command or response (kind "cmnd" or "resp") with the
// given key (1..255) and 1..120 payload bytes: the text `tx` writes.
std::string frameText(std::string_view kind, uint8_t key, const std::vector<uint8_t>& payload);
// "chat" + the line.
std::string chatText(std::string_view line);

// parseFrame: decodes exactly one frame. Anything malformed (unknown kind,
// key 0, length field not the text's length, payload empty, odd, longer than
// 120 bytes or holding a non-hex character, checksum mismatch) gives kind None.
Frame parseFrame(std::string_view text);

// Reassembles frames from the reads of a byte stream. A read may hold several
// frames or end inside one: frames are split by their length fields and a
// partial frame is kept until the rest arrives. A chat line has no length: it
// runs until a well-formed command or response begins, whatever the reads,
// and otherwise until the peer pauses, which the owner of the stream sees
// and reports with endChat (a peer sends each line in one write, so a pause
// ends it). Malformed data is skipped up to the next kind tag;
// because a frame body consists of hex digits only, no tag can hide inside a
// body, so one bad frame never swallows the good frame after it.
// Invariant: the kept remainder is never longer than MaxFrameLength and an
// open chat line never keeps more than MaxChatKept characters.
class FrameReader {
public:
    // The part of a chat line that is kept: far more than a person can type,
    // so cleaning out control characters still leaves a whole line.
    static constexpr std::size_t MaxChatKept = 1024;

    // Appends one read and returns the frames completed by it, in order. A
    // frame that fails parseFrame is dropped silently.
    std::vector<Frame> feed(std::string_view read);
    // A chat line has begun and no frame has ended it yet.
    bool chatOpen() const { return chatOpen_; }
    // The peer paused: the open chat line (if it holds any text) is complete.
    std::vector<Frame> endChat();
    // Forgets a kept partial frame and an open chat line (a new connection starts clean).
    void reset();
    std::size_t pendingSize() const { return pending_.size(); }
    std::size_t chatSize() const { return chat_.size(); }

private:
    enum class ScanResult { NoFrame, Partial, Complete };
    struct Scan {
        ScanResult result;
        std::size_t length;  // of a complete frame
    };
    // What starts at s[i], which holds a "cmnd" or "resp" tag: a whole
    // well-formed frame, the beginning of one cut off by the end of s, or neither.
    static Scan frameAt(std::string_view s, std::size_t i);
    void keepChat(std::string_view text);
    void closeChat(std::vector<Frame>& frames);

    std::string pending_;
    std::string chat_;
    bool chatOpen_ = false;
};

}  // namespace kv2::net
