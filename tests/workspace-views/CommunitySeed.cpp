/*
 * Turns REST replies into the plain answers the tests need: an empty message id or a status
 * outside 200 to 299 becomes false, and a JSON array of messages becomes a list of their contents.
 */
#include "CommunitySeed.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace zarimok::test {

bool postMessages(const QUrl &origin, const TestAccount &author, const QString &roomId, int count)
{
    for (int i = 1; i <= count; ++i) {
        // Stops at the first failure; messages already posted stay in the room. A count of 0 posts
        // nothing and gives true.
        if (postMessage(origin, author, roomId, QString::number(i)).isEmpty())
            return false;
    }
    return true;
}

bool setMemberRole(const QUrl &origin, const TestAccount &owner, const QString &communityId,
                   const TestAccount &member, const QString &role)
{
    const RestResult result =
        callRest(origin, "POST", u"/channels/%1/members/%2/role"_s.arg(communityId, member.userId),
                 owner.token, QJsonObject{{u"role"_s, role}});
    return result.status >= 200 && result.status < 300;
}

QStringList storedContents(const QUrl &origin, const TestAccount &reader, const QString &roomId)
{
    const RestResult result =
        callRest(origin, "GET", u"/channels/%1/messages"_s.arg(roomId), reader.token);
    QStringList contents;
    // A reply that is not a JSON array gives an empty list.
    for (const QJsonValue &message : result.json.toArray())
        contents.append(message.toObject().value("content"_L1).toString());
    return contents;
}

} // namespace zarimok::test
