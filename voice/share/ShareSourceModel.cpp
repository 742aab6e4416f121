/*
 * Serves one list of sources to QML, adding to each row its index in the numbering shared by both
 * picker lists.
 */
#include "ShareSourceModel.h"

namespace zarimok {

void ShareSourceModel::setSources(const QList<ShareSource> &sources, int pickOffset)
{
    // List and offset change inside one reset, so views never see a mix.
    beginResetModel();
    m_sources = sources;
    m_pickOffset = pickOffset;
    endResetModel();
}

int ShareSourceModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : int(m_sources.size());
}

QVariant ShareSourceModel::data(const QModelIndex &index, int role) const
{
    // Also rejects rows out of range, which at() would assert on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const ShareSource &source = m_sources.at(index.row());
    switch (role) {
    case TitleRole:
        return source.title;
    case DetailRole:
        return source.kind == ShareSource::Kind::Screen
                   ? QStringLiteral("%1 × %2").arg(source.area.width()).arg(source.area.height())
                   : QString();
    case PickIndexRole:
        return m_pickOffset + index.row();
    default:
        return {};
    }
}

QHash<int, QByteArray> ShareSourceModel::roleNames() const
{
    return {{TitleRole, "title"}, {DetailRole, "detail"}, {PickIndexRole, "pickIndex"}};
}

} // namespace zarimok
