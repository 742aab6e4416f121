/*
 * Checks which links the program passes to the desktop and what it opens to reveal a saved file.
 * Before the first test, handlers are registered with QDesktopServices for a list of schemes, so
 * an opened URL lands in the catcher's list instead of a browser or file manager. The tests call
 * the opener, then compare its return value and that list. The list is shared, so it is emptied
 * before every test function and data row.
 */
#include "LinkOpener.h"
#include "QueuedWork.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace zarimok;
using namespace Qt::StringLiterals;

// Stands in for the system's handlers: records every URL the program hands on.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // URLs in order of arrival, so a test can check both how many came and which one.
    QList<QUrl> opened;

public Q_SLOTS:
    // Must stay an invokable slot taking one QUrl: QDesktopServices finds it by the name given as
    // a string at registration.
    void open(const QUrl &url) { opened.append(url); }
};

class LinkOpenerTest : public QObject
{
    Q_OBJECT

private:
    UrlCatcher m_catcher;
    // Holds the refused schemes too. Without a handler for "file" or "ftp", a link let through by
    // mistake would go to the real system and the list would stay empty, so the test would pass.
    const QStringList m_schemes{u"http"_s,       u"https"_s, u"mailto"_s, u"tel"_s,    u"file"_s,
                                u"javascript"_s, u"ftp"_s,   u"data"_s,   u"zarimok"_s};

private Q_SLOTS:
    void initTestCase()
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, &m_catcher, "open");
    }

    // Handlers are registered for the whole process, so they are withdrawn while the catcher they
    // point to still exists.
    void cleanupTestCase()
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    void init() { m_catcher.opened.clear(); }

    void onlyWebMailAndPhoneLinksOpen_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");

        QTest::newRow("http") << u"http://example.com"_s << true;
        QTest::newRow("https with path and query") << u"https://example.com/a?b=c#d"_s << true;
        QTest::newRow("scheme in upper case") << u"HTTPS://Example.com"_s << true;
        QTest::newRow("mailto") << u"mailto:someone@example.com"_s << true;
        QTest::newRow("mailto in mixed case") << u"MailTo:someone@example.com"_s << true;
        QTest::newRow("tel") << u"tel:+905551112233"_s << true;

        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("data") << u"data:text/html,hi"_s << false;
        QTest::newRow("ftp") << u"ftp://example.com"_s << false;
        QTest::newRow("custom scheme") << u"zarimok://join/abc"_s << false;
        // Parses as scheme "http" with the path "example.com" and no host, so the right scheme
        // alone is not enough.
        QTest::newRow("http without slashes") << u"http:example.com"_s << false;
        QTest::newRow("https without host") << u"https://"_s << false;
        QTest::newRow("leading blank") << u" https://example.com"_s << false;
        QTest::newRow("blank inside") << u"https://exa mple.com"_s << false;
        // Without a colon this is a relative path named "mailto", not a scheme.
        QTest::newRow("scheme name only") << u"mailto"_s << false;
        QTest::newRow("relative path") << u"/tmp/x"_s << false;
        QTest::newRow("empty") << QString() << false;
    }

    void onlyWebMailAndPhoneLinksOpen()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);

        QCOMPARE(isOpenableLink(url), allowed);
        LinkOpener opener;
        // The list is read straight after the call with no event loop in between, so an allowed
        // link has to be handed on before openLink returns.
        QCOMPARE(opener.openLink(url), allowed);
        if (allowed) {
            QCOMPARE(m_catcher.opened.size(), 1);
            QCOMPARE(m_catcher.opened.first(), QUrl(url));
        } else {
            QVERIFY(m_catcher.opened.isEmpty());
        }
    }

    void missingItemIsNotRevealed()
    {
        LinkOpener opener;
        QTemporaryDir dir;
        // The folder exists and the file does not, which shows that a missing item does not fall
        // back to its folder.
        QVERIFY(!opener.revealItem(dir.filePath(u"missing.txt"_s)));
        QVERIFY(!opener.revealItem(QString()));
        // An opening would be queued: once queued work has run, none came.
        QVERIFY(zarimok::test::waitForQueuedWork());
        QVERIFY(m_catcher.opened.isEmpty());
    }

    // Without a file manager on the session bus the item's folder opens.
    void revealedItemFallsBackToItsFolder_data()
    {
        QTest::addColumn<bool>("asUrl");
        QTest::newRow("local path") << false;
        QTest::newRow("file URL") << true;
    }

    void revealedItemFallsBackToItsFolder()
    {
        QFETCH(bool, asUrl);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"saved.txt"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An empty file is enough, since the item only has to exist on disk.
        file.close();

        LinkOpener opener;
        QVERIFY(opener.revealItem(asUrl ? QUrl::fromLocalFile(path).toString() : path));
        // Retried while events run, because the opening is queued and the list is still empty when
        // revealItem returns.
        QTRY_COMPARE(m_catcher.opened.size(), 1);
        QCOMPARE(m_catcher.opened.first(), QUrl::fromLocalFile(dir.path()));
    }
};

QTEST_MAIN(LinkOpenerTest)
#include "tst_link_opener.moc"
