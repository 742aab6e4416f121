/*
 * Checks the QML widgets of Zarimok.Ui in real windows: a test builds a small scene from QML text,
 * sends it clicks, keys or property changes, then reads back properties or the pixels of a grabbed
 * picture. A Scene owns one window with its items and lives as long as the test function that made
 * it, while the engine and the fonts are set up once and shared. That setup also chooses the
 * graphics backend, which has to happen before the first window exists. Functions ending in _data
 * supply rows, and the function named without that ending runs once for each row.
 */
#include "AvatarRules.h"
#include "IconSource.h"
#include "ShadowShape.h"
#include "ThemeFonts.h"

#include <QDir>
#include <QFontInfo>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

// References the statically linked plugin, so that the linker keeps it and the scenes can import
// its types.
Q_IMPORT_QML_PLUGIN(Zarimok_UiPlugin)

using namespace Qt::StringLiterals;

namespace {

// One QML scene in its own window, shown offscreen.
class Scene
{
public:
    // Failure is left to be read from ok() and errors(). An early return leaves m_exposed false,
    // so a scene that did not load is never ok; a test has to check that before it calls find().
    explicit Scene(QQmlEngine &engine, const QByteArray &qml, QSize size = {800, 600})
    {
        m_window.resize(size);
        // The icon test relies on black: its scene paints no background, so a pixel of another
        // colour must come from the icon.
        m_window.setColor(Qt::black);
        QQmlComponent component(&engine);
        // The text comes from qml; the URL only names it in error messages and serves as the base
        // for relative paths.
        component.setData(qml, QUrl(u"qrc:/tests/scene.qml"_s));
        // A syntax error, an unknown type or property, or a missing import ends here, with m_root
        // still empty.
        if (!component.isReady()) {
            m_errors = component.errorString();
            return;
        }
        // Parent the root before its bindings run, so that popups find the window.
        QObject *object = component.beginCreate(engine.rootContext());
        // The cast gives null for a root that is no item, such as a bare QtObject.
        m_root.reset(qobject_cast<QQuickItem *>(object));
        if (m_root)
            m_root->setParentItem(m_window.contentItem());
        // Comes before the null check because a creation that was begun must be completed,
        // whatever kind of object the root is.
        component.completeCreate();
        if (!m_root) {
            m_errors = u"the scene's root is not an item"_s;
            return;
        }
        m_window.show();
        // Runs the event loop until the window is exposed or the wait times out. In the second
        // case ok() is false although errors() is empty.
        m_exposed = QTest::qWaitForWindowExposed(&m_window);
    }

    bool ok() const { return m_root && m_exposed; }
    QString errors() const { return m_errors; }
    QQuickWindow *window() { return &m_window; }
    QQuickItem *root() const { return m_root.get(); }

    // Searches the root's descendants at any depth, but not the root itself. Gives null when no
    // object has both the name and the type T, and needs a root to start from.
    template <typename T = QQuickItem> T *find(const QString &objectName) const
    {
        return m_root->findChild<T *>(objectName);
    }

    // The scene's coordinates are those of the window, so the point needs no mapping, only
    // rounding to a whole pixel.
    void clickAt(QPointF scenePoint)
    {
        QTest::mouseClick(&m_window, Qt::LeftButton, Qt::NoModifier, scenePoint.toPoint());
    }

    // Maps from the item's own coordinates, so the offsets of all its parents count: an item of 48
    // by 48 that sits at 8, 8 in the scene gives 32, 32.
    static QPointF centreOf(const QQuickItem *item)
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    }

private:
    // Declared before m_root, so it is destroyed after it: the items go while their window still
    // exists. setParentItem() sets only the visual parent; the unique_ptr owns the root.
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_root;
    QString m_errors;
    bool m_exposed = false;
};

} // namespace

// Qt Test finds the private slots by name, calls initTestCase() before the others and runs the
// rest in the order of their declaration.
class UiWidgetsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void themeFontsResolveToPackagedFaces_data();
    void themeFontsResolveToPackagedFaces();
    void uiTextInputShadowsTheQtQuickOne();

    void modalDialogClosesOnlyFromItsCloseControls_data();
    void modalDialogClosesOnlyFromItsCloseControls();
    void modalDialogClosesByKey_data();
    void modalDialogClosesByKey();

    void disabledButtonsIgnoreClicksAndKeys_data();
    void disabledButtonsIgnoreClicksAndKeys();

    void fieldLabelClickFocusesItsField();
    void noticePointsAtFieldUntilEdited();

    void avatarDrawsLetterAndDot_data();
    void avatarDrawsLetterAndDot();

    void iconRendersStrokesInRequestedColour_data();
    void iconRendersStrokesInRequestedColour();

    void galleryLoadsWithoutWarnings_data();
    void galleryLoadsWithoutWarnings();

    void boxShadowDrawsItsGaussian_data();
    void boxShadowDrawsItsGaussian();

