// How message content becomes what the timeline draws: links made from escaped plain text,
// whatever a hostile message holds, and the cut of over-long content.
#include "MessageText.h"
#include "TimelineText.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace Qt::StringLiterals;
using namespace zarimok;

namespace {

// What a rich-text view of `html` shows, and the addresses of its anchors in order.
struct Drawn
{
    QString text;
    QStringList anchors;
    QStringList anchorTexts;
};

// Reads the markup as Qt's rich text does, so the tests judge what would be drawn and not the
// string that linked() built. toPlainText gives line separators back as "\n" and non-breaking
// spaces as plain ones, so the result can be compared with what was typed.
Drawn draw(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    Drawn drawn;
    drawn.text = document.toPlainText();
    // A fragment is a run of characters sharing one format, so an anchor in a single format gives
    // one entry. Formatting that changed inside a link would split it into several, and the lists
    // would no longer match.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isAnchor()) {
                // The address comes back as the HTML parser decoded it: "&amp;" in the markup
                // reads here as "&".
                drawn.anchors.append(fragment.charFormat().anchorHref());
                drawn.anchorTexts.append(fragment.text());
            }
        }
    }
    return drawn;
}

// Stands in for the system's handler of web links: records what it was asked to open.
class LinkRecorder : public QObject
{
    Q_OBJECT

public:
    // In the order received. A new recorder is made for each row, so the count starts at zero.
    QList<QUrl> opened;

public Q_SLOTS:
    // QDesktopServices finds this by the name "open" through the meta-object, so it must remain a
    // slot taking a QUrl. After a rename the code would still compile, but nothing would be
    // recorded.
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

class MessageTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hostileTextStaysTextAndOnlyWebLinksLink_data();
    void hostileTextStaysTextAndOnlyWebLinksLink();
    void overLongContentIsCutAtTheLimit_data();
    void overLongContentIsCutAtTheLimit();
    void onlyWebLinksReachTheSystemHandler_data();
    void onlyWebLinksReachTheSystemHandler();
};

// Each row gives the typed content, the addresses expected in the anchors and the text those
// anchors show. Addresses and texts are separate columns because an address may be normalised
// while its text must stay as typed.
void MessageTextTest::hostileTextStaysTextAndOnlyWebLinksLink_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("anchors");
    QTest::addColumn<QStringList>("anchorTexts");
    const QStringList none;
    QTest::newRow("plain") << u"merhaba dünya"_s << none << none;
    QTest::newRow("markup around a link") << u"<b>kalın</b> https://ornek.com/a?b=1&c=2 <i>"_s
                                          << QStringList{u"https://ornek.com/a?b=1&c=2"_s}
                                          << QStringList{u"https://ornek.com/a?b=1&c=2"_s};
    QTest::newRow("anchor written in the text")
        << u"<a href=\"javascript:alert(1)\">tıkla</a>"_s << none << none;
    // The typed tag draws as text, quotes and all. Only the address inside it becomes a link,
    // ending before the closing quote, and "iyi.com" gets none because it has no scheme.
    QTest::newRow("anchor with a web address written in the text")
        << u"<a href=\"https://kotu.com\">iyi.com</a>"_s << QStringList{u"https://kotu.com"_s}
        << QStringList{u"https://kotu.com"_s};
    QTest::newRow("javascript scheme") << u"javascript:alert(document.cookie)"_s << none << none;
    QTest::newRow("data scheme") << u"data:text/html,<script>alert(1)</script>"_s << none << none;
    QTest::newRow("file and ftp") << u"file:///etc/passwd ftp://ornek.com"_s << none << none;
    QTest::newRow("quote breaking out of the address")
        << u"https://ornek.com/\"onmouseover=\"alert(1)"_s << QStringList{u"https://ornek.com/"_s}
        << QStringList{u"https://ornek.com/"_s};
    QTest::newRow("single quote and backtick")
        << u"https://ornek.com/x'y`z"_s << QStringList{u"https://ornek.com/x"_s}
        << QStringList{u"https://ornek.com/x"_s};
    QTest::newRow("tag glued to the address")
        << u"https://ornek.com<script>alert(1)</script>"_s << QStringList{u"https://ornek.com"_s}
        << QStringList{u"https://ornek.com"_s};
    // Text that already looks escaped must be escaped again. Otherwise "&amp;" would be drawn as
    // "&" and the comparison with the typed content would fail.
    QTest::newRow("entities") << u"&amp; &lt;b&gt; &#x3C;i&#62; &nbsp;"_s << none << none;
    QTest::newRow("scheme without host") << u"http:// ve https:///yol"_s << none << none;
    // Scheme and host are lowered in the address, while the path keeps its case: "/Yol" stays
    // "/Yol". The text shows the capitals as typed.
    QTest::newRow("capital scheme")
        << u"HTTPS://Ornek.COM/Yol"_s << QStringList{u"https://ornek.com/Yol"_s}
        << QStringList{u"HTTPS://Ornek.COM/Yol"_s};
    QTest::newRow("sentence punctuation after links")
        << u"bak: https://a.com/x. ya da (http://b.com/y), tamam mı?"_s
        << QStringList{u"https://a.com/x"_s, u"http://b.com/y"_s}
        << QStringList{u"https://a.com/x"_s, u"http://b.com/y"_s};
    // The host turns into its ASCII form, and path and query into percent-encoded UTF-8: "ğ" is
    // the bytes C4 9F, hence "%C4%9F".
    QTest::newRow("unicode host and path")
        << u"https://örnek.com/ğüş?ç=ı"_s
        << QStringList{u"https://xn--rnek-4qa.com/%C4%9F%C3%BC%C5%9F?%C3%A7=%C4%B1"_s}
        << QStringList{u"https://örnek.com/ğüş?ç=ı"_s};
    QTest::newRow("direction override and emoji")
        << u"\u202Emoc.live https://ornek.com/😀"_s
        << QStringList{u"https://ornek.com/%F0%9F%98%80"_s}
        << QStringList{u"https://ornek.com/😀"_s};
    // HTML folds line breaks and runs of spaces into one space, so this row passes only if
    // linked() keeps them explicitly.
    QTest::newRow("line breaks and runs of spaces")
        << u"satır bir\n    https://ornek.com\n\nson   satır"_s
        << QStringList{u"https://ornek.com"_s} << QStringList{u"https://ornek.com"_s};
}

