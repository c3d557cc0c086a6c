// Entry point of the test bed: the window, the callbacks, the renderer, the
// application's start-up and the GLUT main loop.
#include "app/platform.h"
#include "app/shell.h"

#include "librenderer/renderer.h"
#include "libplayback/frametimer.h"
#include "objects/viewer.h"

#include <GL/gl.h>
#include <GL/glut.h>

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
        return EXIT_FAILURE;

    FrameTimer::Init();
    OpenFrameTrace();
    PrintKeyHelp();

    glutMainLoop();
    return 0;
}
