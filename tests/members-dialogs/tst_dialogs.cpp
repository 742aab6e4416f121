// The community dialogs drawn offscreen and driven by keys and clicks: the name limits,
// Enter, busy, focus on open, the join code's capitals and the invite copy button.
#include "QuickHarness.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Only the Workspace module is needed, since every file loaded in these tests belongs to it.
Q_IMPORT_QML_PLUGIN(Zarimok_WorkspacePlugin)

using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

// Stands in for the controller's setter: what the dialog reports comes back as its input,
// as it does when the workspace stores it.
class Echo : public QObject
{
    Q_OBJECT

public:
    Echo(QObject *target, const char *property)
        : m_target(target)
        , m_property(property)
    {
    }

public Q_SLOTS:
    // Without this write-back nameDraft would stay at its first value while the user types, and
    // the checks that the stored draft and the field agree would fail.
    void store(const QString &value) { m_target->setProperty(m_property, value); }

private:
    // Not owned. The target is the harness's root item, so the Echo must go before the harness
    // does.
    QObject *m_target;
    // Only the pointer is kept, so pass a string literal or something else that outlives this
    // object.
    const char *m_property;
};

// Gives the hint as the user sees it. A missing field, a missing tip and a hidden tip all give an
// empty string, so an empty expectation means that no hint shows.
QString validationText(QuickHarness &harness)
{
    QQuickItem *field = harness.item(u"nameField"_s);
    auto *tip = field ? field->findChild<QObject *>(u"validationTip"_s) : nullptr;
    return tip && tip->property("visible").toBool() ? tip->property("text").toString() : QString();
}

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<QuickHarness> m_harness;
    // Declared after the harness and therefore destroyed before it, because it points to the
    // harness's root item.
    std::unique_ptr<Echo> m_echo;

    // Shows a name dialog with its draft wired back to itself. Returns false if the file does not
    // load or the dialog has no nameEdited(QString) signal.
    bool showNameDialog(const QString &file, const QVariantMap &extra = {})
    {
        QVariantMap properties{{u"nameDraft"_s, QString()}, {u"busy"_s, false}};
        // Inserting a map replaces keys that are already there: passing "Oyun" as nameDraft
        // overrides the empty default, and busy stays false.
        properties.insert(extra);
        m_harness = std::make_unique<QuickHarness>();
        if (!m_harness->showModuleFile(u"Workspace"_s, file, properties))
            return false;
        // Made only after loading, since there is no root item before that.
        m_echo = std::make_unique<Echo>(m_harness->root(), "nameDraft");
        // Connected by signature text because the signal is declared in QML and has no C++ member
        // to point to.
        return connect(m_harness->root(), SIGNAL(nameEdited(QString)), m_echo.get(),
                       SLOT(store(QString)));
    }

