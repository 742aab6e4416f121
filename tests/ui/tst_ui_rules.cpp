/*
 * Checks, row by row, the plain functions that pick an avatar's colour, size its status dot and
 * change the case of letters. Qt Test calls the slot ending in _data first to fill a table, then
 * runs its partner once per row, where QFETCH reads the columns by name. No window is opened, and
 * the one piece of shared state is the default locale, which the last test changes and puts back.
 */
#include "AvatarRules.h"
#include "TextCase.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace zarimok;

class UiRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void avatarColorFollowsFirstUnitOfEachCharacter_data();
    void avatarColorFollowsFirstUnitOfEachCharacter();
    void statusDotRoundsToNearestPixel_data();
    void statusDotRoundsToNearestPixel();
    void turkishCapitalsDotTheI_data();
    void turkishCapitalsDotTheI();
    void programLettersIgnoreTheLocale_data();
    void programLettersIgnoreTheLocale();
};

// The expected colours fit a sum of UTF-16 units taken modulo seven: "abc" gives 97 + 98 + 99 =
// 294, remainder 0, and "a" gives 97, remainder 6.
void UiRulesTest::avatarColorFollowsFirstUnitOfEachCharacter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("color");

    const QString grin = u"\U0001F600"_s; // high surrogate 0xD83D, low 0xDE00
    QTest::newRow("abc sums to a multiple of seven") << u"abc"_s << u"#5865f2"_s;
    QTest::newRow("a") << u"a"_s << u"#9b59b6"_s;
    QTest::newRow("empty name") << QString() << u"#5865f2"_s;
    QTest::newRow("Turkish letter") << u"Ayşe"_s << u"#23a559"_s;
    QTest::newRow("Zeynep") << u"Zeynep"_s << u"#e67e22"_s;
    // Only the high surrogate counts: adding both halves or the code point differs.
    QTest::newRow("character above U+FFFF") << grin << u"#23a559"_s;
    // 0xD83D leaves 1 and "a" leaves 6, together 7 and so remainder 0; counting the low half too
    // would add another 6.
    QTest::newRow("low half skipped before the next letter") << grin + u"a"_s << u"#5865f2"_s;
    QTest::newRow("lone high surrogate at the end") << u"a"_s + QChar(0xD83D) << u"#5865f2"_s;
    QTest::newRow("lone low surrogate counts itself") << QString(QChar(0xDE00)) << u"#9b59b6"_s;
}

void UiRulesTest::avatarColorFollowsFirstUnitOfEachCharacter()
{
    QFETCH(QString, name);
    QFETCH(QString, color);
    QCOMPARE(avatarColor(name).name(), color);
}

// The diameters are 0.44 of the avatar size, rounded: 24 gives 10.56 and so 11, 96 gives 42.24 and
// so 42.
void UiRulesTest::statusDotRoundsToNearestPixel_data()
{
    QTest::addColumn<qreal>("avatarSize");
    QTest::addColumn<int>("diameter");

    QTest::newRow("member list 32") << 32.0 << 14;
    QTest::newRow("roster 24 rounds up") << 24.0 << 11;
    QTest::newRow("account tab 48") << 48.0 << 21;
    QTest::newRow("share viewer 36 rounds up") << 36.0 << 16;
    QTest::newRow("stage tile 96") << 96.0 << 42;
    QTest::newRow("exact half rounds up") << 12.5 / 0.44 << 13;
}

void UiRulesTest::statusDotRoundsToNearestPixel()
{
    QFETCH(qreal, avatarSize);
    QFETCH(int, diameter);
    QCOMPARE(avatarDotDiameter(avatarSize), diameter);
}

void UiRulesTest::turkishCapitalsDotTheI_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("upper");

    QTest::newRow("section title") << u"Metin kanalları"_s << u"METİN KANALLARI"_s;
    QTest::newRow("dotless i stays dotless") << u"ılık"_s << u"ILIK"_s;
    QTest::newRow("dotted i") << u"istanbul"_s << u"İSTANBUL"_s;
    QTest::newRow("other Turkish letters") << u"çağ şöyle ü"_s << u"ÇAĞ ŞÖYLE Ü"_s;
}

void UiRulesTest::turkishCapitalsDotTheI()
{
    QFETCH(QString, text);
    QFETCH(QString, upper);
    QCOMPARE(turkishUpper(text), upper);
}

void UiRulesTest::programLettersIgnoreTheLocale_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("upper");

    QTest::newRow("dotless i") << u"ılık"_s << u"I"_s << u"ILIK"_s;
    QTest::newRow("dotted i loses its dot") << u"istanbul"_s << u"I"_s << u"ISTANBUL"_s;
    QTest::newRow("invite code") << u"abcd2345"_s << u"A"_s << u"ABCD2345"_s;
    QTest::newRow("empty name") << QString() << QString() << QString();
    QTest::newRow("letter with cedilla") << u"çay"_s << u"Ç"_s << u"ÇAY"_s;
    // This letter takes two UTF-16 units, so the first QChar alone would be half a surrogate pair.
    QTest::newRow("character above U+FFFF stays whole")
        << u"\U0001F600x"_s << u"\U0001F600"_s << u"\U0001F600X"_s;
    QTest::newRow("letter that upper-cases to two") << u"ßtr"_s << u"SS"_s << u"SSTR"_s;
}

void UiRulesTest::programLettersIgnoreTheLocale()
{
    QFETCH(QString, name);
    QFETCH(QString, letter);
    QFETCH(QString, upper);

    // The machine's locale must not leak into letters the program makes.
    const QLocale previous;
    // Turkish rules turn i into İ, so a result that followed the locale would show. The
    // comparisons wait until the old default is back, because a failing QCOMPARE leaves the
    // function at once and would carry Turkish into later rows.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const QString madeLetter = initialLetter(name);
    const QString madeUpper = invariantUpper(name);
    QLocale::setDefault(previous);

    QCOMPARE(madeLetter, letter);
    QCOMPARE(madeUpper, upper);
}

QTEST_GUILESS_MAIN(UiRulesTest)
#include "tst_ui_rules.moc"
