/*
 * Exposes the time stamp and peer name rules to QML as a singleton that works from its arguments
 * alone.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zarimok {

// The timeline's text rules for QML.
class TimelineText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit TimelineText(QObject *parent = nullptr);

    // A text made before midnight keeps saying "Bugün" until QML calls this again.
    Q_INVOKABLE QString formatMessageTime(const QString &createdAt) const;
    Q_INVOKABLE QString dmPeerName(const QString &peerId, const QString &peerUsername,
                                   const QString &userId) const;
};

} // namespace zarimok
