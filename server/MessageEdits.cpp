/*
 * Finds, changes and removes messages that live in two tables, one for rooms and one for direct
 * conversations. find() looks in both and marks the result through conversationId; edit() and
 * remove() take that result and use the mark to choose the table again.
 */
#include "MessageEdits.h"

#include "Identifiers.h"
#include "Sql.h"

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

namespace {

// Both tables keep a message the same way; only where it belongs differs.
QString tableOf(const StoredMessage &stored)
{
    return stored.isDirect() ? u"dm_messages"_s : u"messages"_s;
}

// Reads by position, so the first seven columns of both queries in find() must keep the order of
// Message's fields.
Message fromRow(const QSqlQuery &row)
{
    return Message{textAt(row, 0), textAt(row, 1), textAt(row, 2), textAt(row, 3),
                   textAt(row, 4), textAt(row, 5), textAt(row, 6)};
}

} // namespace

std::optional<StoredMessage> MessageEdits::find(const QString &messageId) const
{
    std::optional<Message> inRoom =
        firstRow(runSql(m_db,
                        u"SELECT m.id, m.room_id, m.author_id, u.username, m.content, m.created_at,"
                        " m.edited_at FROM messages m JOIN users u ON u.id = m.author_id"
                        " WHERE m.id = ?"_s,
                        {messageId}),
                 fromRow);
    // The empty conversation id is what makes isDirect() false and leads later changes to the room
    // table.
    if (inRoom)
        return StoredMessage{*inRoom, {}};
    // NULL stands in the room column so that fromRow() fits this query too; the conversation id
    // follows as the eighth column, index 7.
    QSqlQuery direct =
        runSql(m_db,
               u"SELECT m.id, NULL, m.author_id, u.username, m.content, m.created_at,"
               " m.edited_at, m.conversation_id FROM dm_messages m"
               " JOIN users u ON u.id = m.author_id WHERE m.id = ?"_s,
               {messageId});
    return firstRow(std::move(direct), [](const QSqlQuery &row) {
        return StoredMessage{fromRow(row), textAt(row, 7)};
    });
}

Message MessageEdits::edit(const StoredMessage &stored, const QString &content)
{
    Message edited = stored.message;
    edited.content = content;
    // The time is read once, so the stored row and the returned message carry the same value.
    edited.editedAt = nowIso();
    // Only the table name, one of two fixed words, is put into the SQL text; content, time and id
    // are bound as values.
    runSql(m_db, u"UPDATE %1 SET content = ?, edited_at = ? WHERE id = ?"_s.arg(tableOf(stored)),
           {content, edited.editedAt, edited.id});
    return edited;
}

void MessageEdits::remove(const StoredMessage &stored)
{
    runSql(m_db, u"DELETE FROM %1 WHERE id = ?"_s.arg(tableOf(stored)), {stored.message.id});
}

} // namespace zarimok::server
