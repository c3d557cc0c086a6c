// Entry point of the test bed: the command line, the window, the callbacks,
// the renderer, the application's start-up and the GLUT main loop.
#include "app/framestep.h"
#include "app/options.h"
#include "app/platform.h"
#include "app/shell.h"

#include "librenderer/renderer.h"
#include "libplayback/frametimer.h"
#include "objects/viewer.h"

#include <GL/gl.h>
#include <GL/glut.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

void PlatformInitWindowSystem(int* argc, char** argv) { glutInit(argc, argv); }

int PlatformCreateWindow(const char* title) { return glutCreateWindow(title); }

namespace
{
    void OnDisplay() { Display(); }
    void OnReshape(int width, int height) { Reshape(width, height); }
    void OnIdle() { Idle(); }
    void OnMouse(int button, int state, int x, int y) { Mouse(button, state, x, y); }
    void OnMotion(int x, int y) { Motion(x, y); }
}

int main(int argc, char** argv)
{
    // The command line is read before GLUT starts, so that --help and a
    // mistake are answered without a display.
    std::string error;
    switch (ParseCommandLine(argc, argv, g_Options, error))
    {
    case COMMAND_HELP:
        PrintUsage(stdout);
        return 0;
    case COMMAND_ERROR:
        std::fprintf(stderr, "quorlin: %s\n", error.c_str());
        PrintUsage(stderr);
        return 2;
    case COMMAND_RUN:
        break;
    }

    // GLUT gets the program's name and its own options only.
    std::vector<char*> glutArgv(1, argv[0]);
    for (std::string& arg : g_Options.m_GlutArgs)
        glutArgv.push_back(&arg[0]);
    int glutArgc = int(glutArgv.size());
    glutArgv.push_back(nullptr);
    PlatformInitWindowSystem(&glutArgc, glutArgv.data());
    g_VisibilityPass = g_Options.m_Pass;
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH);
    glutInitWindowSize(Viewer::kWindowSize, Viewer::kWindowSize);
    PlatformCreateWindow("Quorlin Test1");

    glutDisplayFunc(OnDisplay);
    glutReshapeFunc(OnReshape);
    glutIdleFunc(OnIdle);
    glutMouseFunc(OnMouse);
    glutMotionFunc(OnMotion);

    CreateRenderer(RENDERER_OPENGL);

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);

    if (!InitApplication())
    {
        ShutDownApplication();
        return g_nRefusedStatus;
    }

    CatchEndSignals();
    FrameTimer::Init();
    OpenFrameTrace();
    PrintKeyHelp();

    glutMainLoop();
    return 0;
}
