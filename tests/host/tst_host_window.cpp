#include "AssetTable.h"
#include "HostConfig.h"
#include "HostRun.h"

#include <QMimeData>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>
#include <stdexcept>

// A statically linked QML plugin has to be named like this, or the linker may drop it and its
// types stay unknown to the engine.
Q_IMPORT_QML_PLUGIN(Zarimok_HostPlugin)

using namespace zarimok;
using namespace Qt::StringLiterals;

// The configuration and the main window as the host makes them. The window
// here is a stand-in whose own sizes differ, so that what the host applies
// shows; the shipped window is checked by tst_host_program.
class HostWindowTest : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests of the run, so writing a name again replaces the earlier file, as the
    // Broken.qml rows do.
    QTemporaryDir m_dir;
    std::unique_ptr<QQmlEngine> m_engine;
    // Declared after the engine so that it is also destroyed before it when the test object itself
    // goes away.
    std::unique_ptr<QQuickWindow> m_window;

    QUrl writeQml(const QString &name, const QByteArray &text)
    {
        QFile file(m_dir.filePath(name));
        // The QVERIFY macros leave a function without a value, so helpers that return something
        // stop the run with qFatal instead.
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            qFatal("cannot write %s", qPrintable(file.fileName()));
        // The file is closed when this returns, so the text is on disk before the engine loads the
        // URL.
        return QUrl::fromLocalFile(file.fileName());
    }

    WindowSettings standInSettings()
    {
        // Only the content is swapped. Title and sizes stay those of the built configuration, so
        // the window tests check the configured values.
        WindowSettings settings = config().window;
        settings.content = writeQml(u"StandIn.qml"_s,
                                    "import QtQuick\n"
                                    "Window {\n"
                                    "    width: 300; height: 200; visible: false\n"
                                    "    Rectangle { anchors.fill: parent; color: \"#313338\" }\n"
                                    "}\n");
        return settings;
    }

    static HostConfig config()
    {
        HostConfigResult result = buildHostConfig();
        if (auto *error = std::get_if<HostConfigError>(&result))
            qFatal("configuration failed: %s", qPrintable(error->description));
        // qFatal does not return, so at this point the result is known to hold a HostConfig.
        return std::get<HostConfig>(std::move(result));
    }

