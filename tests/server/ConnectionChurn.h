#pragma once

#include <QObject>
#include <QUrl>

namespace zarimok::test {

class ChurnConnection;

// Opens many short connections to the server over raw TCP, a few hundred at a time, and ends
// each once the server has answered it, in every way a connection can end: a gateway client
// that hangs up, a gateway connection the server closes, a REST request on a kept-alive
// connection, a refused upgrade. Half of them are cut with a reset, half closed politely.
class ConnectionChurn : public QObject
{
    Q_OBJECT

public:
    ConnectionChurn(const QUrl &origin, int total, int concurrent, QObject *parent = nullptr);

    void start();
    bool isDone() const { return m_finished == m_total; }
    int finished() const { return m_finished; }
    int failures() const { return m_failures; }
    QString firstFailure() const { return m_firstFailure; }

    enum class Kind {
        GatewayClientHangsUp,
        GatewayServerCloses,
        RestKeptAlive,
        UpgradeRefused,
    };
    static constexpr int kindCount = 4;

private:
    void openNext();
    void onReadyRead(ChurnConnection *connection);
    void end(ChurnConnection *connection);
    void fail(ChurnConnection *connection, const QString &why);

    QUrl m_origin;
    int m_total = 0;
    int m_concurrent = 0;
    int m_opened = 0;
    int m_finished = 0;
    int m_failures = 0;
    QString m_firstFailure;
};

} // namespace zarimok::test
