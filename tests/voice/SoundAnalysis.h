#pragma once

// Measurements on rendered or recorded mono samples, for the sound tests.

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

namespace soundtest {

struct Crest
{
    double time;      // seconds from the first sample
    double amplitude; // |sample| at the crest
};

// The largest |sample| of each half cycle (between sign changes) in [from, to).
inline std::vector<Crest> crests(std::span<const float> samples, int rate, double from, double to)
{
    std::vector<Crest> out;
    const auto begin = size_t(std::max(0.0, std::ceil(from * rate)));
    const auto end = std::min(samples.size(), size_t(std::max(0.0, to * rate)));
    size_t best = begin;
    for (size_t i = begin; i < end; ++i) {
        const bool signChange = i > begin && (samples[i] >= 0) != (samples[i - 1] >= 0);
        if (signChange) {
            if (std::fabs(samples[best]) > 0)
                out.push_back({double(best) / rate, std::fabs(samples[best])});
            best = i;
        } else if (std::fabs(samples[i]) > std::fabs(samples[best])) {
            best = i;
        }
    }
    return out;
}

// Frequency from the rising zero crossings in [from, to), interpolated between samples.
inline double frequency(std::span<const float> samples, int rate, double from, double to)
{
    std::vector<double> rising;
    const auto begin = size_t(std::max(1.0, std::ceil(from * rate)));
    const auto end = std::min(samples.size(), size_t(to * rate));
    for (size_t i = begin; i < end; ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            const double fraction = -samples[i - 1] / double(samples[i] - samples[i - 1]);
            rising.push_back((double(i - 1) + fraction) / rate);
        }
    }
    if (rising.size() < 2)
        return 0;
    return double(rising.size() - 1) / (rising.back() - rising.front());
}

// The amplitude of the `frequency` component of the samples, from their correlation with a
// sine and a cosine of it: one tone of a mix measured apart from the others, where the zero
// crossings of the mix belong to no tone.
inline double toneLevel(std::span<const float> samples, int rate, double frequency)
{
    if (samples.empty())
        return 0;
    double inPhase = 0, quadrature = 0;
    const double step = 2 * M_PI * frequency / rate;
    for (size_t i = 0; i < samples.size(); ++i) {
        inPhase += samples[i] * std::cos(step * double(i));
        quadrature += samples[i] * std::sin(step * double(i));
    }
    return 2 * std::hypot(inPhase, quadrature) / double(samples.size());
}

struct Line
{
    double slope = 0; // of ln(amplitude) per second
    double intercept = 0;
    double at(double t) const { return slope * t + intercept; }
    double timeOf(double logAmplitude) const { return (logAmplitude - intercept) / slope; }
};

inline std::optional<Line> fitLogLine(const std::vector<Crest> &points)
{
    if (points.size() < 2)
        return std::nullopt;
    double st = 0, sy = 0, stt = 0, sty = 0;
    for (const Crest &c : points) {
        const double y = std::log(c.amplitude);
        st += c.time;
        sy += y;
        stt += c.time * c.time;
        sty += c.time * y;
    }
    const double n = double(points.size());
    const double denominator = n * stt - st * st;
    if (denominator == 0)
        return std::nullopt;
    Line line;
    line.slope = (n * sty - st * sy) / denominator;
    line.intercept = (sy - line.slope * st) / n;
    return line;
}

// The envelope of one exponential attack-and-fall tone, fitted to its crests:
// ln(amplitude) rises along one line and falls along another.
struct Envelope
{
    Line attack;
    Line fall;
    double peakTime = 0;
    double peakLevel = 0;
    // When the attack line stands at the level the tone starts from.
    double startAt(double startLevel) const { return attack.timeOf(std::log(startLevel)); }
    double fallenTo(double level) const { return fall.timeOf(std::log(level)); }
};

// Crests below floor (absolute) are ignored, so another tone's faint tail
// does not bend the lines.
inline std::optional<Envelope> fitEnvelope(std::span<const float> samples, int rate, double from,
                                           double to, double floor)
{
    const std::vector<Crest> all = crests(samples, rate, from, to);
    if (all.empty())
        return std::nullopt;
    const auto top = std::max_element(all.begin(), all.end(), [](const Crest &a, const Crest &b) {
        return a.amplitude < b.amplitude;
    });
    std::vector<Crest> rising, falling;
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it == top || it->amplitude < floor)
            continue;
        (it < top ? rising : falling).push_back(*it);
    }
    const auto attack = fitLogLine(rising);
    const auto fall = fitLogLine(falling);
    if (!attack || !fall)
        return std::nullopt;
    Envelope envelope{*attack, *fall};
    envelope.peakTime = (fall->intercept - attack->intercept) / (attack->slope - fall->slope);
    envelope.peakLevel = std::exp(attack->at(envelope.peakTime));
    return envelope;
}

// Mean |sample| over peak |sample| per half cycle, averaged: 2/pi for a sine,
// 1/2 for a triangle.
inline double formFactor(std::span<const float> samples, int rate, double from, double to)
{
    double sum = 0;
    int count = 0;
    const auto begin = size_t(std::max(1.0, std::ceil(from * rate)));
    const auto end = std::min(samples.size(), size_t(to * rate));
    size_t start = 0;
    for (size_t i = begin; i < end; ++i) {
        if ((samples[i] >= 0) == (samples[i - 1] >= 0))
            continue;
        if (start != 0) {
            double mean = 0, peak = 0;
            for (size_t j = start; j < i; ++j) {
                mean += std::fabs(samples[j]);
                peak = std::max(peak, double(std::fabs(samples[j])));
            }
            sum += mean / double(i - start) / peak;
            ++count;
        }
        start = i;
    }
    return count ? sum / count : 0;
}

// Index of the first sample whose magnitude reaches threshold, from index from on.
inline std::optional<size_t> firstLoud(std::span<const float> samples, float threshold,
                                       size_t from = 0)
{
    for (size_t i = from; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) >= threshold)
            return i;
    }
    return std::nullopt;
}

inline std::optional<size_t> lastLoud(std::span<const float> samples, float threshold)
{
    for (size_t i = samples.size(); i > 0; --i) {
        if (std::fabs(samples[i - 1]) >= threshold)
            return i - 1;
    }
    return std::nullopt;
}

} // namespace soundtest
