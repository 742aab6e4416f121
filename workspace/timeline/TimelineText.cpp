/*
 * Gives QML stateless calls that pass straight on to free functions for times, peer names and
 * message text; only the link opener adds a rule of its own, a check of the scheme.
 */
#include "TimelineText.h"

#include "DmPeerName.h"
#include "LinkOpener.h"
#include "MessageText.h"
#include "MessageTime.h"

namespace zarimok {

TimelineText::TimelineText(QObject *parent)
    : QObject(parent)
{
}

QString TimelineText::formatMessageTime(const QString &createdAt) const
{
    // The qualifier is needed: without it the name finds this member, which would call itself
    // without end.
    return zarimok::formatMessageTime(createdAt);
}

QString TimelineText::dmPeerName(const QString &peerId, const QString &peerUsername,
                                 const QString &userId) const
{
    return zarimok::dmPeerName(DmConversation{QString(), peerId, peerUsername}, userId);
}

QString TimelineText::shownContent(const QString &content) const
{
    return messagetext::shown(content);
}

bool TimelineText::hasLinks(const QString &shownContent) const
{
    return messagetext::hasLinks(shownContent);
}

QString TimelineText::linkedContent(const QString &shownContent, const QColor &linkColor) const
{
    return messagetext::linked(shownContent, linkColor);
}

bool TimelineText::openLink(const QString &url) const
{
    // Messages link only web addresses, whatever else the system could open.
    if (!url.startsWith(u"http://", Qt::CaseInsensitive) &&
        !url.startsWith(u"https://", Qt::CaseInsensitive))
        return false;
    LinkOpener opener;
    return opener.openLink(url);
}

} // namespace zarimok
