// Which texts mention a user, and the window title that counts what waits.
#include "MentionText.h"

#include <QTest>

using namespace zarimok;
using namespace Qt::StringLiterals;

class MentionTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mentionsUser_data();
    void mentionsUser();
    void attentionTitle_data();
    void attentionTitle();
};

void MentionTextTest::mentionsUser_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("mentioned");
    QTest::newRow("alone") << u"@ali"_s << true;
    QTest::newRow("at the start of a sentence") << u"@ali bak"_s << true;
    QTest::newRow("after a word") << u"selam @ali"_s << true;
    QTest::newRow("before punctuation") << u"selam @ali, nasılsın?"_s << true;
    QTest::newRow("another case") << u"@ALİ değil, @ALI"_s << true;
    QTest::newRow("on a later line") << u"birinci satır\n@ali"_s << true;
    QTest::newRow("a longer name") << u"@alice"_s << false;
    QTest::newRow("a name with a digit after") << u"@ali2"_s << false;
    QTest::newRow("inside an address") << u"posta@ali"_s << false;
    QTest::newRow("a longer name, then his") << u"@alice ve @ali"_s << true;
    QTest::newRow("no at sign") << u"ali"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void MentionTextTest::mentionsUser()
{
    QFETCH(QString, content);
    QFETCH(bool, mentioned);
    QCOMPARE(zarimok::mentionsUser(content, u"ali"_s), mentioned);
}

void MentionTextTest::attentionTitle_data()
{
    QTest::addColumn<int>("waiting");
    QTest::addColumn<QString>("title");
    QTest::newRow("nothing") << 0 << u"Zarimok"_s;
    QTest::newRow("one") << 1 << u"(1) Zarimok"_s;
    QTest::newRow("twelve") << 12 << u"(12) Zarimok"_s;
}

void MentionTextTest::attentionTitle()
{
    QFETCH(int, waiting);
    QFETCH(QString, title);
    QCOMPARE(zarimok::attentionTitle(waiting), title);
}

QTEST_APPLESS_MAIN(MentionTextTest)
#include "tst_mention_text.moc"
