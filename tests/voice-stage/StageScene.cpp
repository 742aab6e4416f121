/*
 * Drives the voice stage in a window over a real session whose room is scripted. start() joins the
 * room and loads the QML with the session; the add functions then change the room, lookups walk
 * the drawn items, and the pointer functions aim at the middle of what was found. start() must
 * succeed before participants are added, because the room pointer comes from it. showStageView()
 * instead loads one view with given properties and no session.
 */
#include "StageScene.h"

#include "AssetTable.h"
#include "PointerMoves.h"
#include "ThemeFonts.h"

#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(Zarimok_VoicePlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_UiPlugin)

namespace zarimok::test {

StageScene::StageScene(const VoiceService &service, QSize windowSize)
    : m_subject(service)
    , m_view(std::make_unique<QQuickView>())
{
    // A static local, so the fonts are loaded once per process however many scenes are made.
    static const bool fontsLoaded = loadThemeFonts();
    Q_UNUSED(fontsLoaded);
    m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(windowSize);
    m_view->setColor(QColor(0x31, 0x33, 0x38));
}

// Members go in reverse order of declaration: the view and its QML objects first, then the session
// they point to.
StageScene::~StageScene() = default;

bool StageScene::start()
{
    m_room = m_subject.joinVoiceRoom();
    if (!m_room)
        return false;
    // Initial properties are applied while the root object is created, so they must be set before
    // setSource().
    m_view->setInitialProperties(
        {{QStringLiteral("voice"), QVariant::fromValue(m_subject.session.get())}});
    m_view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Zarimok/Voice/stage/VoiceStage.qml")));
    if (m_view->status() != QQuickView::Ready) {
        for (const QQmlError &error : m_view->errors())
            qWarning().noquote() << error.toString();
        return false;
    }
    m_view->show();
    m_view->requestActivate();
    return QTest::qWaitForWindowExposed(m_view.get());
}

QQuickItem *StageScene::stage() const
{
    return m_view->rootObject();
}

namespace {

// Repeater delegates and popup contents have no QObject parent to search through: walk the
// items as they are drawn.
void collect(QQuickItem *under, const QString &objectName, QList<QQuickItem *> &found)
{
    // A parent is listed before its children, and the search goes on below a match, so `found`
    // keeps tree order.
    const QList<QQuickItem *> children = under->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == objectName)
            found.append(child);
        collect(child, objectName, found);
    }
}

QQuickItem *firstVisible(QQuickItem *under, const QString &objectName)
{
    QList<QQuickItem *> found;
    if (under)
        collect(under, objectName, found);
    for (QQuickItem *candidate : std::as_const(found)) {
        if (candidate->isVisible())
            return candidate;
    }
    // With no visible match this gives the first hidden one, or null when the list is empty or
    // `under` was null. tileItem() relies on that for a tile that does not exist.
    return found.value(0);
}

} // namespace

QQuickItem *StageScene::item(const QString &objectName) const
{
    // Starts at the window's content item and not at the root object, because popups are placed in
    // an overlay beside the root.
    return firstVisible(m_view->contentItem(), objectName);
}

QQuickItem *StageScene::tileItem(const QString &tileId, const QString &objectName) const
{
    return firstVisible(item(QStringLiteral("tile-") + tileId), objectName);
}

void StageScene::addSpeaker(const QString &identity, const QString &name)
{
    m_room->addRemote(identity, name);
    m_room->publishRemote(identity, identity + QStringLiteral("-mic"), TrackKind::Audio,
                          TrackSource::Microphone);
    m_room->subscribe(identity, identity + QStringLiteral("-mic"));
}

// The participant must already be in the room, for instance through addSpeaker(). For "u1" the
// tracks are "u1-screen" and "u1-screen-audio".
void StageScene::addRemoteShare(const QString &identity, bool withAudio)
{
    const QString screen = identity + QStringLiteral("-screen");
    m_room->publishRemote(identity, screen, TrackKind::Video, TrackSource::ScreenShare);
    m_room->subscribe(identity, screen);
    if (withAudio) {
        const QString sound = identity + QStringLiteral("-screen-audio");
        m_room->publishRemote(identity, sound, TrackKind::Audio, TrackSource::ScreenShareAudio);
        m_room->subscribe(identity, sound);
    }
    m_room->remote(identity)->publication(screen)->video->source().push(
        testPatternFrame(QSize(1920, 1080)));
}

namespace {

QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace

void StageScene::click(QQuickItem *item, Qt::MouseButton button)
{
    QTest::mouseClick(m_view.get(), button, Qt::NoModifier, centreOf(item));
}

void StageScene::doubleClick(QQuickItem *item)
{
    // Worked out once, so that all the events land on the same point even if the first click moves
    // the item.
    const QPoint at = centreOf(item);
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, at);
}

void StageScene::hover(QQuickItem *item)
{
    // Hover is worked out against the items where they are drawn: after the pending layout.
    QQuickTest::qWaitForPolish(m_view.get());
    movePointer(m_view.get(), centreOf(item));
}

// The view keeps plain pointers to objects passed in `properties`, such as a track, so the caller
// must keep them alive longer than the view.
std::unique_ptr<QQuickView> showStageView(const QString &file, const QVariantMap &properties,
                                          QSize size, QColor background)
{
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setColor(background);
    view->resize(size);
    view->setInitialProperties(properties);
    view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Zarimok/Voice/stage/") + file));
    if (view->status() != QQuickView::Ready)
        return nullptr;
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    return view;
}

QVideoFrame testPatternFrame(QSize size)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(QColor(0x20, 0x24, 0x30));
    QPainter painter(&picture);
    const QColor bars[] = {Qt::white,   Qt::yellow, Qt::cyan, Qt::green,
                           Qt::magenta, Qt::red,    Qt::blue};
    // Rounded down: 1920 / 7 is 274, so the bars end at x 1918 and the last 2 columns keep the
    // background.
    const int barWidth = size.width() / 7;
    for (int i = 0; i < 7; ++i)
        painter.fillRect(i * barWidth, size.height() / 4, barWidth, size.height() / 2, bars[i]);
    painter.setPen(QPen(Qt::white, 8));
    // The 8 pixel pen is centred on a rectangle inset by 4, so the frame covers exactly the outer
    // 8 pixels and any cropping cuts into it.
    painter.drawRect(QRect(QPoint(4, 4), size - QSize(8, 8)));
    painter.end();

    QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_BGRA8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    // Copied row by row, as the frame's rows may be padded to more than width * 4 bytes.
    for (int y = 0; y < size.height(); ++y)
        memcpy(frame.bits(0) + y * frame.bytesPerLine(0), picture.constScanLine(y),
               size.width() * 4);
    frame.unmap();
    return frame;
}

} // namespace zarimok::test
