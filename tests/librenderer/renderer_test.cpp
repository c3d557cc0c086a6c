// GLRenderer against the recording OpenGL stand-in: the exact calls of every
// operation, the state cache, the instance and the asserted misuses.
#include "librenderer/renderer.h"

#include "glrecord.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
    using Texts = std::vector<std::string>;
    using glrecord::Call;

    // Sample data with distinct values, so any swapped or skipped field shows.
    const RenderVertex TRIANGLE[4] = {
        {{0.1f, 0.2f}, {1, 2, 3}, {4, 5, 6}},
        {{0.3f, 0.4f}, {7, 8, 9}, {10, 11, 12}},
        {{0.5f, 0.6f}, {13, 14, 15}, {16, 17, 18}},
        {{0.7f, 0.8f}, {19, 20, 21}, {22, 23, 24}},
    };

    // Five indices. The draw cases pass counts of 5 and 3, and the pointer test starts at INDICES
    // + 1 with a count of 3, which stays inside the array.
    const uint32_t INDICES[] = {0, 1, 2, 3, 4};

    // Colour, density, start, end and mode. FogTail expects exactly these values after the mode
    // call.
    const FogParams FOG = {{0.25f, 0.5f, 0.75f, 1}, 0.125f, 10, 200, FOG_LINEAR};

    // clang-format off
    const LightParams LIGHT = {
        {1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}, {17, 18, 19, 99},
        45, 2, 0.5f, 0.25f, 0.125f,
    };
    // clang-format on

    const MaterialParams MATERIAL = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}, 32, 7, false};

    // Only the mode differs from FOG, so every SetFog case can share FogTail.
    FogParams FogWithMode(int32_t mode)
    {
        FogParams fog = FOG;
        fog.m_nMode = mode;
        return fog;
    }

    // Only the texture and the flag differ from MATERIAL, so MaterialCalls holds for every
    // material case.
    MaterialParams MaterialWith(uint32_t texture, bool bFlag)
    {
        MaterialParams material = MATERIAL;
        material.m_nTexture = texture;
        material.m_bFlag = bFlag;
        return material;
    }

    // Floats 0..15 laid out as two line elements.
    void LinePair(LineVertex pair[2])
    {
        // The copy fills 64 bytes raw, so it assumes two LineVertex occupy sixteen floats. The
        // DrawLine case then expects positions at floats 0-2 and 8-10.
        float data[16];
        for (int i = 0; i < 16; ++i)
            data[i] = float(i);
        std::memcpy(pair, data, sizeof data);
    }

    std::vector<std::string> Vertices(const RenderVertex* v, int count)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i)
        {
            // Each vertex is expected as texture coordinate, then normal, then position. In OpenGL
            // immediate mode glVertex emits the vertex with the current attributes, so it must
            // come last.
            texts.push_back(Call("glTexCoord2fv", {v[i].m_aTexCoord[0], v[i].m_aTexCoord[1]}));
            texts.push_back(Call("glNormal3fv", {v[i].m_aNormal[0], v[i].m_aNormal[1], v[i].m_aNormal[2]}));
            texts.push_back(Call("glVertex3fv", {v[i].m_aPosition[0], v[i].m_aPosition[1], v[i].m_aPosition[2]}));
        }
        return texts;
    }

    Texts Concat(std::initializer_list<Texts> parts)
    {
        // Joins expected call lists in order, so a case can frame Vertices with glBegin and glEnd.
        Texts all;
        for (const Texts& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }

    Texts FogTail()
    {
        // The calls SetFog makes after the mode, in this order. The mode call itself is expected
        // only for the three known fog modes.
        return {Call("glFogfv", {GL_FOG_COLOR, 0.25, 0.5, 0.75, 1}), Call("glFogf", {GL_FOG_DENSITY, 0.125}),
                Call("glFogf", {GL_FOG_START, 10}), Call("glFogf", {GL_FOG_END, 200})};
    }

    Texts MaterialCalls()
    {
        // The five material calls, with texture binding left out. The texture cases add
        // glBindTexture after these or expect nothing more when the texture is 0.
        return {Call("glMaterialfv", {GL_FRONT_AND_BACK, GL_AMBIENT, 1, 2, 3, 4}),
                Call("glMaterialfv", {GL_FRONT_AND_BACK, GL_DIFFUSE, 5, 6, 7, 8}),
                Call("glMaterialfv", {GL_FRONT_AND_BACK, GL_SPECULAR, 9, 10, 11, 12}),
                Call("glMaterialfv", {GL_FRONT_AND_BACK, GL_EMISSION, 13, 14, 15, 16}),
                Call("glMaterialf", {GL_FRONT_AND_BACK, GL_SHININESS, 32})};
    }

    // The text gtest matches against an assertion failure with this condition.
    std::string AssertionRegex(const std::string& condition)
    {
        // Builds the pattern "`condition' failed", as in glibc's assertion message. For example
        // "g_pRenderer" becomes "`g_pRenderer' failed".
        std::string escaped = "`";
        for (char c : condition)
        {
            // Regex metacharacters are escaped so that characters like < and quotes match
            // literally and parentheses do not group. The double quotes pass through unchanged.
            if (std::string("\\.^$|()[]{}*+?").find(c) != std::string::npos)
                escaped += '\\';
            escaped += c;
        }
        return escaped + "' failed";
    }

    struct OperationCase
    {
        const char* name;
        // Taking a Renderer& forces each case through the virtual interface rather than GLRenderer
        // directly.
        std::function<void(Renderer&)> operation;
        Texts expected;
    };

    // Every operation on a fresh renderer, called through the interface.
    std::vector<OperationCase> OperationCases()
    {
        // Named locals are captured by value in the [=] lambdas, so the expected numbers sit
        // beside the calls.
        const float fovy = 60, aspect = 1.5f, zNear = 0.1f, zFar = 1000;
        const float orthoNear = -1.0f, orthoFar = 1.0f;
        const float angle = 45, ax = 0, ay = 1, az = 0.5f;
        // clang-format off
        return {
            {"Clear", [](Renderer& r) { r.Clear(); }, {Call("glClear", {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT})}},
            {"SwapBuffers", [](Renderer& r) { r.SwapBuffers(); }, {Call("glutSwapBuffers")}},
            {"DrawLine reads floats 0-2 and 8-10",
             [](Renderer& r) {
                 // The lambda builds the pair itself so each call of the operation reads the same
                 // sixteen floats.
                 LineVertex pair[2];
                 LinePair(pair);
                 r.DrawLine(pair);
             },
             {Call("glBegin", {GL_LINES}), Call("glVertex3f", {0, 1, 2}), Call("glVertex3f", {8, 9, 10}),
              Call("glEnd")}},
            {"DrawLineLoop ignores w",
             [](Renderer& r) { r.DrawLineLoop({XVector(1, 2, 3, 7), XVector(4, 5, 6, 0), XVector(-1, -2, -3, 1)}); },
             {Call("glBegin", {GL_LINE_LOOP}), Call("glVertex3f", {1, 2, 3}), Call("glVertex3f", {4, 5, 6}),
              Call("glVertex3f", {-1, -2, -3}), Call("glEnd")}},
            {"DrawLineLoop empty", [](Renderer& r) { r.DrawLineLoop({}); },
             {Call("glBegin", {GL_LINE_LOOP}), Call("glEnd")}},
            {"DrawLineStrip", [](Renderer& r) { r.DrawLineStrip({XVector(1, 2, 3, 1), XVector(4, 5, 6, 1)}); },
             {Call("glBegin", {GL_LINE_STRIP}), Call("glVertex3f", {1, 2, 3}), Call("glVertex3f", {4, 5, 6}),
              Call("glEnd")}},
            {"DrawTriangle", [](Renderer& r) { r.DrawTriangle(TRIANGLE); },
             Concat({{Call("glBegin", {GL_TRIANGLES})}, Vertices(TRIANGLE, 3), {Call("glEnd")}})},
            {"DrawQuad", [](Renderer& r) { r.DrawQuad(TRIANGLE); },
             Concat({{Call("glBegin", {GL_QUADS})}, Vertices(TRIANGLE, 4), {Call("glEnd")}})},
            {"DrawIndexedTriStrip", [](Renderer& r) { r.DrawIndexedTriStrip(IndexList{5, INDICES}); },
             {Call("glDrawElements", {GL_TRIANGLE_STRIP, 5, GL_UNSIGNED_INT})}},
            {"DrawIndexedTriangles", [](Renderer& r) { r.DrawIndexedTriangles(IndexList{3, INDICES}); },
             {Call("glDrawElements", {GL_TRIANGLES, 3, GL_UNSIGNED_INT})}},
            {"DrawSolidCube", [](Renderer& r) { r.DrawSolidCube(1.5f); }, {Call("glutSolidCube", {1.5})}},
            {"DrawSolidSphere", [](Renderer& r) { r.DrawSolidSphere(0.25f, 12, 8); },
             {Call("glutSolidSphere", {0.25, 12, 8})}},
            {"DrawSolidTeapot", [](Renderer& r) { r.DrawSolidTeapot(2.5f); }, {Call("glutSolidTeapot", {2.5})}},
            {"DrawWireCube", [](Renderer& r) { r.DrawWireCube(3.0f); }, {Call("glutWireCube", {3})}},
            {"DrawWireSphere", [](Renderer& r) { r.DrawWireSphere(0.75f, 6, 4); },
             {Call("glutWireSphere", {0.75, 6, 4})}},
            {"DrawWireTeapot", [](Renderer& r) { r.DrawWireTeapot(0.5f); }, {Call("glutWireTeapot", {0.5})}},
            {"SetViewport", [](Renderer& r) { r.SetViewport(10, 20, 300, 400); },
             {Call("glViewport", {10, 20, 300, 400})}},
            {"SetViewport sign-extends",
             [](Renderer& r) { r.SetViewport(-5, short(-1), SHRT_MAX, SHRT_MIN); },
             {Call("glViewport", {-5, -1, 32767, -32768})}},
            {"MatrixModeModelView", [](Renderer& r) { r.MatrixModeModelView(); },
             {Call("glMatrixMode", {GL_MODELVIEW})}},
            {"MatrixModeProjection", [](Renderer& r) { r.MatrixModeProjection(); },
             {Call("glMatrixMode", {GL_PROJECTION})}},
            {"MatrixModeTexture", [](Renderer& r) { r.MatrixModeTexture(); }, {Call("glMatrixMode", {GL_TEXTURE})}},
            {"SetPerspective", [=](Renderer& r) { r.SetPerspective(fovy, aspect, zNear, zFar); },
             {Call("gluPerspective", {60, 1.5, 0.1f, 1000})}},
            {"SetOrtho", [=](Renderer& r) { r.SetOrtho(-15, 15, -15, 15, orthoNear, orthoFar); },
             {Call("glOrtho", {-15, 15, -15, 15, -1, 1})}},
            {"Scale", [](Renderer& r) { r.Scale(XVector(2, 3, 4, 0)); }, {Call("glScalef", {2, 3, 4})}},
            {"Translate", [](Renderer& r) { r.Translate(XVector(-1, 0.5f, 9, 0)); },
             {Call("glTranslatef", {-1, 0.5, 9})}},
            {"Rotate", [=](Renderer& r) { r.Rotate(angle, ax, ay, az); }, {Call("glRotatef", {45, 0, 1, 0.5})}},
            {"PushMatrix", [](Renderer& r) { r.PushMatrix(); }, {Call("glPushMatrix")}},
            {"PopMatrix", [](Renderer& r) { r.PopMatrix(); }, {Call("glPopMatrix")}},
            {"EnableFog", [](Renderer& r) { r.EnableFog(); }, {Call("glEnable", {GL_FOG})}},
            {"EnableDepthTest", [](Renderer& r) { r.EnableDepthTest(); }, {Call("glEnable", {GL_DEPTH_TEST})}},
            {"EnableCulling", [](Renderer& r) { r.EnableCulling(); }, {Call("glEnable", {GL_CULL_FACE})}},
            {"EnableLighting", [](Renderer& r) { r.EnableLighting(); }, {Call("glEnable", {GL_LIGHTING})}},
            {"EnableLight 0", [](Renderer& r) { r.EnableLight(0); }, {Call("glEnable", {GL_LIGHT0})}},
            {"EnableLight 7", [](Renderer& r) { r.EnableLight(7); }, {Call("glEnable", {GL_LIGHT0 + 7})}},
            {"DisableFog when fresh", [](Renderer& r) { r.DisableFog(); }, {}},
            {"DisableDepthTest when fresh", [](Renderer& r) { r.DisableDepthTest(); }, {}},
            {"DisableCulling when fresh", [](Renderer& r) { r.DisableCulling(); }, {}},
            {"DisableLighting when fresh", [](Renderer& r) { r.DisableLighting(); }, {}},
            {"DisableLight when fresh", [](Renderer& r) { r.DisableLight(3); }, {}},
            {"SetFog linear", [](Renderer& r) { r.SetFog(0, FogWithMode(FOG_LINEAR)); },
             Concat({{Call("glFogi", {GL_FOG_MODE, GL_LINEAR})}, FogTail()})},
            {"SetFog exp", [](Renderer& r) { r.SetFog(9, FogWithMode(FOG_EXP)); },
             Concat({{Call("glFogi", {GL_FOG_MODE, GL_EXP})}, FogTail()})},
            {"SetFog exp2", [](Renderer& r) { r.SetFog(-4, FogWithMode(FOG_EXP2)); },
             Concat({{Call("glFogi", {GL_FOG_MODE, GL_EXP2})}, FogTail()})},
            {"SetFog mode 3 keeps the mode", [](Renderer& r) { r.SetFog(0, FogWithMode(3)); }, FogTail()},
            {"SetFog mode -1 keeps the mode", [](Renderer& r) { r.SetFog(0, FogWithMode(-1)); }, FogTail()},
            {"SetLight", [](Renderer& r) { r.SetLight(2, LIGHT); },
             {Call("glLightfv", {GL_LIGHT2, GL_AMBIENT, 1, 2, 3, 4}),
              Call("glLightfv", {GL_LIGHT2, GL_DIFFUSE, 5, 6, 7, 8}),
              Call("glLightfv", {GL_LIGHT2, GL_SPECULAR, 9, 10, 11, 12}),
              Call("glLightfv", {GL_LIGHT2, GL_POSITION, 13, 14, 15, 16}),
              Call("glLightfv", {GL_LIGHT2, GL_SPOT_DIRECTION, 17, 18, 19}),
              Call("glLightf", {GL_LIGHT2, GL_SPOT_EXPONENT, 2}), Call("glLightf", {GL_LIGHT2, GL_SPOT_CUTOFF, 45}),
              Call("glLightf", {GL_LIGHT2, GL_CONSTANT_ATTENUATION, 0.5}),
              Call("glLightf", {GL_LIGHT2, GL_LINEAR_ATTENUATION, 0.25}),
              Call("glLightf", {GL_LIGHT2, GL_QUADRATIC_ATTENUATION, 0.125})}},
            {"SetLight does not check the index", [](Renderer& r) { r.SetLight(9, LIGHT); },
             {Call("glLightfv", {GL_LIGHT0 + 9, GL_AMBIENT, 1, 2, 3, 4}),
              Call("glLightfv", {GL_LIGHT0 + 9, GL_DIFFUSE, 5, 6, 7, 8}),
              Call("glLightfv", {GL_LIGHT0 + 9, GL_SPECULAR, 9, 10, 11, 12}),
              Call("glLightfv", {GL_LIGHT0 + 9, GL_POSITION, 13, 14, 15, 16}),
              Call("glLightfv", {GL_LIGHT0 + 9, GL_SPOT_DIRECTION, 17, 18, 19}),
              Call("glLightf", {GL_LIGHT0 + 9, GL_SPOT_EXPONENT, 2}),
              Call("glLightf", {GL_LIGHT0 + 9, GL_SPOT_CUTOFF, 45}),
              Call("glLightf", {GL_LIGHT0 + 9, GL_CONSTANT_ATTENUATION, 0.5}),
              Call("glLightf", {GL_LIGHT0 + 9, GL_LINEAR_ATTENUATION, 0.25}),
              Call("glLightf", {GL_LIGHT0 + 9, GL_QUADRATIC_ATTENUATION, 0.125})}},
            {"SetMaterial binds its texture", [](Renderer& r) { r.SetMaterial(0, MaterialWith(7, false)); },
             Concat({MaterialCalls(), {Call("glBindTexture", {GL_TEXTURE_2D, 7})}})},
            {"SetMaterial texture 0 binds nothing", [](Renderer& r) { r.SetMaterial(1, MaterialWith(0, true)); },
             MaterialCalls()},
            {"Reserved", [](Renderer& r) { r.Reserved(); }, {}},
            {"ClearArrays when fresh", [](Renderer& r) { r.ClearArrays(); }, {}},
            {"SetVertexArray", [](Renderer& r) { r.SetVertexArray(nullptr); },
             {Call("glVertexPointer", {3, GL_FLOAT, 0}), Call("glEnableClientState", {GL_VERTEX_ARRAY})}},
            {"SetNormalArray", [](Renderer& r) { r.SetNormalArray(nullptr); },
             {Call("glNormalPointer", {GL_FLOAT, 0}), Call("glEnableClientState", {GL_NORMAL_ARRAY})}},
            {"SetTexCoordArray", [](Renderer& r) { r.SetTexCoordArray(nullptr, 0); },
             {Call("glTexCoordPointer", {2, GL_FLOAT, 0}), Call("glEnableClientState", {GL_TEXTURE_COORD_ARRAY})}},
            {"SetColorArray", [](Renderer& r) { r.SetColorArray(nullptr); },
             {Call("glColorPointer", {4, GL_FLOAT, 0}), Call("glEnableClientState", {GL_COLOR_ARRAY})}},
        };
        // clang-format on
    }

    class GLRendererTest : public testing::Test
    {
    protected:
        // Forgets calls recorded by earlier tests, so each test sees only its own.
        void SetUp() override { glrecord::Reset(); }

        // The calls made since the last Take, then forgets them.
        Texts Take()
        {
            // Copies the recording before resetting, so successive Takes return disjoint call
            // lists.
            Texts texts = glrecord::Texts();
            glrecord::Reset();
            return texts;
        }

        // Built before SetUp runs, which is harmless because construction issues no calls, as
        // ConstructionAndDestructionCallNothing checks.
        GLRenderer m_Renderer;
    };
}

