#pragma once

#include <QHash>
#include <QObject>
#include <QString>

namespace zarimok {

// Keys heard while another program has the keyboard: the platform's way of telling us that
// one of our bound keys went down or up. Each binding has an id of ours and a key in
// QKeySequence::PortableText.
class GlobalKeySource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Replaces every earlier binding; an empty key binds nothing for its id.
    virtual void bind(const QHash<QString, QString> &keys) = 0;
    // Whether the bound keys are heard now whatever window has the keyboard. May change
    // after bind (a portal answers later, or refuses).
    virtual bool isActive() const = 0;

Q_SIGNALS:
    void pressed(const QString &id);
    void released(const QString &id);
    void activeChanged();
};

} // namespace zarimok
