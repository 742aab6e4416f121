/*
 * Uses fixed grids up to nine tiles, then four columns with as many rows as needed; zero tiles
 * count as one.
 */
#include "stage/StageGridLayout.h"

namespace zarimok {

StageGrid stageGridLayout(int tileCount)
{
    if (tileCount <= 1)
        return {1, 1, false};
    if (tileCount == 2)
        return {2, 1, false};
    if (tileCount <= 4)
        return {2, 2, tileCount == 3};
    if (tileCount <= 6)
        return {3, 2, false};
    if (tileCount <= 9)
        return {3, 3, false};
    // Rounds up: 10 tiles give 13 / 4 = 3 rows.
    return {4, (tileCount + 3) / 4, false};
}

} // namespace zarimok