private:
    // Owned by this object through its QObject parent, so it outlives the scenes, which are locals
    // of the test functions.
    QQmlEngine *m_engine = nullptr;
    // Kept for the font rows to check. A failed check in initTestCase() would skip every test, not
    // just those about fonts.
    bool m_fontsLoaded = false;
};

void UiWidgetsTest::initTestCase()
{
    // Offscreen there is no GPU: the software scene graph still renders pictures to read
    // back. Under a real display (Xvfb) the default one also draws shadows and glows.
    if (QGuiApplication::platformName() == u"offscreen")
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // Registered before the first scene, so that its text is already laid out with the packaged
    // faces.
    m_fontsLoaded = zarimok::loadThemeFonts();
    m_engine = new QQmlEngine(this);
    // The place among the compiled-in resources where the engine looks for the module when a scene
    // imports it.
    m_engine->addImportPath(u"qrc:/qt/qml"_s);
}

void UiWidgetsTest::themeFontsResolveToPackagedFaces_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("weight");
    QTest::addColumn<QString>("resolvedFamily");
    QTest::addColumn<QString>("style");

    // The family asked for differs from the one expected back, so a row passes only if the name is
    // substituted. The style tells whether the weight found its own face: DemiBold must give
    // SemiBold, not Regular or Bold.
    QTest::newRow("regular") << u"gg sans"_s << int(QFont::Normal) << u"Noto Sans"_s
                             << u"Regular"_s;
    QTest::newRow("medium") << u"gg sans"_s << int(QFont::Medium) << u"Noto Sans"_s << u"Medium"_s;
    QTest::newRow("semibold") << u"gg sans"_s << int(QFont::DemiBold) << u"Noto Sans"_s
                              << u"SemiBold"_s;
    QTest::newRow("bold") << u"gg sans"_s << int(QFont::Bold) << u"Noto Sans"_s << u"Bold"_s;
    QTest::newRow("monospace") << u"ui-monospace"_s << int(QFont::Normal) << u"Noto Sans Mono"_s
                               << u"Regular"_s;
}

void UiWidgetsTest::themeFontsResolveToPackagedFaces()
{
    QFETCH(QString, family);
    QFETCH(int, weight);
    QFETCH(QString, resolvedFamily);
    QFETCH(QString, style);

    QVERIFY2(m_fontsLoaded, "a packaged face failed to register");
    QFont font(family);
    font.setPixelSize(16);
    font.setWeight(QFont::Weight(weight));
    // QFontInfo reports the font that was really chosen, whereas QFont would only repeat the
    // request.
    const QFontInfo info(font);
    QCOMPARE(info.family(), resolvedFamily);
    QCOMPARE(info.styleName(), style);
}

void UiWidgetsTest::uiTextInputShadowsTheQtQuickOne()
{
    // Screens import QtQuick first and then this module; its field must win.
    Scene scene(*m_engine, "import QtQuick\nimport Zarimok.Ui\n"
                           "Item { TextInput { objectName: \"field\" } }");
    QVERIFY2(scene.ok(), qPrintable(scene.errors()));
    QQuickItem *field = scene.find(u"field"_s);
    QVERIFY(field);
    // QQuickTextField is the class behind the TextField of Qt Quick Controls. The TextInput of
    // QtQuick is its base class, QQuickTextInput, and so fails this check. Asking by name avoids
    // Qt's private headers.
    QVERIFY(field->inherits("QQuickTextField"));
}

void UiWidgetsTest::modalDialogClosesOnlyFromItsCloseControls_data()
{
    QTest::addColumn<QString>("where");
    // How many times the dialog must ask to be closed: 1 for the backdrop and the close button, 0
    // for a click on the panel itself.
    QTest::addColumn<int>("closes");

    QTest::newRow("backdrop corner") << u"corner"_s << 1;
    QTest::newRow("backdrop beside the panel") << u"beside"_s << 1;
    QTest::newRow("close button") << u"closeButton"_s << 1;
    QTest::newRow("panel title row") << u"title"_s << 0;
    QTest::newRow("panel padding") << u"padding"_s << 0;
    QTest::newRow("panel content") << u"content"_s << 0;
}

