// Entry point of the test bed: the window, the callbacks, the renderer, the
// application's start-up and the GLUT main loop.
#include "app/platform.h"
#include "app/shell.h"

#include "librenderer/renderer.h"
#include "libplayback/frametimer.h"

#include <GL/gl.h>
#include <GL/glut.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>

void PlatformInitWindowSystem(int* argc, char** argv)
{
    glutInit(argc, argv);
}

int PlatformCreateWindow(const char* title)
{
    return glutCreateWindow(title);
}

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
    PlatformInitWindowSystem(&argc, argv);
    // --pass designed|exact chooses the camera's visibility pass.
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--pass") != 0)
            continue;
        if (i + 1 >= argc || !ParseVisibilityPass(argv[i + 1], g_VisibilityPass))
        {
            std::fprintf(stderr, "quorlin: --pass wants designed or exact\n");
            return 2;
        }
        ++i;
    }
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH);
    glutInitWindowSize(600, 600);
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
        return EXIT_FAILURE;

    FrameTimer::Init();
    OpenFrameTrace();
    PrintKeyHelp();

    glutMainLoop();
    return 0;
}
