#pragma once

#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <chrono>

namespace zarimok {

// Stores the playback levels once a slider drag goes quiet instead of at every step: a
// save writes the whole preferences file, which costs a frame or more. Whatever is
// waiting is written by flush(), when this object goes away and when the application
// quits, so no level is lost.
class DeferredVolumeSave : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kQuietTime{300};

    explicit DeferredVolumeSave(QObject *parent = nullptr);
    ~DeferredVolumeSave() override;

    // Keeps the map and writes it after kQuietTime without a newer one.
    void store(const QJsonObject &volumes);
    void flush();
    bool isPending() const { return m_pending; }

private:
    QTimer m_quiet;
    QJsonObject m_volumes;
    bool m_pending = false;
};

} // namespace zarimok
