// The window framework's start-up, in the shape the shell expects: GLUT
// initialisation with the command line and the creation of the one window.
// On Windows these were GLUT's forms that also take the process's exit
// function; here freeglut ends the process itself on a fatal error, so the
// forms need no exit function.
#pragma once

void PlatformInitWindowSystem(int* argc, char** argv);
int PlatformCreateWindow(const char* title);
