// Renders the voice stage to PNG files for a look by eye: 1, 3, 4, 10, 13 and 17
// participants, 10 in a small window, a share with its level panel, both menus (one with the
// pointer resting on a button) and the share viewer. Run through
// tools/render.sh stage, which gives it an X display so that shadows and glows draw.
#include "SavePicture.h"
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

const QStringList kNames = {u"Ayşe"_s,
                            u"Mert"_s,
                            u"Zeynep"_s,
                            u"Emre"_s,
                            u"İpek"_s,
                            u"Can"_s,
                            u"Deniz"_s,
                            u"Oğuz"_s,
                            u"Selin"_s,
                            u"Burak"_s,
                            u"Ece"_s,
                            u"Kaan"_s,
                            u"Leyla"_s,
                            u"Murat"_s,
                            u"Nazlı"_s,
                            u"Tolga"_s,
                            u"Yasemin Karaosmanoğlu"_s};

bool save(StageScene &scene, const QString &folder, const QString &name)
{
    // Long enough for the speaking ring to reach the middle of its pulse.
    return savePicture(scene.view(), folder, name, 700);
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

    struct Stage
    {
        int participants;
        QSize window;
        const char *suffix;
    };
    for (const Stage &stage :
         {Stage{1, {1280, 800}, ""}, Stage{3, {1280, 800}, ""}, Stage{4, {1280, 800}, ""},
          Stage{10, {1280, 800}, ""}, Stage{13, {1280, 800}, ""}, Stage{17, {1280, 800}, ""},
          Stage{10, {900, 600}, "-900x600"},
          // The main column of a 900 x 600 window: no rail, sidebar or header.
          Stage{10, {588, 552}, "-in-900x600-window"}}) {
        StageScene scene(service, stage.window);
        ok &= scene.start();
        // The pointer away from every tile: no level panel shows.
        QTest::mouseMove(&scene.view(), QPoint(2, stage.window.height() - 2));
        populate(scene, stage.participants - 1);
        ok &= save(scene, folder,
                   u"stage-%1%2"_s.arg(stage.participants).arg(QLatin1StringView(stage.suffix)));
    }

    StageScene sharing(service);
    ok &= sharing.start();
    populate(sharing, 2);
    sharing.addRemoteShare(u"u1"_s, true);
    sharing.voice().setUserVolume(u"screen:u1"_s, 0.0);
    sharing.hover(sharing.item(u"tile-u1"_s));
    ok &= save(sharing, folder, u"stage-share-hover"_s);

    // One voice silenced for this user (the crossed speaker on the tile and the panel's
    // button), another raised to 170 %.
    StageScene silenced(service);
    ok &= silenced.start();
    populate(silenced, 2);
    silenced.voice().setMutedForMe(u"u1"_s, true);
    silenced.voice().setUserVolume(u"u2"_s, 1.7);
    silenced.hover(silenced.item(u"tile-u2"_s));
    ok &= save(silenced, folder, u"stage-muted-for-me"_s);
    silenced.hover(silenced.item(u"tile-u1"_s));
    ok &= save(silenced, folder, u"stage-muted-for-me-hover"_s);

    sharing.click(sharing.item(u"shareButton"_s));
    ok &= save(sharing, folder, u"stage-share-menu"_s);
    sharing.click(sharing.item(u"memeButton"_s));
    ok &= save(sharing, folder, u"stage-meme-menu"_s);
    // The pointer rests on buttons while the menu is open: no tooltip covers the entries.
    sharing.hover(sharing.item(u"shareButton"_s));
    sharing.hover(sharing.item(u"memeButton"_s));
    ok &= save(sharing, folder, u"stage-meme-menu-pointer-on-button"_s);
    sharing.click(sharing.item(u"memeButton"_s));

    sharing.click(sharing.tileItem(u"u1"_s, u"expandButton"_s));
    ok &= save(sharing, folder, u"stage-viewer"_s);

    return ok ? 0 : 1;
}
