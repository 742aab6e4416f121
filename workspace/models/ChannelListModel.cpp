/*
 * Serves community records to QML by role. The base class holds the rows, and data() reads one per
 * call, computing the letter from the name each time instead of storing it.
 */
#include "ChannelListModel.h"

namespace zarimok {

QVariant ChannelListModel::data(const QModelIndex &index, int role) const
{
    // IndexIsValid also rejects the root index, which a plain checkIndex() accepts; at() needs a
    // row in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const ChannelSummary &channel = at(index.row());
    switch (role) {
    case ChannelIdRole:
        return channel.id;
    case NameRole:
        return channel.name;
    case OwnerIdRole:
        return channel.ownerId;
    case LetterRole:
        return letterOf(channel.name);
    default:
        return {};
    }
}

QHash<int, QByteArray> ChannelListModel::roleNames() const
{
    return {{ChannelIdRole, "channelId"},
            {NameRole, "name"},
            {OwnerIdRole, "ownerId"},
            {LetterRole, "letter"}};
}

QString ChannelListModel::letterOf(const QString &name)
{
    if (name.isEmpty())
        return {};
    // One character is one code point, so a letter outside the BMP stays whole.
    const qsizetype length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    // Upper-casing can lengthen the text: "ß" gives "SS".
    return name.first(length).toUpper();
}

} // namespace zarimok
