#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zarimok {

// What a member row shows: the colour of the name and the entries of its popover.
class MemberRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The colour of a member's name, by the first rule that applies.
    enum class NameTone { Muted, Owner, Admin, Self, Online };
    Q_ENUM(NameTone)

    using QObject::QObject;

    Q_INVOKABLE static zarimok::MemberRules::NameTone nameTone(bool online, const QString &role,
                                                               bool self);

    // Role actions are offered by a manager, never on the owner's row or one's own.
    Q_INVOKABLE static bool canAdmin(bool canManage, const QString &role, bool self);

    // The popover's entries in order, each a map with "action" ("dm", "grant", "revoke",
    // "remove" or "self") and "text". Removal follows the rules of the role actions.
    Q_INVOKABLE static QVariantList popoverEntries(bool self, bool canAdmin, const QString &role);

    // The under-the-row status line.
    Q_INVOKABLE static QString statusText(bool online, bool inVoice);

    // A presence group's heading: the title and the count after an em dash.
    Q_INVOKABLE static QString groupHeading(const QString &title, int count);
};

} // namespace zarimok