TEST_F(GLRendererTest, EveryOperationIssuesExactlyItsCalls)
{
    for (const OperationCase& c : OperationCases())
    {
        // A fresh renderer for each case keeps the cached flags at their initial false. Otherwise
        // the "when fresh" disables would emit calls left over from earlier enables.
        GLRenderer fresh;
        // Reset after construction, so only the operation's own calls are compared.
        glrecord::Reset();
        Renderer& r = fresh;
        c.operation(r);
        EXPECT_EQ(glrecord::Texts(), c.expected) << c.name;
    }
}

TEST_F(GLRendererTest, PointersReachOpenGLUnchanged)
{
    // Only the addresses matter here, not the contents.
    const float data[12] = {};
    struct Case
    {
        const char* name;
        std::function<void(Renderer&)> operation;
        const void* pointer;
    };
    const Case cases[] = {
        {"DrawIndexedTriStrip",
         [](Renderer& r) {
             r.DrawIndexedTriStrip(IndexList{5, INDICES});
         },
         INDICES},
        {"DrawIndexedTriangles",
         [](Renderer& r) {
             r.DrawIndexedTriangles(IndexList{3, INDICES + 1});
         },
         INDICES + 1},
        {"SetVertexArray", [&](Renderer& r) { r.SetVertexArray(data); }, data},
        {"SetNormalArray", [&](Renderer& r) { r.SetNormalArray(data + 1); }, data + 1},
        {"SetTexCoordArray", [&](Renderer& r) { r.SetTexCoordArray(data + 2, 5); }, data + 2},
        {"SetColorArray", [&](Renderer& r) { r.SetColorArray(data + 3); }, data + 3},
    };
    for (const Case& c : cases)
    {
        glrecord::Reset();
        c.operation(m_Renderer);
        // The first recorded call is the draw or the pointer setup. For the arrays it comes before
        // glEnableClientState, and it must carry exactly the one pointer passed in.
        ASSERT_FALSE(glrecord::Calls().empty()) << c.name;
        ASSERT_EQ(glrecord::Calls()[0].ptrs.size(), 1u) << c.name;
        EXPECT_EQ(glrecord::Calls()[0].ptrs[0], c.pointer) << c.name;
    }
}

