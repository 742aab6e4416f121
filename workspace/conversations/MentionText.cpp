/*
 * Finds "@name" mentions, both in finished messages and in text still being typed; continuesName()
 * decides for both where a name ends.
 */
#include "MentionText.h"

namespace zarimok {

namespace {

bool continuesName(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'-';
}

} // namespace

bool mentionsUser(const QString &content, const QString &username)
{
    if (username.isEmpty())
        return false;
    const QString wanted = u'@' + username;
    for (qsizetype at = content.indexOf(wanted, 0, Qt::CaseInsensitive); at >= 0;
         at = content.indexOf(wanted, at + 1, Qt::CaseInsensitive)) {
        // A hit counts only when no name character touches either side, so "x@ali" and "@alice"
        // both fail for "ali" and the search goes on one character later.
        const qsizetype end = at + wanted.size();
        const bool startsName = at == 0 || !continuesName(content.at(at - 1));
        if (startsName && (end >= content.size() || !continuesName(content.at(end))))
            return true;
    }
    return false;
}

int mentionStart(const QString &text, int cursor)
{
    int at = cursor;
    while (at > 0 && continuesName(text.at(at - 1)))
        --at;
    // In "hi @al" with the cursor at 6, the walk stops at 4 and the result is 3; a bare "@" has no
    // letters and gives -1.
    if (at == cursor || at == 0 || text.at(at - 1) != u'@')
        return -1;
    const int start = at - 1;
    if (start > 0 && (continuesName(text.at(start - 1)) || text.at(start - 1) == u'@'))
        return -1;
    return start;
}

QString attentionTitle(int waiting)
{
    const QString product = QStringLiteral("Zarimok");
    return waiting > 0 ? u'(' + QString::number(waiting) + u") " + product : product;
}

} // namespace zarimok