private Q_SLOTS:
    // Runs after every data row, passed or failed, so each row starts with a new dialog.
    void cleanup()
    {
        m_echo.reset();
        m_harness.reset();
    }

    void nameLimitsDecideSubmission_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("submitted");
        QTest::addColumn<QString>("hint");
        QTest::newRow("empty") << QString() << QString() << false << u"Lütfen bu alanı doldurun."_s;
        QTest::newRow("one character")
            << u"a"_s << u"a"_s << false
            << u"Lütfen bu metni en az 2 karakter olacak şekilde uzatın (şu anda 1 karakter kullanıyorsunuz)."_s;
        QTest::newRow("two characters") << u"ab"_s << u"ab"_s << true << QString();
        // 40 keys are sent and 32 letters stay. The surplus is dropped, not reported, so the name
        // can be submitted and no hint shows.
        QTest::newRow("typing stops at 32")
            << QString(40, u'x') << QString(32, u'x') << true << QString();
        QTest::newRow("turkish letters count once")
            << u"Ağaçlı Şehir"_s << u"Ağaçlı Şehir"_s << true << QString();
    }
    // The row's text is typed key by key, then sent once with Enter and once with the button. The
    // submit count runs on through both: "ab" gives 1 and then 2, "a" gives 0 and 0.
    void nameLimitsDecideSubmission()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, submitted);
        QFETCH(QString, hint);
        QVERIFY(showNameDialog(u"dialogs/CreateChannelDialog.qml"_s));
        QSignalSpy submits(m_harness->root(), SIGNAL(submitted()));
        QQuickItem *field = m_harness->item(u"nameField"_s);
        QuickHarness::type(field, typed);
        // The draft got here through the Echo and the text is the field's own. Both must be cut at
        // the same length.
        QCOMPARE(m_harness->root()->property("nameDraft").toString(), stored);
        QCOMPARE(field->property("text").toString(), stored);

        QTest::keyClick(field->window(), Qt::Key_Return);
        QCOMPARE(submits.count(), submitted ? 1 : 0);
        QCOMPARE(validationText(*m_harness), hint);
        // The button obeys the same limits as Enter.
        m_harness->click(m_harness->item(u"dialogSubmit"_s));
        QCOMPARE(submits.count(), submitted ? 2 : 0);
    }

    void fieldHasFocusWhenDialogOpens_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QString>("field");
        const QVariantMap name{{u"nameDraft"_s, QString()}, {u"busy"_s, false}};
        // The room dialog takes a roomKind besides the draft and the busy flag.
        QVariantMap room = name;
        room.insert(u"roomKind"_s, u"TEXT"_s);
        QTest::newRow("create community")
            << u"dialogs/CreateChannelDialog.qml"_s << name << u"nameField"_s;
        QTest::newRow("add room") << u"dialogs/CreateRoomDialog.qml"_s << room << u"nameField"_s;
        QTest::newRow("join") << u"dialogs/JoinDialog.qml"_s
                              << QVariantMap{{u"joinCode"_s, QString()}, {u"busy"_s, false}}
                              << u"joinCodeField"_s;
    }
    void fieldHasFocusWhenDialogOpens()
    {
        QFETCH(QString, file);
        QFETCH(QVariantMap, properties);
        QFETCH(QString, field);
        m_harness = std::make_unique<QuickHarness>();
        QVERIFY(m_harness->showModuleFile(u"Workspace"_s, file, properties));
        // Retried, because active focus comes only once the window has become active, which takes
        // some turns of the event loop.
        QTRY_VERIFY(m_harness->item(field)->hasActiveFocus());
    }

    // "Oyun" is within the name limits, so busy is the only thing that can hold the submission
    // back.
    void enterDoesNothingWhileBusy()
    {
        QVERIFY(
            showNameDialog(u"dialogs/CreateChannelDialog.qml"_s, {{u"nameDraft"_s, u"Oyun"_s}}));
        QSignalSpy submits(m_harness->root(), SIGNAL(submitted()));
        m_harness->root()->setProperty("busy", true);
        QQuickItem *field = m_harness->item(u"nameField"_s);
        // The key press is sent to the window, which passes it to the item with focus.
        field->forceActiveFocus();
        QTest::keyClick(field->window(), Qt::Key_Return);
        QVERIFY(!m_harness->item(u"dialogSubmit"_s)->isEnabled());
        QCOMPARE(submits.count(), 0);

        m_harness->root()->setProperty("busy", false);
        // The same key works once busy is off. A count of 1 also shows that the earlier press was
        // dropped and not kept for later.
        QTest::keyClick(field->window(), Qt::Key_Return);
        QCOMPARE(submits.count(), 1);
    }

    // A toggle reports the chosen kind through a signal, while its checked state follows the
    // roomKind property. No Echo stores the kind here, so the test sets the property itself before
    // looking at the toggles.
    void roomKindTogglesReportTheirKind()
    {
        QVERIFY(showNameDialog(u"dialogs/CreateRoomDialog.qml"_s, {{u"roomKind"_s, u"TEXT"_s}}));
        QSignalSpy chosen(m_harness->root(), SIGNAL(roomKindChosen(QString)));
        QVERIFY(m_harness->item(u"kindText"_s)->property("checked").toBool());
        m_harness->click(m_harness->item(u"kindVoice"_s));
        QCOMPARE(chosen.takeFirst().first().toString(), u"VOICE"_s);
        m_harness->root()->setProperty("roomKind", u"VOICE"_s);
        QVERIFY(m_harness->item(u"kindVoice"_s)->property("checked").toBool());
        QVERIFY(!m_harness->item(u"kindText"_s)->property("checked").toBool());
    }

    void joinCodeIsKeptInLocaleIndependentCapitals()
    {
        m_harness = std::make_unique<QuickHarness>();
        QVERIFY(m_harness->showModuleFile(u"Workspace"_s, u"dialogs/JoinDialog.qml"_s,
                                          {{u"joinCode"_s, QString()}, {u"busy"_s, false}}));
        // A local Echo, since this dialog has another property and another signal than the name
        // dialogs. It leaves scope before cleanup() removes the harness.
        Echo echo(m_harness->root(), "joinCode");
        QVERIFY(connect(m_harness->root(), SIGNAL(joinCodeEdited(QString)), &echo,
                        SLOT(store(QString))));
        QQuickItem *field = m_harness->item(u"joinCodeField"_s);
        QuickHarness::type(field, u"abci2"_s);
        // The "i" is the telling letter: capitals made by Turkish rules would give "ABCİ2".
        QCOMPARE(m_harness->root()->property("joinCode").toString(), u"ABCI2"_s);
        QCOMPARE(field->property("text").toString(), u"ABCI2"_s);
        // Typing in the middle keeps the cursor where the letter went.
        field->setProperty("cursorPosition", 1);
        // With the cursor after the first letter, "A|BCI2" becomes "AX|BCI2". Writing the capitals
        // back replaces the field's text, which could otherwise leave the cursor at the end, at 6
        // instead of 2.
        QuickHarness::type(field, u"x"_s);
        QCOMPARE(field->property("text").toString(), u"AXBCI2"_s);
        QCOMPARE(field->property("cursorPosition").toInt(), 2);
    }

    void inviteCopyKeepsTheDialogOpen()
    {
        m_harness = std::make_unique<QuickHarness>();
        QVERIFY(m_harness->showModuleFile(
            u"Workspace"_s, u"dialogs/InviteDialog.qml"_s,
            {{u"inviteCode"_s, u"K7QX2M9P"_s}, {u"channelName"_s, QString()}}));
        QSignalSpy copies(m_harness->root(), SIGNAL(copyRequested()));
        // `close()` is a signal of the dialog here. Its count staying at 0 shows that copying does
        // not ask to be closed.
        QSignalSpy closes(m_harness->root(), SIGNAL(close()));
        QQuickItem *copy = m_harness->item(u"copyInviteButton"_s);
        m_harness->click(copy);
        // A second press must give a second request, so the button is not used up by the first
        // one.
        m_harness->click(copy);
        QCOMPARE(copies.count(), 2);
        QCOMPARE(closes.count(), 0);
        QVERIFY(m_harness->item(u"copyInviteButton"_s));
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
