// GLRenderer: every Renderer operation mapped onto OpenGL 1.1, GLU and GLUT,
// plus the renderer instance and its factory.
#include "librenderer/renderer.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glut.h>

#include <new>

Renderer* g_pRenderer = nullptr;

bool CreateRenderer(int kind)
{
    if (kind != RENDERER_OPENGL)
        return false;
    // Allocation failure gives false through nothrow new instead of an exception; g_pRenderer is
    // assigned only once the object exists.
    Renderer* pRenderer = new (std::nothrow) GLRenderer;
    if (!pRenderer)
        return false;
    g_pRenderer = pRenderer;
    return true;
}

Renderer* GetRenderer()
{
    // The check disappears in builds with NDEBUG, and there a null renderer is returned to the
    // caller.
    assert(g_pRenderer);
    return g_pRenderer;
}

void DestroyRenderer()
{
    // Deleting a null pointer does nothing, so this has no effect before CreateRenderer or when
    // called a second time.
    delete g_pRenderer;
    g_pRenderer = nullptr;
}

namespace
{
    // The one cached toggle behind every enable and disable: the call is made
    // only when the flag changes.
    void SwitchCached(bool& bFlag, bool bOn, GLenum state, void (*pfnEnable)(GLenum), void (*pfnDisable)(GLenum))
    {
        // The flag is stored before the switch is issued, and it is the only record consulted on
        // the next request.
        if (bFlag == bOn)
            return;
        bFlag = bOn;
        (bOn ? pfnEnable : pfnDisable)(state);
    }

    // Server-side capabilities such as GL_FOG go through glEnable and glDisable.
    void SwitchCapability(bool& bFlag, bool bOn, GLenum capability)
    {
        SwitchCached(bFlag, bOn, capability, glEnable, glDisable);
    }

    // Client vertex arrays have their own enable pair, glEnableClientState and
    // glDisableClientState.
    void SwitchClientArray(bool& bFlag, bool bOn, GLenum array)
    {
        SwitchCached(bFlag, bOn, array, glEnableClientState, glDisableClientState);
    }

    void DrawPoints(GLenum mode, const std::vector<XVector>& points)
    {
        // Each point becomes one glVertex3f inside a single begin/end pair; an empty list issues
        // an empty pair that draws nothing.
        glBegin(mode);
        for (const XVector& p : points)
            glVertex3f(p.x, p.y, p.z);
        glEnd();
    }

    void DrawVertices(GLenum mode, const RenderVertex* pVertices, int count)
    {
        glBegin(mode);
        for (int i = 0; i < count; ++i)
        {
            // Texture coordinate and normal must be set before glVertex3fv, because the vertex
            // call emits the vertex with the attributes current at that moment.
            glTexCoord2fv(pVertices[i].m_aTexCoord);
            glNormal3fv(pVertices[i].m_aNormal);
            glVertex3fv(pVertices[i].m_aPosition);
        }
        glEnd();
    }
}

// Frame and primitives

void GLRenderer::Clear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }
void GLRenderer::SwapBuffers() { glutSwapBuffers(); }

void GLRenderer::DrawLine(const LineVertex* pPair)
{
    // Only the first three floats of each of the two entries are read; m_aExtra is ignored.
    glBegin(GL_LINES);
    glVertex3f(pPair[0].m_aPosition[0], pPair[0].m_aPosition[1], pPair[0].m_aPosition[2]);
    glVertex3f(pPair[1].m_aPosition[0], pPair[1].m_aPosition[1], pPair[1].m_aPosition[2]);
    glEnd();
}

void GLRenderer::DrawLineLoop(const std::vector<XVector>& points) { DrawPoints(GL_LINE_LOOP, points); }
void GLRenderer::DrawLineStrip(const std::vector<XVector>& points) { DrawPoints(GL_LINE_STRIP, points); }
void GLRenderer::DrawTriangle(const RenderVertex* pVertices) { DrawVertices(GL_TRIANGLES, pVertices, 3); }
void GLRenderer::DrawQuad(const RenderVertex* pVertices) { DrawVertices(GL_QUADS, pVertices, 4); }

