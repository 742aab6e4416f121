/*
 * Holds the database schema as a list of migrations in which an entry's position is its version.
 * An entry carries SQL statements and, where existing rows need values computed in C++, a function
 * that runs after them and can therefore rely on the columns they added. The SQL is written once,
 * in SQLite's form, and statementFor() rewrites it by plain text replacement for the other engine.
 * How a new statement is spelled therefore decides whether it reaches PostgreSQL correctly.
 */
#include "Schema.h"

#include "Sql.h"
#include "Validation.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

namespace {

// Gives each existing account its username_key by passing the stored name through usernameKey(),
// one UPDATE per row. It needs the column that the same migration adds just before. Two names that
// yield the same key both receive it, which the non-unique index on that column allows.
void fillUsernameKeys(const QSqlDatabase &db)
{
    // No ORDER BY is needed, since a row's key depends on its own name alone.
    QSqlQuery users = runSql(db, u"SELECT seq, username FROM users"_s);
    while (users.next()) {
        // The values bind in the order of the question marks: the new key first, then seq (column
        // 0 of the SELECT), which as primary key limits the update to one row.
        runSql(db, u"UPDATE users SET username_key = ? WHERE seq = ?"_s,
               {usernameKey(users.value(1).toString()), users.value(0)});
    }
}

// Invites had only SQLite's rowid to tell codes of one millisecond apart.
void numberInvites(const QSqlDatabase &db)
{
    // The invites table has a TEXT primary key, so SQLite still keeps a hidden rowid for it.
    // PostgreSQL has no such column, and naming it there would make the query fail.
    const bool hasRowIds = db.driverName() == u"QSQLITE"_s;
    // The second sort column settles equal created_at values. By rowid that follows SQLite's row
    // numbering; by code the order is arbitrary but the same on each run.
    QSqlQuery invites =
        runSql(db, hasRowIds ? u"SELECT code, channel_id FROM invites ORDER BY created_at, rowid"_s
                             : u"SELECT code, channel_id FROM invites ORDER BY created_at, code"_s);
    // Holds the last number given out per channel_id. One pass over all invites is enough, because
    // the rows of different channels may be interleaved without disturbing each other's count.
    QHash<QString, int> counts;
    while (invites.next()) {
        // A channel not seen before enters the hash with 0, and the increment comes before the
        // value is used, so numbering starts at 1. Rows (a, X), (b, Y), (c, X) in that order get
        // 1, 1 and 2.
        runSql(db, u"UPDATE invites SET number_in_channel = ? WHERE code = ?"_s,
               {++counts[textAt(invites, 1)], textAt(invites, 0)});
    }
}

} // namespace

// Returns a statement ready to run on the given engine. The replacements are case-sensitive and
// match exact spacing, so migrations must keep to the spelling used in the list below.
QString statementFor(Engine engine, const QString &statement)
{
    if (engine == Engine::Sqlite)
        return statement;
    // The argument may come straight from the shared migration list, so the changes are made on a
    // copy.
    QString adapted = statement;
    // The whole phrase is matched, not the word INTEGER, so plain columns such as last_seq keep
    // their type. " seq INTEGER PRIMARY KEY AUTOINCREMENT," becomes " seq BIGSERIAL PRIMARY KEY,".
    adapted.replace(u"INTEGER PRIMARY KEY AUTOINCREMENT"_s, u"BIGSERIAL PRIMARY KEY"_s);
    // The spaces on both sides keep the match to a whole word. " token_hash BLOB PRIMARY KEY," is
    // rewritten, while a column ending in "BLOB," would not be, as no space follows the type.
    adapted.replace(u" BLOB "_s, u" BYTEA "_s);
    return adapted;
}

