#pragma once

#include "ListModelBase.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace zarimok {

// A list model over plain records, each known by a key (its id). Rows change by rows: an
// append is one insertion, a replaced record one dataChanged, and replaceAll() turns a whole
// new list into the removals, insertions and changes that lead there, so that views keep
// their items and their scroll position. Only a new list that shares nothing with a non-empty
// old one or that reorders it resets the model. A key given twice keeps its first row: a
// service that repeats an id must not show one thing twice.
template <typename Row> class RecordListModel : public ListModelBase
{
public:
    using ListModelBase::ListModelBase;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    const QList<Row> &rows() const { return m_rows; }
    const Row &at(qsizetype row) const { return m_rows.at(row); }
    qsizetype indexOf(const QString &key) const { return m_index.value(key, -1); }
    bool contains(const QString &key) const { return m_index.contains(key); }

    // Adds the row at the end unless a row with its key is already listed.
    bool appendUnique(const Row &row)
    {
        const QString rowKey = key(row);
        if (m_index.contains(rowKey))
            return false;
        const int at = int(m_rows.size());
        beginInsertRows({}, at, at);
        m_rows.append(row);
        m_index.insert(rowKey, at);
        endInsertRows();
        return true;
    }

    // Adds, as one insertion at the end, every row whose key is neither listed nor earlier in
    // `rows`; returns how many were added. A burst of arrivals costs one view update.
    qsizetype appendUniqueRows(const QList<Row> &rows)
    {
        return appendUniqueRows(QList<Row>(rows));
    }
    // As above, taking the rows over instead of copying them.
    qsizetype appendUniqueRows(QList<Row> &&rows)
    {
        QList<Row> fresh = unlistedFirstOfEachKey(std::move(rows));
        const qsizetype added = fresh.size();
        if (added == 0)
            return 0;
        const qsizetype first = m_rows.size();
        beginInsertRows({}, int(first), int(first + added - 1));
        m_rows.append(std::move(fresh));
        for (qsizetype i = first; i < m_rows.size(); ++i)
            m_index.insert(key(m_rows.at(i)), i);
        endInsertRows();
        return added;
    }

    void replaceAt(qsizetype row, const Row &value)
    {
        if (m_rows.at(row) == value)
            return;
        m_rows[row] = value;
        const QModelIndex changed = index(int(row));
        Q_EMIT dataChanged(changed, changed);
    }

    void removeAt(qsizetype row)
    {
        beginRemoveRows({}, int(row), int(row));
        m_rows.removeAt(row);
        endRemoveRows();
        rebuildIndex();
    }

    // Inserts the rows at `at` in one insertion, leaving out any whose key is already listed or
    // came earlier among them (the first stays). The number of rows inserted.
    qsizetype insertUnique(qsizetype at, const QList<Row> &rows)
    {
        QList<Row> fresh;
        QSet<QString> seen;
        for (const Row &row : rows) {
            const QString rowKey = key(row);
            if (m_index.contains(rowKey) || seen.contains(rowKey))
                continue;
            seen.insert(rowKey);
            fresh.append(row);
        }
        if (fresh.isEmpty())
            return 0;
        beginInsertRows({}, int(at), int(at + fresh.size() - 1));
        m_rows.insert(at, fresh.size(), Row{});
        std::move(fresh.begin(), fresh.end(), m_rows.begin() + at);
        endInsertRows();
        rebuildIndex();
        return fresh.size();
    }

    // Removes `count` rows from `first` in one removal.
    void removeRange(qsizetype first, qsizetype count)
    {
        if (count <= 0)
            return;
        beginRemoveRows({}, int(first), int(first + count - 1));
        m_rows.remove(first, count);
        endRemoveRows();
        rebuildIndex();
    }

    void replaceAll(const QList<Row> &given) { replaceAll(QList<Row>(given)); }
    // As above, taking the rows over instead of copying them.
    void replaceAll(QList<Row> &&given)
    {
        if (m_rows.isEmpty())
            return fill(std::move(given));
        QList<Row> rows = std::move(given);
        QHash<QString, qsizetype> wanted = positionsOf(rows);
        if (wanted.size() != rows.size()) {
            rows = firstOfEachKey(rows);
            wanted = positionsOf(rows);
        }
        // From or to an empty list the insertion or removal below says it exactly.
        const bool related = m_rows.isEmpty() || rows.isEmpty() || sharesAnyKey(wanted);
        if (!related || !removeRowsNotIn(wanted) || !keepsOrder(wanted)) {
            reset(std::move(rows), std::move(wanted));
            return;
        }
        insertAndUpdate(rows);
        rebuildIndex();
    }

    void clear() { replaceAll({}); }

    // Moves one row to the top as one move, so views keep their items.
    void moveToFront(qsizetype row)
    {
        if (row <= 0 || row >= m_rows.size())
            return;
        beginMoveRows({}, int(row), int(row), {}, 0);
        m_rows.move(row, 0);
        endMoveRows();
        rebuildIndex();
    }

protected:
    virtual QString key(const Row &row) const = 0;

    // Tells views that every row's derived roles may have changed.
    void refreshAllRows()
    {
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
    }

private:
    // The rows whose key is neither listed nor earlier among them, moved out of `rows`.
    QList<Row> unlistedFirstOfEachKey(QList<Row> &&rows) const
    {
        QSet<QString> seen;
        seen.reserve(rows.size());
        qsizetype kept = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QString rowKey = key(rows.at(i));
            if (m_index.contains(rowKey) || seen.contains(rowKey))
                continue;
            seen.insert(rowKey);
            if (kept != i)
                rows[kept] = std::move(rows[i]);
            ++kept;
        }
        // Only then: resizing a list shared with the caller's would copy it.
        if (kept != rows.size())
            rows.resize(kept);
        return std::move(rows);
    }

    // An empty model's first rows: one insertion, and the index built once on the way.
    void fill(QList<Row> &&rows)
    {
        QHash<QString, qsizetype> index;
        index.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            index.insert(key(rows.at(i)), i);
            // A key given twice: keep the first of each, the slower way.
            if (index.size() != i + 1) {
                rows = firstOfEachKey(rows);
                index = positionsOf(rows);
                break;
            }
        }
        if (rows.isEmpty())
            return;
        beginInsertRows({}, 0, int(rows.size()) - 1);
        m_rows = std::move(rows);
        m_index = std::move(index);
        endInsertRows();
    }

    // Each key's first position in `rows`.
    QHash<QString, qsizetype> positionsOf(const QList<Row> &rows) const
    {
        QHash<QString, qsizetype> positions;
        positions.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QString rowKey = key(rows.at(i));
            if (!positions.contains(rowKey))
                positions.insert(rowKey, i);
        }
        return positions;
    }

    QList<Row> firstOfEachKey(const QList<Row> &rows) const
    {
        QSet<QString> seen;
        seen.reserve(rows.size());
        QList<Row> kept;
        kept.reserve(rows.size());
        for (const Row &row : rows) {
            const QString rowKey = key(row);
            if (!seen.contains(rowKey)) {
                seen.insert(rowKey);
                kept.append(row);
            }
        }
        return kept;
    }

    bool sharesAnyKey(const QHash<QString, qsizetype> &wanted) const
    {
        for (const Row &row : m_rows) {
            if (wanted.contains(key(row)))
                return true;
        }
        return false;
    }

    // Removes, in runs from the end, every row whose key is not wanted. False when the rows
    // left hold a key twice, which only a reset can mend.
    bool removeRowsNotIn(const QHash<QString, qsizetype> &wanted)
    {
        qsizetype last = m_rows.size() - 1;
        while (last >= 0) {
            if (wanted.contains(key(m_rows.at(last)))) {
                --last;
                continue;
            }
            qsizetype first = last;
            while (first > 0 && !wanted.contains(key(m_rows.at(first - 1))))
                --first;
            beginRemoveRows({}, int(first), int(last));
            m_rows.remove(first, last - first + 1);
            endRemoveRows();
            last = first - 1;
        }
        rebuildIndex();
        return m_index.size() == m_rows.size();
    }

    bool keepsOrder(const QHash<QString, qsizetype> &wanted) const
    {
        qsizetype previous = -1;
        for (const Row &row : m_rows) {
            const qsizetype position = wanted.value(key(row));
            if (position <= previous)
                return false;
            previous = position;
        }
        return true;
    }

    // The rows left are the wanted ones in the wanted order with gaps: fill the gaps and
    // refresh the rows whose record changed.
    void insertAndUpdate(const QList<Row> &rows)
    {
        qsizetype i = 0;
        while (i < rows.size()) {
            if (i < m_rows.size() && key(m_rows.at(i)) == key(rows.at(i))) {
                replaceAt(i, rows.at(i));
                ++i;
                continue;
            }
            const QString nextKept = i < m_rows.size() ? key(m_rows.at(i)) : QString();
            qsizetype end = i;
            while (end < rows.size() && (i >= m_rows.size() || key(rows.at(end)) != nextKept))
                ++end;
            beginInsertRows({}, int(i), int(end) - 1);
            QList<Row> merged;
            merged.reserve(m_rows.size() + (end - i));
            merged.append(m_rows.first(i));
            merged.append(rows.sliced(i, end - i));
            merged.append(m_rows.sliced(i));
            m_rows = std::move(merged);
            endInsertRows();
            i = end;
        }
    }

    // `index` holds each row's key at its position, as positionsOf() gives for rows without
    // a repeat.
    void reset(QList<Row> &&rows, QHash<QString, qsizetype> &&index)
    {
        beginResetModel();
        m_rows = std::move(rows);
        m_index = std::move(index);
        endResetModel();
    }

    void rebuildIndex()
    {
        m_index.clear();
        m_index.reserve(m_rows.size());
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            m_index.insert(key(m_rows.at(i)), i);
    }

    QList<Row> m_rows;
    QHash<QString, qsizetype> m_index;
};

} // namespace zarimok
