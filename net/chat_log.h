// The chat log: every line sent ("I - ...") or received ("O - ...") is
// appended to "chat.txt" in the user's folder (GameState::userFilesDir: the
// program folder unless it is read-only), one line each, ended by a
// carriage return and line feed. The file is never truncated or rewritten;
// write errors are ignored so that chatting goes on without a log.
//
// A peer decides how much it sends, so received lines are logged only while
// they come at a pace a person could type (ChatLogBudget) and while the log
// is below kChatLogLimit; past either, a line is still shown but not logged.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kv2 {

// addchatlog: appends `line` and a line break to programDir + "chat.txt".
// Only a regular file (or none, which is created) is written: a pipe under
// the name is left alone rather than waited on, and a link is not followed.
void addchatlog(const std::string& programDir, const std::string& line);

// A log this large takes no more received lines: years of typed chat stay
// far below it, and a peer cannot push the disk past it.
inline constexpr std::uintmax_t kChatLogLimit = 16u << 20;

// True when programDir + "chat.txt" has reached kChatLogLimit.
bool chatLogFull(const std::string& programDir);

// How many bytes of received lines may go to the log: a reserve of
// kBurstBytes that refills at kBytesPerSecond. A fast typist manages about
// ten characters a second, and a whole conversation of full lines fits in
// the reserve, so only a machine ever meets the limit; one that floods the
// line gets its lines logged at about that typing pace, a few hundred
// kilobytes an hour.
class ChatLogBudget {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr double kBurstBytes = 4096;
    static constexpr double kBytesPerSecond = 50;

    // True, and the bytes taken from the reserve, when a line of `bytes` may
    // be logged now; false, taking nothing, when the reserve is short.
    bool take(std::size_t bytes, Clock::time_point now = Clock::now());

private:
    double reserve_ = kBurstBytes;
    Clock::time_point last_{};
    bool started_ = false;
};

}  // namespace kv2
