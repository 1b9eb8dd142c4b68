// Synthesised sound effects: bell and marimba tones built from decaying
// partials, filtered noise for clicks and the dice rattle, and a small
// Schroeder reverb for the chimes. Every sound starts and ends at zero with a
// short fade, so nothing clicks, and is normalised to the same modest peak.
#include <QString>
#include <algorithm>
#include <cmath>

#include "paint_util.h"
#include "renderers.h"

namespace artgen {
namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 6.283185307179586;

struct Partial {
    double ratio;  // frequency relative to the fundamental
    double amp;
    double decay;  // seconds to fall to 1/e
};

using Buffer = std::vector<double>;

Buffer makeBuffer(double seconds)
{
    return Buffer(static_cast<size_t>(std::lround(seconds * kRate)), 0.0);
}

double noteHz(int midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A struck tone: partials with their own decays, a few milliseconds of attack.
void strike(Buffer& b, double at, double freq, double amp, const std::vector<Partial>& partials,
            double attack = 0.004, double length = 10.0)
{
    size_t start = static_cast<size_t>(at * kRate);
    for (size_t i = start; i < b.size(); ++i) {
        double t = double(i - start) / kRate;
        if (t > length) break;
        double env = t < attack ? std::sin(t / attack * M_PI / 2) : 1.0;
        double s = 0;
        for (const Partial& p : partials)
            s += p.amp * std::exp(-t / p.decay) * std::sin(kTwoPi * freq * p.ratio * t);
        b[i] += amp * env * s;
    }
}

const std::vector<Partial> kBell = {
    {1.0, 1.0, 0.9}, {2.0, 0.45, 0.5}, {2.76, 0.25, 0.3}, {4.07, 0.12, 0.18}, {5.4, 0.06, 0.1}};
const std::vector<Partial> kMarimba = {{1.0, 1.0, 0.25}, {3.93, 0.3, 0.06}, {9.2, 0.08, 0.02}};
const std::vector<Partial> kSoft = {{1.0, 1.0, 0.35}, {2.0, 0.2, 0.15}};

// Second-order resonant band-pass (RBJ biquad) applied in place.
void bandPass(Buffer& b, double centre, double q)
{
    double w = kTwoPi * centre / kRate, alpha = std::sin(w) / (2 * q);
    double b0 = alpha, b2 = -alpha, a0 = 1 + alpha, a1 = -2 * std::cos(w), a2 = 1 - alpha;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (double& v : b) {
        double y = (b0 * v + b2 * x2 - a1 * y1 - a2 * y2) / a0;
        x2 = x1, x1 = v, y2 = y1, y1 = y;
        v = y;
    }
}

void lowPass(Buffer& b, double cutoff)
{
    double w = kTwoPi * cutoff / kRate, alpha = std::sin(w) / (2 * 0.707);
    double c = std::cos(w);
    double b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (double& v : b) {
        double y = (b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2) / a0;
        x2 = x1, x1 = v, y2 = y1, y1 = y;
        v = y;
    }
}

// A short click: band-passed noise with a fast exponential decay.
void click(Buffer& b, double at, double amp, double centre, double q, double decay, uint32_t seed)
{
    Buffer burst = makeBuffer(std::min(decay * 8, 0.08));
    Rng rng(seed);
    for (size_t i = 0; i < burst.size(); ++i) {
        double t = double(i) / kRate;
        burst[i] = (rng.uniform() * 2 - 1) * std::exp(-t / decay);
    }
    bandPass(burst, centre, q);
    size_t start = static_cast<size_t>(at * kRate);
    for (size_t i = 0; i < burst.size() && start + i < b.size(); ++i) b[start + i] += amp * burst[i] * 4;
}

// A small room: four parallel combs and two all-passes (Schroeder).
Buffer reverb(const Buffer& in, double wet, double roomSeconds)
{
    const int combDelay[4] = {1557, 1617, 1491, 1422};
    const int allDelay[2] = {225, 556};
    double feedback = std::pow(0.001, 0.035 / roomSeconds);
    Buffer out(in.size(), 0.0);
    for (int c = 0; c < 4; ++c) {
        std::vector<double> line(combDelay[c], 0.0);
        size_t pos = 0;
        double damp = 0;
        for (size_t i = 0; i < in.size(); ++i) {
            double y = line[pos];
            damp = y * 0.7 + damp * 0.3;
            line[pos] = in[i] + damp * feedback;
            pos = (pos + 1) % line.size();
            out[i] += y * 0.25;
        }
    }
    for (int a = 0; a < 2; ++a) {
        std::vector<double> line(allDelay[a], 0.0);
        size_t pos = 0;
        for (double& v : out) {
            double buf = line[pos];
            double y = -v + buf;
            line[pos] = v + buf * 0.5;
            pos = (pos + 1) % line.size();
            v = y;
        }
    }
    Buffer mixed(in.size());
    for (size_t i = 0; i < in.size(); ++i) mixed[i] = in[i] * (1 - wet) + out[i] * wet;
    return mixed;
}

// Fades in over `in` seconds and out over `out` seconds, then scales to `peak`.
void finish(Buffer& b, double peak, double in = 0.002, double out = 0.01)
{
    size_t n = b.size();
    size_t fi = std::min(n, static_cast<size_t>(in * kRate)),
           fo = std::min(n, static_cast<size_t>(out * kRate));
    for (size_t i = 0; i < fi; ++i) b[i] *= std::sin(double(i) / fi * M_PI / 2);
    for (size_t i = 0; i < fo; ++i) b[n - 1 - i] *= std::sin(double(i) / fo * M_PI / 2);
    double m = 0;
    for (double v : b) m = std::max(m, std::abs(v));
    if (m > 0)
        for (double& v : b) v *= peak / m;
    b.front() = 0;
    b.back() = 0;
}

Wave mono(const Buffer& b)
{
    Wave w;
    w.sampleRate = kRate;
    w.channels = 1;
    w.samples.assign(b.begin(), b.end());
    return w;
}

Wave startup()
{
    // A rising major-ninth arpeggio of bells drifting from left to right over a soft pad.
    const double len = 1.6;
    Buffer left = makeBuffer(len), right = makeBuffer(len);
    const int notes[6] = {60, 64, 67, 71, 74, 79};
    for (int i = 0; i < 6; ++i) {
        Buffer one = makeBuffer(len);
        strike(one, 0.02 + i * 0.11, noteHz(notes[i]), 0.5, kBell);
        double pan = i / 5.0;
        for (size_t k = 0; k < one.size(); ++k) {
            left[k] += one[k] * std::cos(pan * M_PI / 2);
            right[k] += one[k] * std::sin(pan * M_PI / 2);
        }
    }
    // pad: the chord sustained, swelling in and out
    for (size_t k = 0; k < left.size(); ++k) {
        double t = double(k) / kRate;
        double env = smoothstep(0.0, 0.5, t) * (1 - smoothstep(0.9, len, t));
        double s = 0;
        for (int n : {48, 55, 64})
            s += std::sin(kTwoPi * noteHz(n) * t) + 0.2 * std::sin(kTwoPi * 2 * noteHz(n) * t);
        left[k] += 0.06 * env * s * (1 + 0.1 * std::sin(kTwoPi * 0.7 * t));
        right[k] += 0.06 * env * s * (1 - 0.1 * std::sin(kTwoPi * 0.7 * t));
    }
    left = reverb(left, 0.3, 1.2);
    right = reverb(right, 0.3, 1.3);
    // Shape the tail so it fades to silence within the 1.6 s.
    for (size_t k = 0; k < left.size(); ++k) {
        double t = double(k) / kRate;
        double tail = 1 - smoothstep(1.1, len, t);
        left[k] *= tail;
        right[k] *= tail;
    }
    double m = 0;
    for (size_t k = 0; k < left.size(); ++k) m = std::max({m, std::abs(left[k]), std::abs(right[k])});
    Wave w;
    w.sampleRate = kRate;
    w.channels = 2;
    w.samples.resize(left.size() * 2);
    for (size_t k = 0; k < left.size(); ++k) {
        double fade = std::min(1.0, k / (0.003 * kRate));
        w.samples[2 * k] = float(left[k] / m * 0.7 * fade);
        w.samples[2 * k + 1] = float(right[k] / m * 0.7 * fade);
    }
    w.samples[w.samples.size() - 1] = w.samples[w.samples.size() - 2] = 0;
    return w;
}

Buffer move()
{
    // A checker set down: a short woody tock.
    Buffer b = makeBuffer(0.01);
    strike(b, 0, 1150, 0.6, {{1.0, 1.0, 0.003}, {2.3, 0.4, 0.0015}}, 0.0004);
    click(b, 0, 0.25, 2600, 1.5, 0.0012, 7);
    finish(b, 0.6, 0.0003, 0.002);
    return b;
}

Buffer menu()
{
    // A soft swish rising in pitch as the panel slides in, ending on a light tick.
    Buffer b = makeBuffer(0.4);
    Rng rng(11);
    Buffer noise = makeBuffer(0.4);
    for (double& v : noise) v = rng.uniform() * 2 - 1;
    // sweep the band-pass by processing in short blocks
    const size_t block = 441;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t start = 0; start < noise.size(); start += block) {
        double t = double(start) / noise.size();
        double centre = 500 + 2500 * t * t;
        double w = kTwoPi * centre / kRate, alpha = std::sin(w) / (2 * 2.5);
        double b0 = alpha, b2 = -alpha, a0 = 1 + alpha, a1 = -2 * std::cos(w), a2 = 1 - alpha;
        for (size_t i = start; i < std::min(noise.size(), start + block); ++i) {
            double y = (b0 * noise[i] + b2 * x2 - a1 * y1 - a2 * y2) / a0;
            x2 = x1, x1 = noise[i], y2 = y1, y1 = y;
            double tt = double(i) / kRate;
            double env = std::sin(std::min(1.0, tt / 0.3) * M_PI) * (tt < 0.3 ? 1 : 0);
            b[i] += y * env * 1.2;
        }
    }
    strike(b, 0.27, noteHz(88), 0.18, kSoft, 0.002);
    finish(b, 0.45, 0.005, 0.03);
    return b;
}

Buffer error()
{
    // A low, rounded "dunk": two detuned tones, filtered, quick decay.
    Buffer b = makeBuffer(0.1);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        double env = std::min(1.0, t / 0.004) * std::exp(-t / 0.05);
        double s = 0;
        for (double f : {174.6, 185.0})
            for (int h = 1; h <= 5; h += 2) s += std::sin(kTwoPi * f * h * t) / h;
        b[i] = s * env;
    }
    lowPass(b, 900);
    finish(b, 0.55, 0.002, 0.015);
    return b;
}

