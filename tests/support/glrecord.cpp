// Recording definitions of the gl*, glu* and glut* functions the project uses.
// The signatures come from the real headers, so a mismatch fails to compile.
#include "glrecord.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glut.h>

#include <cstdio>

// Defined with a null value so that code referring to the font symbol links against the recorder.
void* glutBitmap8By13 = nullptr;

namespace glrecord
{
    // These hold the last callbacks the code registered, so tests can call them to feed key
    // events; they stay null until registration.
    void (*g_pfnKeyboard)(unsigned char, int, int) = nullptr;
    void (*g_pfnKeyboardUp)(unsigned char, int, int) = nullptr;
    void (*g_pfnSpecial)(int, int, int) = nullptr;
    void (*g_pfnSpecialUp)(int, int, int) = nullptr;

    // A function-local static is built on first use, so calls recorded from other files' static
    // setup still find it. It grows until Reset.
    std::vector<GLCall>& Calls()
    {
        static std::vector<GLCall> s_Calls;
        return s_Calls;
    }

    // Clears only the recorded calls; the stored callbacks stay.
    void Reset() { Calls().clear(); }

    // Gives each recorded call's Text, in the order the calls were made.
    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (const GLCall& call : Calls())
            texts.push_back(call.Text());
        return texts;
    }

    // Builds the text a call with these arguments would record, without recording it, for
    // comparison with Texts.
    std::string Call(const char* name, std::initializer_list<double> args)
    {
        GLCall call{name, args, {}};
        return call.Text();
    }

    // Names must match exactly, so glVertex3f and glVertex3fv are counted apart.
    int Count(const char* name)
    {
        int n = 0;
        for (const GLCall& call : Calls())
            n += call.name == name;
        return n;
    }
}

// Arguments are comma-separated with %.9g, enough digits for a float to round-trip: 0.1f prints as
// 0.100000001. Pointers in ptrs are left out.
std::string GLCall::Text() const
{
    std::string text = name + "(";
    char buffer[64];
    for (size_t i = 0; i < args.size(); ++i)
    {
        std::snprintf(buffer, sizeof buffer, "%s%.9g", i ? ", " : "", args[i]);
        text += buffer;
    }
    return text + ")";
}

namespace
{
    // The reference points into the vector and is valid only until the next call is recorded, so
    // callers finish with it at once.
    GLCall& Record(const char* name, std::initializer_list<double> args = {})
    {
        glrecord::Calls().push_back(GLCall{name, args, {}});
        return glrecord::Calls().back();
    }

    // The pointer goes into ptrs, not args, so Text never shows it and tests check it apart.
    GLCall& RecordPointer(const char* name, std::initializer_list<double> args, const void* p)
    {
        GLCall& call = Record(name, args);
        call.ptrs.push_back(p);
        return call;
    }

    // Reads exactly count floats from values; each caller picks count to suit its function and
    // pname.
    void AppendValues(GLCall& call, const GLfloat* values, int count)
    {
        for (int i = 0; i < count; ++i)
            call.args.push_back(values[i]);
    }
}

extern "C" {

// Enum and integer arguments are stored as doubles, so their texts print as plain integers.
void glBegin(GLenum mode) { Record("glBegin", {double(mode)}); }
void glEnd(void) { Record("glEnd"); }
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { Record("glVertex3f", {x, y, z}); }
// The vector forms record the same values under their own names, so they differ in text from the
// three-argument forms.
void glVertex3fv(const GLfloat* v) { AppendValues(Record("glVertex3fv"), v, 3); }
void glNormal3f(GLfloat x, GLfloat y, GLfloat z) { Record("glNormal3f", {x, y, z}); }
void glNormal3fv(const GLfloat* v) { AppendValues(Record("glNormal3fv"), v, 3); }
void glTexCoord2fv(const GLfloat* v) { AppendValues(Record("glTexCoord2fv"), v, 2); }
void glColor3f(GLfloat r, GLfloat g, GLfloat b) { Record("glColor3f", {r, g, b}); }
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { Record("glColor4f", {r, g, b, a}); }
void glRasterPos2i(GLint x, GLint y) { Record("glRasterPos2i", {double(x), double(y)}); }
void glClear(GLbitfield mask) { Record("glClear", {double(mask)}); }
void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) { Record("glClearColor", {r, g, b, a}); }
void glLineWidth(GLfloat width) { Record("glLineWidth", {width}); }

// Only the indices pointer is recorded, not the indices it points at.
void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices)
{
    RecordPointer("glDrawElements", {double(mode), double(count), double(type)}, indices);
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    Record("glViewport", {double(x), double(y), double(width), double(height)});
}
void glMatrixMode(GLenum mode) { Record("glMatrixMode", {double(mode)}); }
void glLoadIdentity(void) { Record("glLoadIdentity"); }
void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
{
    Record("glOrtho", {l, r, b, t, n, f});
}
void glScalef(GLfloat x, GLfloat y, GLfloat z) { Record("glScalef", {x, y, z}); }
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) { Record("glTranslatef", {x, y, z}); }
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) { Record("glRotatef", {angle, x, y, z}); }
void glPushMatrix(void) { Record("glPushMatrix"); }
void glPopMatrix(void) { Record("glPopMatrix"); }

