#pragma once

#include <QPoint>
#include <QTest>
#include <QWindow>
#include <QtQuickTest/quicktest.h>

namespace zarimok::test {

// Moves the pointer to `scenePos` in the window as a real move, even where it already is:
// a move to the pointer's last place (an earlier window's) is no move to the application.
inline void movePointer(QWindow *window, QPoint scenePos)
{
    QTest::mouseMove(window, scenePos + QPoint(1, 1));
    QTest::mouseMove(window, scenePos);
}

} // namespace zarimok::test
