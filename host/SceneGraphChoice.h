#pragma once

#include <QString>

namespace zarimok {

// What decides how the windows are drawn. Without a graphics processor Mesa draws OpenGL
// on the CPU, a whole window for every frame of any animation; Qt Quick's software scene
// graph repaints only what changed and never loads the GL driver.
struct GraphicsFacts
{
    // QT_QUICK_BACKEND or QSG_RHI_BACKEND: the user chose; the choice is theirs.
    bool userChose = false;
    // LIBGL_ALWAYS_SOFTWARE asks Mesa for its CPU renderer.
    bool softwareGlForced = false;
    // Only Linux and the BSDs are judged; elsewhere the system's graphics API is kept.
    bool judged = false;
    // A /dev/dri render node this process may open.
    bool renderNodeUsable = false;
    // The X server offers direct rendering (DRI2 or DRI3); true where it is not X11.
    bool displayDirectRendering = true;
};

enum class SceneGraph { Default, Software };

struct SceneGraphChoice
{
    SceneGraph sceneGraph = SceneGraph::Default;
    QString reason;
};

SceneGraphChoice chooseSceneGraph(const GraphicsFacts &facts);

// Reads the facts of this process, its environment and its display. Needs the
// application object.
GraphicsFacts readGraphicsFacts();

// Chooses and applies, before the first window is created; logs what and why.
void applySceneGraphChoice();

} // namespace zarimok
