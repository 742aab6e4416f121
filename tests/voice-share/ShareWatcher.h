#pragma once

#include "RestCall.h"

#include <QColor>
#include <QJsonObject>
#include <QProcess>
#include <QSize>
#include <span>

namespace zarimok::test {

// The second participant of the share tests: a Node client on the SDK (share-watcher.js)
// that reports once a second what arrives of the sharer's screen share.
class ShareWatcher
{
public:
    // `tones`: frequencies whose amplitude in the share sound is reported. `speak`: a tone
    // this participant publishes as its voice, `shareTone` one as its own share's sound,
    // each when not 0.
    bool start(const QUrl &origin, const TestAccount &account, const QString &roomId,
               const QString &sharer, const QList<double> &tones, double speak = 0,
               double shareTone = 0);
    ~ShareWatcher();

    const QJsonObject &last() const { return m_last; }
    QByteArray describe() const;
    // The last picture has this size and, at the centre of each quarter (top left, top
    // right, bottom left, bottom right), about these colours.
    bool showsQuarters(QSize size, std::span<const QColor> colours) const;

private:
    QProcess m_process;
    QJsonObject m_last;
};

} // namespace zarimok::test
