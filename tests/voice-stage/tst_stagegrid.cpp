/*
 * Checks which grid stageGridLayout picks for a number of tiles, comparing columns, rows and the
 * flag for a centred last tile in one go. It is a table-driven test of a plain function and needs
 * no window.
 */
#include "stage/StageGridLayout.h"

#include <QTest>

using namespace zarimok;

class TestStageGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gridFitsTileCount_data()
    {
        QTest::addColumn<int>("tiles");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("centerLast");

        // Zero tiles still give a 1 x 1 grid, so neither dimension is ever 0 here.
        QTest::newRow("empty room") << 0 << 1 << 1 << false;
        QTest::newRow("alone") << 1 << 1 << 1 << false;
        QTest::newRow("two side by side") << 2 << 2 << 1 << false;
        QTest::newRow("three: last one centred") << 3 << 2 << 2 << true;
        QTest::newRow("four: two by two") << 4 << 2 << 2 << false;
        // Five tiles also leave one cell of 3 x 2 empty, but only the three-tile row expects
        // centring.
        QTest::newRow("five") << 5 << 3 << 2 << false;
        QTest::newRow("six") << 6 << 3 << 2 << false;
        QTest::newRow("seven") << 7 << 3 << 3 << false;
        QTest::newRow("nine") << 9 << 3 << 3 << false;
        QTest::newRow("ten: four columns") << 10 << 4 << 3 << false;
        QTest::newRow("thirteen: four by four") << 13 << 4 << 4 << false;
    }
    void gridFitsTileCount()
    {
        QFETCH(int, tiles);
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(bool, centerLast);
        QCOMPARE(stageGridLayout(tiles), (StageGrid{cols, rows, centerLast}));
    }
};

// No application object is created.
QTEST_APPLESS_MAIN(TestStageGrid)
#include "tst_stagegrid.moc"
