#pragma once

#include <QDebug>
#include <QImage>
#include <QQuickWindow>
#include <QString>
#include <QTest>
#include <functional>

namespace zarimok::test {

// For the programs that draw views to PNG files. Waits `settleMs` for the animations of the
// last change to end, then writes what `window` shows to `path` and prints where; false, with
// the reason logged, when the file cannot be written.
inline bool savePicture(QQuickWindow &window, const QString &path, int settleMs)
{
    QTest::qWait(settleMs);
    if (!window.grabWindow().save(path)) {
        qCritical().noquote() << "could not write" << path;
        return false;
    }
    qInfo().noquote() << path;
    return true;
}

// The same, as <folder>/<name>.png.
inline bool savePicture(QQuickWindow &window, const QString &folder, const QString &name,
                        int settleMs)
{
    return savePicture(window, folder + u'/' + name + QStringLiteral(".png"), settleMs);
}

// Waits up to ten seconds for `condition`; false, naming `what`, when it did not come.
inline bool waitForScene(const std::function<bool()> &condition, const char *what)
{
    if (QTest::qWaitFor(condition, 10000))
        return true;
    qCritical() << "timed out waiting for" << what;
    return false;
}

} // namespace zarimok::test