// The root counts what leaves the dialog: closes goes up with each close signal, clicksBelow with
// each click that gets through to the mouse area behind it. Nothing here hides the dialog in
// answer to the signal, so it must still be visible after it.
static const QByteArray dialogScene = R"(
import QtQuick
import QtQuick.Layouts
import Zarimok.Ui

Item {
    id: root
    anchors.fill: parent
    property int closes: 0
    property int clicksBelow: 0

    MouseArea {
        anchors.fill: parent
        onClicked: root.clicksBelow++
    }

    ModalDialog {
        objectName: "dialog"
        title: "Oda ekle"
        onClose: root.closes++

        Rectangle {
            objectName: "content"
            Layout.fillWidth: true
            implicitHeight: 120
            color: "red"
        }
    }
}
)";

void UiWidgetsTest::modalDialogClosesOnlyFromItsCloseControls()
{
    QFETCH(QString, where);
    QFETCH(int, closes);

    Scene scene(*m_engine, dialogScene);
    QVERIFY2(scene.ok(), qPrintable(scene.errors()));
    QQuickItem *panel = scene.find(u"dialogPanel"_s);
    QVERIFY(panel);
    // Retried, because a dialog may still be opening when the window is already exposed. Its place
    // is measured only after that.
    QTRY_VERIFY(panel->isVisible());
    const QRectF panelRect(panel->mapToScene(QPointF(0, 0)), panel->size());
    // Keeps the "beside" point on the backdrop: it lies 8 px left of the panel, so with the
    // smallest margin allowed, 16, it is at x = 8, still inside the window.
    QVERIFY(panelRect.left() >= 16);

    QPointF point;
    // The points are taken from the measured panel, so they follow its size. The padding point is
    // 4 px right of and 4 px above the bottom left corner: inside the panel, but at its very edge.
    if (where == u"corner")
        point = {5, 5};
    else if (where == u"beside")
        point = {panelRect.left() - 8, panelRect.center().y()};
    else if (where == u"closeButton")
        point = Scene::centreOf(scene.find(u"dialogCloseButton"_s));
    else if (where == u"title")
        point = panelRect.topLeft() + QPointF(40, 24);
    else if (where == u"padding")
        point = panelRect.bottomLeft() + QPointF(4, -4);
    else
        point = Scene::centreOf(scene.find(u"content"_s));

    scene.clickAt(point);
    QTRY_COMPARE(scene.root()->property("closes").toInt(), closes);
    // The dialog only asks; its owner decides, and the view below never sees the click.
    QVERIFY(panel->isVisible());
    QCOMPARE(scene.root()->property("clicksBelow").toInt(), 0);
}

// Escape closes wherever the focus is. Return, Enter and Space act as a press of the close button
// and must do nothing while it has no focus.
void UiWidgetsTest::modalDialogClosesByKey_data()
{
    QTest::addColumn<bool>("focusCloseButton");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("closes");

    QTest::newRow("Escape") << false << int(Qt::Key_Escape) << 1;
    QTest::newRow("Escape on the close button") << true << int(Qt::Key_Escape) << 1;
    QTest::newRow("Return on the close button") << true << int(Qt::Key_Return) << 1;
    // Qt has two codes here: Key_Return is the main key, Key_Enter the one on the keypad.
    QTest::newRow("Enter on the close button") << true << int(Qt::Key_Enter) << 1;
    QTest::newRow("Space on the close button") << true << int(Qt::Key_Space) << 1;
    QTest::newRow("Return elsewhere") << false << int(Qt::Key_Return) << 0;
    QTest::newRow("Space elsewhere") << false << int(Qt::Key_Space) << 0;
}

