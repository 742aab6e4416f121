#pragma once

#include <QAudioDevice>
#include <QList>
#include <QString>
#include <QVariantList>

namespace zarimok {

struct DeviceInfo
{
    QString id;
    QString label;

    friend bool operator==(const DeviceInfo &, const DeviceInfo &) = default;
};

QList<DeviceInfo> deviceInfos(const QList<QAudioDevice> &devices);

// A device picker's entries, each a map with "text" and "value": first the fallback with
// the empty value, then every device in list order, named by its label or, without one,
// "Aygıt " and its position among the devices counted from 1.
QVariantList devicePickerEntries(const QList<DeviceInfo> &devices, const QString &fallback);

// The entry whose value is `id`; the fallback's (0) when no entry has it.
int selectedEntryIndex(const QList<DeviceInfo> &devices, const QString &id);

} // namespace zarimok
