#pragma once

#include <QQuickView>
#include <QVariantMap>
#include <memory>

class QQuickItem;

namespace zarimok::test {

// A window showing one view of the Zarimok.App module, as the program shows it: the packaged
// fonts, the asset pictures and the static QML modules.
class QuickHarness
{
public:
    QuickHarness();
    ~QuickHarness();

    // Loads qrc:/qt/qml/Zarimok/App/<file> with the given required properties and shows it.
    bool show(const QString &file, const QVariantMap &properties = {});
    // The same for a file of another module: `module` is its path under Zarimok/ ("Workspace").
    bool showModuleFile(const QString &module, const QString &file,
                        const QVariantMap &properties = {});
    QQuickView &view() { return *m_view; }
    QQuickItem *root() const;

    // The visible item with this objectName, or nullptr.
    QQuickItem *item(const QString &objectName) const;

    // The Accessible.name a view gave the item; empty when it gave none.
    static QString accessibleName(QQuickItem *item);
    // Focuses the field and types the text as keystrokes, as a user would.
    static void type(QQuickItem *field, const QString &text);
    // Clicks the middle of the item, where the window's next frame shows it.
    void click(QQuickItem *item);
    // Moves the pointer over the middle of the item, where the window's next frame shows it.
    void hover(QQuickItem *item);
    // Moves the pointer to `scenePos` in the window, a real move even where it already is.
    void movePointer(QPoint scenePos);

private:
    std::unique_ptr<QQuickView> m_view;
};

} // namespace zarimok::test
