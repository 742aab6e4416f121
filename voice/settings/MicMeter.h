#pragma once

#include <QAudioFormat>
#include <array>
#include <span>

namespace zarimok {

// The microphone test's meter: the last 128 samples of the capture and the level they
// give, min(1, 4 x RMS), so that the bar is full at a quarter of full scale.
// Works in place: nothing is allocated while samples arrive or the level is read.
class MicMeter
{
public:
    static constexpr int kWindow = 128;

    // Takes interleaved frames in `format`; only the first channel is metered.
    void push(const char *data, qsizetype bytes, const QAudioFormat &format);
    void push(std::span<const float> samples);
    void clear();

    double level() const;

private:
    std::array<float, kWindow> m_window{};
    int m_next = 0;
};

// min(1, 4 x the root mean square of the samples); 0 for none.
double meterLevel(std::span<const float> samples);

} // namespace zarimok