// Checks hasLinks and linked against the same row, so the two cannot disagree on whether a content
// holds a link.
void MessageTextTest::hostileTextStaysTextAndOnlyWebLinksLink()
{
    QFETCH(QString, content);
    QFETCH(QStringList, anchors);
    QFETCH(QStringList, anchorTexts);
    QCOMPARE(messagetext::hasLinks(content), !anchors.isEmpty());
    const Drawn drawn = draw(messagetext::linked(content));
    // Every character shows as typed, nothing more and nothing less.
    QCOMPARE(drawn.text, content);
    QCOMPARE(drawn.anchors, anchors);
    QCOMPARE(drawn.anchorTexts, anchorTexts);
}

// The limit is 4000 characters, counted as code points and not as UTF-16 units. The ellipsis is
// added on top of it: 4001 letters come out as 4000 letters and "…", while exactly 4000 come out
// unchanged.
void MessageTextTest::overLongContentIsCutAtTheLimit_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("shown");
    const QString emoji = u"😀"_s;
    QTest::newRow("4000 characters stay whole") << QString(4000, u'ş') << QString(4000, u'ş');
    QTest::newRow("4001 characters") << QString(4001, u'ş') << QString(4000, u'ş') + u'…';
    QTest::newRow("4000 emoji are 8000 units and stay whole")
        << emoji.repeated(4000) << emoji.repeated(4000);
    // Each emoji is a surrogate pair. 4001 of them are 8002 units, and the cut must fall after
    // unit 8000, between two pairs, so that no half character is left before the ellipsis.
    QTest::newRow("an emoji is never split") << emoji.repeated(4001) << emoji.repeated(4000) + u'…';
    // 1 << 20 is 1,048,576 letters without a line break, so the cut cannot depend on finding one.
    QTest::newRow("one megabyte line") << QString(1 << 20, u'a') << QString(4000, u'a') + u'…';
}

void MessageTextTest::overLongContentIsCutAtTheLimit()
{
    QFETCH(QString, content);
    QFETCH(QString, shown);
    QCOMPARE(messagetext::shown(content), shown);
}

void MessageTextTest::onlyWebLinksReachTheSystemHandler_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << u"https://ornek.com/a?b=1"_s << true;
    QTest::newRow("http") << u"http://ornek.com/"_s << true;
    QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
    QTest::newRow("mailto, which the host could open") << u"mailto:a@ornek.com"_s << false;
    QTest::newRow("file") << u"file:///etc/passwd"_s << false;
    // A link with a raw space is refused as it stands, not encoded and then opened.
    QTest::newRow("space inside") << u"https://ornek.com/a b"_s << false;
}

void MessageTextTest::onlyWebLinksReachTheSystemHandler()
{
    QFETCH(QString, link);
    QFETCH(bool, opened);
    LinkRecorder recorder;
    // Handlers are registered for the refused schemes too, so a link let through by mistake is
    // recorded here instead of starting a program on the machine running the test.
    for (const char *scheme : {"http", "https", "mailto", "file", "javascript"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
    TimelineText text;
    QCOMPARE(text.openLink(link), opened);
    // The return value alone is not enough: this also catches a link that was reported as refused
    // and opened all the same.
    QCOMPARE(recorder.opened.size(), opened ? 1 : 0);
    // The accepted rows are written fully encoded, so the address handed over must equal the link
    // character for character.
    if (opened)
        QCOMPARE(recorder.opened.first().toString(QUrl::FullyEncoded), link);
    // Handlers are registered for the whole process while the recorder lives only for this row, so
    // they are removed before it goes.
    for (const char *scheme : {"http", "https", "mailto", "file", "javascript"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

QTEST_MAIN(MessageTextTest)
#include "tst_message_text.moc"
