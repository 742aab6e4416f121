#include "QuickHarness.h"

#include "AssetTable.h"
#include "PointerMoves.h"
#include "ThemeFonts.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(Zarimok_AppPlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_WorkspacePlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_VoicePlugin)

namespace zarimok::test {

QuickHarness::QuickHarness()
{
    static const bool fontsLoaded = loadThemeFonts();
    Q_UNUSED(fontsLoaded);
    m_view = std::make_unique<QQuickView>();
    m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    installAssetImageProvider(m_view->engine());
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(1280, 800);
}

QuickHarness::~QuickHarness() = default;

bool QuickHarness::show(const QString &file, const QVariantMap &properties)
{
    return showModuleFile(QStringLiteral("App"), file, properties);
}

bool QuickHarness::showModuleFile(const QString &module, const QString &file,
                                  const QVariantMap &properties)
{
    m_view->setInitialProperties(properties);
    m_view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Zarimok/") + module + u'/' + file));
    if (m_view->status() != QQuickView::Ready) {
        for (const QQmlError &error : m_view->errors())
            qWarning().noquote() << error.toString();
        return false;
    }
    m_view->show();
    m_view->requestActivate();
    // Typing goes to the focused field, which needs an active window.
    return QTest::qWaitForWindowActive(m_view.get());
}

QQuickItem *QuickHarness::root() const
{
    return m_view->rootObject();
}

QQuickItem *QuickHarness::item(const QString &objectName) const
{
    if (!root())
        return nullptr;
    if (root()->objectName() == objectName)
        return root();
    const QList<QQuickItem *> found = root()->findChildren<QQuickItem *>(objectName);
    for (QQuickItem *candidate : found) {
        if (candidate->isVisible())
            return candidate;
    }
    return nullptr;
}

QString QuickHarness::accessibleName(QQuickItem *item)
{
    // The attached object is the item's child.
    for (QObject *child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child->property("name").toString();
    }
    return {};
}

void QuickHarness::type(QQuickItem *field, const QString &text)
{
    field->forceActiveFocus();
    for (QChar c : text) {
        // Fields insert the event's text; the key code only matters for shortcuts.
        const Qt::Key key = c.isLetterOrNumber() && c.unicode() < 0x80
                                ? Qt::Key(c.toUpper().unicode())
                                : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, field->window(), key, QString(c), Qt::NoModifier);
    }
}

namespace {

// The middle of `item` in its window, once the pending layout pass has placed it: until
// then a fresh item stands where nobody sees it, and a pointer there lands on something else.
QPoint drawnCentre(QQuickWindow *window, QQuickItem *item)
{
    QQuickTest::qWaitForPolish(window);
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace

void QuickHarness::click(QQuickItem *item)
{
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier,
                      drawnCentre(m_view.get(), item));
}

void QuickHarness::hover(QQuickItem *item)
{
    movePointer(drawnCentre(m_view.get(), item));
}

void QuickHarness::movePointer(QPoint scenePos)
{
    zarimok::test::movePointer(m_view.get(), scenePos);
}

} // namespace zarimok::test
