#include "ui/session_end.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace kv2 {

namespace {

// [0] is written by the handler, [1] read by the notifier; -1 while no
// SessionEnd exists.
int signalPipe[2] = {-1, -1};

void writeSignalNumber(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (signalPipe[0] >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

SessionEnd::SessionEnd(QObject* parent) : QObject(parent)
{
    if (signalPipe[0] >= 0) return;  // another one is listening
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
    // Neither end may ever block: the handler must return at once, and the
    // reader takes what is there.
    for (int fd : fds) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    signalPipe[0] = fds[0];
    signalPipe[1] = fds[1];
    notifier_ = new QSocketNotifier(fds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readSignals(); });

    struct sigaction action {};
    action.sa_handler = writeSignalNumber;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &previousTerm_);
    ::sigaction(SIGHUP, &action, &previousHup_);
    installed_ = true;
}

SessionEnd::~SessionEnd()
{
    if (!installed_) return;
    ::sigaction(SIGTERM, &previousTerm_, nullptr);
    ::sigaction(SIGHUP, &previousHup_, nullptr);
    delete notifier_;
    const int writeEnd = signalPipe[0], readEnd = signalPipe[1];
    signalPipe[0] = signalPipe[1] = -1;
    ::close(writeEnd);
    ::close(readEnd);
}

void SessionEnd::readSignals()
{
    unsigned char bytes[16];
    ssize_t count;
    while ((count = ::read(signalPipe[1], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < count; ++i) emit received(bytes[i]);
}

}  // namespace kv2
