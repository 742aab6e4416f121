#pragma once

#include "rest/ApiClient.h"
#include "session/VoiceSession.h"

#include <QProcess>
#include <QQuickView>
#include <QSize>
#include <memory>

namespace zarimok::test {

// The voice stage in a window, drawing a real voice session in a room on the test media
// server where a Node SDK client shares a screen of four coloured quadrants and further
// participants only sit. Run inside with-media-and-sound.sh with ZARIMOK_SERVER_BIN.
class ReceivedShareStage
{
public:
    ReceivedShareStage() = default;
    // Leaves the room and ends the sharing client.
    ~ReceivedShareStage();

    // True when the share has arrived and the stage is shown; else why not in `error`.
    bool start(QSize shareSize, int fps, int othersPresent, QString *error);

    QQuickView &view() { return m_view; }
    VoiceSession &session() { return *m_session; }
    QString sharerId() const { return m_sharerId; }

private:
    QProcess m_sharing;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<VoiceSession> m_session;
    QQuickView m_view;
    QString m_sharerId;
};

} // namespace zarimok::test
