/*
 * Sorts its own copy of the values, so the caller's list keeps its order.
 */
#include "Percentile.h"

#include <algorithm>
#include <cmath>

namespace zarimok::test {

double percentileOf(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // Five values at p 50 give ceil(2.5) - 1, index 2. At p 0 the result is -1, which the clamp
    // lifts to 0.
    const auto rank = qsizetype(std::ceil(p / 100.0 * double(values.size()))) - 1;
    return values.at(std::clamp<qsizetype>(rank, 0, values.size() - 1));
}

} // namespace zarimok::test
