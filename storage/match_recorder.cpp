#include "storage/match_recorder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/file_access.h"
#include "storage/mat_file.h"

namespace kv2 {

namespace {

// The local date and time of t.
std::tm localTime(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

bool allDigits(const std::string& s, std::size_t from, std::size_t count)
{
    if (from + count > s.size()) return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// The order of record files: by their start time, then by suffix.
struct RecordName {
    std::string stamp;  // "2026-12-17_1404"
    long suffix = 1;
    std::string name;
    bool operator<(const RecordName& o) const
    {
        return stamp != o.stamp ? stamp < o.stamp : suffix < o.suffix;
    }
};

RecordName splitRecordName(const std::string& name)
{
    RecordName r;
    r.name = name;
    r.stamp = name.substr(0, 15);
    if (name[15] == '_') r.suffix = std::strtol(name.c_str() + 16, nullptr, 10);
    return r;
}

bool sameRules(const MatchRules& a, const MatchRules& b)
{
    return a.cube == b.cube && a.crawford == b.crawford && a.jacoby == b.jacoby &&
           a.backgammons == b.backgammons;
}

}  // namespace

std::string recordsFolderOf(const std::string& userFilesDir)
{
    return userFilesDir + "records/";
}

std::string recordFileName(std::time_t start, int suffix)
{
    const std::tm tm = localTime(start);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d_%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min);
    std::string name = buf;
    if (suffix > 1) name += "_" + std::to_string(suffix);
    return name + ".mat";
}

bool isRecordFileName(const std::string& n)
{
    // YYYY-MM-DD_HHMM[_N].mat
    if (n.size() < 19 || n.compare(n.size() - 4, 4, ".mat") != 0) return false;
    if (!allDigits(n, 0, 4) || n[4] != '-' || !allDigits(n, 5, 2) || n[7] != '-' || !allDigits(n, 8, 2) ||
        n[10] != '_' || !allDigits(n, 11, 4))
        return false;
    if (n.size() == 19) return true;
    const std::size_t digits = n.size() - 4 - 16;
    return n[15] == '_' && digits >= 1 && digits <= 6 && n[16] != '0' && allDigits(n, 16, digits);
}

int pruneRecordFiles(const std::string& folder, int keep, const std::string& spare)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    std::vector<RecordName> names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (isRecordFileName(name)) names.push_back(splitRecordName(name));
    }
    ::closedir(dir);
    if (static_cast<int>(names.size()) <= keep) return 0;
    std::sort(names.begin(), names.end());
    std::string base = folder;
    if (!base.empty() && base.back() != '/') base += '/';
    int removed = 0;
    const std::size_t excess = names.size() - static_cast<std::size_t>(keep);
    for (std::size_t i = 0; i < names.size() && static_cast<std::size_t>(removed) < excess; ++i) {
        if (names[i].name == spare) continue;
        // A link goes as the link, never what it points to; a folder stays.
        if (::unlink((base + names[i].name).c_str()) == 0) ++removed;
    }
    return removed;
}

MatchRecorder::MatchRecorder(const GameState& game, std::string folder)
    : game_(game), folder_(std::move(folder)), clock_([] { return std::time(nullptr); })
{
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
    // What a write cut short by a crash left behind.
    removeLeftoverTemporaries(folder_, isRecordFileName, 60);
}

std::string MatchRecorder::opponentName() const
{
    if (!game_.optHumanOpponent) return "Computer";
    if (!game_.optLocal && peerName_) {
        const std::string name = peerName_();
        if (!name.empty()) return name;
    }
    return "Black player";
}

bool MatchRecorder::continues(const GameStartReport& start) const
{
    if (!active_ || start.fromPosition || record_.matchLength != start.matchLength) return false;
    const std::string white = game_.playerName.empty() ? "White player" : game_.playerName;
    if (record_.names[0] != white || record_.names[1] != opponentName()) return false;
    MatchRules rules;
    rules.cube = game_.optCube;
    rules.crawford = game_.optCrawford;
    rules.jacoby = game_.optJacoby;
    rules.backgammons = !game_.optNoBackgammon;
    if (!sameRules(rules, record_.rules)) return false;
    if (start.matchLength == 0) return true;
    return !matchOver_ && start.scoreWhite == score_[0] && start.scoreBlack == score_[1];
}

