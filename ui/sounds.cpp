#include "ui/sounds.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include "ui/art_names.h"

namespace kv2 {

namespace {

const char* fileOf(Sound sound)
{
    switch (sound) {
        case Sound::StartUp:
            return art::soundStartup;
        case Sound::Move:
            return art::soundMove;
        case Sound::Menu:
            return art::soundMenu;
        case Sound::Error:
            return art::soundError;
        case Sound::Question:
            return art::soundQuestion;
        case Sound::Dice:
            return art::soundDice;
        case Sound::Double:
            return art::soundDouble;
        case Sound::Settings:
            return art::soundSettings;
        case Sound::GameEnd:
            return art::soundGameEnd;
        case Sound::ChatSent:
            return art::soundChatSent;
        case Sound::ChatReceived:
            return art::soundChatReceived;
        case Sound::Exit:
            return art::soundExit;
        case Sound::Call:
            return art::soundCall;
        case Sound::IncomingCall:
            return art::soundIncomingCall;
        case Sound::NetError:
            return art::soundConnectionError;
    }
    return "";
}

// Looking for an output device on a machine without a sound server makes
// the audio backend complain on the console; a player cannot act on that, so
// the complaints of the probe itself are dropped.
QtMessageHandler previousHandler = nullptr;

void quietProbeHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("PulseAudio")) || message.contains(QLatin1String("pa_context")) ||
        QByteArray(context.category ? context.category : "").startsWith("qt.multimedia"))
        return;
    if (previousHandler) previousHandler(type, context, message);
}

bool hasAudioOutput()
{
    previousHandler = qInstallMessageHandler(quietProbeHandler);
    const bool found = !QMediaDevices::audioOutputs().isEmpty();
    qInstallMessageHandler(previousHandler);
    return found;
}

}  // namespace

Sounds::Sounds(bool enabled, QObject* parent) : QObject(parent)
{
    if (!enabled || !hasAudioOutput()) return;
    for (int i = 0; i < kSoundCount; ++i) {
        const QString path = QLatin1String(fileOf(Sound(i)));
        if (!QFile::exists(path)) continue;
        auto* effect = new QSoundEffect(this);
        effect->setSource(QUrl(QStringLiteral("qrc") + path));
        effects_[i] = effect;
        available_ = true;
    }
}

Sounds::~Sounds() = default;

bool Sounds::needsFx(Sound sound)
{
    return sound != Sound::StartUp && sound != Sound::ChatSent && sound != Sound::ChatReceived;
}

void Sounds::play(Sound sound)
{
    last_ = sound;
    ++count_;
    if (!available_) return;
    if (sound == Sound::Exit)
        for (QSoundEffect* e : effects_)
            if (e) e->stop();
    if (QSoundEffect* e = effects_[int(sound)]) e->play();
}

}  // namespace kv2
