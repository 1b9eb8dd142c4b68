#include "support/fake_view.h"

#include <stdexcept>

namespace kv2 {

std::string describe(const Place& place)
{
    switch (place.kind) {
        case Place::Point:
            return "p" + std::to_string(place.point) + "h" + std::to_string(place.height);
        case Place::Bar:
            return place.side == White ? "barW" : "barB";
        case Place::Tray:
            return place.side == White ? "trayW" : "trayB";
    }
    return "?";
}

namespace {

const char* sideName(Side s)
{
    return s == White ? "W" : "B";
}

const char* soundName(Sound s)
{
    static const char* const names[] = {"StartUp",      "Move",   "Menu",     "Error",        "Question",
                                        "Dice",         "Double", "Settings", "GameEnd",      "ChatSent",
                                        "ChatReceived", "Exit",   "Call",     "IncomingCall", "NetError"};
    return names[static_cast<int>(s)];
}

}  // namespace

void FakeView::note(const std::string& line)
{
    if (keepLog) log.push_back(line);
}

void FakeView::checkerAdded(Side side, int sprite, const Place& place)
{
    auto& shown = side == White ? whiteShown : blackShown;
    if (sprite < 1 || sprite > 15) errors.push_back("add: picture number out of range");
    if (shown.count(sprite))
        errors.push_back(std::string("add: picture ") + sideName(side) + std::to_string(sprite) +
                         " shown twice");
    shown[sprite] = place;
    note(std::string("add ") + sideName(side) + std::to_string(sprite) + " " + describe(place) +
         (ghostPass ? "" : " noghost"));
}

void FakeView::checkerRemoved(Side side, int sprite, const Place& place)
{
    auto& shown = side == White ? whiteShown : blackShown;
    auto it = shown.find(sprite);
    if (it == shown.end()) {
        errors.push_back(std::string("remove: picture ") + sideName(side) + std::to_string(sprite) +
                         " not shown");
    } else {
        if (describe(it->second) != describe(place))
            errors.push_back("remove: picture " + std::to_string(sprite) + " at " + describe(it->second) +
                             ", told " + describe(place));
        shown.erase(it);
    }
    note(std::string("remove ") + sideName(side) + std::to_string(sprite) + " " + describe(place));
}

void FakeView::setGhostPass(bool on)
{
    ghostPass = on;
}

void FakeView::slide(const Place& from, const Place& to)
{
    slides.emplace_back(from, to);
    note("slide " + describe(from) + " -> " + describe(to));
}

void FakeView::showDice(DiceArea area, int left, int right)
{
    diceArea = area;
    diceLeft = left;
    diceRight = right;
    dimmed[0] = dimmed[1] = 0;
    note("dice " + std::to_string(static_cast<int>(area)) + " " + std::to_string(left) + " " +
         std::to_string(right));
}

void FakeView::clearDice()
{
    diceLeft = diceRight = -1;
    dimmed[0] = dimmed[1] = 0;
    note("dice clear");
}

void FakeView::dimDie(int which)
{
    if (which < 0 || which > 1) {
        errors.push_back("dim: no such die");
        return;
    }
    ++dimmed[which];
    note("dim " + std::to_string(which));
}

void FakeView::showCube(int value, Side owner)
{
    cubeValue = value;
    cubeOwner = owner;
    note("cube " + std::to_string(value) + " " + sideName(owner));
}

void FakeView::showHints(const uint8_t marks[25])
{
    for (int i = 0; i < 25; ++i) hints[i] = marks[i];
}

bool FakeView::mesaj(const Message& message)
{
    messages.push_back(message);
    if (onMesaj) onMesaj(message);
    bool answer = true;
    if (message.ask && !answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    note("mesaj " + std::to_string(message.kind) + " " + message.line1 + " / " + message.line2 +
         (message.ask ? (answer ? " -> YES" : " -> NO") : ""));
    return answer;
}

void FakeView::playSound(Sound sound)
{
    sounds.push_back(sound);
    note(std::string("sound ") + soundName(sound));
}

void FakeView::delay(int ms)
{
    clockMs += ms;
    delays.push_back(ms);
    if (keepLog) note("delay " + std::to_string(ms));
    if (clockMs > clockLimitMs) throw std::runtime_error("FakeView: the fake clock ran past its limit");
    if (onDelay) onDelay(*this, ms);
}

void FakeView::setThinkingCursor(bool on)
{
    thinkingCursor = on;
    ++thinkingCursorCalls;
}

int FakeView::soundCount(Sound sound) const
{
    int n = 0;
    for (Sound s : sounds) n += s == sound ? 1 : 0;
    return n;
}

int FakeView::messageCount(const std::string& line1) const
{
    int n = 0;
    for (const Message& m : messages) n += m.line1 == line1 ? 1 : 0;
    return n;
}

void FakeView::clearRecord()
{
    log.clear();
    messages.clear();
    sounds.clear();
    delays.clear();
    slides.clear();
    errors.clear();
}

}  // namespace kv2
