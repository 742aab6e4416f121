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

    // A message's content as shown, cut at the service's limit; plain text.
    Q_INVOKABLE QString shownContent(const QString &content) const;
    // Whether the shown content holds links, and then the rich text that draws them.
    Q_INVOKABLE bool hasLinks(const QString &shownContent) const;
    Q_INVOKABLE QString linkedContent(const QString &shownContent, const QColor &linkColor) const;
    // Hands a link of a message to the system's handler (http and https only).
    Q_INVOKABLE bool openLink(const QString &url) const;
};

} // namespace zarimok
