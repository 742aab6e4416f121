#pragma once

#include <QObject>
#include <QString>
#include <QStringView>
#include <QtQml/qqmlregistration.h>

namespace zarimok {

// True only for links the system may be asked to open: "http://", "https://",
// "mailto:" and "tel:" (scheme in any case), well formed, and for the web
// schemes with a host.
bool isOpenableLink(QStringView url);

// The one facility the host offers the views: hands links to the system's
// default handler and shows files in the file manager.
class LinkOpener : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Opens the link with the system's handler; refuses (false) any other scheme.
    Q_INVOKABLE bool openLink(const QString &url);

    // Shows the item selected in the file manager. Takes a local path or a
    // file: URL; false when the item does not exist.
    Q_INVOKABLE bool revealItem(const QString &path);
};

} // namespace zarimok
