// The room and DM views alone in a window, driven by keys and measured as drawn: leaving a
// composer with Tab, and a message row whose author's name is too long for it.
#include "MessageListModel.h"
#include "QuickHarness.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQuickTest/quicktest.h>

using namespace Qt::StringLiterals;
using namespace zarimok;
using namespace zarimok::test;

namespace {

// The view between two buttons, so that focus has somewhere to go either way. `%1` is the
// view with its inputs; it reaches the model through the context property "messageModel".
const auto framedView = uR"(
import QtQuick
import QtQuick.Layouts
import Zarimok.Ui as Ui
import Zarimok.Workspace

ColumnLayout {
    spacing: 0
    Ui.Button { objectName: "before"; text: "Önce" }
    %1
    Ui.Button { objectName: "after"; text: "Sonra" }
}
)"_s;

const auto roomView = uR"(TextRoomView {
        objectName: "view"
        Layout.fillWidth: true
        Layout.fillHeight: true
        roomId: "r1"
        roomName: "genel"
        messages: messageModel
        draft: ""
        busy: false
        typingName: ""
        onDraftEdited: text => draft = text
    })"_s;

const auto dmView = uR"(DmView {
        objectName: "view"
        Layout.fillWidth: true
        Layout.fillHeight: true
        messages: messageModel
        draft: ""
        busy: false
        placeholder: "@Zeynep"
        onDraftEdited: text => draft = text
    })"_s;

// Delegates have no QObject parent to search through: walk the items as they are drawn.
void collectNamed(QQuickItem *under, const QString &objectName, QList<QQuickItem *> &found)
{
    const QList<QQuickItem *> children = under->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == objectName && child->isVisible())
            found.append(child);
        collectNamed(child, objectName, found);
    }
}

QQuickItem *findNamed(QQuickItem *under, const QString &objectName)
{
    QList<QQuickItem *> found;
    collectNamed(under, objectName, found);
    return found.value(0);
}

QRectF sceneRect(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

} // namespace

class TimelineViewsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void tabLeavesComposerWithoutTyping_data();
    void tabLeavesComposerWithoutTyping();
    void longAuthorNameLeavesTimeWhole_data();
    void longAuthorNameLeavesTimeWhole();

private:
    // Shows `view` framed, `width` px wide; false when it failed to load.
    bool show(const QString &view, int width = 800);
    QQuickItem *item(const QString &objectName) const
    {
        return findNamed(m_frame.get(), objectName);
    }

    MessageListModel m_messages;
    std::unique_ptr<QuickHarness> m_harness;
    std::unique_ptr<QQuickItem> m_frame;
};

void TimelineViewsTest::init()
{
    m_messages.clear();
    m_harness = std::make_unique<QuickHarness>();
}

void TimelineViewsTest::cleanup()
{
    m_frame.reset();
    m_harness.reset();
}

bool TimelineViewsTest::show(const QString &view, int width)
{
    QQuickView &window = m_harness->view();
    window.resize(width, 600);
    QQmlEngine *engine = window.engine();
    auto *context = new QQmlContext(engine->rootContext(), &window);
    context->setContextProperty(u"messageModel"_s, &m_messages);
    QQmlComponent component(engine);
    component.setData(framedView.arg(view).toUtf8(), QUrl(u"qrc:/timeline-views-test.qml"_s));
    m_frame.reset(qobject_cast<QQuickItem *>(component.create(context)));
    if (!m_frame) {
        qWarning().noquote() << component.errorString();
        return false;
    }
    m_frame->setParentItem(window.contentItem());
    m_frame->setSize(window.size());
    window.show();
    window.requestActivate();
    // Typing goes to the focused field, which needs an active window.
    return QTest::qWaitForWindowActive(&window) && QQuickTest::qWaitForPolish(&window);
}

void TimelineViewsTest::tabLeavesComposerWithoutTyping_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("focused");

    QTest::newRow("room composer, Tab") << roomView << Qt::Key_Tab << u"after"_s;
    QTest::newRow("room composer, Shift+Tab") << roomView << Qt::Key_Backtab << u"before"_s;
    QTest::newRow("DM composer, Tab") << dmView << Qt::Key_Tab << u"after"_s;
    QTest::newRow("DM composer, Shift+Tab") << dmView << Qt::Key_Backtab << u"before"_s;
}

