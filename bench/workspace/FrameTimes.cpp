/*
 * Times a window's frames while a property is stepped, then reduces the times to two percentiles
 * and prints them beside a reference run's.
 */
#include "FrameTimes.h"

#include <QtGlobal>
#include <algorithm>

namespace zarimok::bench {

Percentiles percentiles(QList<double> values)
{
    std::sort(values.begin(), values.end());
    if (values.isEmpty())
        return {};
    // Truncates to an index: of 10 sorted values, p50 is index 5 and p99 is 9.9 cut to 9, the
    // largest.
    const auto at = [&](double q) {
        return values.at(qMin(values.size() - 1, qsizetype(q * values.size())));
    };
    return {at(0.5), at(0.99)};
}

QList<double> frameTimes(QQuickWindow *window, QObject *target, const char *property, qreal step,
                         int frames)
{
    QList<double> times;
    for (int i = 0; i < frames; ++i) {
        const double ms = timedFrame(window, [&] {
            // A positive step lowers the property: 100 with step 45 becomes 55.
            target->setProperty(property, target->property(property).toReal() - step);
        });
        // Stopping here keeps the negative marker out of the percentiles; the list is then shorter
        // than `frames`.
        if (ms < 0) {
            qWarning() << "no frame drawn after" << times.size() << "frames";
            break;
        }
        times.append(ms);
    }
    return times;
}

void printFrames(const char *what, const QList<double> &times, const Percentiles &reference)
{
    // An empty list prints as zeros.
    const Percentiles p = percentiles(times);
    qInfo("%-34s p50 %6.2f ms  p99 %6.2f ms  (%lld frames; bare window p50 %.2f, p99 %.2f; "
          "p99 ratio %.1f)",
          what, p.p50, p.p99, qlonglong(times.size()), reference.p50, reference.p99,
          reference.p99 > 0 ? p.p99 / reference.p99 : 0.0);
}

} // namespace zarimok::bench
