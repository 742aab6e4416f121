#pragma once

#include <vector>

namespace zarimok {

// A value that changes over time by scheduled events, evaluated the way Web
// Audio's AudioParam does: a set value holds until the next event, and a ramp
// runs from the previous event's time and value to its own.
class AudioParam
{
public:
    explicit AudioParam(double defaultValue)
        : m_defaultValue(defaultValue)
    {
    }

    void setValueAtTime(double value, double time);
    // A ramp to 0 (or with a non-finite value) is refused, as a browser does.
    // From or to values of opposite signs, the value holds until endTime.
    bool exponentialRampToValueAtTime(double value, double endTime);

    double valueAt(double time) const;

private:
    enum class Kind { Set, ExponentialRamp };
    struct Event
    {
        Kind kind;
        double value;
        double time;
    };
    void insert(Event event);

    double m_defaultValue;
    std::vector<Event> m_events; // ordered by time; equal times in call order
};

} // namespace zarimok
