#include "share/PlayedSoundSubtractor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zarimok {

namespace {

constexpr std::int64_t kWindow = 4800;    // 100 ms of capture matched at a time
constexpr std::int64_t kMaxDelay = 24000; // 500 ms between mix and capture at most
constexpr std::int64_t kSpan = kMaxDelay + kWindow;
constexpr std::int64_t kHistory = 8192; // more than a window
constexpr std::int64_t kDecimation = 4; // the coarse search runs at 12 kHz
constexpr std::int64_t kRemeasureEvery = 24000;
// Below this the capture does not carry the played sound (nothing audible was played,
// or the capture is not of this output).
constexpr double kMinMatch = 0.25;
// A new delay has to match clearly better than the one in use to replace it.
constexpr double kSwitchMargin = 0.05;

struct Match
{
    std::int64_t start = 0; // in the reference
    double correlation = 0;
    double dot = 0;    // of the window and the reference
    double energy = 0; // of the reference
};

// How well x matches r from `start`, normalised by both energies; the scale that takes
// the most of r out of x.
Match matchAt(const float *x, double xEnergy, const float *r, std::int64_t start)
{
    double dot = 0;
    double energy = 0;
    for (std::int64_t j = 0; j < kWindow; ++j) {
        dot += double(x[j]) * r[start + j];
        energy += double(r[start + j]) * r[start + j];
    }
    if (energy <= 0 || xEnergy <= 0)
        return {start, 0, 0, 0};
    return {start, dot / std::sqrt(energy * xEnergy), dot, energy};
}

std::vector<float> decimate(const float *in, std::int64_t count)
{
    std::vector<float> out(std::size_t(count / kDecimation));
    for (std::size_t i = 0; i < out.size(); ++i) {
        float sum = 0;
        for (std::int64_t q = 0; q < kDecimation; ++q)
            sum += in[std::int64_t(i) * kDecimation + q];
        out[i] = sum;
    }
    return out;
}

// Dot products of the window with the reference at 16 neighbouring starts at once: each
// load of the reference serves every start, four vectors of four keep the sums in
// registers, and no one sum is reordered (each start's figure is the one-at-a-time loop's).
using Lanes = float __attribute__((vector_size(16)));
constexpr std::size_t kLaneWidth = sizeof(Lanes) / sizeof(float);
constexpr std::size_t kLanes = 4 * kLaneWidth;

Lanes load(const float *from)
{
    Lanes lanes;
    std::memcpy(&lanes, from, sizeof(lanes));
    return lanes;
}

void dotsAt(const float *x, std::size_t w, const float *r, float (&dot)[kLanes])
{
    Lanes a{}, b{}, c{}, d{};
    for (std::size_t j = 0; j < w; ++j) {
        const Lanes xj = Lanes{} + x[j];
        a += xj * load(r + j);
        b += xj * load(r + j + kLaneWidth);
        c += xj * load(r + j + 2 * kLaneWidth);
        d += xj * load(r + j + 3 * kLaneWidth);
    }
    std::memcpy(dot, &a, sizeof(a));
    std::memcpy(dot + kLaneWidth, &b, sizeof(b));
    std::memcpy(dot + 2 * kLaneWidth, &c, sizeof(c));
    std::memcpy(dot + 3 * kLaneWidth, &d, sizeof(d));
}

// The start in r where the window x matches best, searched at the coarse rate first.
std::int64_t coarseStart(const float *x, const float *r)
{
    const std::vector<float> xd = decimate(x, kWindow);
    std::vector<float> rd = decimate(r, kSpan);
    const std::size_t w = xd.size();
    const std::size_t starts = rd.size() - w + 1;
    std::vector<double> energyBefore(rd.size() + 1, 0.0);
    for (std::size_t i = 0; i < rd.size(); ++i)
        energyBefore[i + 1] = energyBefore[i] + double(rd[i]) * rd[i];
    rd.resize(rd.size() + kLanes, 0.0f); // the last lanes read past the end
    std::size_t best = 0;
    double bestScore = 0;
    for (std::size_t k = 0; k < starts; k += kLanes) {
        // float: the coarse search only ranks, and runs on the capture thread
        float dot[kLanes];
        dotsAt(xd.data(), w, rd.data() + k, dot);
        for (std::size_t lane = 0; lane < kLanes && k + lane < starts; ++lane) {
            const double energy = energyBefore[k + lane + w] - energyBefore[k + lane];
            if (energy <= 0)
                continue;
            const double score = double(dot[lane]) / std::sqrt(energy);
            if (score > bestScore) {
                bestScore = score;
                best = k + lane;
            }
        }
    }
    return std::int64_t(best) * kDecimation;
}

} // namespace

