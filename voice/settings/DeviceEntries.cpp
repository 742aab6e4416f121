/*
 * Reduces Qt's audio devices to id and label pairs, and turns these into picker rows and the index
 * of the chosen row. The fallback takes row 0, so device i sits in row i + 1; the function that
 * builds the rows and the one that looks an id up must keep the same shift.
 */
#include "DeviceEntries.h"

#include <QAudioDevice>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace zarimok {

QList<DeviceInfo> deviceInfos(const QList<QAudioDevice> &devices)
{
    QList<DeviceInfo> infos;
    infos.reserve(devices.size());
    for (const QAudioDevice &device : devices)
        infos.append({QString::fromUtf8(device.id()), device.description()});
    return infos;
}

QVariantList devicePickerEntries(const QList<DeviceInfo> &devices, const QString &fallback)
{
    const auto entry = [](const QString &text, const QString &value) {
        return QVariantMap{{u"text"_s, text}, {u"value"_s, value}};
    };
    QVariantList entries{entry(fallback, QString())};
    for (qsizetype i = 0; i < devices.size(); ++i) {
        const DeviceInfo &device = devices.at(i);
        const QString text =
            device.label.isEmpty() ? u"Aygıt "_s + QString::number(i + 1) : device.label;
        entries.append(entry(text, device.id));
    }
    return entries;
}

int selectedEntryIndex(const QList<DeviceInfo> &devices, const QString &id)
{
    // The empty id is the fallback's own value, so it is answered before any device is compared.
    if (id.isEmpty())
        return 0;
    for (qsizetype i = 0; i < devices.size(); ++i) {
        if (devices.at(i).id == id)
            return int(i) + 1;
    }
    // A chosen device that is no longer listed shows as the fallback.
    return 0;
}

} // namespace zarimok
