#pragma once

#include <QObject>

namespace zarimok {

// Installed on the main window: files dragged onto it are taken by the host
// and never reach the views, so nothing happens.
class DropBlocker : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace zarimok