PlayedSoundSubtractor::PlayedSoundSubtractor(std::int64_t searchEvery)
    : m_history(std::size_t(kHistory), 0.0f)
    , m_searchEvery(searchEvery)
{
}

void PlayedSoundSubtractor::process(std::int16_t *samples, int frameCount, int channelCount,
                                    std::span<const Voice> voices)
{
    if (frameCount <= 0 || channelCount <= 0)
        return;
    remember(samples, frameCount, channelCount);
    if (voices.empty())
        return;
    if (m_captured >= m_nextMeasure) {
        measure(voices);
        m_nextMeasure = m_captured + (m_offset ? kRemeasureEvery : m_searchEvery);
    }
    if (!m_offset)
        return;
    const std::int64_t from = m_captured - frameCount - *m_offset;
    reference(voices, from, std::size_t(frameCount), m_reference);
    for (int f = 0; f < frameCount; ++f) {
        const double played = m_scale * m_reference[std::size_t(f)];
        for (int c = 0; c < channelCount; ++c) {
            std::int16_t &s = samples[f * channelCount + c];
            s = std::int16_t(std::clamp(std::lround(s - played), -32768L, 32767L));
        }
    }
}

void PlayedSoundSubtractor::remember(const std::int16_t *samples, int frameCount, int channelCount)
{
    for (int f = 0; f < frameCount; ++f) {
        float sum = 0;
        for (int c = 0; c < channelCount; ++c)
            sum += samples[f * channelCount + c];
        m_history[std::size_t((m_captured + f) % kHistory)] = sum / float(channelCount);
    }
    m_captured += frameCount;
}

void PlayedSoundSubtractor::reference(std::span<const Voice> voices, std::int64_t from,
                                      std::size_t count, std::vector<float> &out)
{
    out.assign(count, 0.0f);
    std::vector<std::int16_t> &read = m_read;
    read.resize(count);
    for (const Voice &voice : voices) {
        if (!voice.played || voice.level == 0.0f)
            continue;
        voice.played->read(from, read.data(), count);
        for (std::size_t i = 0; i < count; ++i)
            out[i] += voice.level * float(read[i]);
    }
}

void PlayedSoundSubtractor::measure(std::span<const Voice> voices)
{
    if (m_captured < kWindow)
        return;
    std::int64_t newest = 0;
    for (const Voice &voice : voices) {
        if (voice.played)
            newest = std::max(newest, voice.played->end());
    }
    const std::int64_t referenceStart = newest - kSpan;
    std::vector<float> r;
    reference(voices, referenceStart, std::size_t(kSpan), r);
    std::vector<float> x(static_cast<std::size_t>(kWindow));
    const std::int64_t windowStart = m_captured - kWindow;
    double xEnergy = 0;
    for (std::int64_t j = 0; j < kWindow; ++j) {
        x[std::size_t(j)] = m_history[std::size_t((windowStart + j) % kHistory)];
        xEnergy += double(x[std::size_t(j)]) * x[std::size_t(j)];
    }

    const std::int64_t coarse = coarseStart(x.data(), r.data());
    Match best;
    for (std::int64_t s = std::max<std::int64_t>(0, coarse - 2 * kDecimation);
         s <= std::min(kSpan - kWindow, coarse + 2 * kDecimation); ++s) {
        const Match m = matchAt(x.data(), xEnergy, r.data(), s);
        if (m.correlation > best.correlation)
            best = m;
    }
    if (best.correlation < kMinMatch)
        return;
    const std::int64_t found = windowStart - (referenceStart + best.start);
    m_lastHeard = m_captured;
    m_lastHeardOffset = found;
    if (m_offset && *m_offset != found) {
        const std::int64_t currentStart = windowStart - *m_offset - referenceStart;
        if (currentStart >= 0 && currentStart <= kSpan - kWindow &&
            matchAt(x.data(), xEnergy, r.data(), currentStart).correlation + kSwitchMargin >
                best.correlation)
            return;
    }
    // Other sound in the capture blurs one window's scale; the sum over every window
    // matched at this delay settles on the true one.
    if (m_offset != found) {
        m_dotSum = 0;
        m_energySum = 0;
    }
    m_dotSum += best.dot;
    m_energySum += best.energy;
    m_scale = std::clamp(m_dotSum / m_energySum, 0.0, 4.0);
    m_offset = found;
}

} // namespace zarimok
