#pragma once

#include <QObject>

namespace zarimok {

// The stage's grid for a number of tiles. With `centerLast` the last tile sits alone in
// the last row, centred and one column wide.
struct StageGrid
{
    Q_GADGET
    Q_PROPERTY(int cols MEMBER cols)
    Q_PROPERTY(int rows MEMBER rows)
    Q_PROPERTY(bool centerLast MEMBER centerLast)

public:
    int cols = 1;
    int rows = 1;
    bool centerLast = false;

    friend bool operator==(const StageGrid &, const StageGrid &) = default;
};

StageGrid stageGridLayout(int tileCount);

} // namespace zarimok
