// Which texts mention a user, and the window title that counts what waits.
#include "MentionCompleter.h"
#include "MentionText.h"

#include <QTest>

using namespace zarimok;
using namespace Qt::StringLiterals;

// Checks the text rules alone, with no server and no event loop. The _data slots fill the tables,
// and Qt Test runs the slot of the same name once for each row.
class MentionTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mentionsUser_data();
    void mentionsUser();
    void attentionTitle_data();
    void attentionTitle();
    void completerOffersNamesForTheLettersBeforeTheCursor_data();
    void completerOffersNamesForTheLettersBeforeTheCursor();
    void acceptedNameReplacesTheLetters();
    void highlightGoesRoundAndEscapeWaitsForTheNextEdit();
};

namespace {

// Neither sorted nor in one case, so the expected lists show that the completer sorts them and
// ignores case: ali, Ali_Can, Alper, ayşe.
const QStringList members{u"Zeynep"_s, u"ali"_s, u"Alper"_s, u"ayşe"_s, u"Ali_Can"_s};

// Reads the names through the model's role, in row order, as a view would get them.
QStringList offered(const MentionCompleter &completer)
{
    QStringList names;
    for (int row = 0; row < completer.rowCount(); ++row)
        names.append(completer.index(row).data(MentionCompleter::UsernameRole).toString());
    return names;
}

} // namespace

void MentionTextTest::mentionsUser_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("mentioned");
    QTest::newRow("alone") << u"@ali"_s << true;
    QTest::newRow("at the start of a sentence") << u"@ali bak"_s << true;
    QTest::newRow("after a word") << u"selam @ali"_s << true;
    QTest::newRow("before punctuation") << u"selam @ali, nasılsın?"_s << true;
    // One matching name is enough for true, whichever of the two upper-case forms it is.
    QTest::newRow("another case") << u"@ALİ değil, @ALI"_s << true;
    QTest::newRow("on a later line") << u"birinci satır\n@ali"_s << true;
    // A letter or digit right after the name makes it a longer one, so "@alice" and "@ali2" are
    // other users.
    QTest::newRow("a longer name") << u"@alice"_s << false;
    QTest::newRow("a name with a digit after") << u"@ali2"_s << false;
    // A letter right before the at sign makes it part of an address.
    QTest::newRow("inside an address") << u"posta@ali"_s << false;
    // The search must go on after a name that doesn't fit, not stop at the first at sign.
    QTest::newRow("a longer name, then his") << u"@alice ve @ali"_s << true;
    QTest::newRow("no at sign") << u"ali"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void MentionTextTest::mentionsUser()
{
    QFETCH(QString, content);
    QFETCH(bool, mentioned);
    // The namespace is needed: inside the class the plain name would find the test slot instead.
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

void MentionTextTest::completerOffersNamesForTheLettersBeforeTheCursor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QStringList>("names");
    // The cursor is the number of characters before it: 3 stands behind "@al".
    QTest::newRow("letters at the start")
        << u"@al"_s << 3 << QStringList{u"ali"_s, u"Ali_Can"_s, u"Alper"_s};
    // "selam " has 6 characters and "@AY" 3, so 9 is the end of the text.
    QTest::newRow("other case") << u"selam @AY"_s << 9 << QStringList{u"ayşe"_s};
    // Only "al" lies before the cursor. The "per" behind it doesn't narrow the names, so all three
    // are offered.
    QTest::newRow("cursor inside the letters")
        << u"@alper"_s << 3 << QStringList{u"ali"_s, u"Ali_Can"_s, u"Alper"_s};
    QTest::newRow("a name too far") << u"@ali_c"_s << 6 << QStringList{u"Ali_Can"_s};
    QTest::newRow("no letters yet") << u"@"_s << 1 << QStringList{};
    QTest::newRow("no member with them") << u"@q"_s << 2 << QStringList{};
    QTest::newRow("inside an address") << u"posta@al"_s << 8 << QStringList{};
    QTest::newRow("after a space") << u"@al "_s << 4 << QStringList{};
    // The name nearest to the cursor counts, not the first one in the text.
    QTest::newRow("a second name") << u"@ali @z"_s << 7 << QStringList{u"Zeynep"_s};
}

void MentionTextTest::completerOffersNamesForTheLettersBeforeTheCursor()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QStringList, names);
    MentionCompleter completer([] { return members; });
    completer.update(text, cursor);
    QCOMPARE(offered(completer), names);
    // The completer is active exactly when it has a name to offer.
    QCOMPARE(completer.active(), !names.isEmpty());
}

void MentionTextTest::acceptedNameReplacesTheLetters()
{
    MentionCompleter completer([] { return members; });
    // 10 stands right behind "@alp": 6 characters of "selam " and 4 more.
    completer.update(u"selam @alp nasılsın"_s, 10);
    QCOMPARE(offered(completer), QStringList{u"Alper"_s});
    // The accepted name brings a space of its own and the one already in the text stays, hence
    // two.
    QCOMPARE(completer.accept(), u"selam @Alper  nasılsın"_s);
    // Behind the added space: 6 for "selam ", 6 for "@Alper" and 1 for the space.
    QCOMPARE(completer.acceptedCursor(), 13);
    QVERIFY(!completer.active());
    // Nothing offered: the text stays as it is.
    QCOMPARE(completer.accept(), u"selam @Alper  nasılsın"_s);
}

void MentionTextTest::highlightGoesRoundAndEscapeWaitsForTheNextEdit()
{
    MentionCompleter completer([] { return members; });
    completer.update(u"@a"_s, 2);
    // All members but Zeynep begin with an a.
    QCOMPARE(completer.rowCount(), 4);
    QCOMPARE(completer.highlighted(), 0);
    // One step up from row 0 ends at row 3, the last of four, and one step down from there returns
    // to 0.
    completer.moveHighlight(-1);
    QCOMPARE(completer.highlighted(), 3);
    QVERIFY(completer.index(3).data(MentionCompleter::HighlightedRole).toBool());
    completer.moveHighlight(1);
    QCOMPARE(completer.highlighted(), 0);
    completer.moveHighlight(1);
    // Row 1 in the sorted order is Ali_Can; the small a typed before gives way to the member's own
    // spelling.
    QCOMPARE(completer.acceptAt(completer.highlighted()), u"@Ali_Can "_s);

    completer.update(u"@a"_s, 2);
    completer.dismiss();
    QVERIFY(!completer.active());
    // The same text and cursor again are no edit, so the dismissed list stays closed. The added
    // letter below opens it.
    completer.update(u"@a"_s, 2);
    QVERIFY(!completer.active());
    completer.update(u"@al"_s, 3);
    QVERIFY(completer.active());
}

// Plain text functions and a model need no application object.
QTEST_APPLESS_MAIN(MentionTextTest)
#include "tst_mention_text.moc"
