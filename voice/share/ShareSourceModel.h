#pragma once

#include "X11ShareSources.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace zarimok {

// The screens or the windows the share picker offers, in one section each.
class ShareSourceModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the share picker")

public:
    enum Role {
        TitleRole = Qt::UserRole + 1, // what the user recognises it by
        DetailRole,                   // a screen's size; empty for a window
        PickIndexRole,                // the index SharePicker::select takes
    };

    using QAbstractListModel::QAbstractListModel;

    // `pickOffset`: the pick index of the first row.
    void setSources(const QList<ShareSource> &sources, int pickOffset);
    const QList<ShareSource> &sources() const { return m_sources; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    int m_pickOffset = 0;
    QList<ShareSource> m_sources;
};

} // namespace zarimok