void GLRenderer::DrawIndexedTriStrip(const IndexList& list)
{
    // Indices are read from client memory and refer to the arrays given through SetVertexArray and
    // the other Set calls, which must be set and enabled first.
    glDrawElements(GL_TRIANGLE_STRIP, list.m_nCount, GL_UNSIGNED_INT, list.m_pIndices);
}

void GLRenderer::DrawIndexedTriangles(const IndexList& list)
{
    glDrawElements(GL_TRIANGLES, list.m_nCount, GL_UNSIGNED_INT, list.m_pIndices);
}

void GLRenderer::DrawSolidCube(float size) { glutSolidCube(size); }
void GLRenderer::DrawSolidSphere(float radius, int slices, int stacks) { glutSolidSphere(radius, slices, stacks); }
void GLRenderer::DrawSolidTeapot(float size) { glutSolidTeapot(size); }
void GLRenderer::DrawWireCube(float size) { glutWireCube(size); }
void GLRenderer::DrawWireSphere(float radius, int slices, int stacks) { glutWireSphere(radius, slices, stacks); }
void GLRenderer::DrawWireTeapot(float size) { glutWireTeapot(size); }

// Viewport and matrices

void GLRenderer::SetViewport(short x, short y, short width, short height) { glViewport(x, y, width, height); }
void GLRenderer::MatrixModeModelView() { glMatrixMode(GL_MODELVIEW); }
void GLRenderer::MatrixModeProjection() { glMatrixMode(GL_PROJECTION); }
void GLRenderer::MatrixModeTexture() { glMatrixMode(GL_TEXTURE); }

void GLRenderer::SetPerspective(const float& fovy, const float& aspect, const float& zNear, const float& zFar)
{
    // gluPerspective multiplies the current matrix rather than replacing it, so select the
    // projection mode and start from the wanted matrix before calling.
    gluPerspective(fovy, aspect, zNear, zFar);
}

void GLRenderer::SetOrtho(short left, short right, short bottom, short top, const float& zNear, const float& zFar)
{
    // The short edges widen to the doubles glOrtho takes; like gluPerspective, it multiplies the
    // current matrix.
    glOrtho(left, right, bottom, top, zNear, zFar);
}

void GLRenderer::Scale(const XVector& v) { glScalef(v.x, v.y, v.z); }
void GLRenderer::Translate(const XVector& v) { glTranslatef(v.x, v.y, v.z); }

void GLRenderer::Rotate(const float& angle, const float& x, const float& y, const float& z)
{
    // The angle is in degrees, about the axis (x, y, z).
    glRotatef(angle, x, y, z);
}

void GLRenderer::PushMatrix() { glPushMatrix(); }
void GLRenderer::PopMatrix() { glPopMatrix(); }

// Switched state

void GLRenderer::EnableFog() { SwitchCapability(m_bFog, true, GL_FOG); }
void GLRenderer::EnableDepthTest() { SwitchCapability(m_bDepthTest, true, GL_DEPTH_TEST); }
void GLRenderer::EnableCulling() { SwitchCapability(m_bCulling, true, GL_CULL_FACE); }
void GLRenderer::EnableLighting() { SwitchCapability(m_bLighting, true, GL_LIGHTING); }
void GLRenderer::DisableFog() { SwitchCapability(m_bFog, false, GL_FOG); }
void GLRenderer::DisableDepthTest() { SwitchCapability(m_bDepthTest, false, GL_DEPTH_TEST); }
void GLRenderer::DisableCulling() { SwitchCapability(m_bCulling, false, GL_CULL_FACE); }
void GLRenderer::DisableLighting() { SwitchCapability(m_bLighting, false, GL_LIGHTING); }

// Light idx maps to GL_LIGHT0 + idx with its own flag in m_bLight; EnableLight and DisableLight
// assert that idx is below 8 before reaching here.
void GLRenderer::SwitchLight(unsigned idx, bool bOn) { SwitchCapability(m_bLight[idx], bOn, GL_LIGHT0 + idx); }

// Parameters