void UiWidgetsTest::modalDialogClosesByKey()
{
    QFETCH(bool, focusCloseButton);
    QFETCH(int, key);
    QFETCH(int, closes);

    Scene scene(*m_engine, dialogScene);
    QVERIFY2(scene.ok(), qPrintable(scene.errors()));
    QQuickItem *panel = scene.find(u"dialogPanel"_s);
    QVERIFY(panel);
    QTRY_VERIFY(panel->isVisible());
    QQuickItem *closeButton = scene.find(u"dialogCloseButton"_s);
    if (focusCloseButton) {
        // Stands in for reaching the button with the Tab key.
        closeButton->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(closeButton->hasActiveFocus());
    } else {
        // The "elsewhere" rows depend on this: if the dialog gave the button focus on opening,
        // Return and Space would press it.
        QVERIFY(!closeButton->hasActiveFocus());
    }

    QTest::keyClick(scene.window(), Qt::Key(key));
    // A second, different key proves the first one was handled once and no more.
    QTest::keyClick(scene.window(), Qt::Key_A);
    // Compared exactly, so a key handled twice, by the button and again by the dialog, would show
    // as 2.
    QCOMPARE(scene.root()->property("closes").toInt(), closes);
    // The dialog only asks; its owner decides.
    QVERIFY(panel->isVisible());
}

void UiWidgetsTest::disabledButtonsIgnoreClicksAndKeys_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<int>("clicks");

    // The rows with an enabled button are the control: they show that the same click reaches
    // either type, and the same key a Button, so 0 for a disabled one means that it refused.
    QTest::newRow("Button clicked") << u"Button"_s << true << false << 1;
    QTest::newRow("Button disabled, clicked") << u"Button"_s << false << false << 0;
    QTest::newRow("Button Return key") << u"Button"_s << true << true << 1;
    QTest::newRow("Button disabled, Return key") << u"Button"_s << false << true << 0;
    QTest::newRow("IconButton clicked") << u"IconButton"_s << true << false << 1;
    QTest::newRow("IconButton disabled, clicked") << u"IconButton"_s << false << false << 0;
    QTest::newRow("IconButton disabled, Return key") << u"IconButton"_s << false << true << 0;
}

void UiWidgetsTest::disabledButtonsIgnoreClicksAndKeys()
{
    QFETCH(QString, type);
    QFETCH(bool, enabled);
    QFETCH(bool, byKey);
    QFETCH(int, clicks);

    // %1 takes the type and %2 the word true or false. One call to arg() fills both.
    const QString qml = uR"(
import QtQuick
import Zarimok.Ui
Item {
    id: root
    anchors.fill: parent
    property int clicks: 0
    %1 {
        objectName: "button"
        x: 100; y: 100
        enabled: %2
        text: "Sil"
        title: "Sil"
        icon.name: "trash-2"
        onClicked: root.clicks++
    }
}
)"_s.arg(type, enabled ? u"true"_s : u"false"_s);
    // Button has no title and IconButton no text: drop what the type lacks.
    QString adapted = qml;
    // Assigning a property that the type does not have is a load error, and the scene would not be
    // ok.
    adapted.remove(type == u"Button" ? u"title: \"Sil\""_s : u"text: \"Sil\""_s);

    Scene scene(*m_engine, adapted.toUtf8());
    QVERIFY2(scene.ok(), qPrintable(scene.errors()));
    QQuickItem *button = scene.find(u"button"_s);
    QVERIFY(button);

    if (byKey) {
        button->forceActiveFocus(Qt::TabFocusReason);
        // A disabled item cannot take active focus, so having it must match enabled. The key then
        // goes to the window with no button focused.
        QCOMPARE(button->hasActiveFocus(), enabled);
        QTest::keyClick(scene.window(), Qt::Key_Return);
    } else {
        scene.clickAt(Scene::centreOf(button));
    }
    QTRY_COMPARE(scene.root()->property("clicks").toInt(), clicks);
    if (clicks == 0) {
        // Give a stray delivery the chance to show up before concluding.
        QCoreApplication::processEvents();
        QCOMPARE(scene.root()->property("clicks").toInt(), 0);
    }
}

void UiWidgetsTest::fieldLabelClickFocusesItsField()
{
    Scene scene(*m_engine, R"(
import QtQuick
import Zarimok.Ui
Column {
    spacing: 6
    width: 300
    FieldLabel { objectName: "label"; text: "E-POSTA"; field: input }
    TextInput { id: input; objectName: "field"; width: 300 }
    TextInput { objectName: "other"; width: 300; initialFocus: true }
}
)");
    QVERIFY2(scene.ok(), qPrintable(scene.errors()));
    QQuickItem *field = scene.find(u"field"_s);
    QVERIFY(field);
    // The focus has to start in the other field. Otherwise the last check could pass without the
    // label having done anything.
    QTRY_VERIFY(scene.find(u"other"_s)->hasActiveFocus());

    scene.clickAt(Scene::centreOf(scene.find(u"label"_s)));
    QTRY_VERIFY(field->hasActiveFocus());
}

