#pragma once

#include <QQuickImageProvider>

namespace zarimok {

// Serves "image://asset/<key without the leading slash>" from the AssetTable.
// Decoding happens off the UI thread.
class AssetImageProvider : public QQuickImageProvider
{
public:
    AssetImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

} // namespace zarimok