Buffer question()
{
    // Two rising chime notes: "hm-hm?".
    Buffer b = makeBuffer(0.35);
    strike(b, 0.0, noteHz(76), 0.5, kBell);
    strike(b, 0.12, noteHz(81), 0.55, kBell);
    b = reverb(b, 0.15, 0.5);
    finish(b, 0.5, 0.002, 0.06);
    return b;
}

Buffer dice()
{
    // Two dice rattled in a cup and thrown: clicks with irregular gaps, getting quieter.
    Buffer b = makeBuffer(0.34);
    Rng rng(23);
    double t = 0.005;
    int k = 0;
    while (t < 0.3) {
        double amp = 0.8 * (1 - t / 0.4) * rng.range(0.6, 1.0);
        double centre = rng.range(1800, 4200);
        click(b, t, amp, centre, rng.range(3, 8), rng.range(0.0015, 0.004), 100 + k);
        // the dice's own ring: a faint high resonance
        strike(b, t, rng.range(2500, 3800), amp * 0.12, {{1.0, 1.0, 0.01}}, 0.0005, 0.05);
        t += rng.range(0.012, 0.045) * (t > 0.2 ? 1.6 : 1.0);
        ++k;
    }
    // two final clacks on the board
    click(b, 0.29, 0.7, 1500, 4, 0.004, 900);
    click(b, 0.305, 0.45, 1700, 4, 0.003, 901);
    finish(b, 0.6, 0.001, 0.02);
    return b;
}

