#include "RequestLog.h"

#include <QLoggingCategory>
#include <QRegularExpression>

namespace zarimok::test {

namespace {

RequestLog *g_active = nullptr;
QList<QString> g_sent;
QtMessageHandler g_previous = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const QRegularExpression requestLine(
        QStringLiteral("^(GET|POST|PUT|PATCH|DELETE) /\\S*$"));
    if (qstrcmp(context.category, "zarimok.service.rest") == 0 &&
        requestLine.match(message).hasMatch()) {
        g_sent.append(message);
        return;
    }
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

RequestLog::RequestLog()
{
    Q_ASSERT(!g_active);
    g_active = this;
    g_sent.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("zarimok.service.rest.debug=true"));
    g_previous = qInstallMessageHandler(recordMessage);
}

RequestLog::~RequestLog()
{
    qInstallMessageHandler(g_previous);
    QLoggingCategory::setFilterRules(QString());
    g_active = nullptr;
}

QList<QString> RequestLog::sent() const
{
    return g_sent;
}

void RequestLog::reset()
{
    g_sent.clear();
}

} // namespace zarimok::test
