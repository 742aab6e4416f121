#pragma once

#include "VoiceSessionFixture.h"

#include <QQuickView>
#include <QVideoFrame>
#include <memory>

class QQuickItem;

namespace zarimok::test {

// The voice stage in a window, drawing a real voice session joined to a scripted room.
class StageScene
{
public:
    explicit StageScene(const VoiceService &service, QSize windowSize = QSize(1280, 800));
    ~StageScene();

    // Joins the voice room and shows the stage. False when either failed.
    bool start();

    VoiceSession &voice() { return *m_subject.session; }
    FakeRoom &room() { return *m_room; }
    QQuickView &view() { return *m_view; }
    QQuickItem *stage() const;
    // The item with this objectName in the stage (its popups included), a visible one first; or
    // null.
    QQuickItem *item(const QString &objectName) const;
    // The item with this objectName inside the tile of `tileId`, or null.
    QQuickItem *tileItem(const QString &tileId, const QString &objectName) const;

    // A remote participant with a subscribed microphone.
    void addSpeaker(const QString &identity, const QString &name);
    // A remote share, with its sound when asked, showing a test picture.
    void addRemoteShare(const QString &identity, bool withAudio);

    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton);
    void doubleClick(QQuickItem *item);
    void hover(QQuickItem *item);

private:
    SessionUnderTest m_subject;
    FakeRoom *m_room = nullptr;
    std::unique_ptr<QQuickView> m_view;
};

// One of the stage's views (a file in Zarimok/Voice/stage/) alone in a shown window of
// `size`, filling it, over `background`; null when it failed to load or show.
std::unique_ptr<QQuickView> showStageView(const QString &file, const QVariantMap &properties,
                                          QSize size, QColor background = Qt::black);

// A picture with bars and a frame, so that fit and cropping can be seen.
QVideoFrame testPatternFrame(QSize size);

} // namespace zarimok::test
