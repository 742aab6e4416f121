#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace zarimok {

// What every list model of the workspace shows to QML besides its rows: the number of rows,
// kept current through every insertion, removal and reset.
class ListModelBase : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit ListModelBase(QObject *parent = nullptr);

    int count() const { return rowCount(); }

Q_SIGNALS:
    void countChanged();
};

} // namespace zarimok
