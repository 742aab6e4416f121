/*
 * Passes once a Qt Test program can be built, linked and started.
 */
#include <QTest>

class SmokeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void buildRuns() { QVERIFY(true); }
};

QTEST_GUILESS_MAIN(SmokeTest)
#include "tst_smoke.moc"
