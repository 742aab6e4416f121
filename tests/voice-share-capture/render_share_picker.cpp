// Renders the share picker to PNG files for a look by eye. Run through
// tools/render.sh share-picker, which gives it an X display so effects draw.
#include "SharePicker.h"
#include "SharePickerWindow.h"
#include "ThemeFonts.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Fills share pickers with invented sources, shows each in its window and saves pictures of its
// states: as opened, with a source chosen, with keyboard focus and sound off, and with a single
// screen and no windows. The folder is the first argument, or "pictures" when none is given.
// Failed steps are collected in one flag, so the remaining pictures are still attempted and the
// exit code is 1 at the end.
Q_IMPORT_QML_PLUGIN(Zarimok_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_VoicePlugin)

using namespace zarimok;
using namespace Qt::StringLiterals;

namespace {

bool save(QQuickView *view, const QString &folder, const QString &name)
{
    QTest::qWait(400); // colour fades settle
    const QString path = folder + u'/' + name + u".png"_s;
    if (!view->grabWindow().save(path)) {
        qCritical().noquote() << "could not write" << path;
        return false;
    }
    qInfo().noquote() << path;
    return true;
}

// Two screens side by side: the second begins at x 1920, where the first ends.
QList<ShareSource> screens()
{
    return {{ShareSource::Kind::Screen, 1, QRect(0, 0, 1920, 1080), u"Ekran 1"_s},
            {ShareSource::Kind::Screen, 2, QRect(1920, 0, 2560, 1440), u"Ekran 2"_s}};
}

// The titles mix Turkish letters, dashes and one name far longer than the others, to show how the
// rows cope with them.
QList<ShareSource> windows()
{
    const QStringList titles{
        u"Zarimok — #genel"_s,
        u"Terminal — ~/projeler/oyun"_s,
        u"Belgeler: Bütçe tablosu 2026 (son sürüm, lütfen değiştirmeyin).ods — LibreOffice Calc"_s,
        u"Müzik çalar"_s,
        u"Görüntü düzenleyici — ekran-görüntüsü.png"_s,
        u"İnternet tarayıcısı"_s};
    // Ids follow the list's size at each append, so the six windows get 100 to 105.
    QList<ShareSource> list;
    for (const QString &title : titles)
        list.append({ShareSource::Kind::Window, quint32(100 + list.size()), {}, title});
    return list;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    loadThemeFonts();
    const QStringList arguments = app.arguments();
    const QString folder = arguments.size() > 1 ? arguments.at(1) : u"pictures"_s;
    QDir().mkpath(folder);
    bool ok = true;

    {
        SharePicker &picker = *new SharePicker; // the window takes it
        picker.setSources(screens(), windows());
        picker.setAudioAvailable(true);
        SharePickerWindow window(&picker);
        // The &= operator does not short-circuit, so the call on its right runs even after an
        // earlier failure.
        ok &= window.show();
        window.view()->resize(560, 520);
        ok &= QTest::qWaitForWindowExposed(window.view());
        ok &= save(window.view(), folder, u"share-picker"_s);
        // Chosen only after the first picture is saved, so that one shows the picker untouched.
        picker.select(3);
        ok &= save(window.view(), folder, u"share-picker-chosen"_s);
        // Keyboard focus on the first source, with the sound turned off.
        picker.setShareAudio(false);
        QTest::keyClick(window.view(), Qt::Key_Tab);
        ok &= save(window.view(), folder, u"share-picker-focus"_s);
    }
    {
        SharePicker &picker = *new SharePicker; // the window takes it
        // Keeps the first screen only and passes an empty window list.
        picker.setSources(screens().mid(0, 1), {});
        SharePickerWindow window(&picker);
        ok &= window.show();
        window.view()->resize(560, 520);
        ok &= QTest::qWaitForWindowExposed(window.view());
        ok &= save(window.view(), folder, u"share-picker-no-windows"_s);
    }
    // No event loop is run through exec(), so deletions still pending from deleteLater() are
    // carried out by hand, for all objects, while the application object exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ok ? 0 : 1;
}
