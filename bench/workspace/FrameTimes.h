#pragma once

#include <QList>

class QObject;
class QQuickWindow;

namespace zarimok::bench {

struct Percentiles
{
    double p50 = 0;
    double p99 = 0;
};

Percentiles percentiles(QList<double> values);

// Moves `target`'s `property` by `step` each frame, `frames` times, and times each frame from
// the change to the swap of the drawn frame.
QList<double> frameTimes(QQuickWindow *window, QObject *target, const char *property, qreal step,
                         int frames);
// Times one frame from `change` (run first) to the swap of the frame drawn after it; a
// negative time when no frame came within a second.
template <typename Change> double timedFrame(QQuickWindow *window, Change change);

void printFrames(const char *what, const QList<double> &times, const Percentiles &reference);

} // namespace zarimok::bench

#include "FrameTimes.inl"
