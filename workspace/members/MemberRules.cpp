/*
 * Decides, without any state, how a member row looks and which actions its popover offers. The
 * result of canAdmin() is meant to be passed on to popoverEntries(), which narrows it further by
 * role.
 */
#include "MemberRules.h"

#include "TextCase.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace zarimok {

MemberRules::NameTone MemberRules::nameTone(bool online, const QString &role, bool self)
{
    // The order of the tests matters: an offline owner is Muted, and an online owner's own row is
    // Owner rather than Self.
    if (!online)
        return NameTone::Muted;
    if (role == u"owner"_s)
        return NameTone::Owner;
    if (role == u"admin"_s)
        return NameTone::Admin;
    return self ? NameTone::Self : NameTone::Online;
}

bool MemberRules::canAdmin(bool canManage, const QString &role, bool self)
{
    return canManage && role != u"owner"_s && !self;
}

QVariantList MemberRules::popoverEntries(bool self, bool canAdmin, const QString &role)
{
    const auto entry = [](const QString &action, const QString &text) {
        return QVariantMap{{u"action"_s, action}, {u"text"_s, text}};
    };
    if (self)
        return {entry(u"self"_s, u"Bu sensin"_s)};
    // From here the row is someone else's. Roles are matched exactly, so a role other than
    // "member" or "admin" leaves only the message entry, even with canAdmin true.
    QVariantList entries{entry(u"dm"_s, u"Mesaj gönder"_s)};
    if (canAdmin && role == u"member"_s)
        entries.append(entry(u"grant"_s, u"Admin yap"_s));
    if (canAdmin && role == u"admin"_s)
        entries.append(entry(u"revoke"_s, u"Adminliği al"_s));
    if (canAdmin && (role == u"member"_s || role == u"admin"_s))
        entries.append(entry(u"remove"_s, u"Üyeyi çıkar"_s));
    return entries;
}

QString MemberRules::statusText(bool online, bool inVoice)
{
    // Voice is tested first, so a member in voice shows as such even when online is false.
    if (inVoice)
        return u"Seste"_s;
    return online ? u"Çevrimiçi"_s : u"Çevrimdışı"_s;
}

QString MemberRules::groupHeading(const QString &title, int count)
{
    return turkishUpper(title + u" — "_s + QString::number(count));
}

} // namespace zarimok