void UiWidgetsTest::noticePointsAtFieldUntilEdited()
{
    Scene scene(*m_engine, R"(
import QtQuick
import Zarimok.Ui
Column {
    TextInput { objectName: "first"; width: 300; initialFocus: true }
    TextInput { objectName: "second"; width: 300 }
}
)");
    QVERIFY2(scene.ok(), qPrintable(scene.errors()));
    QQuickItem *second = scene.find(u"second"_s);
    QVERIFY(second);
    // The first field holds the focus to begin with, so its move to the second one below can only
    // come from the notice.
    QTRY_VERIFY(scene.find(u"first"_s)->hasActiveFocus());

    // Called by name, since the method is reached through the meta-object and not through a C++
    // type. If the call failed, the focus check after it would fail too.
    QMetaObject::invokeMethod(second, "notice", Q_ARG(QString, u"Bu alanı doldurun"_s));
    QTRY_VERIFY(second->hasActiveFocus());
    // Looked up as a plain QObject, so that it is found even if it is a popup, which is not an
    // item.
    QObject *tip = second->findChild<QObject *>(u"validationTip"_s);
    QVERIFY(tip);
    QCOMPARE(tip->property("text").toString(), u"Bu alanı doldurun"_s);
    QTRY_VERIFY(tip->property("visible").toBool());

    // Typing answers the notice, so it goes away.
    QTest::keyClick(scene.window(), Qt::Key_A);
    QTRY_VERIFY(!tip->property("visible").toBool());
}

void UiWidgetsTest::avatarDrawsLetterAndDot_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qreal>("size");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("circle");
    QTest::addColumn<QString>("letter");
    // Expected width of the dot in pixels: 14 for an avatar of 32, 21 for 48 and 11 for 24. 0
    // stands for a hidden dot, whose colour is then left empty and not compared.
    QTest::addColumn<int>("dot");
    QTest::addColumn<QString>("dotColor");

    QTest::newRow("empty name: brand circle, no letter")
        << QString() << 32.0 << u"online"_s << u"#5865f2"_s << QString() << 14 << u"#23a559"_s;
    // The circle's colour comes from avatarColor() itself, so this row checks that the widget
    // follows the rule. The rows with written-out colours pin the rule's results.
    QTest::newRow("dotted i shows I")
        << u"irem"_s << 32.0 << u"none"_s << zarimok::avatarColor(u"irem"_s).name() << u"I"_s << 0
        << QString();
    QTest::newRow("idle at 48") << u"a"_s << 48.0 << u"idle"_s << u"#9b59b6"_s << u"A"_s << 21
                                << u"#f0b232"_s;
    QTest::newRow("offline at 24")
        << u"abc"_s << 24.0 << u"offline"_s << u"#5865f2"_s << u"A"_s << 11 << u"#80848e"_s;
    QTest::newRow("unknown status has no dot")
        << u"abc"_s << 32.0 << u"away"_s << u"#5865f2"_s << u"A"_s << 0 << QString();
}

void UiWidgetsTest::avatarDrawsLetterAndDot()
{
    QFETCH(QString, name);
    QFETCH(qreal, size);
    QFETCH(QString, status);
    QFETCH(QString, circle);
    QFETCH(QString, letter);
    QFETCH(int, dot);
    QFETCH(QString, dotColor);

    Scene scene(*m_engine, "import QtQuick\nimport Zarimok.Ui\n"
                           "Item { Avatar { objectName: \"avatar\"; ring: \"#404249\" } }");
    QVERIFY2(scene.ok(), qPrintable(scene.errors()));
    QQuickItem *avatar = scene.find(u"avatar"_s);
    QVERIFY(avatar);
    // Set after creation, so the row also checks that circle, letter and dot follow a change of
    // these properties.
    avatar->setProperty("name", name);
    avatar->setProperty("size", size);
    avatar->setProperty("status", status);

    QCOMPARE(avatar->implicitWidth(), size);
    QCOMPARE(scene.find(u"avatarCircle"_s)->property("color").value<QColor>().name(), circle);
    QCOMPARE(scene.find(u"avatarLetter"_s)->property("text").toString(), letter);
    QQuickItem *dotItem = scene.find(u"avatarDot"_s);
    QCOMPARE(dotItem->isVisible(), dot > 0);
    if (dot > 0) {
        QCOMPARE(dotItem->width(), qreal(dot));
        QCOMPARE(dotItem->property("color").value<QColor>().name(), dotColor);
        // Right and bottom edges 1 px beyond the circle's, cut out of the ring colour.
        QCOMPARE(dotItem->x() + dotItem->width(), size + 1);
        // With a size of 32 the dot of 14 starts at 19, and 19 + 14 = 33, one more than the size.
        QCOMPARE(dotItem->y() + dotItem->height(), size + 1);
        // border is a grouped property: it is read as an object first, and the colour from that.
        QCOMPARE(dotItem->property("border").value<QObject *>()->property("color").value<QColor>(),
                 QColor(u"#404249"_s));
    }
}

