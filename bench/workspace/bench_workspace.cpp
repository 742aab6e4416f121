// Frame times while scrolling a room of 10,000 messages, the time to open it, and the CPU the
// workspace takes while nothing changes. Each figure is printed beside a reference measured in
// the same run: a bare Qt Quick window, and a bare JSON parse of the same messages.
// Run under Xvfb (tools/bench.sh does), so that frames are really drawn.
#include "CommunitySeed.h"
#include "FrameTimes.h"
#include "MessageListModel.h"
#include "QuickHarness.h"
#include "ServerProcess.h"
#include "WorkspaceScreen.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <ctime>
#include <tuple>

using namespace Qt::StringLiterals;
using namespace zarimok;
using namespace zarimok::test;
using namespace zarimok::bench;

namespace {

constexpr int messageCount = 10'000;
constexpr int scrollFrames = 600;
constexpr int scrollStep = 45; // px per frame, a brisk wheel scroll
constexpr int idleSeconds = 10;

QList<Message> sampleMessages()
{
    const QStringList names = {u"Ayşe"_s, u"Mehmet"_s, u"Zeynep"_s, u"Deniz"_s, u"Ali"_s};
    QList<Message> messages;
    messages.reserve(messageCount);
    for (int i = 0; i < messageCount; ++i) {
        QString content = u"Mesaj %1: bugün akşam toplantı var mı?"_s.arg(i);
        if (i % 7 == 0)
            content += u"\nİkinci satır, biraz daha uzun bir açıklama ile birlikte gelir ve satır "
                       u"sonunda kendiliğinden kırılır."_s;
        messages.append(
            {u"m%1"_s.arg(i), u"room"_s, u"u%1"_s.arg(i % 5), names.at(i % 5), content,
             QDateTime(QDate(2026, 3, 14), QTime(8, 0)).addSecs(i * 30).toString(Qt::ISODate)});
    }
    return messages;
}

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// CPU time the process spends in an idle event loop.
double idleCpuMs()
{
    const double start = processCpuMs();
    QTest::qWait(idleSeconds * 1000);
    return processCpuMs() - start;
}

} // namespace

