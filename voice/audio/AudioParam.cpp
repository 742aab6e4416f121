/*
 * Keeps a parameter's scheduled changes sorted by time and finds its value at a moment by walking
 * them from the earliest. Both setters turn away non-finite numbers and negative times before
 * inserting, so the walk needs no such checks on events.
 */
#include "AudioParam.h"

#include <algorithm>
#include <cmath>

namespace zarimok {

void AudioParam::insert(Event event)
{
    // Searching past equal times means that of two values set for 2 s, the later call wins.
    const auto at = std::upper_bound(m_events.begin(), m_events.end(), event.time,
                                     [](double time, const Event &e) { return time < e.time; });
    m_events.insert(at, event);
}

void AudioParam::setValueAtTime(double value, double time)
{
    if (std::isfinite(value) && std::isfinite(time) && time >= 0)
        insert({Kind::Set, value, time});
}

bool AudioParam::exponentialRampToValueAtTime(double value, double endTime)
{
    if (value == 0 || !std::isfinite(value) || !std::isfinite(endTime) || endTime < 0)
        return false;
    insert({Kind::ExponentialRamp, value, endTime});
    return true;
}

double AudioParam::valueAt(double time) const
{
    // A ramp with nothing before it starts from the default value at time 0.
    double previousTime = 0;
    double previousValue = m_defaultValue;
    for (const Event &event : m_events) {
        if (event.time <= time) {
            previousTime = event.time;
            previousValue = event.value;
            continue;
        }
        const double span = event.time - previousTime;
        const double progress = span > 0 ? (time - previousTime) / span : 1.0;
        switch (event.kind) {
        case Kind::Set:
            return previousValue;
        case Kind::ExponentialRamp:
            // This also catches a start value of 0, by which the ramp formula would divide.
            if (previousValue * event.value <= 0)
                return previousValue;
            // From 1 at 0 s to 0.01 at 2 s, time 1 gives progress 0.5 and the value 0.1.
            return previousValue * std::pow(event.value / previousValue, progress);
        }
    }
    return previousValue;
}

} // namespace zarimok
