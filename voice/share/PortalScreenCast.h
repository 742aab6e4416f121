#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QSize>
#include <QVariantMap>

namespace zarimok {

// The desktop portal's screen cast exchange over D-Bus: a session, the sources (a monitor
// or a window, the cursor drawn into the picture, nothing remembered), the platform's own
// picker, then the PipeWire remote and node that carry the picture.
//
// Each portal call answers through a Request object's Response signal; its path is known
// from our handle_token before the call, so the answer cannot arrive unheard.
class PortalScreenCast : public QObject
{
    Q_OBJECT

public:
    explicit PortalScreenCast(const QDBusConnection &bus, QObject *parent = nullptr);
    // Closes a session still open.
    ~PortalScreenCast() override;

    void start();
    void close();

Q_SIGNALS:
    // The user chose; `sourceType` is the portal's (1 a monitor, 2 a window).
    void streamReady(const QDBusUnixFileDescriptor &pipeWireRemote, quint32 nodeId, uint sourceType);
    void cancelled();
    void failed(const QString &reason);
    // The portal closed the session (the user stopped it from the platform's controls).
    void closed();

private Q_SLOTS:
    void requestAnswered(uint response, const QVariantMap &results);
    void sessionClosed(const QVariantMap &details);

private:
    enum class Step { Idle, CreatingSession, SelectingSources, Starting, OpeningRemote, Streaming };

    void call(Step step, const QString &method, QVariantList arguments, QVariantMap options);
    void selectSources();
    void openRemote(const QVariantMap &startResults);
    void fail(const QString &reason);
    // Stops listening for the pending request's answer; `dismiss` also asks the portal to
    // drop it (its picker closes).
    void forgetRequest(bool dismiss = false);

    QDBusConnection m_bus;
    Step m_step = Step::Idle;
    QString m_requestPath;
    QString m_sessionPath;
    uint m_tokenCounter = 0;
    uint m_cursorModes = 0;
};

} // namespace zarimok
