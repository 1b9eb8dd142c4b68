// The board window's sound effects, played from the compiled-in recordings.
// On a machine with no audio output nothing is created and nothing plays, so
// a headless run prints no multimedia warnings. Sounds may overlap; only the
// exit sound stops the others.
#pragma once

#include <QObject>
#include <array>

#include "engine/game_view.h"

class QSoundEffect;

namespace kv2 {

class Sounds : public QObject {
    Q_OBJECT

public:
    // `enabled` false (tests, benchmarks) never touches the audio system.
    explicit Sounds(bool enabled, QObject* parent = nullptr);
    ~Sounds() override;

    // Plays one sound; the FX option is checked by the caller.
    void play(Sound sound);
    // Whether an output device was found and the sounds were loaded.
    bool available() const { return available_; }
    // The last sound asked for (tests read it; kept even without a device).
    Sound lastPlayed() const { return last_; }
    int playedCount() const { return count_; }

    // Whether a sound plays only with FX on: all but the start-up sound and
    // the two chat sounds.
    static bool needsFx(Sound sound);

private:
    static constexpr int kSoundCount = int(Sound::NetError) + 1;
    std::array<QSoundEffect*, kSoundCount> effects_{};
    bool available_ = false;
    Sound last_ = Sound::StartUp;
    int count_ = 0;
};

}  // namespace kv2