Buffer doubleOffer()
{
    // The cube turned: a knock, then a bright octave leap on a marimba.
    Buffer b = makeBuffer(0.2);
    click(b, 0.0, 0.5, 900, 2, 0.003, 31);
    strike(b, 0.005, noteHz(67), 0.5, kMarimba);
    strike(b, 0.085, noteHz(79), 0.55, kMarimba);
    finish(b, 0.55, 0.001, 0.03);
    return b;
}

Buffer settings()
{
    // A soft pop.
    Buffer b = makeBuffer(0.1);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        double f = 660 + 440 * std::exp(-t / 0.01);
        b[i] = std::sin(kTwoPi * f * t) * std::min(1.0, t / 0.002) * std::exp(-t / 0.025);
    }
    finish(b, 0.5, 0.001, 0.02);
    return b;
}

Buffer gameEnd()
{
    // A little fanfare: a quick major arpeggio up to the octave, the top note held.
    Buffer b = makeBuffer(0.6);
    const int notes[4] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) strike(b, i * 0.075, noteHz(notes[i]), i == 3 ? 0.6 : 0.45, kBell);
    strike(b, 0.225, noteHz(72), 0.2, kSoft);
    b = reverb(b, 0.2, 0.7);
    finish(b, 0.55, 0.002, 0.12);
    return b;
}

Buffer chatSent()
{
    // A quick upward blip.
    Buffer b = makeBuffer(0.05);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        double f = 700 + 900 * t / 0.05;
        phase += kTwoPi * f / kRate;
        b[i] = std::sin(phase) * std::sin(std::min(1.0, t / 0.05) * M_PI);
    }
    finish(b, 0.4, 0.001, 0.005);
    return b;
}

