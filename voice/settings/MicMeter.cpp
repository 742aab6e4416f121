/*
 * Keeps recent samples in a ring buffer and computes a level from the whole of it on request.
 * Writers only move the shared write position.
 */
#include "MicMeter.h"

#include <algorithm>
#include <cmath>

namespace zarimok {

void MicMeter::push(const char *data, qsizetype bytes, const QAudioFormat &format)
{
    const int frameBytes = format.bytesPerFrame();
    if (frameBytes <= 0)
        return;
    // An incomplete frame at the end is dropped.
    for (qsizetype offset = 0; offset + frameBytes <= bytes; offset += frameBytes) {
        m_window[m_next] = format.normalizedSampleValue(data + offset);
        m_next = (m_next + 1) % kWindow;
    }
}

void MicMeter::push(std::span<const float> samples)
{
    for (const float sample : samples) {
        m_window[m_next] = sample;
        m_next = (m_next + 1) % kWindow;
    }
}

void MicMeter::clear()
{
    m_window.fill(0.0f);
    m_next = 0;
}

double MicMeter::level() const
{
    // The ring is passed unrotated, since a sum of squares does not depend on order.
    return meterLevel(m_window);
}

double meterLevel(std::span<const float> samples)
{
    if (samples.empty())
        return 0.0;
    double sum = 0.0;
    for (const float sample : samples)
        sum += double(sample) * double(sample);
    // An RMS of 0.1 gives 0.4; 0.25 and above give 1.
    return std::min(1.0, 4.0 * std::sqrt(sum / double(samples.size())));
}

} // namespace zarimok
