#include "net/frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>

#include "net/codes.h"

using namespace kv2::net;

namespace {

std::vector<uint8_t> nameCommand(const std::string& name)
{
    std::vector<uint8_t> p(name.size() + 1, CmdName);
    std::copy(name.begin(), name.end(), p.begin() + 1);
    return p;
}

// Rewrites the checksum so that only the field under test is wrong.
std::string withLengthField(std::string frame, int length)
{
    std::string digits = hexPair(static_cast<uint8_t>(length));
    frame[8] = digits[0];
    frame[9] = digits[1];
    return frame;
}

}  // namespace

TEST(HexDigits, PairAndByteAreInverseAndAcceptLowerCase)
{
    EXPECT_EQ(hexPair(0x00), "00");
    EXPECT_EQ(hexPair(0x4A), "4A");
    EXPECT_EQ(hexPair(0xFF), "FF");
    for (int b = 0; b < 256; ++b) {
        std::string s = hexPair(static_cast<uint8_t>(b));
        EXPECT_EQ(hexByte(s[0], s[1]), b);
        EXPECT_EQ(hexByte(std::tolower(s[0]), std::tolower(s[1])), b);
    }
    EXPECT_EQ(hexByte('z', '1'), 0x01);  // a stray character counts as 0
    EXPECT_EQ(hexByte('G', 'g'), 0x00);
}

TEST(FrameText, NameAnnHasChecksum4AAndLength12WhateverTheKey)
{
    const std::vector<uint8_t> payload = nameCommand("Ann");
    ASSERT_EQ(payload, (std::vector<uint8_t>{0x0B, 0x41, 0x6E, 0x6E}));
    for (int key : {1, 0x5A, 0x80, 255}) {
        std::string f = frameText("cmnd", static_cast<uint8_t>(key), payload);
        SCOPED_TRACE(f);
        ASSERT_EQ(f.size(), 18u);
        EXPECT_EQ(f.substr(0, 4), "cmnd");
        EXPECT_EQ(f.substr(4, 2), hexPair(static_cast<uint8_t>(key)));
        EXPECT_EQ(f.substr(6, 4), "4A12");
        for (std::size_t i = 0; i < payload.size(); ++i)
            EXPECT_EQ(f.substr(10 + 2 * i, 2), hexPair(static_cast<uint8_t>(payload[i] ^ key)));
        Frame back = parseFrame(f);
        EXPECT_EQ(back.kind, FrameKind::Command);
        EXPECT_EQ(back.key, key);
        EXPECT_EQ(back.payload, payload);
    }
    // A worked example, digit by digit: key 0x21 mixes 0B 41 6E 6E into 2A 60 4F 4F.
    EXPECT_EQ(frameText("cmnd", 0x21, payload), "cmnd214A122A604F4F");
}

TEST(FrameText, EmptyNameGivesOneByteCommandAndResponse)
{
    std::string cmd = frameText("cmnd", 7, nameCommand(""));
    std::string resp = frameText("resp", 7, {RespName});
    EXPECT_EQ(cmd, "cmnd070B0C0C");
    EXPECT_EQ(parseFrame(resp).kind, FrameKind::Response);
    EXPECT_EQ(parseFrame(resp).payload, (std::vector<uint8_t>{RespName}));
    EXPECT_EQ(parseFrame(cmd).payload.size(), 1u);
}

TEST(ParseFrame, AcceptsLowerCaseDigits)
{
    std::string f = frameText("resp", 0xAB, {RespOk, 0xCD, 0xEF});
    std::string lower = f;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    ASSERT_NE(f, lower);
    Frame back = parseFrame(lower);
    EXPECT_EQ(back.kind, FrameKind::Response);
    EXPECT_EQ(back.key, 0xAB);
    EXPECT_EQ(back.payload, (std::vector<uint8_t>{RespOk, 0xCD, 0xEF}));
}

