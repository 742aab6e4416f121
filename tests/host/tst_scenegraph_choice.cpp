// Which scene graph the program draws with, from what it can learn of the machine.

#include "SceneGraphChoice.h"

#include <QGuiApplication>
#include <QTest>

using zarimok::GraphicsFacts;
using zarimok::SceneGraph;

// Lets the enum be a column of the test data and be fetched by QFETCH. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(zarimok::SceneGraph)

class SceneGraphChoiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choice_data();
    void choice();
    void xvfbOffersNoDirectRendering();
    void environmentChoiceIsKept();
};

void SceneGraphChoiceTest::choice_data()
{
    QTest::addColumn<GraphicsFacts>("facts");
    QTest::addColumn<SceneGraph>("expected");

    // The base case. The other rows copy it, or the copy without a render node, and change one
    // fact, so a failing row points at that fact.
    const GraphicsFacts gpu{.judged = true, .renderNodeUsable = true};
    QTest::newRow("graphics processor and a direct-rendering display")
        << gpu << SceneGraph::Default;

    GraphicsFacts noNode = gpu;
    noNode.renderNodeUsable = false;
    QTest::newRow("no usable render node (container, VM without 3D)")
        << noNode << SceneGraph::Software;

    GraphicsFacts remote = gpu;
    remote.displayDirectRendering = false;
    QTest::newRow("X server without DRI (VNC, RDP, Xvfb)") << remote << SceneGraph::Software;

    GraphicsFacts forced = gpu;
    forced.softwareGlForced = true;
    QTest::newRow("LIBGL_ALWAYS_SOFTWARE") << forced << SceneGraph::Software;

    // Built on the facts that give Software in the row above, so Default here can only come from
    // the user's choice taking precedence.
    GraphicsFacts userChose = noNode;
    userChose.userChose = true;
    QTest::newRow("the user's own choice wins") << userChose << SceneGraph::Default;

    GraphicsFacts notJudged = noNode;
    notJudged.judged = false;
    QTest::newRow("systems left to their own graphics API") << notJudged << SceneGraph::Default;
}

void SceneGraphChoiceTest::choice()
{
    QFETCH(GraphicsFacts, facts);
    QFETCH(SceneGraph, expected);
    const zarimok::SceneGraphChoice made = zarimok::chooseSceneGraph(facts);
    QCOMPARE(made.sceneGraph, expected);
    // The reason has to be filled in for Default as well as for Software.
    QVERIFY(!made.reason.isEmpty());
}

void SceneGraphChoiceTest::xvfbOffersNoDirectRendering()
{
    if (QGuiApplication::platformName() != u"xcb")
        QSKIP("needs an X display: run under tests/support/with-display.sh");
    // A backend named in the environment counts as the user's choice, as environmentChoiceIsKept
    // shows for QT_QUICK_BACKEND, and would turn the expected Software into Default.
    qunsetenv("QT_QUICK_BACKEND");
    qunsetenv("QSG_RHI_BACKEND");
    const GraphicsFacts facts = zarimok::readGraphicsFacts();
    QVERIFY(facts.judged);
    // Holds on an X server without direct rendering, such as Xvfb. On a desktop display that
    // offers it, this check fails.
    QVERIFY(!facts.displayDirectRendering);
    QCOMPARE(zarimok::chooseSceneGraph(facts).sceneGraph, SceneGraph::Software);
}

void SceneGraphChoiceTest::environmentChoiceIsKept()
{
    qputenv("QT_QUICK_BACKEND", "rhi");
    const GraphicsFacts facts = zarimok::readGraphicsFacts();
    // Removed before the checks, because a failing QVERIFY returns at once and would leave the
    // variable set for later code in the process.
    qunsetenv("QT_QUICK_BACKEND");
    QVERIFY(facts.userChose);
    QCOMPARE(zarimok::chooseSceneGraph(facts).sceneGraph, SceneGraph::Default);
}

QTEST_MAIN(SceneGraphChoiceTest)
#include "tst_scenegraph_choice.moc"
