/*
 * Carries the process from its first step to its exit status. The message handler goes in first,
 * then come the application object, the configuration and the identity, and after them the QML
 * engine, the main window and the event loop. Ordinary failures are handed back as text and end in
 * one line on standard error with kFatalExitStatus. A fatal Qt message takes a shorter way: the
 * handler writes the line and ends the process on the spot.
 */
#include "HostRun.h"

#include "AssetTable.h"
#include "DropBlocker.h"
#include "HostLogging.h"
#include "SceneGraphChoice.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <cstdio>
#include <cstdlib>

namespace zarimok {

namespace {

// Null until runHost has stored what qInstallMessageHandler returned; a message that arrives
// before that is formatted and written to standard error by hostMessageHandler itself.
QtMessageHandler previousMessageHandler = nullptr;

void writeFatalLine(const QString &line)
{
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    // The handler leaves through std::_Exit, which need not flush stdio, so the line is pushed out
    // here.
    std::fflush(stderr);
}

// Qt reports what it cannot survive (no platform plugin, no graphics) through
// qFatal, which would abort; the process ends the documented way instead.
void hostMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        // simplified() folds line breaks into spaces, which keeps the report to one line.
        writeFatalLine(fatalMessage(message.simplified()));
        // Returning from here would let Qt abort the process. _Exit also skips static destructors
        // and atexit handlers.
        std::_Exit(kFatalExitStatus);
    }
    if (previousMessageHandler) {
        previousMessageHandler(type, context, message);
        return;
    }
    writeFatalLine(qFormatLogMessage(type, context, message));
}

QString describeErrors(const QList<QQmlError> &errors)
{
    QStringList lines;
    for (const QQmlError &error : errors)
        lines.append(error.toString());
    return lines.join(u"; ");
}

} // namespace

QString fatalMessage(const QString &description)
{
    return QStringLiteral("error while running Zarimok: ") + description;
}

void applyIdentity(const AppIdentity &identity)
{
    QCoreApplication::setApplicationName(identity.productName);
    QCoreApplication::setApplicationVersion(identity.version);
    QCoreApplication::setOrganizationName(identity.organizationName);
    QCoreApplication::setOrganizationDomain(identity.organizationDomain);
    QGuiApplication::setApplicationDisplayName(identity.productName);
    // Linux desktops use this name to match the window to its .desktop file, so it is the
    // identifier and not the product name.
    QGuiApplication::setDesktopFileName(identity.identifier);
}

std::unique_ptr<QQuickWindow> createMainWindow(QQmlEngine &engine, const WindowSettings &settings,
                                               QString *error)
{
    // The object is created right below, so the component should be ready when the constructor
    // returns.
    QQmlComponent component(&engine, settings.content, QQmlComponent::PreferSynchronous);
    if (component.isError()) {
        *error = describeErrors(component.errors());
        return nullptr;
    }
    // Initial properties are in place before the component completes, so the window does not first
    // appear with other sizes or no title.
    const QVariantMap properties{
        {QStringLiteral("title"), settings.title},
        {QStringLiteral("width"), settings.initialSize.width()},
        {QStringLiteral("height"), settings.initialSize.height()},
        {QStringLiteral("minimumWidth"), settings.minimumSize.width()},
        {QStringLiteral("minimumHeight"), settings.minimumSize.height()},
        {QStringLiteral("visible"), true},
    };
    std::unique_ptr<QObject> root(component.createWithInitialProperties(properties));
    if (!root) {
        *error = component.isError() ? describeErrors(component.errors())
                                     : QStringLiteral("the main window could not be created");
        return nullptr;
    }
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        *error = QStringLiteral("the main view is not a window");
        return nullptr;
    }
    // Both pointers refer to the same object. Without the release, root would delete the window on
    // return.
    root.release();
    // The filter is a child of the window and is deleted with it.
    window->installEventFilter(new DropBlocker(window));
    return std::unique_ptr<QQuickWindow>(window);
}

int runHost(int &argc, char **argv, const HostHooks &hooks)
{
    // This must precede QGuiApplication, whose constructor reports a missing platform plugin
    // through qFatal.
    previousMessageHandler = qInstallMessageHandler(hostMessageHandler);

    // The program takes no options, Qt's own (-platform, -style, ...) included: the
    // application object sees only the program's name.
    int programArgc = argc > 0 ? 1 : 0;
    // QGuiApplication keeps using the count and this array after construction, so both are locals
    // that outlive app.
    char *programArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QGuiApplication app(programArgc, programArgv);

    HostConfigResult built = buildOnConfigThread(buildHostConfig);
    if (auto *failure = std::get_if<HostConfigError>(&built)) {
        writeFatalLine(QStringLiteral("Zarimok could not start: ") + failure->description);
        return kFatalExitStatus;
    }
    const HostConfig config = std::get<HostConfig>(std::move(built));
    applyIdentity(config.identity);
    QGuiApplication::setWindowIcon(
        QIcon(QStringLiteral(":/qt/qml/Zarimok/Host/icons/zarimok-32.png")));
    qCInfo(lcHost) << "starting" << config.identity.productName << config.identity.version;
    applySceneGraphChoice();

    // Declared outside the block because the sceneGraphError handler writes to it by reference and
    // it is still read after the window and engine are gone.
    QString failure;
    {
        QQmlEngine engine;
        // Queued, because QML may ask to quit while the window is still being created. A direct
        // call would come before exec() and have no effect; a queued one is handled once the loop
        // runs.
        QObject::connect(&engine, &QQmlEngine::quit, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        QObject::connect(&engine, &QQmlEngine::exit, &app, &QCoreApplication::exit,
                         Qt::QueuedConnection);
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        installAssetImageProvider(&engine);

        // Declared after the engine so that it is destroyed before it.
        std::unique_ptr<QQuickWindow> window = createMainWindow(engine, config.window, &failure);
        if (window) {
            // With app as the context the lambda runs on the GUI thread, so failure needs no lock.
            // The first message is kept, since later ones tend to follow from it.
            QObject::connect(window.get(), &QQuickWindow::sceneGraphError, &app,
                             [&failure](QQuickWindow::SceneGraphError, const QString &message) {
                                 if (failure.isEmpty())
                                     failure = message;
                                 QCoreApplication::exit(kFatalExitStatus);
                             });
            qCInfo(lcHost).nospace()
                << "main window " << window->width() << 'x' << window->height() << ", minimum "
                << window->minimumWidth() << 'x' << window->minimumHeight();
            if (hooks.windowCreated)
                hooks.windowCreated(window.get());
            const int status = QGuiApplication::exec();
            // A status chosen by QML is passed on unchanged. A recorded failure falls through to
            // the fatal line instead, whatever exec() returned.
            if (failure.isEmpty())
                return status;
        }
    }
    writeFatalLine(fatalMessage(failure));
    return kFatalExitStatus;
}

} // namespace zarimok
