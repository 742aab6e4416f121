/*
 * Picks between Qt Quick's software scene graph and the default one. Control starts in
 * applySceneGraphChoice, which has readGraphicsFacts gather the environment and device checks and
 * passes them to chooseSceneGraph, a plain function of those facts that returns a choice with its
 * reason. The facts rest on the application object and its platform name, so both must exist
 * before anything here is called.
 */
#include "SceneGraphChoice.h"

#include "HostLogging.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#ifdef ZARIMOK_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#endif

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <unistd.h>
#define ZARIMOK_JUDGE_GRAPHICS
#endif

namespace zarimok {

namespace {

bool environmentSet(const char *name)
{
    // A variable set to an empty string counts as unset, so it does not pass for a user's choice.
    return !qEnvironmentVariableIsEmpty(name);
}

#ifdef ZARIMOK_JUDGE_GRAPHICS
bool renderNodeUsable()
{
    const QDir dri(QStringLiteral("/dev/dri"));
    // Render nodes are device files, which QDir lists only with QDir::System. A missing folder
    // gives an empty list and so false.
    const QStringList nodes = dri.entryList({QStringLiteral("renderD*")}, QDir::System);
    for (const QString &node : nodes) {
        // One node open for both reading and writing is enough.
        if (::access(QFile::encodeName(dri.filePath(node)).constData(), R_OK | W_OK) == 0)
            return true;
    }
    return false;
}
#endif

#ifdef ZARIMOK_HAVE_XCB
bool hasExtension(xcb_connection_t *connection, const char *name)
{
    const xcb_query_extension_cookie_t cookie =
        xcb_query_extension(connection, uint16_t(std::strlen(name)), name);
    xcb_query_extension_reply_t *reply = xcb_query_extension_reply(connection, cookie, nullptr);
    const bool present = reply && reply->present;
    // The reply belongs to the caller and was allocated with malloc. It is null when the query
    // failed, which free accepts.
    std::free(reply);
    return present;
}

// Remote and virtual X servers (VNC, RDP, Xvfb) offer no direct rendering, so OpenGL
// falls back to the CPU there even on a machine with a graphics processor.
bool displayDirectRendering()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return true;
    return hasExtension(x11->connection(), "DRI3") || hasExtension(x11->connection(), "DRI2");
}
#endif

} // namespace

SceneGraphChoice chooseSceneGraph(const GraphicsFacts &facts)
{
    // The order is a ranking: the user's choice beats every finding, and the facts below mean
    // something only once judged is true.
    if (facts.userChose)
        return {SceneGraph::Default, QStringLiteral("chosen in the environment")};
    if (!facts.judged)
        return {SceneGraph::Default, QStringLiteral("the system's graphics")};
    if (facts.softwareGlForced)
        return {SceneGraph::Software, QStringLiteral("OpenGL is forced onto the CPU")};
    if (!facts.renderNodeUsable)
        return {SceneGraph::Software, QStringLiteral("no graphics processor is usable")};
    if (!facts.displayDirectRendering)
        return {SceneGraph::Software, QStringLiteral("the display offers no direct rendering")};
    return {SceneGraph::Default, QStringLiteral("a graphics processor is usable")};
}

GraphicsFacts readGraphicsFacts()
{
    GraphicsFacts facts;
    facts.userChose = environmentSet("QT_QUICK_BACKEND") || environmentSet("QSG_RHI_BACKEND");
    facts.softwareGlForced = qEnvironmentVariable("LIBGL_ALWAYS_SOFTWARE") == u"1" ||
                             qEnvironmentVariable("LIBGL_ALWAYS_SOFTWARE") == u"true";
#ifdef ZARIMOK_JUDGE_GRAPHICS
    // The offscreen platform draws into memory anyway; leave it as Qt sets it up.
    facts.judged = QGuiApplication::platformName() != u"offscreen";
    // When this is skipped the fact stays false, which does no harm: chooseSceneGraph returns on
    // userChose or on !judged before it looks at it.
    if (facts.judged && !facts.userChose)
        facts.renderNodeUsable = renderNodeUsable();
#endif
#ifdef ZARIMOK_HAVE_XCB
    if (facts.judged && !facts.userChose && QGuiApplication::platformName() == u"xcb")
        facts.displayDirectRendering = displayDirectRendering();
#endif
    return facts;
}

void applySceneGraphChoice()
{
    const SceneGraphChoice choice = chooseSceneGraph(readGraphicsFacts());
    // The default case sets nothing, so Qt keeps its own selection, including one made through the
    // environment.
    if (choice.sceneGraph == SceneGraph::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    qCInfo(lcHost).noquote() << "drawing with the"
                             << (choice.sceneGraph == SceneGraph::Software ? "software" : "default")
                             << "scene graph:" << choice.reason;
}

} // namespace zarimok
