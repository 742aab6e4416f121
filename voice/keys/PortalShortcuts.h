#pragma once

#include "GlobalKeySource.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QVariantMap>

namespace zarimok {

// Bound keys heard on Wayland through the desktop portal's GlobalShortcuts: a session, our
// shortcuts bound with the keys as preferred triggers (the desktop may let the user change
// them), then Activated and Deactivated for as long as the session lives. Every call is
// asynchronous; an answer comes through a Request whose path is known before the call.
class PortalShortcuts : public GlobalKeySource
{
    Q_OBJECT
public:
    explicit PortalShortcuts(const QDBusConnection &bus, QObject *parent = nullptr);
    ~PortalShortcuts() override;

    void bind(const QHash<QString, QString> &keys) override;
    bool isActive() const override { return m_bound; }

private Q_SLOTS:
    void requestAnswered(uint response, const QVariantMap &results);
    void shortcutActivated(const QDBusObjectPath &session, const QString &id, qulonglong time,
                           const QVariantMap &options);
    void shortcutDeactivated(const QDBusObjectPath &session, const QString &id, qulonglong time,
                             const QVariantMap &options);

private:
    enum class Step { Idle, CreatingSession, Binding, Bound, Failed };

    void call(Step step, const QString &method, QVariantList arguments, QVariantMap options);
    void bindShortcuts();
    void setBound(bool bound);
    void forgetRequest();

    QDBusConnection m_bus;
    Step m_step = Step::Idle;
    QHash<QString, QString> m_keys;
    QString m_requestPath;
    QString m_sessionPath;
    uint m_tokenCounter = 0;
    bool m_bound = false;
};

} // namespace zarimok
