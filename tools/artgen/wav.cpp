#include <QByteArray>
#include <QtEndian>
#include <cmath>

#include "renderers.h"

namespace artgen {

QByteArray encodeWav(const Wave& w)
{
    const quint32 dataBytes = static_cast<quint32>(w.samples.size() * 2);
    QByteArray out;
    auto u32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto u16 = [&out](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    out.append("RIFF", 4);
    u32(36 + dataBytes);
    out.append("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(static_cast<quint16>(w.channels));
    u32(static_cast<quint32>(w.sampleRate));
    u32(static_cast<quint32>(w.sampleRate * w.channels * 2));
    u16(static_cast<quint16>(w.channels * 2));
    u16(16);
    out.append("data", 4);
    u32(dataBytes);
    for (float s : w.samples) {
        float c = s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s);
        u16(static_cast<quint16>(static_cast<qint16>(std::lround(c * 32767.0f))));
    }
    return out;
}

}  // namespace artgen