private Q_SLOTS:
    void init()
    {
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(u"qrc:/qt/qml"_s);
        // Image providers belong to one engine, so each new engine needs its own installation.
        installAssetImageProvider(m_engine.get());
    }

    void cleanup()
    {
        // The window's items and bindings depend on the engine, so the window has to go first.
        m_window.reset();
        m_engine.reset();
    }

    void configurationIsBuiltOnAThreadWithAnEightMegabyteStack()
    {
        QThread *builderThread = nullptr;
        uint stackSize = 0;
        // The lambda writes to locals by reference, which works because they are read only after
        // the call has returned. The stack size is read inside, while the thread is certainly
        // running; later its pointer is compared but not followed.
        const HostConfigResult result = buildOnConfigThread([&] {
            builderThread = QThread::currentThread();
            stackSize = builderThread->stackSize();
            return buildHostConfig();
        });
        QVERIFY(builderThread);
        QVERIFY(builderThread != QThread::currentThread());
        QCOMPARE(stackSize, 8u * 1024 * 1024);
        const auto *built = std::get_if<HostConfig>(&result);
        QVERIFY(built);
        QCOMPARE(built->identity.version, u"0.1.0"_s);
        QCOMPARE(built->identity.identifier, u"com.zarimok.app"_s);
    }

    void failingConfigurationIsReportedNotThrown()
    {
        // The return type is spelled out because a lambda that only throws would be deduced as
        // void. An exception that left the thread would end the whole program, so its text has to
        // come back as the error's description.
        const HostConfigResult result =
            buildOnConfigThread([]() -> HostConfigResult { throw std::runtime_error("no table"); });
        const auto *error = std::get_if<HostConfigError>(&result);
        QVERIFY(error);
        QCOMPARE(error->description, u"no table"_s);
    }

    void windowStartsAt1280x800WithMinimum900x600()
    {
        QString error;
        m_window = createMainWindow(*m_engine, standInSettings(), &error);
        QVERIFY2(m_window, qPrintable(error));
        QCOMPARE(m_window->title(), u"Zarimok"_s);
        QCOMPARE(m_window->size(), QSize(1280, 800));
        QCOMPARE(m_window->minimumSize(), QSize(900, 600));
        QCOMPARE(m_window->maximumSize(), QSize(16777215, 16777215)); // Qt's "no maximum"
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_window->visibility() == QWindow::Maximized ||
                     m_window->visibility() == QWindow::FullScreen,
                 false);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

        // The content fills the client area and follows it when resized.
        QQuickItem *content = m_window->contentItem();
        QCOMPARE(content->childItems().size(), 1);
        QQuickItem *root = content->childItems().first();
        QCOMPARE(QSizeF(root->width(), root->height()), QSizeF(1280, 800));
        m_window->resize(1000, 700);
        // The new size reaches the items through window events, hence the polling. 1000x700 lies
        // above the 900x600 minimum, so the limit does not alter the request.
        QTRY_COMPARE(QSizeF(root->width(), root->height()), QSizeF(1000, 700));
    }

    void brokenContentIsReported_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<QString>("expected");

        // The second column is a fragment that the error text has to contain, such as the file
        // name or the unknown type, so that the message helps to find the cause.
        QTest::newRow("syntax error")
            << QByteArray("import QtQuick\nWindow { width: }\n") << u"Broken.qml"_s;
        QTest::newRow("unknown type")
            << QByteArray("import QtQuick\nNoSuchWindow {}\n") << u"NoSuchWindow"_s;
        QTest::newRow("not a window")
            << QByteArray("import QtQuick\nItem {}\n") << u"not a window"_s;
        QTest::newRow("missing file") << QByteArray() << u"Missing.qml"_s;
    }

    void brokenContentIsReported()
    {
        QFETCH(QByteArray, qml);
        QFETCH(QString, expected);

        WindowSettings settings = config().window;
        // Empty text marks the row where no file is written; no test creates Missing.qml.
        settings.content = qml.isEmpty() ? QUrl::fromLocalFile(m_dir.filePath(u"Missing.qml"_s))
                                         : writeQml(u"Broken.qml"_s, qml);
        QString error;
        m_window = createMainWindow(*m_engine, settings, &error);
        QVERIFY(!m_window);
        QVERIFY2(error.contains(expected), qPrintable(error));
    }

    void droppedFilesNeverReachTheViews()
    {
        QString error;
        m_window = createMainWindow(*m_engine, standInSettings(), &error);
        QVERIFY2(m_window, qPrintable(error));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

        // A drop target over the whole window, as a view might add one.
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nDropArea { anchors.fill: parent }", QUrl());
        // The caller owns what create() returns. setParentItem() below sets only the visual
        // parent, so this pointer still deletes the item, before cleanup() removes the window.
        std::unique_ptr<QQuickItem> dropArea(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(dropArea, qPrintable(component.errorString()));
        dropArea->setParentItem(m_window->contentItem());

        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(u"/tmp/photo.png"_s)});
        // The middle of the 1280x800 window, which the drop area covers, so the area would be the
        // target if the window passed the events on.
        const QPointF centre(640, 400);
        QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction | Qt::MoveAction, &files,
                              Qt::LeftButton, Qt::NoModifier);
        // sendEvent() delivers at once, so the verdict can be read from the event on the next
        // line.
        QCoreApplication::sendEvent(m_window.get(), &enter);
        QVERIFY(!enter.isAccepted());
        QCOMPARE(enter.dropAction(), Qt::IgnoreAction);
        QDropEvent drop(centre, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window.get(), &drop);
        QVERIFY(!drop.isAccepted());
        QCOMPARE(dropArea->property("containsDrag").toBool(), false);
    }

    void logoShowsThroughTheImageProvider_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("sourceWidth");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QSize>("size");

        const QString logo = u"image://asset/assets/logo-RZ0u6W-1.png"_s;
        QTest::newRow("full size") << logo << 0 << true << QSize(1024, 1024);
        // The height is left at 0, so the picture keeps its proportions: the square 1024x1024 logo
        // asked for at width 96 becomes 96x96.
        QTest::newRow("scaled for the view") << logo << 96 << true << QSize(96, 96);
        QTest::newRow("unknown key")
            << u"image://asset/assets/missing.png"_s << 0 << false << QSize();
        QTest::newRow("clip is no picture")
            << u"image://asset/assets/zarim-BejvWWH_.mp4"_s << 0 << false << QSize();
    }

    void logoShowsThroughTheImageProvider()
    {
        QFETCH(QString, source);
        QFETCH(int, sourceWidth);
        QFETCH(bool, ready);
        QFETCH(QSize, size);

        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nImage {}", QUrl());
        // Both properties are set before the item is complete, so the first load already uses the
        // wanted size. A width of 0 with height 0 asks for the natural size.
        std::unique_ptr<QObject> image(component.createWithInitialProperties(
            {{u"sourceSize"_s, QSize(sourceWidth, 0)}, {u"source"_s, QUrl(source)}}));
        QVERIFY2(image, qPrintable(component.errorString()));
        // Has to be in place before the load reports its failure. Qt Test also fails a row whose
        // announced message never comes, so a warning is required here.
        if (!ready)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u".*"_s));
        // Image.Ready is 1, Image.Error is 3.
        QTRY_VERIFY(image->property("status").toInt() == 1 ||
                    image->property("status").toInt() == 3);
        // The wait above ends on either final state, so a wrong outcome shows up here as a status
        // mismatch and not as a timeout.
        QCOMPARE(image->property("status").toInt(), ready ? 1 : 3);
        if (ready) {
            QCOMPARE(QSize(image->property("implicitWidth").toInt(),
                           image->property("implicitHeight").toInt()),
                     size);
        }
    }
};

QTEST_MAIN(HostWindowTest)
#include "tst_host_window.moc"