TEST_F(GLRendererTest, CachedSwitchesCallOpenGLOnlyOnChange)
{
    struct Case
    {
        const char* name;
        std::function<void(Renderer&)> enable, disable;
        std::string on, off;
    };
    const Case cases[] = {
        {"fog", [](Renderer& r) { r.EnableFog(); }, [](Renderer& r) { r.DisableFog(); }, Call("glEnable", {GL_FOG}),
         Call("glDisable", {GL_FOG})},
        {"depth test", [](Renderer& r) { r.EnableDepthTest(); }, [](Renderer& r) { r.DisableDepthTest(); },
         Call("glEnable", {GL_DEPTH_TEST}), Call("glDisable", {GL_DEPTH_TEST})},
        {"culling", [](Renderer& r) { r.EnableCulling(); }, [](Renderer& r) { r.DisableCulling(); },
         Call("glEnable", {GL_CULL_FACE}), Call("glDisable", {GL_CULL_FACE})},
        {"lighting", [](Renderer& r) { r.EnableLighting(); }, [](Renderer& r) { r.DisableLighting(); },
         Call("glEnable", {GL_LIGHTING}), Call("glDisable", {GL_LIGHTING})},
        {"light 0", [](Renderer& r) { r.EnableLight(0); }, [](Renderer& r) { r.DisableLight(0); },
         Call("glEnable", {GL_LIGHT0}), Call("glDisable", {GL_LIGHT0})},
        {"light 7", [](Renderer& r) { r.EnableLight(7); }, [](Renderer& r) { r.DisableLight(7); },
         Call("glEnable", {GL_LIGHT7}), Call("glDisable", {GL_LIGHT7})},
    };
    for (const Case& c : cases)
    {
        GLRenderer fresh;
        glrecord::Reset();
        // On a fresh renderer the first disable is skipped because the flag starts false, and each
        // repeat is skipped too. So the six calls reduce to on, off, on.
        c.disable(fresh);
        c.enable(fresh);
        c.enable(fresh);
        c.disable(fresh);
        c.disable(fresh);
        c.enable(fresh);
        EXPECT_EQ(glrecord::Texts(), (Texts{c.on, c.off, c.on})) << c.name;
    }
}

