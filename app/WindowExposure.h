#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

namespace zarimok {

class X11Visibility;

// Whether any of a window can be seen: false while it is minimized, hidden, or wholly
// covered by other windows where the window system says so. Things that only move for
// show stop while it is false.
class WindowExposure : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool exposed READ exposed NOTIFY exposedChanged)

public:
    using QObject::QObject;

    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);
    bool exposed() const { return m_exposed; }

Q_SIGNALS:
    void windowChanged();
    void exposedChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    QPointer<QWindow> m_window;
    X11Visibility *m_visibility = nullptr;
    bool m_exposed = false;
};

} // namespace zarimok
