/*
 * Checks two string functions: isValidEmailAddress(), which accepts or rejects an address, and
 * normalizedEmail(), which cleans up what a user typed or pasted. Each test is a pair: the _data
 * function fills a table, and QTest runs its partner once per row, fetching the values by column
 * name. The two functions are tested apart, so the validator sees each address exactly as written,
 * with no trimming first.
 */
#include "EmailAddress.h"

#include <QTest>

using namespace zarimok;
using namespace Qt::StringLiterals;

class EmailAddressTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void acceptsOnlyWellFormedAddresses_data();
    void acceptsOnlyWellFormedAddresses();
    void typedEmailIsTrimmedAndJoined_data();
    void typedEmailIsTrimmedAndJoined();
};

void EmailAddressTest::acceptsOnlyWellFormedAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");

    // The two sides of the length limit for a domain label: 63 characters must pass and 64 must
    // fail.
    const QString label63(63, u'a');
    const QString label64(64, u'a');

    // Local part: dots and atext only.
    QTest::newRow("plain") << u"ayse@example.com"_s << true;
    QTest::newRow("every atext special") << u"!#$%&'*+-/=?^_`{|}~@example.com"_s << true;
    // Looser than the mail standard's dot-atom form, which allows no leading, trailing or doubled
    // dots. Tightening the validator would break this row.
    QTest::newRow("dots anywhere in the local part") << u".a..b.@example.com"_s << true;
    QTest::newRow("digits and capitals") << u"Ali.Veli99@EXAMPLE.COM"_s << true;
    QTest::newRow("empty local part") << u"@example.com"_s << false;
    QTest::newRow("space in the local part") << u"ay se@example.com"_s << false;
    QTest::newRow("quote in the local part") << u"a\"b@example.com"_s << false;
    QTest::newRow("parenthesis in the local part") << u"a(b)@example.com"_s << false;
    QTest::newRow("comma in the local part") << u"a,b@example.com"_s << false;
    QTest::newRow("non-ASCII letter in the local part") << u"ayşe@example.com"_s << false;
    QTest::newRow("no at sign") << u"ayse.example.com"_s << false;
    // An "@" is allowed in neither part, so the address fails whichever of the two is taken as the
    // separator.
    QTest::newRow("two at signs") << u"a@b@example.com"_s << false;

    // Domain: dot-joined labels of 1 to 63 letters, digits and inner hyphens.
    QTest::newRow("single label domain") << u"a@localhost"_s << true;
    QTest::newRow("one-letter labels") << u"a@b.c"_s << true;
    QTest::newRow("inner hyphen") << u"a@my-host.example"_s << true;
    // The last label needs no letters, so a domain that looks like a number passes.
    QTest::newRow("digits only label") << u"a@123.45"_s << true;
    QTest::newRow("63-letter label") << (u"a@"_s + label63 + u".com"_s) << true;
    QTest::newRow("64-letter label") << (u"a@"_s + label64 + u".com"_s) << false;
    QTest::newRow("empty domain") << u"a@"_s << false;
    QTest::newRow("leading dot in domain") << u"a@.example.com"_s << false;
    QTest::newRow("trailing dot in domain") << u"a@example.com."_s << false;
    QTest::newRow("empty label between dots") << u"a@example..com"_s << false;
    QTest::newRow("leading hyphen in a label") << u"a@-host.com"_s << false;
    QTest::newRow("trailing hyphen in a label") << u"a@host-.com"_s << false;
    QTest::newRow("underscore in domain") << u"a@my_host.com"_s << false;
    QTest::newRow("non-ASCII domain") << u"a@örnek.com"_s << false;
    QTest::newRow("space in domain") << u"a@exa mple.com"_s << false;
    QTest::newRow("bracketed address literal") << u"a@[127.0.0.1]"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void EmailAddressTest::acceptsOnlyWellFormedAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    QCOMPARE(isValidEmailAddress(address), valid);
}

void EmailAddressTest::typedEmailIsTrimmedAndJoined_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");

    QTest::newRow("as typed") << u"ayse@example.com"_s << u"ayse@example.com"_s;
    QTest::newRow("surrounding spaces and tabs")
        << u" \tayse@example.com  "_s << u"ayse@example.com"_s;
    // The break in the middle is removed and not replaced by a space, so "exam" and "ple.com" join
    // into "example.com".
    QTest::newRow("pasted line breaks inside")
        << u"ayse@exam\r\nple.com\n"_s << u"ayse@example.com"_s;
    // Nothing is left after trimming. QString compares null and empty as equal, so either result
    // passes.
    QTest::newRow("only white space") << u" \n "_s << QString();
}

void EmailAddressTest::typedEmailIsTrimmedAndJoined()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    QCOMPARE(normalizedEmail(typed), sent);
}

// Runs without an application object, since the tests need no event loop or window.
QTEST_APPLESS_MAIN(EmailAddressTest)
#include "tst_emailaddress.moc"