TEST(ParseFrame, RejectsEveryMalformedFrame)
{
    const std::string good = frameText("cmnd", 0x33, {CmdDice, 3, 5});
    ASSERT_EQ(parseFrame(good).kind, FrameKind::Command);

    std::string badChecksum = good;
    badChecksum[7] = badChecksum[7] == '0' ? '1' : '0';
    std::string badPayload = good;
    badPayload[11] = badPayload[11] == '0' ? '1' : '0';  // checksum no longer matches
    std::string key0 = frameText("cmnd", 0x33, {CmdDice, 3, 5});
    key0[4] = key0[5] = '0';
    // 121 bytes: the length field still fits a byte (252) but the payload is too long.
    std::vector<uint8_t> big(121, 0x41);
    big[0] = CmdName;
    const std::string tooLong = frameText("cmnd", 9, big);
    ASSERT_EQ(tooLong.size(), 252u);
    std::vector<uint8_t> max(120, 0x41);
    max[0] = CmdName;
    ASSERT_EQ(parseFrame(frameText("cmnd", 9, max)).payload.size(), 120u);  // the largest is fine

    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"length field one more than the text", withLengthField(good, static_cast<int>(good.size()) + 1)},
        {"length field one less than the text", withLengthField(good, static_cast<int>(good.size()) - 1)},
        {"one character missing", good.substr(0, good.size() - 1)},
        {"one character too many", good + "0"},
        {"key 0", key0},
        {"odd payload", withLengthField(good.substr(0, good.size() - 1), static_cast<int>(good.size()) - 1)},
        {"payload over 120 bytes", tooLong},
        {"no payload", withLengthField("cmnd330A0A", 10)},
        {"checksum field wrong", badChecksum},
        {"payload digit changed", badPayload},
        {"unknown kind", "cmnx" + good.substr(4)},
        {"kind in upper case", "CMND" + good.substr(4)},
        {"non-hex digit in payload", good.substr(0, 12) + "G" + good.substr(13)},
        {"too short", "cmnd"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parseFrame(c.text).kind, FrameKind::None) << c.text;
    }
}

TEST(ParseFrame, ChatCarriesTheRestOfTheText)
{
    Frame f = parseFrame("chathello there");
    EXPECT_EQ(f.kind, FrameKind::Chat);
    EXPECT_EQ(f.chat, "hello there");
    EXPECT_EQ(parseFrame("chat").kind, FrameKind::None);  // nothing after the tag
}

TEST(FrameReader, TakesTwoFramesOfOneRead)
{
    const std::string a = frameText("cmnd", 0x10, nameCommand("Ann"));
    const std::string b = frameText("resp", 0x99, {RespOk});
    FrameReader reader;
    std::vector<Frame> got = reader.feed(a + b);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, FrameKind::Command);
    EXPECT_EQ(got[0].payload, nameCommand("Ann"));
    EXPECT_EQ(got[1].kind, FrameKind::Response);
    EXPECT_EQ(got[1].key, 0x99);
    EXPECT_EQ(reader.pendingSize(), 0u);
}

TEST(FrameReader, KeepsAPartialFrameUntilTheRestArrivesAtEverySplit)
{
    const std::string a = frameText("cmnd", 0x42, {CmdMove, 5, 3, 8, 1, 0, 0, 0, 0});
    const std::string b = frameText("resp", 0x07, {RespOk});
    const std::string all = a + b;
    for (std::size_t cut = 0; cut <= all.size(); ++cut) {
        SCOPED_TRACE(cut);
        FrameReader reader;
        std::vector<Frame> got = reader.feed(all.substr(0, cut));
        std::vector<Frame> rest = reader.feed(all.substr(cut));
        got.insert(got.end(), rest.begin(), rest.end());
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].payload, (std::vector<uint8_t>{CmdMove, 5, 3, 8, 1, 0, 0, 0, 0}));
        EXPECT_EQ(got[1].payload, (std::vector<uint8_t>{RespOk}));
        EXPECT_EQ(reader.pendingSize(), 0u);
    }
}

// A chat line ends where a well-formed command or response begins, or when
// the peer pauses (endChat); the reads it came in do not matter.
TEST(FrameReader, ChatEndsAtTheNextFrameOrAtAPause)
{
    const std::string frame = frameText("cmnd", 0x42, {CmdDice, 6, 6});
    const std::string answer = frameText("resp", 0x42, {RespOk});
    struct Case {
        const char* what;
        std::vector<std::string> reads;
        std::vector<std::string> expected;  // "chat:" + text, or "cmnd" / "resp"
    } cases[] = {
        {"frame then chat", {frame + "chathi there"}, {"cmnd", "chat:hi there"}},
        {"chat then frame in one read", {"chathello" + frame}, {"chat:hello", "cmnd"}},
        {"chat, frame, chat", {"chatgl" + answer + "chathf"}, {"chat:gl", "resp", "chat:hf"}},
        {"the tag alone waits for its line", {"chat", "late"}, {"chat:late"}},
        {"a line cut anywhere", {"chathel", "lo th", "ere"}, {"chat:hello there"}},
        {"a frame cut after a line", {"chathi" + frame.substr(0, 9), frame.substr(9)}, {"chat:hi", "cmnd"}},
        {"a line cut inside a tag", {"chathi c", "hat"}, {"chat:hi chat"}},
        {"tag-like words are text", {"chatcmnd or resp", "? cmndZZ"}, {"chat:cmnd or resp? cmndZZ"}},
        {"a frame that fails its checksum is text",
         {"chatx" + frame.substr(0, 7) + "0" + frame.substr(8)},
         {"chat:x" + frame.substr(0, 7) + "0" + frame.substr(8)}},
        {"nothing after the tag", {"chat"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameReader reader;
        std::vector<std::string> got;
        auto note = [&](const std::vector<Frame>& frames) {
            for (const Frame& f : frames)
                got.push_back(f.kind == FrameKind::Chat      ? "chat:" + f.chat
                              : f.kind == FrameKind::Command ? "cmnd"
                                                             : "resp");
        };
        for (const std::string& read : c.reads) note(reader.feed(read));
        note(reader.endChat());
        EXPECT_EQ(got, c.expected);
        EXPECT_FALSE(reader.chatOpen());
        EXPECT_EQ(reader.pendingSize(), 0u);
    }
}

TEST(FrameReader, AnEndlessChatLineKeepsABoundedPart)
{
    FrameReader reader;
    reader.feed("chat");
    for (int i = 0; i < 1000; ++i) EXPECT_TRUE(reader.feed(std::string(100, 'x')).empty());
    EXPECT_LE(reader.chatSize(), FrameReader::MaxChatKept);
    std::vector<Frame> got = reader.feed(frameText("resp", 0x10, {RespOk}));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].chat, std::string(FrameReader::MaxChatKept, 'x'));
    EXPECT_EQ(got[1].kind, FrameKind::Response);
}

