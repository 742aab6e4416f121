#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zarimok {

// Tells when a mouse button goes down in the window outside every one of `items`, without
// taking the press: it then acts as usual. Watches only while `active`.
class PressOutsideWatcher : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // The items inside which a press does not count.
    Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY itemsChanged)

public:
    using QObject::QObject;
    ~PressOutsideWatcher() override;

    bool active() const { return m_active; }
    void setActive(bool active);
    QVariantList items() const;
    void setItems(const QVariantList &items);

Q_SIGNALS:
    void activeChanged();
    void itemsChanged();
    void pressedOutside();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch();

    bool m_active = false;
    QList<QPointer<QQuickItem>> m_items;
    QPointer<QQuickWindow> m_window;
};

} // namespace zarimok
