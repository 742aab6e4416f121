#pragma once

#include "ApiClient.h"
#include "QuickHarness.h"
#include "RestCall.h"
#include "WorkspaceController.h"

#include <QPointer>
#include <QUrl>
#include <memory>

class QQuickItem;

namespace zarimok::test {

// The workspace screen of one signed-in user, as the program shows it: the real controller
// against a server, drawn by WorkspaceView in a window.
class WorkspaceScreen
{
public:
    WorkspaceScreen(const QUrl &origin, const TestAccount &account, QSize size = {1280, 800},
                    WorkspaceController::Options options = {});
    ~WorkspaceScreen();

    bool show();
    // Shows the screen and waits until the community list has loaded.
    bool showLoaded(int timeoutMs = 10'000);
    WorkspaceController &workspace() { return *m_workspace; }
    QuickHarness &harness() { return m_harness; }
    QQuickWindow *window() { return &m_harness.view(); }

    // The visible item with this objectName, or nullptr.
    QQuickItem *item(const QString &objectName) const;
    // Every visible item with this objectName, in tree order.
    QList<QQuickItem *> items(const QString &objectName) const;
    // The visible item named `objectName` whose property `property` equals `value`.
    QQuickItem *itemWhere(const QString &objectName, const char *property,
                          const QVariant &value) const;
    // The item named `objectName` inside `item`, visible or not.
    static QQuickItem *descendant(QQuickItem *item, const QString &objectName);
    // The sidebar row of the room with this name.
    QQuickItem *roomRow(const QString &name) const;

    void click(QQuickItem *item) { m_harness.click(item); }
    void hover(QQuickItem *item) { m_harness.hover(item); }
    // Puts the pointer where no control of the screen reacts to it.
    void parkPointer();

private:
    std::unique_ptr<ApiClient> m_api;
    QuickHarness m_harness;
    QPointer<WorkspaceController> m_workspace;
};

} // namespace zarimok::test
