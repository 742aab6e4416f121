/*
 * Tests the packaged assets from three sides: the table by key, the lookup by request path, and
 * the media type chosen from a key and its bytes. The table is held to an exact set of keys and,
 * byte for byte, to the source files, so other tests can use AssetTable::read as the reference for
 * what openAsset and lookupResource deliver. Table-driven tests take their rows from the function
 * of the same name ending in _data. The comparison with the source files needs ZARIMOK_SOURCE_DIR
 * in the environment.
 */
#include "AssetKeys.h"
#include "AssetTable.h"
#include "ResourceLookup.h"

#include <QFile>
#include <QIODevice>
#include <QTest>
#include <memory>

using namespace zarimok;
using namespace Qt::StringLiterals;

// The packaged table, the lookup by request path and the media types.
class ResourceLookupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tableHoldsExactlyTheFiveResources()
    {
        QStringList expected{kLogoAsset.toString(), kJoinClipAsset.toString(),
                             kKarakopekClipAsset.toString(), kZirvedekClipAsset.toString(),
                             kSaat2ClipAsset.toString()};
        QStringList keys = AssetTable::keys();
        // Sorting both lists makes the table's own order irrelevant, while a missing, extra or
        // repeated key still fails.
        expected.sort();
        keys.sort();
        QCOMPARE(keys, expected);
    }

    void packedBytesMatchSourceFiles_data()
    {
        QTest::addColumn<QString>("key");
        // The rows come from the table itself, so a newly packaged asset is compared with its
        // source without a change here.
        for (const QString &key : AssetTable::keys())
            QTest::newRow(qPrintable(key)) << key;
    }

    void packedBytesMatchSourceFiles()
    {
        QFETCH(QString, key);
        // Keys start with a slash, so folder and key join without a separator: /src and
        // /assets/a.mp4 give /src/assets/a.mp4.
        QFile source(qEnvironmentVariable("ZARIMOK_SOURCE_DIR") + key);
        QVERIFY2(source.open(QIODevice::ReadOnly), qPrintable(source.fileName()));
        const std::optional<QByteArray> packed = AssetTable::read(key);
        QVERIFY(packed);
        // The sizes go first because QCOMPARE prints both numbers on a mismatch, whereas the check
        // of the contents says only that they differ.
        QCOMPARE(packed->size(), source.size());
        QVERIFY(*packed == source.readAll());
    }

    void unknownKeyReadsNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("missing file") << QStringLiteral("/assets/missing.png");
        // The table takes a key exactly as written. The lookup by request path is more lenient and
        // accepts the same text without its leading slash.
        QTest::newRow("key without leading slash") << QStringLiteral("assets/logo-RZ0u6W-1.png");
        QTest::newRow("key in other case") << QStringLiteral("/assets/LOGO-RZ0u6W-1.png");
        QTest::newRow("empty") << QString();
    }

    void unknownKeyReadsNothing()
    {
        QFETCH(QString, key);
        QVERIFY(!AssetTable::read(key));
        QVERIFY(!AssetTable::contains(key));
        QObject parent;
        QCOMPARE(openAsset(key, &parent), nullptr);
    }

    void assetDeviceReadsPlainBytes()
    {
        // Owns the device, which is therefore not deleted by hand; it goes when the parent leaves
        // scope.
        QObject parent;
        QIODevice *device = openAsset(kJoinClipAsset, &parent);
        QVERIFY(device);
        QCOMPARE(device->parent(), &parent);
        QVERIFY(device->isOpen());
        QVERIFY(!device->isWritable());
        QVERIFY(!device->isSequential()); // media players seek in MP4 files
        QCOMPARE(device->readAll(), *AssetTable::read(kJoinClipAsset));
    }

    void lookupAnswersByPath_data()
    {
        QTest::addColumn<QString>("requestPath");
        QTest::addColumn<QString>("expectedKey"); // empty: not found
        QTest::addColumn<QString>("expectedMediaType");
        // The path as the not-found answer reports it: decoded, with one slash dropped at each
        // end, and index.html in place of an empty path.
        QTest::addColumn<QString>("expectedMissingPath");

        const QString logo = kLogoAsset.toString();
        const QString jpeg = QStringLiteral("image/jpeg");
        const QString mp4 = QStringLiteral("video/mp4");
        const QString index = QStringLiteral("index.html");

        QTest::newRow("logo is JPEG despite .png") << logo << logo << jpeg << QString();
        QTest::newRow("join clip")
            << kJoinClipAsset.toString() << kJoinClipAsset.toString() << mp4 << QString();
        QTest::newRow("karakopek clip")
            << kKarakopekClipAsset.toString() << kKarakopekClipAsset.toString() << mp4 << QString();
        QTest::newRow("zirvedek clip")
            << kZirvedekClipAsset.toString() << kZirvedekClipAsset.toString() << mp4 << QString();
        QTest::newRow("saat2 clip")
            << kSaat2ClipAsset.toString() << kSaat2ClipAsset.toString() << mp4 << QString();
        QTest::newRow("one trailing slash dropped") << logo + u'/' << logo << jpeg << QString();
        QTest::newRow("no leading slash") << logo.mid(1) << logo << jpeg << QString();
        // Both %2D and %2d stand for the hyphen and %2E for the dot, so hex digits must decode in
        // either case.
        QTest::newRow("percent-encoded")
            << QStringLiteral("/assets/logo%2DRZ0u6W%2d1%2Epng") << logo << jpeg << QString();
        QTest::newRow("percent-encoded folder") << QStringLiteral("/%61ssets/zarim-BejvWWH_.mp4")
                                                << kJoinClipAsset.toString() << mp4 << QString();

        // No start document is packaged, so the index fallback finds nothing.
        QTest::newRow("root") << QStringLiteral("/") << QString() << QString() << index;
        QTest::newRow("empty") << QString() << QString() << QString() << index;
        QTest::newRow("index.html")
            << QStringLiteral("/index.html") << QString() << QString() << index;
        QTest::newRow("missing file") << QStringLiteral("/assets/missing.png") << QString()
                                      << QString() << QStringLiteral("assets/missing.png");
        QTest::newRow("no extension") << QStringLiteral("/assets/logo-RZ0u6W-1") << QString()
                                      << QString() << QStringLiteral("assets/logo-RZ0u6W-1");
        // Only one slash is dropped at each end. Here the second trailing one stays in the path
        // and no key matches; in the next row the second leading one does the same.
        QTest::newRow("two trailing slashes")
            << logo + u"//" << QString() << QString() << logo.mid(1) + u'/';
        QTest::newRow("two leading slashes") << u'/' + logo << QString() << QString() << logo;
        // Resolving the two dots would lead to the logo, so the not-found answer proves that the
        // path is matched as written.
        QTest::newRow("dot segments stay literal")
            << QStringLiteral("/assets/../assets/logo-RZ0u6W-1.png") << QString() << QString()
            << QStringLiteral("assets/../assets/logo-RZ0u6W-1.png");
        QTest::newRow("encoded UTF-8")
            << QStringLiteral("/caf%C3%A9") << QString() << QString() << QStringLiteral("café");
        // %FF never occurs in UTF-8 and %C3 lacks its second byte, so each turns into one
        // replacement character.
        QTest::newRow("invalid UTF-8 replaced")
            << QStringLiteral("/assets/%FF%C3.png") << QString() << QString()
            << QStringLiteral("assets/\uFFFD\uFFFD.png");
        // Decoding comes before the slashes are dropped: %2F becomes a slash, then an empty path,
        // then the index.
        QTest::newRow("encoded slash only")
            << QStringLiteral("%2F") << QString() << QString() << index;
    }

    void lookupAnswersByPath()
    {
        QFETCH(QString, requestPath);
        QFETCH(QString, expectedKey);
        QFETCH(QString, expectedMediaType);
        QFETCH(QString, expectedMissingPath);

        const ResourceLookupResult result = lookupResource(requestPath);
        // An empty expected key marks a row that must not be found. The result is a variant, and
        // get_if gives null when it holds the other alternative.
        if (expectedKey.isEmpty()) {
            const auto *missing = std::get_if<ResourceNotFound>(&result);
            QVERIFY2(missing, "expected asset not found");
            QCOMPARE(missing->path, expectedMissingPath);
            QCOMPARE(missing->message(), u"asset not found: " + expectedMissingPath);
            return;
        }
        const auto *resource = std::get_if<Resource>(&result);
        QVERIFY2(resource, "expected a resource");
        QCOMPARE(resource->mediaType, expectedMediaType);
        QVERIFY(resource->bytes == *AssetTable::read(expectedKey));
    }

    void mediaTypeFollowsBytesThenExtension_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");

        // The length is given because the bytes contain zeros; without it the array would end
        // before the first one.
        const QByteArray jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10);
        // The literal is split after \x20 because the f of ftyp is a hex digit and would be read
        // as part of the escape. The 12 bytes are 4 of box size and 8 of text.
        const QByteArray mp4("\x00\x00\x00\x20"
                             "ftypisom",
                             12);
        // Matches neither the JPEG nor the MP4 signature, so in the rows that use it the extension
        // decides.
        const QByteArray text("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
        QTest::newRow("JPEG bytes under .png")
            << QStringLiteral("/a.png") << jpeg << u"image/jpeg"_s;
        QTest::newRow("MP4 bytes without extension")
            << QStringLiteral("/clip") << mp4 << u"video/mp4"_s;
        QTest::newRow("MP4 bytes under .bin") << QStringLiteral("/c.bin") << mp4 << u"video/mp4"_s;
        // In an MP4 file the box size fills the first 4 bytes, so ftyp counts only at offset 4.
        QTest::newRow("ftyp at offset 0 is no MP4")
            << QStringLiteral("/a.txt") << QByteArray("ftypisom") << u"text/plain"_s;
        // The first two bytes of a JPEG are not enough to settle the type, so the extension
        // decides.
        QTest::newRow("two JPEG bytes only")
            << QStringLiteral("/a.png") << QByteArray("\xFF\xD8") << u"image/png"_s;
        QTest::newRow("svg") << QStringLiteral("/favicon.svg") << text << u"image/svg+xml"_s;
        QTest::newRow("html") << QStringLiteral("/index.html") << text << u"text/html"_s;
        QTest::newRow("script in upper case")
            << QStringLiteral("/A.JS") << text << u"text/javascript"_s;
        QTest::newRow("style sheet")
            << QStringLiteral("/assets/index.css") << text << u"text/css"_s;
        QTest::newRow("unknown extension")
            << QStringLiteral("/a.xyz") << text << u"application/octet-stream"_s;
        // The dot belongs to the folder, so b/file must not be taken for an extension.
        QTest::newRow("dot in folder only")
            << QStringLiteral("/a.b/file") << text << u"application/octet-stream"_s;
        QTest::newRow("empty bytes by extension")
            << QStringLiteral("/a.mp4") << QByteArray() << u"video/mp4"_s;
    }

    void mediaTypeFollowsBytesThenExtension()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(mediaTypeOf(key, bytes), expected);
    }
};

QTEST_GUILESS_MAIN(ResourceLookupTest)
#include "tst_resource_lookup.moc"
