/*
 * Cleans a typed e-mail address and checks its shape. The check does no trimming itself, so typed
 * text goes through normalizedEmail() first.
 */
#include "EmailAddress.h"

namespace zarimok {

namespace {

bool isAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

bool isLocalPartChar(QChar c)
{
    static constexpr QStringView specials = u".!#$%&'*+-/=?^_`{|}~";
    return isAsciiAlnum(c) || specials.contains(c);
}

bool isDomainLabel(QStringView label)
{
    // An empty label means a leading, trailing or doubled dot, so "a@b..c" fails here.
    if (label.isEmpty() || label.size() > 63)
        return false;
    if (label.front() == u'-' || label.back() == u'-')
        return false;
    for (QChar c : label) {
        if (!isAsciiAlnum(c) && c != u'-')
            return false;
    }
    return true;
}

} // namespace

QString normalizedEmail(QStringView typed)
{
    QString text = typed.toString();
    text.remove(u'\r');
    text.remove(u'\n');
    return text.trimmed();
}

bool isValidEmailAddress(QStringView address)
{
    const qsizetype at = address.indexOf(u'@');
    // Covers both a missing "@" (-1) and an empty local part (0).
    if (at <= 0)
        return false;
    const QStringView local = address.first(at);
    for (QChar c : local) {
        if (!isLocalPartChar(c))
            return false;
    }
    // A second "@" lands in the domain and fails its label check.
    const QStringView domain = address.sliced(at + 1);
    if (domain.isEmpty())
        return false;
    // Empty parts are kept by tokenize() and so reach the label check; a single label is enough,
    // as in "user@localhost".
    for (QStringView label : domain.tokenize(u'.')) {
        if (!isDomainLabel(label))
            return false;
    }
    return true;
}

} // namespace zarimok