TEST_F(GLRendererTest, EachSwitchHasItsOwnFlag)
{
    // Toggles every switch through the interface. The commas only sequence the calls.
    auto switchAll = [this](bool bOn) {
        Renderer& r = m_Renderer;
        if (bOn)
        {
            r.EnableFog(), r.EnableDepthTest(), r.EnableCulling(), r.EnableLighting();
            for (unsigned i = 0; i < 8; ++i)
                r.EnableLight(i);
        }
        else
        {
            r.DisableFog(), r.DisableDepthTest(), r.DisableCulling(), r.DisableLighting();
            for (unsigned i = 0; i < 8; ++i)
                r.DisableLight(i);
        }
    };
    // Listed in the order switchAll toggles them, since the recording is compared in order.
    const GLenum capabilities[] = {GL_FOG,    GL_DEPTH_TEST, GL_CULL_FACE, GL_LIGHTING, GL_LIGHT0, GL_LIGHT1,
                                   GL_LIGHT2, GL_LIGHT3,     GL_LIGHT4,    GL_LIGHT5,   GL_LIGHT6, GL_LIGHT7};
    Texts on, off;
    for (GLenum cap : capabilities)
    {
        on.push_back(Call("glEnable", {double(cap)}));
        off.push_back(Call("glDisable", {double(cap)}));
    }

    switchAll(true);
    // Every enable must appear on the first pass. A flag shared between two switches would drop
    // one of them.
    EXPECT_EQ(Take(), on);
    switchAll(true);
    // The second pass repeats nothing, because each flag already records the state.
    EXPECT_EQ(Take(), Texts{});
    switchAll(false);
    EXPECT_EQ(Take(), off);
    switchAll(false);
    EXPECT_EQ(Take(), Texts{});
}

