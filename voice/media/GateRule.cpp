#include "media/GateRule.h"

#include <algorithm>
#include <cmath>

namespace zarimok {

double levelDbfs(double rms)
{
    // Digital silence has no logarithm; it sits far below any threshold.
    return 20.0 * std::log10(std::max(rms, 1e-9));
}

} // namespace zarimok
