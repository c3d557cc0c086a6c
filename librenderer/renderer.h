// Renderer: the abstract drawing and state interface of the system, and
// GLRenderer, its OpenGL 1.1 implementation.
//
// One renderer exists per process. CreateRenderer(RENDERER_OPENGL) makes it
// and stores it in g_pRenderer; users reach it through GetRenderer, which
// asserts that it has been made. The slot order of Renderer's operations is
// part of the interface and must not change. GLRenderer caches the state it
// switched on itself, so callers may enable and disable freely every frame:
// a switch that would change nothing issues no OpenGL call.
#pragma once

#include "libmath/vector.h"

#include <cassert>
#include <cstdint>
#include <vector>

enum
{
    RENDERER_OPENGL = 2
};

enum
{
    FOG_LINEAR = 0,
    FOG_EXP = 1,
    FOG_EXP2 = 2
};

// Interleaved vertex in OpenGL's GL_T2F_N3F_V3F layout.
struct RenderVertex
{
    float m_aTexCoord[2];
    float m_aNormal[3];
    float m_aPosition[3];
};

// Eight floats, of which the renderer reads only the position.
struct LineVertex
{
    float m_aPosition[3];
    float m_aExtra[5];
};

// count 32-bit indices into the bound client arrays.
struct IndexList
{
    int32_t m_nCount;
    const uint32_t* m_pIndices;
};

struct FogParams
{
    float m_aColour[4];
    float m_fDensity;
    float m_fStart;
    float m_fEnd;
    int32_t m_nMode; // FOG_LINEAR, FOG_EXP or FOG_EXP2; any other value keeps the mode
};

struct LightParams
{
    float m_aAmbient[4];
    float m_aDiffuse[4];
    float m_aSpecular[4];
    float m_aPosition[4];
    float m_aSpotDirection[4]; // x, y, z used
    float m_fSpotCutoff;       // degrees
    float m_fSpotExponent;
    float m_fConstantAttenuation;
    float m_fLinearAttenuation;
    float m_fQuadraticAttenuation;
};

struct MaterialParams
{
    float m_aAmbient[4];
    float m_aDiffuse[4];
    float m_aSpecular[4];
    float m_aEmission[4];
    float m_fShininess;
    uint32_t m_nTexture; // texture name; 0 keeps the current binding
    bool m_bFlag;
};

static_assert(sizeof(RenderVertex) == 8 * sizeof(float), "RenderVertex must be GL_T2F_N3F_V3F");
static_assert(sizeof(LineVertex) == 8 * sizeof(float), "DrawLine reads floats 0-2 and 8-10");

class Renderer
{
public:
    virtual ~Renderer() = default;

    // Frame and primitives
    virtual void Clear() = 0;
    virtual void SwapBuffers() = 0;
    virtual void DrawLine(const LineVertex* pPair) = 0;
    virtual void DrawLineLoop(const std::vector<XVector>& points) = 0;
    virtual void DrawLineStrip(const std::vector<XVector>& points) = 0;
    virtual void DrawTriangle(const RenderVertex* pVertices) = 0; // three
    virtual void DrawQuad(const RenderVertex* pVertices) = 0;     // four
    virtual void DrawIndexedTriStrip(const IndexList& list) = 0;
    virtual void DrawIndexedTriangles(const IndexList& list) = 0;
    virtual void DrawSolidCube(float size) = 0;
    virtual void DrawSolidSphere(float radius, int slices, int stacks) = 0;
    virtual void DrawSolidTeapot(float size) = 0;
    virtual void DrawWireCube(float size) = 0;
    virtual void DrawWireSphere(float radius, int slices, int stacks) = 0;
    virtual void DrawWireTeapot(float size) = 0;

    // Viewport and matrices
    virtual void SetViewport(short x, short y, short width, short height) = 0;
    virtual void MatrixModeModelView() = 0;
    virtual void MatrixModeProjection() = 0;
    virtual void MatrixModeTexture() = 0;
    virtual void SetPerspective(const float& fovy, const float& aspect, const float& zNear, const float& zFar) = 0;
    virtual void SetOrtho(short left, short right, short bottom, short top, const float& zNear, const float& zFar) = 0;
    virtual void Scale(const XVector& v) = 0;
    virtual void Translate(const XVector& v) = 0;
    virtual void Rotate(const float& angle, const float& x, const float& y, const float& z) = 0;
    virtual void PushMatrix() = 0;
    virtual void PopMatrix() = 0;

    // Switched state
    virtual void EnableFog() = 0;
    virtual void EnableDepthTest() = 0;
    virtual void EnableCulling() = 0;
    virtual void EnableLighting() = 0;
    virtual void EnableLight(unsigned idx) = 0;
    virtual void DisableFog() = 0;
    virtual void DisableDepthTest() = 0;
    virtual void DisableCulling() = 0;
    virtual void DisableLighting() = 0;
    virtual void DisableLight(unsigned idx) = 0;

