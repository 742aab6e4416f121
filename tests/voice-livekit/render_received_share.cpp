// Renders the voice stage and the share viewer showing a screen that a real SDK client shares
// through the test media server, for a look by eye at received video. Run through
// tools/render.sh received-share, which gives it the media server, a sound server and an X
// display.
#include "ReceivedShareStage.h"
#include "SavePicture.h"
#include "stage/StageTiles.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTest>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

bool save(QQuickView &view, const QString &path)
{
    return zarimok::test::savePicture(view, path, 700);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (argc < 2) {
        qCritical("usage: zarimok-render-received-share <folder>");
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    ReceivedShareStage stage;
    QString error;
    if (!stage.start(QSize(1280, 720), 15, 0, &error)) {
        qCritical().noquote() << error;
        return 1;
    }
    bool ok = save(stage.view(), folder + u"/received-share-tile.png"_s);
    auto *tiles = stage.view().rootObject()->findChild<StageTiles *>();
    if (!tiles)
        return 1;
    tiles->setExpandedTileId(stage.sharerId());
    ok &= save(stage.view(), folder + u"/received-share-viewer.png"_s);
    return ok ? 0 : 1;
}
