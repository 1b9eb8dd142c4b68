// SessionEnd: the signals that end a desktop session, SIGTERM (what a logout,
// a shutdown or `kill` sends) and SIGHUP (the session's terminal or leader
// went away), turned into a Qt signal in the event loop. The handler itself
// only writes the signal's number into one end of a socket pair, which is
// async-signal-safe; a QSocketNotifier on the other end reads it in the event
// loop and emits `received`. One object at a time; the handlers that were in
// place before come back when it goes.
#pragma once

#include <QObject>
#include <csignal>

class QSocketNotifier;

namespace kv2 {

class SessionEnd : public QObject {
    Q_OBJECT

public:
    explicit SessionEnd(QObject* parent = nullptr);
    ~SessionEnd() override;

    // Whether the handlers are in place (false when the socket pair could not be made).
    bool installed() const { return installed_; }

signals:
    void received(int signalNumber);

private:
    void readSignals();

    QSocketNotifier* notifier_ = nullptr;
    bool installed_ = false;
    struct sigaction previousTerm_ {};
    struct sigaction previousHup_ {};
};

}  // namespace kv2