    // Parameters
    virtual void SetFog(int kind, const FogParams& fog) = 0;
    virtual void SetLight(int idx, const LightParams& light) = 0;
    virtual void SetMaterial(int kind, const MaterialParams& material) = 0;
    virtual void Reserved() = 0;

    // Client arrays
    virtual void ClearArrays() = 0;
    virtual void SetVertexArray(const float* pPositions) = 0;
    virtual void SetNormalArray(const float* pNormals) = 0;
    virtual void SetTexCoordArray(const float* pTexCoords, unsigned unit) = 0;
    virtual void SetColorArray(const float* pColours) = 0;
};

class GLRenderer : public Renderer
{
public:
    GLRenderer() = default;
    ~GLRenderer() override = default;

    void Clear() override;
    void SwapBuffers() override;
    void DrawLine(const LineVertex* pPair) override;
    void DrawLineLoop(const std::vector<XVector>& points) override;
    void DrawLineStrip(const std::vector<XVector>& points) override;
    void DrawTriangle(const RenderVertex* pVertices) override;
    void DrawQuad(const RenderVertex* pVertices) override;
    void DrawIndexedTriStrip(const IndexList& list) override;
    void DrawIndexedTriangles(const IndexList& list) override;
    void DrawSolidCube(float size) override;
    void DrawSolidSphere(float radius, int slices, int stacks) override;
    void DrawSolidTeapot(float size) override;
    void DrawWireCube(float size) override;
    void DrawWireSphere(float radius, int slices, int stacks) override;
    void DrawWireTeapot(float size) override;

    void SetViewport(short x, short y, short width, short height) override;
    void MatrixModeModelView() override;
    void MatrixModeProjection() override;
    void MatrixModeTexture() override;
    void SetPerspective(const float& fovy, const float& aspect, const float& zNear, const float& zFar) override;
    void SetOrtho(short left, short right, short bottom, short top, const float& zNear, const float& zFar) override;
    void Scale(const XVector& v) override;
    void Translate(const XVector& v) override;
    void Rotate(const float& angle, const float& x, const float& y, const float& z) override;
    void PushMatrix() override;
    void PopMatrix() override;

    void EnableFog() override;
    void EnableDepthTest() override;
    void EnableCulling() override;
    void EnableLighting() override;
    void EnableLight(unsigned idx) override
    {
        assert(idx < 8 && "MAX NUM LIGHTS=8");
        SwitchLight(idx, true);
    }
    void DisableFog() override;
    void DisableDepthTest() override;
    void DisableCulling() override;
    void DisableLighting() override;
    void DisableLight(unsigned idx) override
    {
        assert(idx < 8 && "MAX NUM LIGHTS=8");
        SwitchLight(idx, false);
    }

    void SetFog(int kind, const FogParams& fog) override;
    void SetLight(int idx, const LightParams& light) override;
    void SetMaterial(int kind, const MaterialParams& material) override;
    void Reserved() override;

    void ClearArrays() override;
    void SetVertexArray(const float* pPositions) override;
    void SetNormalArray(const float* pNormals) override;
    void SetTexCoordArray(const float* pTexCoords, unsigned unit) override;
    void SetColorArray(const float* pColours) override;

    // The flag of the last material set; nothing in OpenGL depends on it.
    bool GetMaterialFlag() const { return m_bMaterialFlag; }

private:
    void SwitchLight(unsigned idx, bool bOn);

    // True exactly when this renderer last switched the state on itself;
    // changes made through OpenGL directly are not seen. All start false,
    // as OpenGL's own initial state does.
    bool m_bMaterialFlag = false;
    bool m_bFog = false;
    bool m_bDepthTest = false;
    bool m_bCulling = false;
    bool m_bLighting = false;
    bool m_bLight[8] = {};
    bool m_bVertexArray = false;
    bool m_bNormalArray = false;
    // Per texture unit, but no client unit is selected: only unit 0 is exact,
    // and ClearArrays looks at unit 0 alone.
    bool m_bTexCoordArray[8] = {};
    bool m_bColorArray = false;
};

// The one renderer; null until CreateRenderer succeeds.
extern Renderer* g_pRenderer;

// Makes the renderer of the given kind and stores it in g_pRenderer. Any kind
// but RENDERER_OPENGL is refused with false and g_pRenderer left as it was.
bool CreateRenderer(int kind);

// The renderer; asserts that CreateRenderer has made it.
Renderer* GetRenderer();

// Deletes the renderer as the program ends; g_pRenderer is null again.
void DestroyRenderer();