TEST_F(GLRendererTest, DirectOpenGLChangesAreNotSeen)
{
    // Fog switched on behind the renderer's back: its flag is still false.
    glEnable(GL_FOG);
    // Discards the direct glEnable, so only the renderer's reaction is checked.
    Take();
    // Its own fog flag is still false, so the disable is skipped even though fog is on in OpenGL.
    m_Renderer.DisableFog();
    EXPECT_EQ(Take(), Texts{});

    // An enable after a direct enable merely repeats it.
    glEnable(GL_DEPTH_TEST);
    Take();
    // The cached flag is still false, so the enable is issued again.
    m_Renderer.EnableDepthTest();
    EXPECT_EQ(Take(), Texts{Call("glEnable", {GL_DEPTH_TEST})});
}

TEST_F(GLRendererTest, ClientArraysBindEveryTimeAndEnableOnce)
{
    const float data[4] = {};
    m_Renderer.SetVertexArray(data);
    m_Renderer.SetVertexArray(data);
    // The pointer is set on every call, but the client state is enabled only the first time.
    EXPECT_EQ(Take(), (Texts{Call("glVertexPointer", {3, GL_FLOAT, 0}), Call("glEnableClientState", {GL_VERTEX_ARRAY}),
                             Call("glVertexPointer", {3, GL_FLOAT, 0})}));

    m_Renderer.SetTexCoordArray(data, 0);
    m_Renderer.SetNormalArray(data);
    m_Renderer.SetColorArray(data);
    m_Renderer.SetColorArray(data);
    m_Renderer.SetNormalArray(data);
    // Texture coordinates, normals and colours each enable once. Vertices were enabled earlier and
    // their flag is still set.
    EXPECT_EQ(glrecord::Count("glEnableClientState"), 3);
    Take();

    // Only arrays whose flags are set get disabled, in the order colour, vertex, normal, texture
    // coordinate, and their flags are cleared.
    m_Renderer.ClearArrays();
    EXPECT_EQ(Take(),
              (Texts{Call("glDisableClientState", {GL_COLOR_ARRAY}), Call("glDisableClientState", {GL_VERTEX_ARRAY}),
                     Call("glDisableClientState", {GL_NORMAL_ARRAY}),
                     Call("glDisableClientState", {GL_TEXTURE_COORD_ARRAY})}));
    // All flags are already clear, so nothing is issued.
    m_Renderer.ClearArrays();
    EXPECT_EQ(Take(), Texts{});

    // Cleared flags let the next bind switch the array on again.
    m_Renderer.SetVertexArray(data);
    // The cleared vertex flag makes this bind enable the array again.
    EXPECT_EQ(Take(),
              (Texts{Call("glVertexPointer", {3, GL_FLOAT, 0}), Call("glEnableClientState", {GL_VERTEX_ARRAY})}));
}

