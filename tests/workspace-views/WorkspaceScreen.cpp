#include "WorkspaceScreen.h"

#include "WorkspaceFixture.h"

#include <QQuickItem>
#include <QTest>

namespace zarimok::test {

WorkspaceScreen::WorkspaceScreen(const QUrl &origin, const TestAccount &account, QSize size)
    : m_api(std::make_unique<ApiClient>(origin))
{
    m_harness.view().resize(size);
    // The window owns the controller, so the view never outlives it.
    m_workspace = new WorkspaceController(userOf(account), account.token, m_api.get(),
                                          &m_harness.view());
}

WorkspaceScreen::~WorkspaceScreen() = default;

bool WorkspaceScreen::show()
{
    return m_harness.showModuleFile(QStringLiteral("Workspace"), QStringLiteral("views/WorkspaceView.qml"),
                                    {{QStringLiteral("workspace"), QVariant::fromValue(m_workspace.data())}});
}

QList<QQuickItem *> WorkspaceScreen::items(const QString &objectName) const
{
    QList<QQuickItem *> found;
    if (!m_harness.root())
        return found;
    for (QQuickItem *candidate : m_harness.root()->findChildren<QQuickItem *>(objectName)) {
        if (candidate->isVisible())
            found.append(candidate);
    }
    return found;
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

void WorkspaceScreen::hover(QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseMove(&m_harness.view(), centre.toPoint());
}

} // namespace zarimok::test