void TimelineViewsTest::tabLeavesComposerWithoutTyping()
{
    QFETCH(QString, view);
    QFETCH(Qt::Key, key);
    QFETCH(QString, focused);
    QVERIFY(show(view));
    QQuickItem *input = item(u"composerInput"_s);
    QVERIFY(input);
    m_harness->type(input, u"merhaba"_s);
    QCOMPARE(item(u"view"_s)->property("draft").toString(), u"merhaba"_s);
    QSignalSpy edited(item(u"view"_s), SIGNAL(draftEdited(QString)));

    // Shift+Tab arrives as Backtab with Shift held, as a keyboard sends it.
    QTest::keyClick(&m_harness->view(), key,
                    key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);

    QTRY_COMPARE(m_harness->view().activeFocusItem(), item(focused));
    QCOMPARE(input->property("text").toString(), u"merhaba"_s);
    QCOMPARE(item(u"view"_s)->property("draft").toString(), u"merhaba"_s);
    QCOMPARE(edited.size(), 0);

    // And back into the composer from the other side: the way in is a way out again.
    QTest::keyClick(&m_harness->view(), key == Qt::Key_Tab ? Qt::Key_Backtab : Qt::Key_Tab,
                    key == Qt::Key_Tab ? Qt::ShiftModifier : Qt::NoModifier);
    QTRY_COMPARE(m_harness->view().activeFocusItem(), input);
    QCOMPARE(input->property("text").toString(), u"merhaba"_s);
}

void TimelineViewsTest::longAuthorNameLeavesTimeWhole_data()
{
    QTest::addColumn<QString>("view");

    QTest::newRow("room") << roomView;
    QTest::newRow("direct message") << dmView;
}

void TimelineViewsTest::longAuthorNameLeavesTimeWhole()
{
    QFETCH(QString, view);
    const QString longName = u"Muhammed"_s.repeated(12);
    QList<Message> messages;
    // Enough messages to overflow the list, so that its scroll bar shows.
    for (int i = 0; i < 20; ++i)
        messages.append({u"m%1"_s.arg(i), u"r1"_s, u"u2"_s, u"Ayşe"_s, u"Mesaj %1"_s.arg(i),
                         u"2025-12-31T20:59:00Z"_s});
    messages.append(
        {u"long"_s, u"r1"_s, u"u1"_s, longName, u"uzun isim"_s, u"2025-12-31T20:59:00Z"_s});
    m_messages.replaceAll(messages);
    QVERIFY(show(view, 360));

    QQuickItem *scrollBar = item(u"timelineScrollBar"_s);
    QVERIFY(scrollBar);
    // The last message is in view: the list starts at the bottom.
    QQuickItem *author = nullptr;
    QTRY_VERIFY((author = [&]() -> QQuickItem * {
        QList<QQuickItem *> authors;
        collectNamed(m_frame.get(), u"messageAuthor"_s, authors);
        for (QQuickItem *candidate : std::as_const(authors)) {
            if (candidate->property("text").toString() == longName)
                return candidate;
        }
        return nullptr;
    }()));
    QQuickItem *row = author->parentItem();
    QQuickItem *time = findNamed(row, u"messageTime"_s);
    QVERIFY(time);
    QCOMPARE(time->property("text").toString(), u"31.12.2025 23:59"_s);

    // Drawn whole, within the row's text column, and clear of the scroll bar.
    QVERIFY(!time->property("truncated").toBool());
    QCOMPARE(time->width(), time->implicitWidth());
    const QRectF timeRect = sceneRect(time);
    const QRectF column = sceneRect(row->parentItem());
    QVERIFY2(timeRect.right() <= column.right() + 0.5,
             qPrintable(
                 u"time ends at %1, its column at %2"_s.arg(timeRect.right()).arg(column.right())));
    QTRY_VERIFY(scrollBar->isVisible());
    QVERIFY2(timeRect.right() <= sceneRect(scrollBar).left(),
             qPrintable(u"time ends at %1, the scroll bar starts at %2"_s.arg(timeRect.right())
                            .arg(sceneRect(scrollBar).left())));
    QVERIFY(timeRect.left() >= sceneRect(author).right());
    QVERIFY(author->property("truncated").toBool());

    // The message still names its author in full to a screen reader.
    QQuickItem *content = findNamed(row->parentItem(), u"messageContent"_s);
    QAccessibleInterface *readable = QAccessible::queryAccessibleInterface(content);
    QVERIFY(readable);
    QVERIFY(readable->text(QAccessible::Name).startsWith(longName + u": "_s));
}

QTEST_MAIN(TimelineViewsTest)
#include "tst_timeline_views.moc"