// Order matters within and between entries: a table comes after those it references, and later
// entries alter tables made by earlier ones. Deleting a channel cascades to its members, rooms and
// invites, and through rooms to messages and read positions; references to users(id) cascade only
// from sessions, so other rows block removing their user. SQLite enforces this only on connections
// with foreign keys switched on. Columns added later without a default stay nullable, because
// existing rows have no value at that moment.
const QList<Migration> &schemaMigrations()
{
    // `seq` columns keep creation order; `id` columns are the opaque identifiers on the wire.
    static const QList<Migration> migrations{
        {{
            u"CREATE TABLE users ("
            " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
            " id TEXT NOT NULL UNIQUE,"
            " username TEXT NOT NULL,"
            " email TEXT NOT NULL,"
            " email_key TEXT NOT NULL UNIQUE,"
            " password_hash TEXT NOT NULL,"
            " created_at TEXT NOT NULL)"_s,
            u"CREATE TABLE sessions ("
            " token_hash BLOB PRIMARY KEY,"
            " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
            " created_at TEXT NOT NULL)"_s,
            u"CREATE TABLE channels ("
            " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
            " id TEXT NOT NULL UNIQUE,"
            " name TEXT NOT NULL,"
            " owner_id TEXT NOT NULL REFERENCES users(id),"
            " created_at TEXT NOT NULL)"_s,
            u"CREATE INDEX channels_by_owner ON channels(owner_id)"_s,
            u"CREATE TABLE members ("
            " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
            " channel_id TEXT NOT NULL REFERENCES channels(id) ON DELETE CASCADE,"
            " user_id TEXT NOT NULL REFERENCES users(id),"
            " role TEXT NOT NULL CHECK (role IN ('owner', 'admin', 'member')),"
            " UNIQUE (channel_id, user_id))"_s,
            u"CREATE INDEX members_by_user ON members(user_id)"_s,
            u"CREATE TABLE rooms ("
            " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
            " id TEXT NOT NULL UNIQUE,"
            " channel_id TEXT NOT NULL REFERENCES channels(id) ON DELETE CASCADE,"
            " name TEXT NOT NULL,"
            " kind TEXT NOT NULL CHECK (kind IN ('TEXT', 'VOICE')))"_s,
            u"CREATE INDEX rooms_by_channel ON rooms(channel_id)"_s,
            u"CREATE TABLE messages ("
            " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
            " id TEXT NOT NULL UNIQUE,"
            " room_id TEXT NOT NULL REFERENCES rooms(id) ON DELETE CASCADE,"
            " author_id TEXT NOT NULL REFERENCES users(id),"
            " content TEXT NOT NULL,"
            " created_at TEXT NOT NULL)"_s,
            u"CREATE INDEX messages_by_room ON messages(room_id, seq)"_s,
            u"CREATE TABLE room_reads ("
            " room_id TEXT NOT NULL REFERENCES rooms(id) ON DELETE CASCADE,"
            " user_id TEXT NOT NULL REFERENCES users(id),"
            " last_seq INTEGER NOT NULL,"
            " PRIMARY KEY (room_id, user_id))"_s,
            u"CREATE TABLE invites ("
            " code TEXT PRIMARY KEY,"
            " channel_id TEXT NOT NULL REFERENCES channels(id) ON DELETE CASCADE,"
            " created_by TEXT NOT NULL REFERENCES users(id),"
            " created_at TEXT NOT NULL)"_s,
            u"CREATE INDEX invites_by_channel ON invites(channel_id)"_s,
            // user_a <= user_b, so one pair has one conversation whoever opens it.
            u"CREATE TABLE dm_conversations ("
            " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
            " id TEXT NOT NULL UNIQUE,"
            " user_a TEXT NOT NULL REFERENCES users(id),"
            " user_b TEXT NOT NULL REFERENCES users(id),"
            " UNIQUE (user_a, user_b))"_s,
            u"CREATE INDEX dm_by_user_b ON dm_conversations(user_b)"_s,
            u"CREATE TABLE dm_messages ("
            " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
            " id TEXT NOT NULL UNIQUE,"
            " conversation_id TEXT NOT NULL REFERENCES dm_conversations(id) ON DELETE CASCADE,"
            " author_id TEXT NOT NULL REFERENCES users(id),"
            " content TEXT NOT NULL,"
            " created_at TEXT NOT NULL)"_s,
            u"CREATE INDEX dm_messages_by_conversation ON dm_messages(conversation_id, seq)"_s,
        }},
        {{
            // Sessions end after a spell without use; existing ones count from their creation.
            u"ALTER TABLE sessions ADD COLUMN last_used_at TEXT"_s,
            u"UPDATE sessions SET last_used_at = created_at"_s,
            u"CREATE INDEX sessions_by_last_use ON sessions(last_used_at)"_s,
        }},
        {
            // New user names are unique by this key. Not a UNIQUE index: folders from before it
            // may hold names that differ only in case, and those people keep their names.
            {
                u"ALTER TABLE users ADD COLUMN username_key TEXT"_s,
                u"CREATE INDEX users_by_username_key ON users(username_key)"_s,
            },
            fillUsernameKeys,
        },
        {{
            // Empty until the author edits the message.
            u"ALTER TABLE messages ADD COLUMN edited_at TEXT"_s,
            u"ALTER TABLE dm_messages ADD COLUMN edited_at TEXT"_s,
        }},
        {{
            // How far each participant has read a direct conversation.
            u"CREATE TABLE IF NOT EXISTS dm_reads ("
            " conversation_id TEXT NOT NULL REFERENCES dm_conversations(id) ON DELETE CASCADE,"
            " user_id TEXT NOT NULL REFERENCES users(id),"
            " last_seq INTEGER NOT NULL,"
            " PRIMARY KEY (conversation_id, user_id))"_s,
        }},
        {
            {
                // Who is connected where, for instances that share one database: each instance
                // beats its heartbeat, and the others clear the rows of one whose heart stopped.
                u"CREATE TABLE instances ("
                " id TEXT PRIMARY KEY,"
                " heartbeat_at TEXT NOT NULL)"_s,
                u"CREATE TABLE presence ("
                " user_id TEXT NOT NULL,"
                " instance_id TEXT NOT NULL,"
                " connections INTEGER NOT NULL,"
                " PRIMARY KEY (user_id, instance_id))"_s,
                u"CREATE INDEX presence_by_instance ON presence(instance_id)"_s,
                u"CREATE TABLE voice_states ("
                " user_id TEXT PRIMARY KEY,"
                " instance_id TEXT NOT NULL,"
                " room_id TEXT NOT NULL,"
                " community_id TEXT NOT NULL,"
                " username TEXT NOT NULL,"
                " mic_on INTEGER NOT NULL,"
                " deafened INTEGER NOT NULL)"_s,
                u"CREATE INDEX voice_states_by_room ON voice_states(room_id)"_s,
                u"CREATE INDEX voice_states_by_community ON voice_states(community_id)"_s,
                // Events too large for one notification wait here, named by their id.
                u"CREATE TABLE relayed_events ("
                " id TEXT PRIMARY KEY,"
                " payload TEXT NOT NULL,"
                " created_at TEXT NOT NULL)"_s,
                u"CREATE INDEX relayed_events_by_age ON relayed_events(created_at)"_s,
                // The order of a community's invites, which rowid kept on SQLite alone.
                u"ALTER TABLE invites ADD COLUMN number_in_channel INTEGER"_s,
            },
            numberInvites,
        },
    };
    // The list is built on the first call and lives until the program ends, so callers may keep
    // the reference.
    return migrations;
}

} // namespace zarimok::server