TEST(FrameReader, DropsBadFramesWithoutLosingTheGoodOneAfter)
{
    const std::string good = frameText("resp", 0x5C, {RespAccept});
    const std::string dice = frameText("cmnd", 0x11, {CmdDice, 2, 4});
    std::string badChecksum = dice;
    badChecksum[7] = badChecksum[7] == '0' ? '1' : '0';
    struct Case {
        const char* what;
        std::string bad;
    } cases[] = {
        {"length field one too long", withLengthField(dice, static_cast<int>(dice.size()) + 1)},
        {"length field one too short", withLengthField(dice, static_cast<int>(dice.size()) - 1)},
        {"checksum mismatch", badChecksum},
        {"key 0", "cmnd00" + dice.substr(6)},
        {"noise", "xx\r\n\x01garbage"},
        {"truncated frame", dice.substr(0, 9)},
        {"length below the minimum", "resp010105"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameReader reader;
        std::vector<Frame> got = reader.feed(c.bad + good);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].kind, FrameKind::Response);
        EXPECT_EQ(got[0].payload, (std::vector<uint8_t>{RespAccept}));
        // And the same when the good frame comes in a later read.
        FrameReader split;
        std::vector<Frame> first = split.feed(c.bad);
        std::vector<Frame> second = split.feed(good);
        EXPECT_TRUE(first.empty());
        ASSERT_EQ(second.size(), 1u);
        EXPECT_EQ(second[0].payload, (std::vector<uint8_t>{RespAccept}));
    }
}

TEST(FrameReader, NeverKeepsMoreThanOneFrameOfDigits)
{
    FrameReader reader;
    reader.feed("cmnd01FFFF");  // claims 255 characters: impossible
    EXPECT_EQ(reader.pendingSize(), 0u);
    reader.feed("cmnd01FFFA");  // claims 250: kept while it grows
    EXPECT_EQ(reader.pendingSize(), 10u);
    for (int i = 0; i < 100; ++i) reader.feed(std::string(50, '0'));
    EXPECT_LE(reader.pendingSize(), MaxFrameLength);
    reader.feed("junk");
    EXPECT_LE(reader.pendingSize(), 3u);
}

TEST(FrameReader, RandomStreamsCutAnywhereGiveBackEveryFrame)
{
    std::mt19937 rng(20240611);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::vector<uint8_t>> sent;
        std::string stream;
        const int count = 1 + static_cast<int>(rng() % 6);
        for (int i = 0; i < count; ++i) {
            std::vector<uint8_t> p(1 + rng() % MaxPayload);
            for (uint8_t& b : p) b = static_cast<uint8_t>(rng());
            stream += frameText(rng() % 2 ? "cmnd" : "resp", static_cast<uint8_t>(1 + rng() % 255), p);
            sent.push_back(std::move(p));
        }
        FrameReader reader;
        std::vector<Frame> got;
        for (std::size_t at = 0; at < stream.size();) {
            std::size_t len = 1 + rng() % 40;
            for (Frame& f : reader.feed(std::string_view(stream).substr(at, len)))
                got.push_back(std::move(f));
            at += len;
        }
        ASSERT_EQ(got.size(), sent.size()) << "round " << round;
        for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(got[i].payload, sent[i]);
    }
}
