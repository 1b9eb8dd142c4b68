// The settings dialog's view of the network connection. The connection object
// lives for the whole run and owns its sockets and its 1000 ms timer; the
// dialog only drives it ("Call", "End", the listening rule) and shows what it
// reports through a ConnectionObserver. Until network play exists, an
// OfflineConnection stands in and answers every attempt with "Error!".
#pragma once

#include <QHostAddress>
#include <QNetworkInterface>
#include <string>

namespace kv2 {

// Implemented by the settings dialog: how the connection reports back.
class ConnectionObserver {
public:
    virtual ~ConnectionObserver() = default;

    // setStatus: the text below "End": "Status", "Calling...", "Connected!",
    // "Disconnected!" or "Error!".
    virtual void setStatus(const std::string& text) = 0;
    // The remote address of a call this copy accepted (shown on the host).
    virtual void setCallerAddress(const std::string& address) = 0;
    // The dialog's part of enterConnected: "Opponent", "Place", "Call" and
    // "Listen" locked; Game, doubling cube, Jacoby rule, Automatic dice and
    // Alternate first move chosen and locked with their options.
    virtual void connectionUp() = 0;
    // The dialog's part of enterDisconnected: unlocks what connectionUp locked.
    // The values chosen there stay.
    virtual void connectionDown() = 0;
};

class ConnectionControl {
public:
    virtual ~ConnectionControl() = default;

    // The dialog registers itself once it exists; nullptr detaches it.
    virtual void setObserver(ConnectionObserver* observer) = 0;
    // "Call" pressed with the call field's text; the connection validates it.
    virtual void call(const std::string& address) = 0;
    // "End" pressed.
    virtual void hangUp() = 0;
    // asculton (true) / ascultoff (false): the result of the listening rule.
    virtual void setListening(bool on) = 0;
    // localAddress: this machine's IPv4 address as dotted text, empty if none.
    virtual std::string localAddress() = 0;
};

// Stands in for the network connection while the program has none: it never
// connects, and says so with the status "Error!" instead of pretending to call
// or listen.
class OfflineConnection : public ConnectionControl {
public:
    void setObserver(ConnectionObserver* observer) override { observer_ = observer; }
    void call(const std::string&) override { report("Error!"); }
    void hangUp() override {}
    void setListening(bool on) override
    {
        if (on) report("Error!");
    }
    std::string localAddress() override
    {
        // Without name resolution: the last non-loopback IPv4 address of the
        // machine's interfaces, which is what the host's player has to tell.
        std::string last;
        for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
                last = a.toString().toStdString();
        }
        return last;
    }

private:
    void report(const std::string& status)
    {
        if (observer_) observer_->setStatus(status);
    }
    ConnectionObserver* observer_ = nullptr;
};

}  // namespace kv2