void GLRenderer::SetFog(int, const FogParams& fog)
{
    // The table is indexed by the FOG_ value, which matches its position: m_nMode 1 (FOG_EXP)
    // selects GL_EXP. Other values skip glFogi and keep the current mode. The kind argument is not
    // read.
    static const GLint s_aModes[] = {GL_LINEAR, GL_EXP, GL_EXP2};
    if (fog.m_nMode >= FOG_LINEAR && fog.m_nMode <= FOG_EXP2)
        glFogi(GL_FOG_MODE, s_aModes[fog.m_nMode]);
    // Colour, density, start and end are set on every call, whichever mode is in effect.
    glFogfv(GL_FOG_COLOR, fog.m_aColour);
    glFogf(GL_FOG_DENSITY, fog.m_fDensity);
    glFogf(GL_FOG_START, fog.m_fStart);
    glFogf(GL_FOG_END, fog.m_fEnd);
}

void GLRenderer::SetLight(int idx, const LightParams& light)
{
    // No limit check here: an index beyond what OpenGL supports is passed on.
    const GLenum id = GL_LIGHT0 + idx;
    glLightfv(id, GL_AMBIENT, light.m_aAmbient);
    glLightfv(id, GL_DIFFUSE, light.m_aDiffuse);
    glLightfv(id, GL_SPECULAR, light.m_aSpecular);
    // OpenGL transforms the position by the modelview matrix current at this call, so set the view
    // before setting the lights.
    glLightfv(id, GL_POSITION, light.m_aPosition);
    glLightfv(id, GL_SPOT_DIRECTION, light.m_aSpotDirection);
    glLightf(id, GL_SPOT_EXPONENT, light.m_fSpotExponent);
    glLightf(id, GL_SPOT_CUTOFF, light.m_fSpotCutoff);
    glLightf(id, GL_CONSTANT_ATTENUATION, light.m_fConstantAttenuation);
    glLightf(id, GL_LINEAR_ATTENUATION, light.m_fLinearAttenuation);
    glLightf(id, GL_QUADRATIC_ATTENUATION, light.m_fQuadraticAttenuation);
}

void GLRenderer::SetMaterial(int, const MaterialParams& material)
{
    // Both faces get the same material; the kind argument is not read.
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, material.m_aAmbient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material.m_aDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, material.m_aSpecular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, material.m_aEmission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, material.m_fShininess);
    if (material.m_nTexture != 0)
        glBindTexture(GL_TEXTURE_2D, material.m_nTexture);
    m_bMaterialFlag = material.m_bFlag;
}

// Does nothing; it keeps its slot in the interface's order.
void GLRenderer::Reserved() {}

// Client arrays: the pointer call is always made, the enable only once.

void GLRenderer::ClearArrays()
{
    // Every array's cached flag goes false, so the next Set call for that array enables it again.
    SwitchClientArray(m_bColorArray, false, GL_COLOR_ARRAY);
    SwitchClientArray(m_bVertexArray, false, GL_VERTEX_ARRAY);
    SwitchClientArray(m_bNormalArray, false, GL_NORMAL_ARRAY);
    SwitchClientArray(m_bTexCoordArray[0], false, GL_TEXTURE_COORD_ARRAY);
}

void GLRenderer::SetVertexArray(const float* pPositions)
{
    // Stride 0 means tightly packed, three floats per vertex; OpenGL keeps the pointer, so the
    // memory must outlive the draws that use it.
    glVertexPointer(3, GL_FLOAT, 0, pPositions);
    SwitchClientArray(m_bVertexArray, true, GL_VERTEX_ARRAY);
}

void GLRenderer::SetNormalArray(const float* pNormals)
{
    glNormalPointer(GL_FLOAT, 0, pNormals);
    SwitchClientArray(m_bNormalArray, true, GL_NORMAL_ARRAY);
}

void GLRenderer::SetTexCoordArray(const float* pTexCoords, unsigned unit)
{
    assert(unit < 8 && "MAX TEXTURE UNITS=8");
    // Two floats per vertex, tightly packed.
    glTexCoordPointer(2, GL_FLOAT, 0, pTexCoords);
    SwitchClientArray(m_bTexCoordArray[unit], true, GL_TEXTURE_COORD_ARRAY);
}

void GLRenderer::SetColorArray(const float* pColours)
{
    // Four floats per vertex, RGBA, tightly packed.
    glColorPointer(4, GL_FLOAT, 0, pColours);
    SwitchClientArray(m_bColorArray, true, GL_COLOR_ARRAY);
}