Buffer chatReceived()
{
    // Two soft chimes, high then higher: a message has arrived.
    Buffer b = makeBuffer(0.25);
    strike(b, 0.0, noteHz(81), 0.5, kBell);
    strike(b, 0.08, noteHz(88), 0.45, kBell);
    b = reverb(b, 0.12, 0.4);
    finish(b, 0.5, 0.002, 0.05);
    return b;
}

Buffer exitSound()
{
    // A falling arpeggio that fades into the room: goodbye.
    Buffer b = makeBuffer(0.9);
    const int notes[4] = {79, 76, 72, 67};
    for (int i = 0; i < 4; ++i) strike(b, i * 0.12, noteHz(notes[i]), 0.5, kBell);
    strike(b, 0.36, noteHz(55), 0.25, kSoft);
    b = reverb(b, 0.3, 0.9);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        b[i] *= 1 - smoothstep(0.55, 0.9, t);
    }
    finish(b, 0.55, 0.002, 0.02);
    return b;
}

Buffer call()
{
    // Calling out: a gentle two-tone ring, three short pulses.
    Buffer b = makeBuffer(0.5);
    for (int k = 0; k < 3; ++k) {
        strike(b, k * 0.14, noteHz(74), 0.4, kSoft, 0.003);
        strike(b, k * 0.14, noteHz(78), 0.3, kSoft, 0.003);
    }
    b = reverb(b, 0.12, 0.4);
    finish(b, 0.5, 0.002, 0.05);
    return b;
}

Buffer incomingCall()
{
    // Someone is here: a bright tremolo ring, twice, rising.
    Buffer b = makeBuffer(0.7);
    for (int r = 0; r < 2; ++r) {
        double at = r * 0.3;
        for (int k = 0; k < 5; ++k) {
            strike(b, at + k * 0.04, noteHz(r ? 83 : 79), 0.3, {{1.0, 1.0, 0.06}, {2.0, 0.3, 0.03}}, 0.002);
            strike(b, at + k * 0.04 + 0.02, noteHz(r ? 88 : 84), 0.25, {{1.0, 1.0, 0.06}, {2.0, 0.3, 0.03}},
                   0.002);
        }
    }
    b = reverb(b, 0.15, 0.5);
    finish(b, 0.5, 0.002, 0.08);
    return b;
}

// A held tone with a few harmonics, a cosine fade at both ends and a decay.
void tone(Buffer& b, double at, double dur, double freq, double amp, double decay)
{
    size_t start = static_cast<size_t>(at * kRate), n = static_cast<size_t>(dur * kRate);
    const double fade = 0.006;
    for (size_t i = 0; i < n && start + i < b.size(); ++i) {
        double t = double(i) / kRate;
        double env = std::exp(-t / decay);
        if (t < fade) env *= 0.5 - 0.5 * std::cos(t / fade * M_PI);
        if (dur - t < fade) env *= 0.5 - 0.5 * std::cos((dur - t) / fade * M_PI);
        double s = std::sin(kTwoPi * freq * t) + 0.3 * std::sin(kTwoPi * 2 * freq * t) +
                   0.1 * std::sin(kTwoPi * 3 * freq * t);
        b[start + i] += amp * env * s;
    }
}

Buffer connectionError()
{
    // The line dropped: two falling tones, soft-edged.
    Buffer b = makeBuffer(0.4);
    tone(b, 0.0, 0.19, noteHz(64), 1.0, 0.12);
    tone(b, 0.17, 0.23, noteHz(57), 1.1, 0.12);
    lowPass(b, 2500);
    finish(b, 0.5, 0.002, 0.04);
    return b;
}

}  // namespace

Wave renderSound(const QString& name)
{
    if (name == "sound_startup") return startup();
    if (name == "sound_move") return mono(move());
    if (name == "sound_menu") return mono(menu());
    if (name == "sound_error") return mono(error());
    if (name == "sound_question") return mono(question());
    if (name == "sound_dice") return mono(dice());
    if (name == "sound_double") return mono(doubleOffer());
    if (name == "sound_settings") return mono(settings());
    if (name == "sound_game_end") return mono(gameEnd());
    if (name == "sound_chat_sent") return mono(chatSent());
    if (name == "sound_chat_received") return mono(chatReceived());
    if (name == "sound_exit") return mono(exitSound());
    if (name == "sound_call") return mono(call());
    if (name == "sound_incoming_call") return mono(incomingCall());
    if (name == "sound_connection_error") return mono(connectionError());
    return Wave();
}

}  // namespace artgen