TEST_F(GLRendererTest, ClearArraysLooksOnlyAtTextureUnitZero)
{
    const float data[2] = {};
    m_Renderer.SetTexCoordArray(data, 3);
    Take();
    // ClearArrays checks only unit 0's flag, so unit 3's enabled array is left on.
    m_Renderer.ClearArrays();
    EXPECT_EQ(Take(), Texts{});

    // Unit 3's flag stayed set: binding it again enables nothing.
    m_Renderer.SetTexCoordArray(data, 3);
    // Unit 3's flag is still set, so only the pointer call appears.
    EXPECT_EQ(Take(), Texts{Call("glTexCoordPointer", {2, GL_FLOAT, 0})});

    // Unit 0 has a flag of its own, and ClearArrays switches it off.
    m_Renderer.SetTexCoordArray(data, 0);
    // Unit 0's flag starts clear, so this bind enables the array.
    EXPECT_EQ(Take(), (Texts{Call("glTexCoordPointer", {2, GL_FLOAT, 0}),
                             Call("glEnableClientState", {GL_TEXTURE_COORD_ARRAY})}));
    m_Renderer.ClearArrays();
    // Only unit 0 was set among the flags ClearArrays checks, so only texture coordinates are
    // disabled.
    EXPECT_EQ(Take(), Texts{Call("glDisableClientState", {GL_TEXTURE_COORD_ARRAY})});
}

