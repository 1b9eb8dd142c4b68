// Hostile things under the name of a data file, for the tests of every
// reader: a named pipe that nobody writes (opening it for reading waits for a
// writer), a folder, a link to an endless device.
//
// A reader that opens the pipe would hang the test for ever, so a watchdog
// plays the missing writer after a few seconds: it opens the pipe for writing
// and closes it again, which releases the reader with an empty file, and it
// records that it had to. A writer waiting for a reader is released the same
// way by a watchdog that reads what it writes. The test then fails on
// stalled() instead of hanging.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kv2test {

class PipeUnderName {
public:
    explicit PipeUnderName(std::string path, std::chrono::milliseconds patience = std::chrono::seconds(3))
        : path_(std::move(path))
    {
        made_ = ::mkfifo(path_.c_str(), 0644) == 0;
        watchdog_ = std::thread([this, patience] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (wake_.wait_for(lock, patience, [this] { return done_; })) return;
            // Keep releasing readers and writers until the test is over.
            while (!done_) {
                const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    stalled_ = true;
                    ::close(fd);
                }
                if (drainWriter()) stalled_ = true;
                wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; });
            }
        });
    }
    ~PipeUnderName()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        watchdog_.join();
        ::unlink(path_.c_str());
    }
    PipeUnderName(const PipeUnderName&) = delete;
    PipeUnderName& operator=(const PipeUnderName&) = delete;

    bool made() const { return made_; }
    // True when something opened the pipe and waited for a writer.
    bool stalled() const { return stalled_; }

private:
    // Opens the pipe for reading, which lets a writer waiting in its open go
    // on, and reads until that writer closes; true when one wrote anything.
    bool drainWriter()
    {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return false;
        bool wrote = false;
        char buffer[4096];
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (std::chrono::steady_clock::now() < giveUp) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                wrote = true;
                continue;
            }
            if (n == 0 && wrote) break;  // the writer closed
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::close(fd);
        return wrote;
    }

    std::string path_;
    bool made_ = false;
    std::atomic<bool> stalled_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread watchdog_;
};

// The kinds of thing a data file's name can hold besides a file.
enum class Hostile { Folder, Pipe, EndlessDevice };

inline const char* nameOf(Hostile h)
{
    switch (h) {
        case Hostile::Folder: return "a folder";
        case Hostile::Pipe: return "a pipe";
        case Hostile::EndlessDevice: return "a link to /dev/zero";
    }
    return "?";
}

// Puts `h` under path for as long as the object lives (the pipe with its
// watchdog); stalled() tells whether a reader waited on the pipe.
class HostileUnderName {
public:
    HostileUnderName(Hostile h, const std::string& path) : path_(path)
    {
        std::error_code ignored;
        switch (h) {
            case Hostile::Folder: std::filesystem::create_directory(path, ignored); break;
            case Hostile::Pipe: pipe_ = std::make_unique<PipeUnderName>(path); break;
            case Hostile::EndlessDevice: std::filesystem::create_symlink("/dev/zero", path, ignored); break;
        }
    }
    ~HostileUnderName()
    {
        pipe_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    bool stalled() const { return pipe_ && pipe_->stalled(); }

private:
    std::string path_;
    std::unique_ptr<PipeUnderName> pipe_;
};

}  // namespace kv2test
