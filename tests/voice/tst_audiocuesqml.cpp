/*
 * Creates an inline QML object that reads the clip list from the AudioCues singleton and calls a
 * method on it, which shows that the module loads and both directions work.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Links in the statically built QML module, which the import in the inline source then finds.
Q_IMPORT_QML_PLUGIN(Zarimok_VoicePlugin)

// The views reach the cues through the module's singleton.
class TestAudioCuesQml : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void singletonListsClipsAndTakesCalls()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        // "kedi" is not among the listed clips, so the call only has to be reachable from QML.
        component.setData(R"(
            import QtQml
            import Zarimok.Voice
            QtObject {
                property var ids: AudioCues.memeClips.map(c => c.id + "=" + c.name + "@" + c.src)
                Component.onCompleted: AudioCues.playMemeClip("kedi")
            })",
                          QUrl(QStringLiteral("inline.qml")));
        std::unique_ptr<QObject> object(component.create());
        // create() returns null on a failed import or a QML error, and errorString() then names
        // the cause.
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("ids").toStringList(),
                 (QStringList{QStringLiteral("karakopek=karakopek@/assets/karakopek-Brodx88U.mp4"),
                              QStringLiteral("zirvedek=zirvedek@/assets/zirvedek-BDP0hEZX.mp4"),
                              QStringLiteral("saat2=saat2@/assets/saat2-DkV6boVx.mp4")}));
    }
};

QTEST_GUILESS_MAIN(TestAudioCuesQml)
#include "tst_audiocuesqml.moc"
