#pragma once

#include "Database.h"
#include "PasswordWorkers.h"
#include "ServerOptions.h"

#include <QObject>
#include <QTimer>
#include <memory>

namespace zarimok::server {

class Gateway;
class Router;
class ServiceHttpServer;
struct ServiceContext;

// The whole service: storage, REST routes and the gateway behind one listening port.
class Service : public QObject
{
    Q_OBJECT

public:
    explicit Service(ServerOptions options, QObject *parent = nullptr);
    ~Service() override;

    // Opens the data folder and starts listening. False with `error` set on failure.
    bool start(QString *error);
    quint16 port() const { return m_port; }
    // What the service answers at, e.g. "http://127.0.0.1:8787".
    QString origin() const;

private:
    bool setUpTls(QString *error);
    void sweepExpiredSessions();

    ServerOptions m_options;
    Database m_database;
    PasswordWorkers m_passwords;
    std::unique_ptr<ServiceContext> m_context;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<ServiceHttpServer> m_http;
    std::unique_ptr<Gateway> m_gateway;
    QTimer m_sessionSweep;
    quint16 m_port = 0;
};

} // namespace zarimok::server
