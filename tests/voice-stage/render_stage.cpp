// Renders the voice stage to PNG files for a look by eye: 1, 3, 4 and 10 participants, a
// share with its level panel, both menus and the share viewer. Run through
// tools/render-stage.sh, which gives it an X display so that shadows and glows draw.
#include "StageScene.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTest>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

const QStringList kNames = {u"Ayşe"_s, u"Mert"_s, u"Zeynep"_s, u"Emre"_s, u"İpek"_s,
                            u"Can"_s,  u"Deniz"_s, u"Oğuz"_s,  u"Selin"_s};

bool save(StageScene &scene, const QString &folder, const QString &name)
{
    // Long enough for the speaking ring to reach the middle of its pulse.
    QTest::qWait(700);
    const QString path = folder + u'/' + name + u".png"_s;
    if (!scene.view().grabWindow().save(path)) {
        qCritical().noquote() << "could not write" << path;
        return false;
    }
    qInfo().noquote() << path;
    return true;
}

// Remote participants: the first speaks, the second has the microphone off and is deafened.
void populate(StageScene &scene, int remotes)
{
    for (int i = 0; i < remotes; ++i) {
        const QString identity = u"u%1"_s.arg(i + 1);
        if (i == 1) {
            scene.room().addRemote(identity, kNames.at(i));
            scene.room().receiveData(R"({"t":"voice","micOn":false,"deafened":true})", identity);
        } else {
            scene.addSpeaker(identity, kNames.at(i));
        }
    }
    scene.room().changeSpeakers({u"u1"_s});
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QStringList arguments = app.arguments();
    const QString folder = arguments.size() > 1 ? arguments.at(1) : u"pictures"_s;
    QDir().mkpath(folder);
    VoiceService service;
    QString error;
    if (!service.start(&error)) {
        qCritical().noquote() << error;
        return 1;
    }
    bool ok = true;

    for (const int participants : {1, 3, 4, 10}) {
        StageScene scene(service);
        ok &= scene.start();
        populate(scene, participants - 1);
        ok &= save(scene, folder, u"stage-%1"_s.arg(participants));
    }

    StageScene sharing(service);
    ok &= sharing.start();
    populate(sharing, 2);
    sharing.addRemoteShare(u"u1"_s, true);
    sharing.voice().setUserVolume(u"screen:u1"_s, 0.0);
    sharing.hover(sharing.item(u"tile-u1"_s));
    ok &= save(sharing, folder, u"stage-share-hover"_s);

    sharing.click(sharing.item(u"shareButton"_s));
    ok &= save(sharing, folder, u"stage-share-menu"_s);
    sharing.click(sharing.item(u"memeButton"_s));
    ok &= save(sharing, folder, u"stage-meme-menu"_s);
    sharing.click(sharing.item(u"memeButton"_s));

    sharing.click(sharing.tileItem(u"u1"_s, u"expandButton"_s));
    ok &= save(sharing, folder, u"stage-viewer"_s);

    return ok ? 0 : 1;
}
