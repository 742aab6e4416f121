/*
 * Turns the composer's text and cursor into a short list of member names and splices the chosen
 * one back into the text. update() finds the "@" through mentionStart(), filters and sorts the
 * names, and hands the result to setCandidates(), the one place where rows change. accept() and
 * acceptAt() build their answer from the text, cursor and start that the last update() stored, so
 * update() has to run first.
 */
#include "MentionCompleter.h"

#include "MentionText.h"

#include <algorithm>

namespace zarimok {

MentionCompleter::MentionCompleter(NameSource names, QObject *parent)
    : QAbstractListModel(parent)
    , m_names(std::move(names))
{
}

int MentionCompleter::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_candidates.size());
}

QVariant MentionCompleter::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    switch (role) {
    case UsernameRole:
        return m_candidates.at(index.row());
    case HighlightedRole:
        return index.row() == m_highlighted;
    default:
        return {};
    }
}

QHash<int, QByteArray> MentionCompleter::roleNames() const
{
    return {{UsernameRole, "username"}, {HighlightedRole, "highlighted"}};
}

void MentionCompleter::update(const QString &text, int cursor)
{
    if (text == m_text && cursor == m_cursor)
        return;
    m_text = text;
    m_cursor = std::clamp(cursor, 0, int(text.size()));
    m_start = mentionStart(text, m_cursor);
    if (m_start < 0) {
        setCandidates({});
        return;
    }
    const QString letters = text.mid(m_start + 1, m_cursor - m_start - 1);
    QStringList candidates;
    for (const QString &name : m_names()) {
        if (name.startsWith(letters, Qt::CaseInsensitive))
            candidates.append(name);
    }
    // Sorted before the cut below, so the rows shown are the alphabetically first matches.
    std::sort(candidates.begin(), candidates.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    setCandidates(candidates.mid(0, shownCandidates));
}

void MentionCompleter::moveHighlight(int step)
{
    if (m_candidates.isEmpty())
        return;
    const int count = int(m_candidates.size());
    // The remainder of a negative number is negative in C++, hence the second step: with 8 rows,
    // row 0 and step -1, (-1 % 8 + 8) % 8 gives 7.
    m_highlighted = ((m_highlighted + step) % count + count) % count;
    Q_EMIT dataChanged(index(0), index(count - 1), {HighlightedRole});
    Q_EMIT changed();
}

void MentionCompleter::dismiss()
{
    setCandidates({});
}

QString MentionCompleter::accept()
{
    return acceptAt(m_highlighted);
}

QString MentionCompleter::acceptAt(int row)
{
    // After dismiss() the list is empty, so every row fails this test and the text comes back
    // unchanged.
    if (row < 0 || row >= m_candidates.size() || m_start < 0)
        return m_text;
    const QString name = u'@' + m_candidates.at(row) + u' ';
    const QString text = m_text.left(m_start) + name + m_text.mid(m_cursor);
    // For "hi @al" with the cursor at 6 and the "@" at 3, taking "alice" inserts 7 characters and
    // puts the cursor at 10.
    m_acceptedCursor = m_start + int(name.size());
    // The cursor now stands after a space: nothing is being written.
    m_text = text;
    // Stored before changed is emitted, so an update() with this same text and cursor returns
    // early and offers nothing anew.
    m_cursor = m_acceptedCursor;
    m_start = -1;
    setCandidates({});
    return text;
}

void MentionCompleter::setCandidates(const QStringList &candidates)
{
    // An unchanged list keeps its highlight; an empty one always goes on, so changed is emitted
    // even if nothing was listed.
    if (candidates == m_candidates && !candidates.isEmpty())
        return;
    beginResetModel();
    m_candidates = candidates;
    m_highlighted = 0;
    endResetModel();
    Q_EMIT changed();
}

} // namespace zarimok