TEST_F(GLRendererTest, MaterialFlagFollowsTheLastMaterial)
{
    EXPECT_FALSE(m_Renderer.GetMaterialFlag());
    // The flag follows the last material's m_bFlag whatever its texture is.
    m_Renderer.SetMaterial(0, MaterialWith(0, true));
    EXPECT_TRUE(m_Renderer.GetMaterialFlag());
    m_Renderer.SetMaterial(0, MaterialWith(3, true));
    EXPECT_TRUE(m_Renderer.GetMaterialFlag());
    m_Renderer.SetMaterial(0, MaterialWith(3, false));
    EXPECT_FALSE(m_Renderer.GetMaterialFlag());
    // The flag switches nothing in OpenGL.
    EXPECT_EQ(glrecord::Count("glEnable") + glrecord::Count("glDisable"), 0);
}

TEST_F(GLRendererTest, ConstructionAndDestructionCallNothing)
{
    {
        // The inner scope runs the destructor before the count is checked.
        GLRenderer renderer;
    }
    EXPECT_EQ(glrecord::Calls().size(), 0u);
}

#if defined(__x86_64__) || defined(__i386__)
namespace
{
    // Under the Itanium C++ ABI a pointer to a virtual member function holds
    // 1 + the byte offset of its virtual table entry. The two destructor
    // entries come first, so the renderer's slot n (slot 0 being the destructor) is entry n + 1.
    template <typename Member>
    long SlotOf(Member member)
    {
        // An Itanium member function pointer is two ptrdiff_t: the pointer-or-offset word and the
        // this adjustment.
        static_assert(sizeof(Member) == 2 * sizeof(ptrdiff_t), "Itanium member pointer");
        ptrdiff_t parts[2];
        std::memcpy(parts, &member, sizeof parts);
        // An even first word is a plain function address, meaning the member is not virtual. The
        // -1 then fails the slot check.
        if ((parts[0] & 1) == 0)
            return -1;
        // On 64-bit, Clear at entry 2 has offset 16 and a stored 17, so (17 - 1) / 8 - 1 = 1, its
        // slot.
        return long((parts[0] - 1) / ptrdiff_t(sizeof(void*))) - 1;
    }
}

