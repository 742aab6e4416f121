#include "WorkspaceScreen.h"

#include "WorkspaceFixture.h"

#include <QQuickItem>
#include <QTest>

namespace zarimok::test {

WorkspaceScreen::WorkspaceScreen(const QUrl &origin, const TestAccount &account, QSize size,
                                 WorkspaceController::Options options)
    : m_api(std::make_unique<ApiClient>(origin))
{
    m_harness.view().resize(size);
    // The window owns the controller, so the view never outlives it.
    m_workspace = new WorkspaceController(userOf(account), account.token, m_api.get(),
                                          std::move(options), &m_harness.view());
}

WorkspaceScreen::~WorkspaceScreen() = default;

bool WorkspaceScreen::show()
{
    if (!m_harness.showModuleFile(
            QStringLiteral("Workspace"), QStringLiteral("views/WorkspaceView.qml"),
            {{QStringLiteral("workspace"), QVariant::fromValue(m_workspace.data())}}))
        return false;
    // The window opens under wherever the pointer was left: start every screen from one place.
    parkPointer();
    return true;
}

bool WorkspaceScreen::showLoaded(int timeoutMs)
{
    return show() && QTest::qWaitFor([this] { return m_workspace->channelsLoaded(); }, timeoutMs);
}

QQuickItem *WorkspaceScreen::descendant(QQuickItem *item, const QString &objectName)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == objectName)
            return child;
        if (QQuickItem *found = descendant(child, objectName))
            return found;
    }
    return nullptr;
}

namespace {

// Visual children, not QObject ones: items a view creates from a model have no QObject parent.
void collectVisible(QQuickItem *item, const QString &objectName, QList<QQuickItem *> &found)
{
    if (!item->isVisible())
        return;
    if (item->objectName() == objectName)
        found.append(item);
    for (QQuickItem *child : item->childItems())
        collectVisible(child, objectName, found);
}

} // namespace

QList<QQuickItem *> WorkspaceScreen::items(const QString &objectName) const
{
    QList<QQuickItem *> found;
    if (m_harness.root())
        collectVisible(m_harness.root(), objectName, found);
    return found;
}

QQuickItem *WorkspaceScreen::item(const QString &objectName) const
{
    const QList<QQuickItem *> found = items(objectName);
    return found.isEmpty() ? nullptr : found.first();
}

QQuickItem *WorkspaceScreen::itemWhere(const QString &objectName, const char *property,
                                       const QVariant &value) const
{
    for (QQuickItem *candidate : items(objectName)) {
        if (candidate->property(property) == value)
            return candidate;
    }
    return nullptr;
}

QQuickItem *WorkspaceScreen::roomRow(const QString &name) const
{
    return itemWhere(QStringLiteral("roomRow"), "name", name);
}

void WorkspaceScreen::parkPointer()
{
    // The top edge of the main header: nothing there reacts to the pointer.
    m_harness.movePointer(QPoint(window()->width() / 2, 1));
}

} // namespace zarimok::test
