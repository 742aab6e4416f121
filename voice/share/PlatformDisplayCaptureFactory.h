#pragma once

#include "DisplayCapture.h"

#include <QDBusConnection>
#include <QObject>

namespace zarimok {

// Picks the capture this desktop supports: the desktop portal when it answers on the
// session bus with its screen cast interface, else our own X11 capture on an X11 display,
// else none. The portal is asked once, without waiting, when the factory is made.
class PlatformDisplayCaptureFactory : public QObject, public DisplayCaptureFactory
{
    Q_OBJECT

public:
    enum class Kind { None, Portal, X11 };

    explicit PlatformDisplayCaptureFactory(QObject *parent = nullptr);
    // `platformName` as QGuiApplication reports it ("xcb" on X11).
    PlatformDisplayCaptureFactory(const QDBusConnection &bus, const QString &platformName, QObject *parent = nullptr);

    std::unique_ptr<DisplayCapture> createCapture() override;
    // What createCapture() makes now.
    Kind kind() const;
    bool portalAnswered() const { return m_probe != Probe::Pending; }

Q_SIGNALS:
    void portalProbed();

private:
    enum class Probe { Pending, Found, Absent };

    QDBusConnection m_bus;
    QString m_platformName;
    Probe m_probe = Probe::Pending;
};

} // namespace zarimok