void UiWidgetsTest::iconRendersStrokesInRequestedColour_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");

    // The rows come from the list itself, so an icon added to it is tested without a change here.
    for (const QString &name : zarimok::iconNames())
        QTest::newRow(qPrintable(name)) << name << true;
    QTest::newRow("unknown name draws nothing") << u"no-such-icon"_s << false;
    QTest::newRow("path-like name draws nothing") << u"../icons/x"_s << false;
}

void UiWidgetsTest::iconRendersStrokesInRequestedColour()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);

    // The icon of 48 px at 8, 8 leaves a margin of 8 px on every side of the 64 px window, so
    // strokes at its edge are not cut off.
    Scene scene(*m_engine,
                "import QtQuick\nimport Zarimok.Ui\n"
                "Item { Icon { objectName: \"icon\"; x: 8; y: 8; size: 48; color: \"#ff00ff\" } }",
                QSize(64, 64));
    QVERIFY2(scene.ok(), qPrintable(scene.errors()));
    QQuickItem *icon = scene.find(u"icon"_s);
    QVERIFY(icon);
    // Has to be set before the name that causes the warning. It is also a demand: the test fails
    // if the message never comes.
    if (!valid)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"no packaged icon named"_s));
    icon->setProperty("name", name);
    QCOMPARE(icon->property("valid").toBool(), valid);
    // An unknown name must not shrink the icon, or the layout around it would move.
    QCOMPARE(icon->width(), 48.0);

    const QImage image = scene.window()->grabWindow().convertToFormat(QImage::Format_RGB32);
    QVERIFY(!image.isNull());
    // Full magenta, 255, 0, 255, counts as stroke. A half-covered edge, 128, 0, 128, counts as
    // neither, since its hue is right but its red is not above 200. A pixel such as 255, 80, 0 is
    // foreign.
    int strokePixels = 0;
    int foreignPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c == Qt::black)
                continue;
            // On black, an antialiased magenta edge keeps red equal to blue and no green.
            if (c.green() > 8 || std::abs(c.red() - c.blue()) > 8)
                ++foreignPixels;
            else if (c.red() > 200)
                ++strokePixels;
        }
    }
    QCOMPARE(foreignPixels, 0);
    if (!valid) {
        QCOMPARE(strokePixels, 0);
        return;
    }
    // Without a lower bound an empty picture would pass, as it has no foreign pixels either.
    QVERIFY2(strokePixels > 20, qPrintable(u"only %1 stroke pixels"_s.arg(strokePixels)));

    // A new colour tints the same strokes: nothing of the old colour is left.
    icon->setProperty("color", QColor(u"#00ff00"_s));
    const QImage retinted = scene.window()->grabWindow().convertToFormat(QImage::Format_RGB32);
    int greenPixels = 0;
    int leftover = 0;
    for (int y = 0; y < retinted.height(); ++y) {
        for (int x = 0; x < retinted.width(); ++x) {
            const QColor c = retinted.pixelColor(x, y);
            if (c.red() > 8 || c.blue() > 8)
                ++leftover;
            else if (c.green() > 200)
                ++greenPixels;
        }
    }
    QCOMPARE(leftover, 0);
    // Green is held to the same limit of 200 that red was, so a pixel with the same coverage
    // counts in both pictures and the totals must be equal.
    QCOMPARE(greenPixels, strokePixels);
}

// Shows the widgets side by side in their variants and states. It has to load without a single
// warning, so a wrong property name or a binding to something undefined in here fails the test.
// Its size is that of the window it is opened in.
static const QByteArray galleryScene = R"(
import QtQuick
import QtQuick.Layouts
import Zarimok.Ui

