// quorlin-vischeck: how far the portal visibility pass can be trusted.
//
//   quorlin-vischeck [level.mod ...] [--placements N] [--seed S] [--save-worst DIR]
//                    [--list] [--at CELL X Y Z YAW] [--pass designed|exact|pvs]
//
// The pass decides from the portals alone which cells the camera sees; the
// depth buffer knows for certain. For seeded random camera placements inside
// the cells of a level (placements.h), the tool runs the pass exactly as the
// shell's camera does and compares the cells it entered with a depth-tested
// picture of every cell (checker.h, pictures.h); one summary line per level
// goes to standard output (report.h). The options are in options.h. This file
// loads the levels and runs the measurements in the first frame of a window
// the size of the shell's.
#include "libpasses/pvspass.h"
#include "objects/camera.h"
#include "tools/level/folder.h"
#include "tools/level/output.h"
#include "tools/vischeck/options.h"
#include "tools/vischeck/pictures.h"
#include "tools/vischeck/report.h"
#include "world/cell.h"
#include "world/levelbuild.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Vischeck;

namespace
{
    struct Level
    {
        std::string m_Name;
        std::vector<Cell> m_Cells;
    };

    const Options* s_pOptions = nullptr;
    std::vector<Level>* s_pLevels = nullptr;
    int s_nStatus = 0;
    bool s_bDone = false;

    // All the work runs in the first display callback: the window is mapped
    // and its back buffer has its final size by then.
    void OnDisplay()
    {
        if (s_bDone)
            return;
        s_bDone = true;

        g_nWindowWidth = glutGet(GLUT_WINDOW_WIDTH);
        g_nWindowHeight = glutGet(GLUT_WINDOW_HEIGHT);
        if (g_nWindowWidth != kWindowSize || g_nWindowHeight != kWindowSize)
        {
            std::fprintf(stderr, "%s: the window is %dx%d, not %dx%d\n", kProgram, int(g_nWindowWidth),
                         int(g_nWindowHeight), kWindowSize, kWindowSize);
            s_nStatus = 1;
        }
        else
        {
            // The shell's renderer state; dithering would blur the codes.
            glEnable(GL_DEPTH_TEST);
            glEnable(GL_CULL_FACE);
            glDisable(GL_DITHER);
            for (Level& level : *s_pLevels)
            {
                if (!CheckLevel(*s_pOptions, level.m_Name, level.m_Cells))
                {
                    s_nStatus = 1;
                    break;
                }
            }
        }
        glutLeaveMainLoop();
    }

    void OnReshape(int width, int height)
    {
        g_nWindowWidth = width;
        g_nWindowHeight = height;
    }
}

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
        return 2;
    if (options.m_bHelp)
        return OutputWritten(kProgram) ? 0 : 1;

    // Levels first: a bad file is reported without a display.
    std::vector<Level> levels(options.m_Levels.size());
    for (size_t i = 0; i < levels.size(); ++i)
    {
        levels[i].m_Name = options.m_Levels[i];
        if (RefuseFolder(kProgram, levels[i].m_Name))
            return 1;
        if (!LoadLevel(levels[i].m_Name.c_str(), levels[i].m_Cells))
            return 1; // LoadLevel has said why on standard error
        const std::string passFault = PassLevelFault(options.m_Pass, levels[i].m_Cells, levels[i].m_Name);
        if (!passFault.empty())
        {
            std::fprintf(stderr, "%s: %s\n", kProgram, passFault.c_str());
            return 2;
        }
        if (!CanMeasure(options, levels[i].m_Name, levels[i].m_Cells))
            return 1;
    }

    // GLUT gets no options of ours.
    int glutArgc = 1;
    char* glutArgv[] = {argv[0], nullptr};
    glutInit(&glutArgc, glutArgv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH);
    glutInitWindowSize(kWindowSize, kWindowSize);
    glutCreateWindow("Quorlin vischeck");
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutDisplayFunc(OnDisplay);
    glutReshapeFunc(OnReshape);

    s_pOptions = &options;
    s_pLevels = &levels;
    glutMainLoop();
    // A summary lost on its way out must not pass for a measure taken.
    return OutputWritten(kProgram) ? s_nStatus : 1;
}