int main(int argc, char *argv[])
{
    // Frames are drawn on this thread, so each measured frame holds the whole work of the
    // change (and a spy never races a render thread that swaps before it is cleared).
    qputenv("QSG_RENDER_LOOP", "basic");
    QGuiApplication app(argc, argv);
    // Only the opening figures, for a quick look at them.
    const bool openOnly = app.arguments().contains(u"--open-only"_s);
    const QList<Message> messages = sampleMessages();

    // Reference: a bare window whose one rectangle moves each frame.
    QuickHarness bare;
    bare.showModuleFile(u"Bench"_s, u"BareWindow.qml"_s);
    QQuickItem *moving = bare.item(u"moving"_s);
    const Percentiles bareFrames =
        percentiles(frameTimes(&bare.view(), moving, "y", -1, scrollFrames));
    QSignalSpy bareSwaps(&bare.view(), &QQuickWindow::frameSwapped);
    const double bareIdle = openOnly ? 0 : idleCpuMs();
    const qsizetype bareIdleFrames = bareSwaps.size();

    // The timeline over 10,000 messages: open, then scroll up from the bottom.
    QJsonArray wire;
    for (const Message &message : messages)
        wire.append(message.toJson());
    const QByteArray json = QJsonDocument(wire).toJson(QJsonDocument::Compact);
    QElapsedTimer parse;
    parse.start();
    const QJsonArray parsed = QJsonDocument::fromJson(json).array();
    const double parseMs = parse.nsecsElapsed() / 1e6;

    MessageListModel model;
    QuickHarness timeline;
    timeline.showModuleFile(
        u"Workspace"_s, u"timeline/MessageList.qml"_s,
        {{u"scrollKey"_s, u"room"_s}, {u"messages"_s, QVariant::fromValue(&model)}});
    // A user opens the room later than the view's first frame: by then the list has made
    // and drawn one message out of sight, once. Timed from the window's show, which is where
    // the harness leaves it.
    QElapsedTimer warmUp;
    warmUp.start();
    QObject *warmer = timeline.item(u"timelineWarmUp"_s);
    const bool warmed =
        warmer && QTest::qWaitFor([&] { return warmer->property("warmedUp").toBool(); }, 5000);
    const double warmUpMs = warmUp.nsecsElapsed() / 1e6;
    QSignalSpy swapped(&timeline.view(), &QQuickWindow::frameSwapped);
    QElapsedTimer open;
    open.start();
    swapped.clear();
    model.replaceAll(messages);
    const double fillMs = open.nsecsElapsed() / 1e6;
    if (swapped.isEmpty())
        swapped.wait(5000);
    const double openMs = open.nsecsElapsed() / 1e6;

    // The same room opened again after another one was on screen, as a user moving between
    // rooms does: the view's types, fonts and glyphs are ready by then. Against a parse as
    // warm, each the best of three.
    QList<Message> otherRoom = messages.mid(0, 20);
    for (Message &message : otherRoom)
        message.id.prepend(u"other-"_s);
    double reopenMs = 1e300;
    double warmParseMs = 1e300;
    qsizetype reparsed = 0;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer again;
        again.start();
        reparsed += QJsonDocument::fromJson(json).array().size();
        warmParseMs = std::min(warmParseMs, again.nsecsElapsed() / 1e6);
        swapped.clear();
        model.replaceAll(otherRoom);
        if (swapped.isEmpty())
            swapped.wait(5000);
        again.restart();
        swapped.clear();
        model.replaceAll(messages);
        if (swapped.isEmpty())
            swapped.wait(5000);
        reopenMs = std::min(reopenMs, again.nsecsElapsed() / 1e6);
    }

    qInfo("== workspace: timeline of %d messages", messageCount);
    qInfo("%-34s %8.2f ms  (bare JSON parse of the same %d messages %.2f ms; ratio %.1f)",
          "open: list filled to first frame", openMs, int(parsed.size()), parseMs,
          parseMs > 0 ? openMs / parseMs : 0.0);
    qInfo("%-34s %8.2f ms", "  of which the model fill", fillMs);
    if (warmed)
        qInfo("%-34s %8.2f ms  (a message made and drawn once after the first frame)",
              "  before it, the list's warm-up", warmUpMs);
    else
        qWarning("the list's warm-up did not happen: the open was cold");
    qInfo("%-34s %8.2f ms  (bare JSON parse again of the %d messages %.2f ms; ratio %.1f)",
          "open again after another room", reopenMs, int(reparsed / 3), warmParseMs,
          warmParseMs > 0 ? reopenMs / warmParseMs : 0.0);
    if (openOnly)
        return 0;

    // A reader who has left the bottom: within 96 px the list would follow content changes.
    timeline.root()->setProperty("contentY", timeline.root()->property("contentY").toReal() - 200);
    QTest::qWait(200);
    const QList<double> scroll =
        frameTimes(&timeline.view(), timeline.root(), "contentY", scrollStep, scrollFrames);

    // An arrival at the bottom while following.
    QElapsedTimer arrival;
    timeline.root()->setProperty("stick", true);
    timeline.root()->metaObject()->invokeMethod(timeline.root(), "positionViewAtEnd");
    QTest::qWait(200);
    arrival.start();
    swapped.clear();
    model.appendUnique({u"new"_s, u"room"_s, u"u1"_s, u"Ayşe"_s, u"yeni"_s, QString()});
    if (swapped.isEmpty())
        swapped.wait(1000);
    const double arrivalMs = arrival.nsecsElapsed() / 1e6;

    printFrames("scroll frames", scroll, bareFrames);
    qInfo("%-34s %8.2f ms", "arriving message to drawn frame", arrivalMs);

    // The whole screen, idle, against a seeded server.
    ServerProcess server;
    if (!server.start()) {
        qWarning().noquote() << "idle figure skipped: the server did not start:"
                             << server.errorString();
        return 0;
    }
    const TestAccount user = registerUser(server.origin(), u"Ayşe"_s);
    const TestCommunity home =
        createCommunity(server.origin(), user, u"Ev"_s, {u"TEXT:genel"_s, u"VOICE:Sohbet"_s});
    postMessages(server.origin(), user, home.roomIds.at(0), 50);
    WorkspaceScreen screen(server.origin(), user);
    screen.show();
    std::ignore =
        QTest::qWaitFor([&] { return screen.workspace().messages()->rowCount() == 50; }, 10000);
    QTest::qWait(1000); // hover and colour animations come to rest
    // The long timeline stays open beside it: after its arrival it has nothing to draw either.
    QSignalSpy idleFrames(screen.window(), &QQuickWindow::frameSwapped);
    QSignalSpy idleTimelineFrames(&timeline.view(), &QQuickWindow::frameSwapped);
    const double workspaceIdle = idleCpuMs();
    qInfo("%-34s %8.1f ms CPU in %d s, frames drawn: workspace %lld, long timeline %lld  "
          "(bare window %.1f ms, %lld frames)",
          "idle workspace", workspaceIdle, idleSeconds, qlonglong(idleFrames.size()),
          qlonglong(idleTimelineFrames.size()), bareIdle, qlonglong(bareIdleFrames));
    return 0;
}
