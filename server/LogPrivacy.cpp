/*
 * Hooks into Qt's logging at two points: a category filter switches off debug output that would
 * print requests, and a message handler cleans the text of each line before it is written. Both
 * keep what was installed before them and call it, so existing rules and log targets still work.
 */
#include "LogPrivacy.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

namespace {

QLoggingCategory::CategoryFilter previousFilter = nullptr;
QtMessageHandler previousHandler = nullptr;

// These print whole requests, Authorization header included, at debug level.
bool printsRequests(const char *category)
{
    const QByteArrayView name(category);
    return name.startsWith("qt.httpserver") || name.startsWith("qt.websockets") ||
           name.startsWith("qt.network.http");
}

void filterCategories(QLoggingCategory *category)
{
    // The earlier filter runs first so that it cannot switch the debug output on again afterwards.
    // Warnings and errors of these categories stay as they were set.
    if (previousFilter)
        previousFilter(category);
    if (printsRequests(category->categoryName()))
        category->setEnabled(QtDebugMsg, false);
}

void writePrivately(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString text = withoutSecrets(message);
    // The earlier handler gets only the cleaned text; stderr is used when there is none.
    if (previousHandler) {
        previousHandler(type, context, text);
        return;
    }
    std::fputs(qPrintable(qFormatLogMessage(type, context, text) + u'\n'), stderr);
    std::fflush(stderr);
}

} // namespace

QString withoutSecrets(const QString &line)
{
    // Never destroyed: lines are still written while the process unloads its libraries.
    static const auto *bearer = new QRegularExpression(u"(bearer\\s+)[^\\s\"',;]+"_s,
                                                       QRegularExpression::CaseInsensitiveOption);
    static const auto *tokenField = new QRegularExpression(u"(\"token\"\\s*:\\s*\")[^\"]*"_s);
    QString text = line;
    // The captured prefix is kept and only the value replaced: "Bearer abc123" becomes "Bearer
    // [gizli]".
    text.replace(*bearer, u"\\1[gizli]"_s);
    text.replace(*tokenField, u"\\1[gizli]"_s);
    return text;
}

// Call this once. A second call would save writePrivately as its own previous handler, and a
// message would then call itself without end.
void installLogPrivacy()
{
    previousHandler = qInstallMessageHandler(writePrivately);
    previousFilter = QLoggingCategory::installFilter(filterCategories);
}

} // namespace zarimok::server