Rectangle {
    width: 900
    height: 620
    color: Theme.dcChat

    ColumnLayout {
        x: 24; y: 24
        width: 520
        spacing: 16

        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: ["default", "secondary", "ghost", "outline", "danger"]
                Button { required property string modelData; variant: modelData; text: modelData; icon.name: "plus" }
            }
            Button { size: "sm"; text: "Küçük" }
            Button { size: "icon"; icon.name: "settings" }
            Button { text: "Devre dışı"; enabled: false }
        }

        RowLayout {
            spacing: 8
            IconButton { title: "Ayarlar"; icon.name: "settings" }
            IconButton { title: "Ayrıl"; icon.name: "phone-off"; icon.color: Theme.dcRed }
            IconButton { title: "Kapalı"; icon.name: "mic-off"; enabled: false }
            Repeater {
                model: ["chevron-down", "hash", "headphones", "log-out", "maximize-2", "mic",
                        "minimize-2", "monitor-up", "party-popper", "signal", "trash-2",
                        "user-plus", "volume-2", "volume-x", "x"]
                Icon { required property string modelData; name: modelData; size: 20; color: Theme.dcText }
            }
        }

        ColumnLayout {
            spacing: 6
            FieldLabel { text: "E-POSTA"; field: mail; font.pixelSize: 12; font.weight: Font.Bold; color: Theme.dcMuted }
            TextInput { id: mail; placeholderText: "ornek@alan.com"; kind: "email" }
            TextInput { text: "gizli-parola"; kind: "password" }
            TextInput { text: "Kapalı alan"; enabled: false }
        }

        Button { text: "Giriş Yap"; Layout.fillWidth: true; implicitHeight: 44; font.pixelSize: 16 }

        RowLayout {
            spacing: 12
            Avatar { name: "abc"; size: 24; status: "none" }
            Avatar { name: "ılık"; size: 32 }
            Avatar { name: "istanbul"; size: 32; status: "offline"; ring: Theme.dcChat }
            Avatar { name: "Zeynep"; size: 40; status: "idle"; ring: Theme.dcChat }
            Avatar { name: ""; size: 48; ring: Theme.dcChat }
            Item {
                implicitWidth: 96; implicitHeight: 96
                SpeakingRing { target: ringed; active: true; radius: 48 }
                Rectangle { id: ringed; anchors.fill: parent; radius: 48; color: Theme.dcServer }
            }
        }

        LevelSlider { Layout.fillWidth: true; from: 0; to: 100; value: 40; fillPercent: 40 }
    }

    ColumnLayout {
        x: 580; y: 24
        spacing: 28
        Repeater {
            model: [Theme.shadowHeader, Theme.shadowLift, Theme.shadowPanel, Theme.shadowModal,
                    Theme.shadowLargeSoft, Theme.shadowExtraLarge]
            Item {
                required property var modelData
                implicitWidth: 240; implicitHeight: 56
                BoxShadow { anchors.fill: card; radius: 8; layers: parent.modelData }
                Rectangle { id: card; anchors.fill: parent; radius: 8; color: Theme.dcChannel }
            }
        }
    }

    Flickable {
        x: 860; y: 24; width: 24; height: 200
        contentHeight: 800
        clip: true
        ThinScrollBar.vertical: ThinScrollBar {}
        Rectangle { width: 16; height: 800; color: Theme.dcServer }
    }
}
)";

void UiWidgetsTest::galleryLoadsWithoutWarnings_data()
{
    QTest::addColumn<QByteArray>("qml");
    QTest::addColumn<QString>("picture");

    // Each row has its own file name, so one picture does not replace the other.
    QTest::newRow("every widget") << galleryScene << u"ui-gallery.png"_s;
    QTest::newRow("dialog") << dialogScene << u"ui-dialog.png"_s;
}

void UiWidgetsTest::galleryLoadsWithoutWarnings()
{
    QFETCH(QByteArray, qml);
    QFETCH(QString, picture);

    // Set before the scene is built, because a binding that fails while loading is only logged as
    // a warning and would leave the scene ok.
    QTest::failOnWarning(QRegularExpression(u".*"_s));
    Scene scene(*m_engine, qml, QSize(900, 620));
    QVERIFY2(scene.ok(), qPrintable(scene.errors()));
    // A picture for eyes to judge, left in the build folder.
    const QImage image = scene.window()->grabWindow();
    QVERIFY(!image.isNull());
    // Goes to the current directory under a fixed name, so each run replaces the picture of the
    // last.
    QVERIFY(image.save(QDir::current().filePath(picture)));
}

