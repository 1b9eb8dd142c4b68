#include "net/frame.h"

#include <algorithm>

namespace kv2::net {

namespace {

constexpr std::string_view TagCommand = "cmnd";
constexpr std::string_view TagResponse = "resp";
constexpr std::string_view TagChat = "chat";
constexpr std::size_t TagLength = 4;
constexpr std::size_t HeaderDigits = 6;  // key, checksum, length

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool isTagAt(std::string_view s, std::size_t i)
{
    std::string_view t = s.substr(i, TagLength);
    return t == TagCommand || t == TagResponse || t == TagChat;
}

bool isFrameTagAt(std::string_view s, std::size_t i)
{
    std::string_view t = s.substr(i, TagLength);
    return t == TagCommand || t == TagResponse;
}

bool isProperPrefixOf(std::string_view t, std::string_view tag)
{
    return !t.empty() && t.size() < TagLength && tag.substr(0, t.size()) == t;
}

// True when s[i..] is a proper, non-empty beginning of a kind tag (the rest
// may still be on its way).
bool isTagPrefixAt(std::string_view s, std::size_t i)
{
    std::string_view t = s.substr(i);
    return isProperPrefixOf(t, TagCommand) || isProperPrefixOf(t, TagResponse) ||
           isProperPrefixOf(t, TagChat);
}

// The same for a command's or a response's tag only.
bool isFrameTagPrefixAt(std::string_view s, std::size_t i)
{
    std::string_view t = s.substr(i);
    return isProperPrefixOf(t, TagCommand) || isProperPrefixOf(t, TagResponse);
}

bool endsCleanly(std::string_view s, std::size_t end)
{
    return end == s.size() || isTagAt(s, end) || isTagPrefixAt(s, end);
}

}  // namespace

bool isHexDigit(char c)
{
    return hexValue(c) >= 0;
}

std::string hexPair(uint8_t b)
{
    static const char digits[] = "0123456789ABCDEF";
    return {digits[b >> 4], digits[b & 15]};
}

uint8_t hexByte(char high, char low)
{
    int h = hexValue(high), l = hexValue(low);
    return static_cast<uint8_t>(16 * (h < 0 ? 0 : h) + (l < 0 ? 0 : l));
}

std::string frameText(std::string_view kind, uint8_t key, const std::vector<uint8_t>& payload)
{
    uint8_t checksum = 0;
    for (uint8_t b : payload) checksum ^= b;
    std::string text(kind);
    text += hexPair(key);
    text += hexPair(checksum);
    text += hexPair(static_cast<uint8_t>(2 * payload.size() + 10));
    for (uint8_t b : payload) text += hexPair(static_cast<uint8_t>(b ^ key));
    return text;
}

std::string chatText(std::string_view line)
{
    std::string text(TagChat);
    text += line;
    return text;
}

Frame parseFrame(std::string_view text)
{
    Frame f;
    const std::size_t length = text.size();
    if (length < 5) return f;
    std::string_view tag = text.substr(0, TagLength);
    if (tag == TagChat) {
        f.kind = FrameKind::Chat;
        f.chat = std::string(text.substr(TagLength));
        return f;
    }
    if (length < MinFrameLength || (tag != TagCommand && tag != TagResponse)) return f;
    // hexByte reads a stray character as 0; a frame that holds one is damaged,
    // so it is refused outright rather than decoded into made-up bytes.
    for (std::size_t i = TagLength; i < length; ++i)
        if (!isHexDigit(text[i])) return f;
    const uint8_t key = hexByte(text[4], text[5]);
    if (key == 0) return f;
    const uint8_t checksum = hexByte(text[6], text[7]);
    const uint8_t total = hexByte(text[8], text[9]);
    if (length != total) return f;
    std::string_view digits = text.substr(TagLength + HeaderDigits);
    if (digits.size() > 2 * MaxPayload || digits.size() < 2 || digits.size() % 2 != 0) return f;
    std::vector<uint8_t> payload(digits.size() / 2);
    uint8_t x = 0;
    for (std::size_t i = 0; i < payload.size(); ++i) {
        payload[i] = static_cast<uint8_t>(hexByte(digits[2 * i], digits[2 * i + 1]) ^ key);
        x ^= payload[i];
    }
    if (x != checksum) return f;
    f.kind = tag == TagCommand ? FrameKind::Command : FrameKind::Response;
    f.key = key;
    f.payload = std::move(payload);
    return f;
}

FrameReader::Scan FrameReader::frameAt(std::string_view s, std::size_t i)
{
    // The body is hex digits only, so it ends at the first other character.
    std::size_t hexEnd = i + TagLength;
    while (hexEnd < s.size() && hexEnd - i < MaxFrameLength && isHexDigit(s[hexEnd])) ++hexEnd;
    const std::size_t digits = hexEnd - i - TagLength;
    const bool atEnd = hexEnd == s.size();
    if (digits < HeaderDigits) return {atEnd ? ScanResult::Partial : ScanResult::NoFrame, 0};
    const std::size_t total = hexByte(s[i + 8], s[i + 9]);
    if (total < MinFrameLength || total > MaxFrameLength) return {ScanResult::NoFrame, 0};
    if (i + total > hexEnd) return {atEnd ? ScanResult::Partial : ScanResult::NoFrame, 0};
    // A frame taken by its length field must end where the data ends or where
    // the next frame's tag begins; anything else means the length field lied.
    if (parseFrame(s.substr(i, total)).kind == FrameKind::None || !endsCleanly(s, i + total))
        return {ScanResult::NoFrame, 0};
    return {ScanResult::Complete, total};
}

void FrameReader::keepChat(std::string_view text)
{
    const std::size_t room = MaxChatKept - std::min(MaxChatKept, chat_.size());
    chat_.append(text.data(), std::min(room, text.size()));
}

std::vector<Frame> FrameReader::feed(std::string_view read)
{
    std::string buffer = std::move(pending_);
    pending_.clear();
    buffer.append(read.data(), read.size());
    std::string_view s = buffer;
    std::vector<Frame> frames;

    std::size_t i = 0;
    while (i < s.size()) {
        if (chatOpen_) {
            // The line goes on until a command or response begins. Text that
            // may still turn into one is kept back until it is known.
            std::size_t k = i;
            bool frameFollows = false;
            for (; k < s.size(); ++k) {
                if (isFrameTagPrefixAt(s, k)) break;
                if (!isFrameTagAt(s, k)) continue;
                const Scan scan = frameAt(s, k);
                if (scan.result == ScanResult::NoFrame) continue;
                frameFollows = scan.result == ScanResult::Complete;
                break;
            }
            keepChat(s.substr(i, k - i));
            if (k == s.size()) return frames;
            if (!frameFollows) {
                pending_ = std::string(s.substr(k));  // a frame's beginning, at most one frame long
                return frames;
            }
            closeChat(frames);
            i = k;
            continue;
        }

        // Skip to the next kind tag; what lies before it is noise.
        std::size_t tag = i;
        while (tag < s.size() && !isTagAt(s, tag)) ++tag;
        if (tag == s.size()) {
            // Keep a trailing beginning of a tag: the rest may be in the next read.
            for (std::size_t k = (s.size() > i + 3 ? s.size() - 3 : i); k < s.size(); ++k) {
                if (isTagPrefixAt(s, k)) {
                    pending_ = std::string(s.substr(k));
                    break;
                }
            }
            return frames;
        }
        i = tag;

        if (s.substr(i, TagLength) == TagChat) {
            chatOpen_ = true;
            chat_.clear();
            i += TagLength;
            continue;
        }

        const Scan scan = frameAt(s, i);
        if (scan.result == ScanResult::Complete) {
            frames.push_back(parseFrame(s.substr(i, scan.length)));
            i += scan.length;
        } else if (scan.result == ScanResult::Partial) {
            pending_ = std::string(s.substr(i));  // shorter than a frame's 250 characters
            return frames;
        } else {
            // Search again from just after this tag: the frame may have run
            // into the first character of the next one.
            i += TagLength;
        }
    }
    return frames;
}

void FrameReader::closeChat(std::vector<Frame>& frames)
{
    chatOpen_ = false;
    if (chat_.empty()) return;  // the tag alone carries no line
    Frame f;
    f.kind = FrameKind::Chat;
    f.chat = std::move(chat_);
    chat_.clear();
    frames.push_back(std::move(f));
}

std::vector<Frame> FrameReader::endChat()
{
    std::vector<Frame> frames;
    if (!chatOpen_) return frames;
    // What was held back as a possible frame was the line's own text.
    keepChat(pending_);
    pending_.clear();
    closeChat(frames);
    return frames;
}

void FrameReader::reset()
{
    pending_.clear();
    chat_.clear();
    chatOpen_ = false;
}

}  // namespace kv2::net