void MatchRecorder::beginRecord(const GameStartReport& start)
{
    if (active_ && dirty_) write();
    record_ = MatchRecord();
    record_.names[0] = game_.playerName.empty() ? "White player" : game_.playerName;
    record_.names[1] = opponentName();
    record_.matchLength = start.matchLength;
    record_.rules.cube = game_.optCube;
    record_.rules.crawford = game_.optCrawford;
    record_.rules.jacoby = game_.optJacoby;
    record_.rules.backgammons = !game_.optNoBackgammon;
    started_ = clock_();
    const std::tm tm = localTime(started_);
    char date[32], time[16];
    std::snprintf(date, sizeof date, "%04d.%02d.%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    std::snprintf(time, sizeof time, "%02d.%02d", tm.tm_hour, tm.tm_min);
    record_.tags.emplace_back("EventDate", date);
    record_.tags.emplace_back("EventTime", time);
    path_.clear();
    matchOver_ = false;
    score_[0] = score_[1] = 0;
    active_ = true;
}

void MatchRecorder::gameStarted(const GameStartReport& start)
{
    if (!continues(start)) beginRecord(start);
    if (start.matchLength > 0) {
        score_[0] = start.scoreWhite;
        score_[1] = start.scoreBlack;
    }
    if (start.fromPosition)
        record_.startGameFromPosition(score_[0], score_[1], start.crawford, start.position);
    else
        record_.startGame(score_[0], score_[1], start.crawford);
    dirty_ = true;
}

void MatchRecorder::turnPlayed(Side mover, int dieA, int dieB, const std::vector<MoveStep>& steps)
{
    if (!active_) return;
    record_.rolled(player(mover), dieA, dieB);
    for (const MoveStep& s : steps) record_.moved(player(mover), s.from, s.to, s.hit);
    dirty_ = true;
}

void MatchRecorder::doubled(Side doubler, int newCubeValue)
{
    if (!active_) return;
    record_.doubled(player(doubler), newCubeValue);
    dirty_ = true;
}

void MatchRecorder::took(Side taker)
{
    if (!active_) return;
    record_.took(player(taker));
    dirty_ = true;
}

void MatchRecorder::dropped(Side dropper)
{
    if (!active_) return;
    record_.dropped(player(dropper));
    dirty_ = true;
}

void MatchRecorder::resigned(Side loser)
{
    if (!active_) return;
    record_.resigned(player(loser));
    dirty_ = true;
}

void MatchRecorder::gameEnded(Side winner, int points)
{
    if (!active_) return;
    const int p = player(winner);
    record_.won(p, points);
    score_[p] += points;
    if (record_.matchLength > 0 && score_[p] >= record_.matchLength) matchOver_ = true;
    dirty_ = true;
    write();
}

bool MatchRecorder::writeTo(const std::string& path, int* error) const
{
    const std::string text = formatMatFile(record_);
    return replaceFileContents(path, text.data(), text.size(), error);
}

void MatchRecorder::writeNow()
{
    if (active_ && dirty_) write();
}

void MatchRecorder::leave()
{
    writeNow();
    active_ = false;
}

void MatchRecorder::write()
{
    int error = 0;
    bool ok = ::mkdir(folder_.c_str(), 0777) == 0 || errno == EEXIST;
    if (!ok) error = errno;
    if (ok && path_.empty()) {
        // A name nothing stands under yet (not even a link).
        for (int suffix = 1; suffix < 1000; ++suffix) {
            const std::string candidate = folder_ + recordFileName(started_, suffix);
            struct stat st;
            if (::lstat(candidate.c_str(), &st) == 0) continue;
            if (errno == ENOENT)
                path_ = candidate;
            else
                error = errno;  // "records" is not a folder, or cannot be searched
            break;
        }
        if (path_.empty()) {
            ok = false;
            if (error == 0) error = EEXIST;
        }
    }
    if (ok) {
        const std::string text = formatMatFile(record_);
        ok = replaceFileContents(path_, text.data(), text.size(), &error);
    }
    if (!ok) {
        if (!failureTold_) {
            failureTold_ = true;
            if (onWriteFailure) onWriteFailure(folder_, error);
        }
        return;
    }
    dirty_ = false;
    pruneRecordFiles(folder_, kMaxRecordFiles, path_.substr(folder_.size()));
}

}  // namespace kv2