void UiWidgetsTest::boxShadowDrawsItsGaussian_data()
{
    QTest::addColumn<QSize>("box");
    QTest::addColumn<qreal>("radius");
    QTest::addColumn<qreal>("blur");

    // A panel (its picture stretched in the middle), the level slider's knob (a picture of
    // its own size) and a box smaller than its blur.
    QTest::newRow("panel") << QSize(300, 200) << 8.0 << 16.0;
    QTest::newRow("slider knob") << QSize(16, 16) << 8.0 << 6.0;
    QTest::newRow("box smaller than its blur") << QSize(10, 10) << 4.0 << 16.0;
}

// Compares the drawn shadow with the formula: ShadowShape gives the coverage at a point, from
// which follows the grey that a tint of that strength leaves on white.
void UiWidgetsTest::boxShadowDrawsItsGaussian()
{
    QFETCH(QSize, box);
    QFETCH(qreal, radius);
    QFETCH(qreal, blur);

    // Must match the x and y written in the scene's text below.
    const QPoint origin(200, 150);
    const QPointF offset(0, 8);
    // Black with an alpha of 61 out of 255. Full coverage therefore turns white into 255 - 61 =
    // 194.
    const QColor tint(u"#3d000000"_s);
    Scene scene(*m_engine, "import QtQuick\nimport Zarimok.Ui\n"
                           "Rectangle { color: \"white\"; width: 800; height: 600\n"
                           "  BoxShadow { objectName: \"shadow\"; x: 200; y: 150 } }");
    QVERIFY2(scene.ok(), qPrintable(scene.errors()));
    QQuickItem *shadow = scene.find(u"shadow"_s);
    shadow->setSize(box);
    shadow->setProperty("radius", radius);
    // Written with its alpha, as #aarrggbb: the plain name() would drop it and give an opaque
    // shadow.
    shadow->setProperty("layers",
                        QVariantList{QVariantMap{{u"x"_s, offset.x()},
                                                 {u"y"_s, offset.y()},
                                                 {u"blur"_s, blur},
                                                 {u"spread"_s, 0},
                                                 {u"color"_s, tint.name(QColor::HexArgb)}}});
    const QImage image = scene.window()->grabWindow();

    const zarimok::ShadowShape shape{blur, radius, box};
    // The middle of the shadow, not of the element. The panel gives 200 + 0 + 150 = 350 across and
    // 150 + 8 + 100 = 258 down.
    const QPointF centre = QPointF(origin) + offset + QPointF(box.width(), box.height()) / 2;
    // The blur is twice the standard deviation of the Gaussian, so a blur of 16 has one of 8.
    const qreal deviation = blur / 2;
    // One deviation below the bottom edge, half a deviation past the side, on the corner, and four
    // deviations out, where almost nothing is left. For the panel these are 350, 366, then 504,
    // 208, then 500, 358 and 532, 258. In each row all four lie outside the element, where the
    // shadow is not cut away.
    const QList<QPointF> points{
        centre + QPointF(0, box.height() / 2.0 + deviation),
        centre + QPointF(box.width() / 2.0 + deviation / 2, -box.height() / 4.0),
        centre + QPointF(box.width() / 2.0, box.height() / 2.0),
        centre + QPointF(box.width() / 2.0 + 4 * deviation, 0),
    };
    for (const QPointF &point : points) {
        const QPoint pixel = point.toPoint();
        // A pixel is sampled at its middle, hence the half. The shape measures from its own
        // centre, so the panel's first point, 350, 366, becomes 0.5, 108.5.
        const double coverage = shape.coverage(QPointF(pixel) + QPointF(0.5, 0.5) - centre);
        const int expected = qRound(255 * (1 - tint.alphaF() * coverage));
        // Black over white leaves the three channels equal, so red stands for all of them.
        const int drawn = qRed(image.pixel(pixel));
        // Two levels of difference are allowed, for rounding to whole colour values.
        QVERIFY2(
            std::abs(drawn - expected) <= 2,
            qPrintable(
                u"at %1,%2: %3 drawn, %4 expected"_s.arg(pixel.x()).arg(pixel.y()).arg(drawn).arg(
                    expected)));
    }
    // Beneath the element itself nothing is drawn: a translucent one would show it.
    const QPoint element = (QPointF(origin) + QPointF(box.width(), box.height()) / 2).toPoint();
    // The panel's middle, 350, 250, lies well within its shadow and would be near 194 if the
    // shadow were drawn there.
    QCOMPARE(qRed(image.pixel(element)), 255);
}

QTEST_MAIN(UiWidgetsTest)
#include "tst_ui_widgets.moc"