TEST(Renderer, OperationsKeepTheirSlotOrder)
{
    // Listed in declaration order, so slot i + 1 must belong to the i-th entry.
    const long slots[] = {
        SlotOf(&Renderer::Clear),
        SlotOf(&Renderer::SwapBuffers),
        SlotOf(&Renderer::DrawLine),
        SlotOf(&Renderer::DrawLineLoop),
        SlotOf(&Renderer::DrawLineStrip),
        SlotOf(&Renderer::DrawTriangle),
        SlotOf(&Renderer::DrawQuad),
        SlotOf(&Renderer::DrawIndexedTriStrip),
        SlotOf(&Renderer::DrawIndexedTriangles),
        SlotOf(&Renderer::DrawSolidCube),
        SlotOf(&Renderer::DrawSolidSphere),
        SlotOf(&Renderer::DrawSolidTeapot),
        SlotOf(&Renderer::DrawWireCube),
        SlotOf(&Renderer::DrawWireSphere),
        SlotOf(&Renderer::DrawWireTeapot),
        SlotOf(&Renderer::SetViewport),
        SlotOf(&Renderer::MatrixModeModelView),
        SlotOf(&Renderer::MatrixModeProjection),
        SlotOf(&Renderer::MatrixModeTexture),
        SlotOf(&Renderer::SetPerspective),
        SlotOf(&Renderer::SetOrtho),
        SlotOf(&Renderer::Scale),
        SlotOf(&Renderer::Translate),
        SlotOf(&Renderer::Rotate),
        SlotOf(&Renderer::PushMatrix),
        SlotOf(&Renderer::PopMatrix),
        SlotOf(&Renderer::EnableFog),
        SlotOf(&Renderer::EnableDepthTest),
        SlotOf(&Renderer::EnableCulling),
        SlotOf(&Renderer::EnableLighting),
        SlotOf(&Renderer::EnableLight),
        SlotOf(&Renderer::DisableFog),
        SlotOf(&Renderer::DisableDepthTest),
        SlotOf(&Renderer::DisableCulling),
        SlotOf(&Renderer::DisableLighting),
        SlotOf(&Renderer::DisableLight),
        SlotOf(&Renderer::SetFog),
        SlotOf(&Renderer::SetLight),
        SlotOf(&Renderer::SetMaterial),
        SlotOf(&Renderer::Reserved),
        SlotOf(&Renderer::ClearArrays),
        SlotOf(&Renderer::SetVertexArray),
        SlotOf(&Renderer::SetNormalArray),
        SlotOf(&Renderer::SetTexCoordArray),
        SlotOf(&Renderer::SetColorArray),
    };
    // Forty-five operations, which also bounds the loop below.
    ASSERT_EQ(sizeof slots / sizeof slots[0], 45u);
    for (long i = 0; i < 45; ++i)
        EXPECT_EQ(slots[i], i + 1) << "operation " << i + 1;
}
#endif

// The instance: g_pRenderer is put back as it was after each test.
class RendererInstance : public testing::Test
{
protected:
    void SetUp() override
    {
        // Saves the global and clears it, so each test starts with no renderer.
        m_pSaved = g_pRenderer;
        g_pRenderer = nullptr;
        glrecord::Reset();
    }

    void TearDown() override
    {
        // Deletes whatever the test created (deleting nullptr does nothing) and puts the saved
        // renderer back.
        delete g_pRenderer;
        g_pRenderer = m_pSaved;
    }

    Renderer* m_pSaved = nullptr;
};

TEST_F(RendererInstance, OnlyTheOpenGLKindIsMade)
{
    EXPECT_EQ(RENDERER_OPENGL, 2);
    // Every kind but 2 is refused, including negatives and INT_MAX, and the global stays null.
    for (int kind : {0, 1, 3, -2, INT_MAX})
    {
        EXPECT_FALSE(CreateRenderer(kind)) << kind;
        EXPECT_EQ(g_pRenderer, nullptr) << kind;
    }

    ASSERT_TRUE(CreateRenderer(RENDERER_OPENGL));
    ASSERT_NE(g_pRenderer, nullptr);
    // The cast proves the concrete type is GLRenderer.
    EXPECT_NE(dynamic_cast<GLRenderer*>(g_pRenderer), nullptr);
    EXPECT_EQ(GetRenderer(), g_pRenderer);
    // Creating the renderer issues no OpenGL calls.
    EXPECT_EQ(glrecord::Calls().size(), 0u);

    // A refused kind leaves the existing renderer in place.
    Renderer* pMade = g_pRenderer;
    EXPECT_FALSE(CreateRenderer(3));
    EXPECT_EQ(g_pRenderer, pMade);

    // Calls through the global reach the OpenGL renderer that was just made.
    GetRenderer()->EnableLighting();
    EXPECT_EQ(glrecord::Texts(), Texts{Call("glEnable", {GL_LIGHTING})});
}

using RendererInstanceDeathTest = RendererInstance;

TEST_F(RendererInstanceDeathTest, GetRendererBeforeCreationAsserts)
{
    // SetUp left g_pRenderer null, so GetRenderer's assertion on it must fire.
    EXPECT_DEATH(GetRenderer(), AssertionRegex("g_pRenderer"));
}

TEST(GLRendererDeathTest, LightAndTextureUnitLimitsAreAsserted)
{
    GLRenderer renderer;
    Renderer& r = renderer;
    const std::string lights = AssertionRegex("idx < 8 && \"MAX NUM LIGHTS=8\"");
    // Index 8 is past the limit of eight lights. UINT_MAX is caught by the same assertion, so
    // large values are rejected too.
    EXPECT_DEATH(r.EnableLight(8), lights);
    EXPECT_DEATH(r.DisableLight(8), lights);
    EXPECT_DEATH(r.EnableLight(UINT_MAX), lights);

    const float data[2] = {};
    // Texture unit 8 is past the limit of eight units, caught by its own assertion.
    EXPECT_DEATH(r.SetTexCoordArray(data, 8), AssertionRegex("unit < 8 && \"MAX TEXTURE UNITS=8\""));
}
