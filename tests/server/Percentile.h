#pragma once

#include <QList>

namespace zarimok::test {

// The nearest-rank percentile `p` (0-100) of `values`; 0 for none.
double percentileOf(QList<double> values, double p);

} // namespace zarimok::test