void glEnable(GLenum cap) { Record("glEnable", {double(cap)}); }
void glDisable(GLenum cap) { Record("glDisable", {double(cap)}); }
void glEnableClientState(GLenum array) { Record("glEnableClientState", {double(array)}); }
void glDisableClientState(GLenum array) { Record("glDisableClientState", {double(array)}); }

void glFogi(GLenum pname, GLint param) { Record("glFogi", {double(pname), double(param)}); }
void glFogf(GLenum pname, GLfloat param) { Record("glFogf", {double(pname), param}); }
// Four values are always read, whatever pname is.
void glFogfv(GLenum pname, const GLfloat* params) { AppendValues(Record("glFogfv", {double(pname)}), params, 4); }
void glLightf(GLenum light, GLenum pname, GLfloat param) { Record("glLightf", {double(light), double(pname), param}); }
void glLightfv(GLenum light, GLenum pname, const GLfloat* params)
{
    // GL_SPOT_DIRECTION reads three values, and every other pname reads four.
    const int count = pname == GL_SPOT_DIRECTION ? 3 : 4;
    AppendValues(Record("glLightfv", {double(light), double(pname)}), params, count);
}
void glLightModelfv(GLenum pname, const GLfloat* params)
{
    // Two-sided lighting and the viewer's place take one value, the ambient colour four.
    const int count = pname == GL_LIGHT_MODEL_AMBIENT ? 4 : 1;
    AppendValues(Record("glLightModelfv", {double(pname)}), params, count);
}
void glMaterialf(GLenum face, GLenum pname, GLfloat param)
{
    Record("glMaterialf", {double(face), double(pname), param});
}
void glMaterialfv(GLenum face, GLenum pname, const GLfloat* params)
{
    // GL_SHININESS reads one value, and any other pname four.
    const int count = pname == GL_SHININESS ? 1 : 4;
    AppendValues(Record("glMaterialfv", {double(face), double(pname)}), params, count);
}
void glBindTexture(GLenum target, GLuint texture) { Record("glBindTexture", {double(target), double(texture)}); }

// These pointer functions record the pointer without copying the data, so the memory it names may
// be gone when a test looks.
void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* p)
{
    RecordPointer("glVertexPointer", {double(size), double(type), double(stride)}, p);
}
void glNormalPointer(GLenum type, GLsizei stride, const GLvoid* p)
{
    RecordPointer("glNormalPointer", {double(type), double(stride)}, p);
}
void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* p)
{
    RecordPointer("glTexCoordPointer", {double(size), double(type), double(stride)}, p);
}
void glColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* p)
{
    RecordPointer("glColorPointer", {double(size), double(type), double(stride)}, p);
}

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    Record("gluPerspective", {fovy, aspect, zNear, zFar});
}

void glutSwapBuffers(void) { Record("glutSwapBuffers"); }
void glutPostRedisplay(void) { Record("glutPostRedisplay"); }
void glutSolidCube(double size) { Record("glutSolidCube", {size}); }
void glutWireCube(double size) { Record("glutWireCube", {size}); }
void glutSolidSphere(double radius, GLint slices, GLint stacks)
{
    Record("glutSolidSphere", {radius, double(slices), double(stacks)});
}
void glutWireSphere(double radius, GLint slices, GLint stacks)
{
    Record("glutWireSphere", {radius, double(slices), double(stacks)});
}
void glutSolidTeapot(double size) { Record("glutSolidTeapot", {size}); }
void glutWireTeapot(double size) { Record("glutWireTeapot", {size}); }
void glutBitmapCharacter(void* font, int character) { RecordPointer("glutBitmapCharacter", {double(character)}, font); }

// Registering again replaces the stored callback, but the record keeps every registration.
void glutKeyboardFunc(void (*callback)(unsigned char, int, int))
{
    glrecord::g_pfnKeyboard = callback;
    RecordPointer("glutKeyboardFunc", {}, reinterpret_cast<const void*>(callback));
}
void glutKeyboardUpFunc(void (*callback)(unsigned char, int, int))
{
    glrecord::g_pfnKeyboardUp = callback;
    RecordPointer("glutKeyboardUpFunc", {}, reinterpret_cast<const void*>(callback));
}
void glutSpecialFunc(void (*callback)(int, int, int))
{
    glrecord::g_pfnSpecial = callback;
    RecordPointer("glutSpecialFunc", {}, reinterpret_cast<const void*>(callback));
}
void glutSpecialUpFunc(void (*callback)(int, int, int))
{
    glrecord::g_pfnSpecialUp = callback;
    RecordPointer("glutSpecialUpFunc", {}, reinterpret_cast<const void*>(callback));
}

} // extern "C"
