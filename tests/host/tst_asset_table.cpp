/*
 * Compares the packed asset table with the files it was made from and checks the device that
 * serves an asset to a player. The byte test takes its rows from the table's own keys and reads
 * the same paths below the directory in ZARIMOK_SOURCE_DIR, so that variable must be set for the
 * run. Keys match exactly, including case and leading slash.
 */
#include "AssetKeys.h"
#include "AssetTable.h"

#include <QFile>
#include <QIODevice>
#include <QTest>
#include <memory>

using namespace zarimok;
using namespace Qt::StringLiterals;

// The packaged table: its keys, its bytes and the device a media player reads.
class AssetTableTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tableHoldsExactlyTheFiveResources()
    {
        QStringList expected{kLogoAsset.toString(), kJoinClipAsset.toString(),
                             kKarakopekClipAsset.toString(), kZirvedekClipAsset.toString(),
                             kSaat2ClipAsset.toString()};
        // Both lists are sorted because the table's order does not matter. Comparing lists rather
        // than sets makes a duplicate key fail too.
        QStringList keys = AssetTable::keys();
        expected.sort();
        keys.sort();
        QCOMPARE(keys, expected);
    }

    void packedBytesMatchSourceFiles_data()
    {
        QTest::addColumn<QString>("key");
        for (const QString &key : AssetTable::keys())
            QTest::newRow(qPrintable(key)) << key;
    }

    void packedBytesMatchSourceFiles()
    {
        QFETCH(QString, key);
        // The key brings its own leading slash, so "/src" and "/assets/a.png" join to
        // "/src/assets/a.png".
        QFile source(qEnvironmentVariable("ZARIMOK_SOURCE_DIR") + key);
        QVERIFY2(source.open(QIODevice::ReadOnly), qPrintable(source.fileName()));
        const std::optional<QByteArray> packed = AssetTable::read(key);
        QVERIFY(packed);
        // The size comes first, as a mismatch there prints both numbers; the byte check below
        // gives only pass or fail and keeps file contents out of the log.
        QCOMPARE(packed->size(), source.size());
        QVERIFY(*packed == source.readAll());
    }

    void unknownKeyReadsNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("missing file") << QStringLiteral("/assets/missing.png");
        QTest::newRow("key without leading slash") << QStringLiteral("assets/logo-RZ0u6W-1.png");
        QTest::newRow("key in other case") << QStringLiteral("/assets/LOGO-RZ0u6W-1.png");
        QTest::newRow("empty") << QString();
    }

    void unknownKeyReadsNothing()
    {
        QFETCH(QString, key);
        // All three ways to ask for an asset must agree that the key is unknown.
        QVERIFY(!AssetTable::read(key));
        QVERIFY(!AssetTable::contains(key));
        QObject parent;
        QCOMPARE(openAsset(key, &parent), nullptr);
    }

    void assetDeviceReadsPlainBytes()
    {
        QObject parent;
        QIODevice *device = openAsset(kJoinClipAsset, &parent);
        QVERIFY(device);
        // The parent owns the device, so the test does not delete it.
        QCOMPARE(device->parent(), &parent);
        QVERIFY(device->isOpen());
        QVERIFY(!device->isWritable());
        QVERIFY(!device->isSequential()); // media players seek in MP4 files
        QCOMPARE(device->readAll(), *AssetTable::read(kJoinClipAsset));
    }
};

QTEST_GUILESS_MAIN(AssetTableTest)
#include "tst_asset_table.moc"
