// The two sounds: the small motor that pushes a print out of the camera, and the chime after a
// print was saved. Synthesised from fixed numbers; encoded to MP3 outside the build.
#include "art.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace art {

namespace {

// One-pole filters, enough to shape noise.
struct LowPass {
    double a, y = 0;
    explicit LowPass(double cutoff) : a(1 - std::exp(-2 * M_PI * cutoff / kSampleRate)) {}
    double operator()(double x) { return y += a * (x - y); }
};

// A two-pole resonator (band-pass) for the clicks' ring.
struct Resonator {
    double b1, b2, y1 = 0, y2 = 0, gain;
    Resonator(double freq, double q)
    {
        const double r = std::exp(-M_PI * freq / q / kSampleRate);
        b1 = 2 * r * std::cos(2 * M_PI * freq / kSampleRate);
        b2 = -r * r;
        gain = 1 - r;
    }
    double operator()(double x)
    {
        const double y = gain * x + b1 * y1 + b2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

void normalise(std::vector<float>& s, double peak)
{
    double m = 0;
    for (float v : s)
        m = std::max(m, double(std::abs(v)));
    if (m > 0)
        for (float& v : s)
            v = float(v * peak / m);
}

} // namespace

std::vector<float> synthMotor()
{
    constexpr double seconds = 1.5;
    const int n = int(seconds * kSampleRate);
    std::vector<float> out(size_t(n), 0.0f);
    Rng rng(31);
    LowPass body(1800), rumble(260), hiss(5200), hissLow(2200);
    Resonator clack(1250, 9), clackLow(340, 5);
    double phase = 0, gearPhase = 0;
    const double stopAt = 1.30; // the motor is switched off here and spins down
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kSampleRate;
        // Speed: spins up quickly, runs, then spins down after the print is out.
        double speed = 1 - std::exp(-t / 0.07);
        if (t > stopAt)
            speed *= std::exp(-(t - stopAt) / 0.05);
        const double f = 118 + 64 * speed + 3 * std::sin(2 * M_PI * 5.3 * t);
        phase += f / kSampleRate;
        gearPhase += f * 0.31 / kSampleRate;
        // A band-limited buzzy tone, its partials near 1.2 kHz stronger: the motor's hum.
        double hum = 0;
        for (int k = 1; k <= 24; ++k) {
            const double fk = k * f;
            const double formant = 1 + 2.5 * std::exp(-std::pow((fk - 1200) / 450, 2));
            hum += formant * std::sin(2 * M_PI * k * phase) / std::pow(k, 0.9);
        }
        // The gears mesh in bursts and whine at the tooth rate.
        const double mesh = 0.6 + 0.4 * std::pow(std::abs(std::sin(M_PI * gearPhase)), 6);
        const double whine = std::sin(2 * M_PI * 13 * phase) * 0.5;
        const double noise = rng.uniform(-1, 1);
        const double grit = (hiss(noise) - hissLow(noise)) * mesh;
        const double roll = rumble(rng.uniform(-1, 1)) * 4.0;
        double v = body(hum * 0.3 * mesh) + whine * 0.12 * mesh + grit * 0.12 + roll * 0.25;
        v *= speed;
        // The print drops free: one soft clack.
        const double dt = t - 1.38;
        double kick = 0;
        if (dt >= 0 && dt < 0.012)
            kick = rng.uniform(-1, 1) * (1 - dt / 0.012);
        v += clack(kick) * 2.5 + clackLow(kick) * 1.5;
        v = std::tanh(v * 1.5); // a little saturation, like a small speaker pushed
        // Soft edges at both ends.
        v *= std::min(1.0, t / 0.012) * std::min(1.0, (seconds - t) / 0.04);
        out[size_t(i)] = float(v);
    }
    normalise(out, 0.75);
    return out;
}

std::vector<float> synthChime()
{
    constexpr double seconds = 1.0;
    const int n = int(seconds * kSampleRate);
    std::vector<float> out(size_t(n), 0.0f);
    struct Note {
        double start, freq, level;
    };
    // A rising fourth, like a small bell struck twice.
    const Note notes[] = {{0.0, 1318.51, 0.8}, {0.11, 1760.0, 1.0}};
    // Partials of a small bell: ratio, level, decay time.
    const double partials[][3] = {{1.0, 1.0, 0.42}, {2.0, 0.32, 0.22}, {2.76, 0.14, 0.12}, {5.4, 0.06, 0.05}};
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kSampleRate;
        double v = 0;
        for (const Note& note : notes) {
            const double dt = t - note.start;
            if (dt < 0)
                continue;
            const double attack = std::min(1.0, dt / 0.004);
            for (const auto& pt : partials)
                v += note.level * pt[1] * attack * std::exp(-dt / pt[2]) * std::sin(2 * M_PI * note.freq * pt[0] * dt);
        }
        v *= std::min(1.0, (seconds - t) / 0.08);
        out[size_t(i)] = float(v);
    }
    normalise(out, 0.6);
    return out;
}

bool saveWav(const std::vector<float>& samples, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const quint32 dataBytes = quint32(samples.size() * 2);
    QByteArray h;
    auto u32 = [&h](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        h.append(b, 4);
    };
    auto u16 = [&h](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        h.append(b, 2);
    };
    h.append("RIFF");
    u32(36 + dataBytes);
    h.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(kSampleRate);
    u32(kSampleRate * 2);
    u16(2);
    u16(16);
    h.append("data");
    u32(dataBytes);
    QByteArray data(int(dataBytes), Qt::Uninitialized);
    for (size_t i = 0; i < samples.size(); ++i) {
        const auto s = qint16(std::clamp(std::lround(samples[i] * 32767.0), -32768L, 32767L));
        qToLittleEndian(s, data.data() + 2 * i);
    }
    return file.write(h) == h.size() && file.write(data) == data.size();
}

} // namespace art
