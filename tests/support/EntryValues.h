#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace zarimok::test {

// One member of every map in a list of entries (popover or device picker entries).
inline QStringList entryValues(const QVariantList &entries, const QString &key)
{
    QStringList values;
    for (const QVariant &entry : entries)
        values.append(entry.toMap().value(key).toString());
    return values;
}

} // namespace zarimok::test
