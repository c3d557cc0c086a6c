// quorlin-level import: OBJ scenes as a modelling tool writes them become
// levels that the test bed's own build links; bad OBJ is refused in one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "leveltest.h"
#include "objects/camera.h"
#include "objects/viewer.h"
#include "tools/level/faceshape.h"
#include "tools/level/import.h"
#include "world/cell.h"
#include "world/levelbuild.h"
#include "world/levelfile.h"
#include "world/portal.h"

namespace
{
    // A 2-unit cube's corners and its faces wound counter-clockwise seen from
    // outside (1-based, as OBJ numbers vertices).
    const char* const kCubeVertices = "v 0 0 0\nv 2 0 0\nv 2 0 2\nv 0 0 2\nv 0 2 0\nv 2 2 0\nv 2 2 2\nv 0 2 2\n"
                                      "vt 0 0\nvn 0 1 0\n";
    const int kCubeFaces[6][4] = {{1, 2, 3, 4}, {5, 8, 7, 6}, {1, 5, 6, 2}, {4, 3, 7, 8}, {1, 4, 8, 5}, {2, 6, 7, 3}};

    // The cube as OBJ, each face corner written by `corner` (which gets the
    // 1-based vertex number).
    std::string CubeObj(const std::function<std::string(int)>& corner)
    {
        std::string text = std::string("o Cube\n") + kCubeVertices;
        for (const auto& face : kCubeFaces)
        {
            text += "f";
            for (int v : face)
                text += " " + corner(v);
            text += "\n";
        }
        return text;
    }

    bool Import(const std::string& text, std::vector<MeshRecord>& records, ImportReport& report, std::string& error)
    {
        std::istringstream in(text);
        return ImportObj(in, records, report, error);
    }

    std::vector<std::vector<uint32_t>> FacesOf(const MeshRecord& record)
    {
        std::vector<std::vector<uint32_t>> faces;
        for (const MeshFace& face : record.m_Faces)
            faces.emplace_back(face.m_pIndices.get(), face.m_pIndices.get() + face.m_nCount);
        return faces;
    }

    // Builds the records through the test bed's reader and build.
    bool LoadImported(const std::vector<MeshRecord>& records, std::vector<Cell>& cells)
    {
        std::ostringstream level;
        WriteImportedLevel(level, records);
        const std::string path = leveltest::WriteScratch("imported.mod", level.str());
        const bool loaded = LoadLevel(path.c_str(), cells);
        std::remove(path.c_str());
        return loaded;
    }

    XVector CellCentre(const Cell& cell)
    {
        XVector centre(0, 0, 0, 1);
        for (const XVector& v : cell.m_Vertices)
            centre += v;
        centre /= float(cell.m_Vertices.size());
        centre.w = 1.0f;
        return centre;
    }
}

// Three objects as a modelling tool exports them: v/vt/vn, v//vn and plain
// negative indices, pentagons and quads, four faces flipped, and two doors
// whose walls were cut around them (T-junctions on the floor, the ceiling and
// the door posts).
TEST(Import, HandWrittenSceneBuildsIntoCellsWithEveryPortalTwinned)
{
    std::ifstream in(leveltest::FixturePath("three_rooms.obj"));
    std::vector<MeshRecord> records;
    ImportReport report;
    std::string error;
    ASSERT_TRUE(ImportObj(in, records, report, error)) << error;
    EXPECT_EQ(report.m_nCells, 3u);
    EXPECT_EQ(report.m_nFaces, 21u);
    EXPECT_EQ(report.m_nTurned, 17u) << "every face the tool wound outward; the four flipped ones already face in";
    EXPECT_EQ(report.m_nSplits, 12u) << "six corners around each door lie on another piece's edge";
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].m_Name, "Room");
    EXPECT_EQ(records[1].m_Name, "Corridor");
    EXPECT_EQ(records[2].m_Name, "Hall");
    EXPECT_EQ(records[0].m_Vertices.size(), 16u) << "each cell numbers its own vertices";
    EXPECT_EQ(records[1].m_Vertices.size(), 8u);
    EXPECT_EQ(records[2].m_Vertices.size(), 14u);

    std::vector<Cell> cells;
    ASSERT_TRUE(LoadImported(records, cells));
    ASSERT_EQ(cells.size(), 3u);
    const size_t expectedPortals[3] = {1, 2, 1};
    for (size_t i = 0; i < cells.size(); ++i)
    {
        ASSERT_EQ(cells[i].m_Portals.size(), expectedPortals[i]) << "cell " << i;
        const XVector centre = CellCentre(cells[i]);
        for (const Polygon& wall : cells[i].m_Polygons)
            EXPECT_GT(wall.m_Plane.Distance(centre), 0.0f) << "cell " << i << ": every wall faces into its cell";
        for (const Portal* portal : cells[i].m_Portals)
        {
            ASSERT_NE(portal->m_pTwin, nullptr) << "cell " << i;
            EXPECT_EQ(portal->m_pTwin->m_pTwin, portal);
            EXPECT_EQ(portal->m_Vertices.size(), 4u) << "the door's rim closes into its four corners";
            EXPECT_GT(portal->GetPlane().Distance(centre), 0.0f);
        }
    }
    EXPECT_EQ(cells[0].m_Portals[0]->GetLinkedCell(), &cells[1]);
    EXPECT_EQ(cells[2].m_Portals[0]->GetLinkedCell(), &cells[1]);

    // The camera walks it as it walks the test bed: eye 3 above the floor,
    // from the room north through the corridor into the hall.
    {
        Camera camera(&cells[0]);
        camera.SetPosition(4.0f, 3.0f, 6.0f);
        std::vector<const Cell*> path = {&cells[0]};
        for (int step = 0; step < 200 && camera.GetPosition().z > -10.0f; ++step)
        {
            camera.MoveForward(0.1f);
            camera.UpdateVisibility();
            if (camera.GetCell() != path.back())
                path.push_back(camera.GetCell());
        }
        EXPECT_LT(camera.GetPosition().z, -10.0f) << "nothing stopped the walk";
        EXPECT_EQ(path, (std::vector<const Cell*>{&cells[0], &cells[1], &cells[2]}));
        UnlistObject(cells[0], &camera);
    }
}

TEST(Import, EveryIndexFormGivesTheSameCell)
{
    const std::vector<std::pair<const char*, std::function<std::string(int)>>> forms = {
        {"v", [](int v) { return std::to_string(v); }},
        {"v/vt", [](int v) { return std::to_string(v) + "/1"; }},
        {"v/vt/vn", [](int v) { return std::to_string(v) + "/1/1"; }},
        {"v//vn", [](int v) { return std::to_string(v) + "//1"; }},
        {"negative", [](int v) { return std::to_string(v - 9); }},
    };
    std::vector<MeshRecord> first;
    for (const auto& form : forms)
    {
        std::vector<MeshRecord> records;
        ImportReport report;
        std::string error;
        ASSERT_TRUE(Import(CubeObj(form.second), records, report, error)) << form.first << ": " << error;
        ASSERT_EQ(records.size(), 1u) << form.first;
        EXPECT_EQ(report.m_nTurned, 6u) << form.first;
        if (first.empty())
        {
            first = std::move(records);
            continue;
        }
        EXPECT_EQ(FacesOf(records[0]), FacesOf(first[0])) << form.first;
        EXPECT_EQ(records[0].m_Vertices.size(), 8u) << form.first;
    }
}

// Whichever way a face is wound, it ends up counter-clockwise seen from
// inside; a face whose first corners lie on one line starts elsewhere; a
// corner of one face on another's edge is added to that edge; corners
// written twice at one position are one vertex.
TEST(Import, FacesAreWoundInwardStartAtAPlaneAndShareCorners)
{
    struct Case
    {
        const char* m_szName;
        std::string m_Obj;
        size_t m_nTurned, m_nRestarted, m_nSplits, m_nVertices;
    };
    std::string flippedHalf = CubeObj([](int v) { return std::to_string(v); });
    // Faces 1, 3 and 5 written the other way round.
    flippedHalf.replace(flippedHalf.find("f 1 2 3 4"), 9, "f 4 3 2 1");
    flippedHalf.replace(flippedHalf.find("f 1 5 6 2"), 9, "f 2 6 5 1");
    flippedHalf.replace(flippedHalf.find("f 1 4 8 5"), 9, "f 5 8 4 1");

    // Every face with its own four vertices, as some exporters write them.
    std::string ownCorners = "o Cube\n";
    const float corners[8][3] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2},
                                 {0, 2, 0}, {2, 2, 0}, {2, 2, 2}, {0, 2, 2}};
    for (const auto& face : kCubeFaces)
        for (int v : face)
            ownCorners += "v " + std::to_string(corners[v - 1][0]) + " " + std::to_string(corners[v - 1][1]) + " " +
                          std::to_string(corners[v - 1][2]) + "\n";
    for (int f = 0; f < 6; ++f)
        ownCorners += "f " + std::to_string(4 * f + 1) + " " + std::to_string(4 * f + 2) + " " +
                      std::to_string(4 * f + 3) + " " + std::to_string(4 * f + 4) + "\n";

    // The bottom face split in two along x = 1, its halves' corners (1, 0, 0)
    // and (1, 0, 2) lying on the edges of the front and back walls. Then a
    // bottom with a corner in the middle of an edge, written facing in and
    // starting at three corners on one line.
    const std::string splitFloor = std::string("o Box\n") + kCubeVertices +
                                   "v 1 0 0\nv 1 0 2\n"
                                   "f 1 9 10 4\nf 9 2 3 10\n"
                                   "f 5 8 7 6\nf 1 5 6 2\nf 4 3 7 8\nf 1 4 8 5\nf 2 6 7 3\n";
    const std::string collinearStart = std::string("o Box\n") + kCubeVertices +
                                       "v 1 0 0\n"
                                       "f 2 9 1 4 3\n"
                                       "f 5 8 7 6\nf 1 5 6 2 9\nf 4 3 7 8\nf 1 4 8 5\nf 2 6 7 3\n";

    const Case cases[] = {
        {"all outward", CubeObj([](int v) { return std::to_string(v); }), 6, 0, 0, 8},
        {"half flipped", flippedHalf, 3, 0, 0, 8},
        {"own corners per face", ownCorners, 6, 0, 0, 8},
        {"T-junctions", splitFloor, 7, 0, 2, 10},
        {"collinear start", collinearStart, 5, 1, 0, 9},
    };
    for (const Case& c : cases)
    {
        std::vector<MeshRecord> records;
        ImportReport report;
        std::string error;
        ASSERT_TRUE(Import(c.m_Obj, records, report, error)) << c.m_szName << ": " << error;
        EXPECT_EQ(report.m_nTurned, c.m_nTurned) << c.m_szName;
        EXPECT_EQ(report.m_nRestarted, c.m_nRestarted) << c.m_szName;
        EXPECT_EQ(report.m_nSplits, c.m_nSplits) << c.m_szName;
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].m_Vertices.size(), c.m_nVertices) << c.m_szName;

        std::vector<Cell> cells;
        ASSERT_TRUE(LoadImported(records, cells)) << c.m_szName;
        EXPECT_TRUE(cells[0].m_Portals.empty()) << c.m_szName << ": the closed box has no open edge";
        const XVector centre(1, 1, 1, 1);
        for (const Polygon& wall : cells[0].m_Polygons)
            EXPECT_NEAR(wall.m_Plane.Distance(centre), 1.0f, 1e-5f) << c.m_szName;
    }
}

// A face that is not convex (a wall cut round a door by a Boolean
// difference, a notched floor) becomes convex pieces in its plane: cut along
// diagonals between its own corners, each piece wound as the face is and
// starting where its wall's plane can be built, together covering the face
// once. Which way the face is wound is judged from its whole outline, also
// when its first corner is a concave one. A triangle below the face puts the
// cell's inside on one side of it.
TEST(Import, FacesThatAreNotConvexBecomeConvexPiecesInTheirPlane)
{
    struct Case
    {
        const char* m_szName;
        std::vector<std::array<float, 3>> m_Face; // as the tool wrote it
        std::array<float, 3> m_Inside;            // where the triangle lies
        size_t m_nPieces;
        float m_fArea;
    };
    // A wall 8 wide and 6 high in z = 0 round a door 2 wide and 4 high,
    // counter-clockwise seen from +z.
    const std::vector<std::array<float, 3>> wall = {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {5, 4, 0},
                                                    {5, 0, 0}, {8, 0, 0}, {8, 6, 0}, {0, 6, 0}};
    std::vector<std::array<float, 3>> concaveFirst(wall.begin() + 2, wall.end());
    concaveFirst.insert(concaveFirst.end(), wall.begin(), wall.begin() + 2);
    std::vector<std::array<float, 3>> concaveFirstReversed(concaveFirst.rbegin(), concaveFirst.rend());
    std::rotate(concaveFirstReversed.begin(), concaveFirstReversed.end() - 1, concaveFirstReversed.end());
    // A floor in y = 0 notched 2 deep on its far side, and a side with a
    // corner in the middle of it, counter-clockwise seen from -y.
    const std::vector<std::array<float, 3>> floor = {{0, 0, 0}, {0, 0, 8}, {3, 0, 8}, {3, 0, 6}, {5, 0, 6},
                                                     {5, 0, 8}, {8, 0, 8}, {8, 0, 4}, {8, 0, 0}};
    const Case cases[] = {
        {"U-shaped wall round a door", wall, {4, 3, 4}, 3, 40.0f},
        {"the same wall facing the other way", wall, {4, 3, -4}, 3, 40.0f},
        {"starting at a concave corner", concaveFirst, {4, 3, 4}, 3, 40.0f},
        {"starting at a concave corner, wound the other way", concaveFirstReversed, {4, 3, 4}, 3, 40.0f},
        {"notched floor", floor, {4, 4, 4}, 3, 60.0f},
        {"notched floor seen from below", floor, {4, -4, 4}, 3, 60.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        std::string obj = "o Piece\n";
        for (const auto& p : c.m_Face)
            obj += "v " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
        const auto& in = c.m_Inside;
        obj += "v " + std::to_string(in[0]) + " " + std::to_string(in[1]) + " " + std::to_string(in[2]) + "\n";
        obj += "v " + std::to_string(in[0] + 1) + " " + std::to_string(in[1]) + " " + std::to_string(in[2]) + "\n";
        obj += "v " + std::to_string(in[0]) + " " + std::to_string(in[1] + 1) + " " + std::to_string(in[2] + 1) + "\n";
        obj += "f";
        for (size_t i = 1; i <= c.m_Face.size(); ++i)
            obj += " " + std::to_string(i);
        const size_t n = c.m_Face.size();
        obj += "\nf " + std::to_string(n + 1) + " " + std::to_string(n + 2) + " " + std::to_string(n + 3) + "\n";

        std::vector<MeshRecord> records;
        ImportReport report;
        std::string error;
        ASSERT_TRUE(Import(obj, records, report, error)) << error;
        EXPECT_EQ(report.m_nCut, 1u);
        EXPECT_EQ(report.m_nPieces, c.m_nPieces);
        const MeshRecord& record = records[0];
        ASSERT_EQ(record.m_Vertices.size(), n + 3) << "no new points";
        ASSERT_EQ(record.m_Faces.size(), c.m_nPieces + 1);

        XVector centre(0, 0, 0, 1);
        for (const XVector& v : record.m_Vertices)
            centre += v;
        centre /= float(record.m_Vertices.size());
        // Edges of the pieces, as (from, to): the face's own sides once each,
        // the way the face now runs, and every diagonal once each way.
        std::vector<std::pair<uint32_t, uint32_t>> edges;
        float area = 0.0f;
        for (size_t f = 0; f < c.m_nPieces; ++f)
        {
            const MeshFace& face = record.m_Faces[f];
            std::vector<XVector> points;
            for (uint32_t i = 0; i < face.m_nCount; ++i)
            {
                ASSERT_LT(face.m_pIndices[i], n) << "a piece uses only the face's corners";
                points.push_back(record.m_Vertices[face.m_pIndices[i]]);
                edges.push_back({face.m_pIndices[i], face.m_pIndices[(i + 1) % face.m_nCount]});
            }
            EXPECT_LT(ConcaveCorner(points, 1e-6).m_nAt, 0) << "piece " << f << " is convex";
            ASSERT_TRUE(CornersSpanPlane(points[0], points[1], points[2]));
            // The wall's plane as the level build makes it faces the inside.
            const XVector normal = Cross(points[2] - points[1], points[0] - points[1]);
            EXPECT_GT(Dot(normal, centre - points[1]), 0.0f) << "piece " << f;
            for (size_t i = 1; i + 1 < points.size(); ++i)
                area += Length(Cross(points[i] - points[0], points[i + 1] - points[0])) / 2.0f;
        }
        EXPECT_FLOAT_EQ(area, c.m_fArea) << "the pieces cover the face once";
        for (const auto& edge : edges)
        {
            const bool reversed =
                std::find(edges.begin(), edges.end(), std::make_pair(edge.second, edge.first)) != edges.end();
            const bool side = (edge.first + 1) % n == edge.second || (edge.second + 1) % n == edge.first;
            EXPECT_NE(side, reversed) << edge.first << "-" << edge.second
                                      << ": a side of the face is used once, a diagonal once each way";
            EXPECT_EQ(std::count(edges.begin(), edges.end(), edge), 1);
        }
    }
}

// A face of no area (all its corners on one line, or fewer than three once
// repeats are dropped) covers nothing: it is left out with one line naming
// the object and the OBJ line, and the rest of the level stays.
TEST(Import, FacesOfNoAreaAreLeftOutWithTheirLine)
{
    const std::string obj = CubeObj([](int v) { return std::to_string(v); }) + "v 1 0 0\nf 1 9 2\nf 5 5 6\n";
    std::vector<MeshRecord> records;
    ImportReport report;
    std::string error;
    ASSERT_TRUE(Import(obj, records, report, error)) << error;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].m_Faces.size(), 6u);
    ASSERT_EQ(report.m_Dropped.size(), 2u);
    EXPECT_EQ(report.m_Dropped[0],
              "line 19: object 'Cube', face 7 has no area (its corners lie on one line): left out");
    EXPECT_EQ(report.m_Dropped[1].rfind("line 20: object 'Cube', face 8 has no area", 0), 0u);

    const std::string path = leveltest::WriteScratch("no_area.obj", obj);
    const leveltest::Run run = leveltest::RunCommand(RunImport, {"import", path});
    std::remove(path.c_str());
    EXPECT_EQ(run.m_nStatus, 0) << run.m_Err;
    EXPECT_NE(run.m_Err.find(path + ": line 19: object 'Cube', face 7 has no area"), std::string::npos) << run.m_Err;
}

// The three rooms in a row (room, corridor, hall) made in Blender 3.4 by
// tools/blender/doorways.py, their two doorways made each way Blender users
// make them, exported with the OBJ exporter's defaults: each imports sound
// with no step by hand and links both doorways, and the camera walks from
// the room through the corridor into the hall as in the test bed (eye 3 above
// the room's floor, at any steady step).
TEST(Import, BlenderScenesImportSoundLinkTheirDoorwaysAndWalk)
{
    const struct
    {
        const char* m_szFixture;
        const char* m_szSaid; // what the import says it changed
    } scenes[] = {
        {"blender_loop_cuts.obj", "3 cells, 62 faces; turned 62 faces"},
        // The hall's doorway has a point on each side: it links with the
        // corridor's by their overlap.
        {"blender_extra_cut.obj", "3 cells, 69 faces; turned 69 faces"},
        // Each inset's lower side lies along the floor and covers nothing.
        {"blender_inset.obj", "blender_inset.obj: line 68: object 'Corridor', face 12 has no area (its corners lie "
                              "on one line): left out\n"},
        // The walls round the doors are U-shaped, the windows' walls too.
        {"blender_boolean_door.obj", "cut 4 faces that were not convex into 12 convex pieces"},
        {"blender_boolean_window.obj", "cut 4 faces that were not convex into 12 convex pieces"},
        {"blender_wall_window.obj", "3 cells, 62 faces; turned 62 faces"},
    };
    for (const auto& scene : scenes)
    {
        SCOPED_TRACE(scene.m_szFixture);
        const std::string path = leveltest::FixturePath(scene.m_szFixture);
        const leveltest::Run run = leveltest::RunCommand(RunImport, {"import", path});
        EXPECT_EQ(run.m_nStatus, 0) << run.m_Err;
        EXPECT_NE(run.m_Err.find(scene.m_szSaid), std::string::npos) << run.m_Err;
        EXPECT_NE(run.m_Err.find("imported level: sound (3 cells, 2 linked pairs of openings)"), std::string::npos);

        std::ifstream in(path);
        std::vector<MeshRecord> records;
        ImportReport report;
        std::string error;
        ASSERT_TRUE(ImportObj(in, records, report, error)) << error;
        std::vector<Cell> cells;
        ASSERT_TRUE(LoadImported(records, cells));
        ASSERT_EQ(cells.size(), 3u);
        EXPECT_EQ(cells[0].m_Portals.size(), 1u);
        EXPECT_EQ(cells[1].m_Portals.size(), 2u);
        EXPECT_EQ(cells[2].m_Portals.size(), 1u);
        for (const Cell& cell : cells)
            for (const Portal* portal : cell.m_Portals)
                EXPECT_TRUE(portal->m_pTwin != nullptr && portal->m_pTwin->m_pTwin == portal);

        // From the room's middle east (Blender's +x) through both doorways.
        for (float step : {0.02f, 0.2f})
        {
            Camera camera(&cells[0]);
            Viewer::SetUp(camera);
            camera.PlaceAt(&cells[0], XVector(4, 3, -4, 1), -90.0f);
            std::vector<const Cell*> path = {&cells[0]};
            for (int i = 0; i < int(20.0f / step); ++i)
            {
                camera.MoveForward(step);
                camera.UpdateCell();
                if (camera.GetCell() != path.back())
                    path.push_back(camera.GetCell());
            }
            EXPECT_GT(camera.GetPosition().x, 23.0f) << "step " << step << ": nothing stopped the walk";
            EXPECT_EQ(path, (std::vector<const Cell*>{&cells[0], &cells[1], &cells[2]})) << "step " << step;
            UnlistObject(*camera.GetCell(), &camera);
        }
    }
}

TEST(Import, ObjectsAndGroupsEachBecomeACellWithAWordForAName)
{
    const std::string text = std::string(kCubeVertices) +
                             "f 1 2 3 4\n"
                             "g left wing\nf 5 8 7 6\nf 1 5 6 2\n"
                             "o \nf 4 3 7 8\n"
                             "g _Store_\nusemtl Brick\nf 1 4 8 5\nusemtl Stone\nf 2 6 7 3\n";
    std::vector<MeshRecord> records;
    ImportReport report;
    std::string error;
    ASSERT_TRUE(Import(text, records, report, error)) << error;
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].m_Name, "cell_0") << "faces before any object";
    EXPECT_EQ(records[1].m_Name, "left_wing");
    EXPECT_EQ(records[2].m_Name, "cell_2");
    EXPECT_EQ(records[3].m_Name, "_Store_") << "a change of material stays in the group";
    EXPECT_EQ(records[3].m_Faces.size(), 2u);
    EXPECT_EQ(records[1].m_Vertices.size(), 6u) << "only the vertices the object's faces use";
}

TEST(Import, BadObjIsRefusedInOneLine)
{
    const char* const triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    std::string manyCorners = "o Disc\n";
    for (int i = 0; i < 300; ++i)
        manyCorners +=
            "v " + std::to_string(std::cos(i * 0.0209)) + " 0 " + std::to_string(std::sin(i * 0.0209)) + "\n";
    manyCorners += "f";
    for (int i = 1; i <= 300; ++i)
        manyCorners += " " + std::to_string(i);
    manyCorners += "\n";

    const struct
    {
        std::string m_Obj;
        const char* m_szReason;
    } cases[] = {
        {"", "holds no faces"},
        {"# only a comment\nv 0 0 0\n", "holds no faces"},
        // A file that is no text is told so at its first NUL byte, not read
        // whole as an OBJ scene that holds nothing.
        {std::string("\x00\xff\x13garbage\x7f", 12), "byte 1 is a NUL byte: this is no text, so no OBJ scene"},
        {std::string("v 0 0 0\n\0\0", 10), "byte 9 is a NUL byte"},
        {"v 0 0 0\nv 1 0 0\nf 1 2\n", "line 3: a face has fewer than 3 corners"},
        {std::string(triangle) + "o Bad\nf 1 2 4\n", "object 'Bad', face 1 uses a vertex the file does not have"},
        {std::string(triangle) + "f -4 1 2\n", "uses a vertex the file does not have"},
        {std::string(triangle) + "f 0 1 2\n", "Failed parse `f' line"},
        {std::string(triangle) + "v 1e39 0 0\nf 1 2 4\n", "vertex 4 is not a finite point"},
        {"v 0 0 0\nv 1 0 0\nv 2 0 0\no Line\nf 1 2 3\n", "line 5: object 'Line', face 1 has no area"},
        {"v 0 0 0\nv 1 0 0\nf 1 2 2 1\n", "has no area"},
        {manyCorners, "more corners than the OBJ reader takes"},
        // Numbers the OBJ reader would take a part of, or read as 0 or as
        // the last vertex, and say nothing.
        {std::string(triangle) + "v nan 4 4\nf 1 2 4\n", "line 4: vertex 4: 'nan' is not a number"},
        {std::string(triangle) + "v 4 inf 4\nf 1 2 4\n", "line 4: vertex 4: 'inf' is not a number"},
        {std::string(triangle) + "v 4 4 four\nf 1 2 4\n", "line 4: vertex 4: 'four' is not a number"},
        {std::string(triangle) + "v 4,5 4 4\nf 1 2 4\n", "line 4: vertex 4: '4,5' is not a number"},
        {std::string(triangle) + "v 0x10 4 4\nf 1 2 4\n", "line 4: vertex 4: '0x10' is not a number"},
        {std::string(triangle) + "v 4 4 1e9999999999\nf 1 2 4\n", "line 4: vertex 4: '1e9999999999' is not"},
        {std::string(triangle) + "v 4 4\nf 1 2 4\n", "line 4: vertex 4 has 2 of its three coordinates"},
        {std::string(triangle) + "f 1 2 99999999999999999999\n",
         "line 4: face corner '99999999999999999999' uses a vertex the file does not have"},
        {std::string(triangle) + "f 1 2 -99999999999\n", "line 4: face corner '-99999999999' uses a vertex"},
        {std::string(triangle) + "f 1 2 3.5\n", "line 4: face corner '3.5' does not start with a vertex number"},
        {std::string(triangle) + "f 1 2 3abc/1\n", "line 4: face corner '3abc/1' does not start with a vertex"},
        {std::string(triangle) + "v 1e39 0 0\nf 1 2 4\n", "line 4: vertex 4 is not a finite point"},
        {std::string(triangle) + "o Bad\r\n\r\nf 1 2 4\n", "line 6: object 'Bad', face 1 uses a vertex"},
        {std::string(triangle) + "\x1b]0;title\x07\nv \x1b[2J 0 0\n", "line 5: vertex 4: '\\x1B[2J' is not"},
    };
    for (const auto& c : cases)
    {
        std::vector<MeshRecord> records;
        ImportReport report;
        std::string error;
        EXPECT_FALSE(Import(c.m_Obj, records, report, error)) << c.m_szReason;
        EXPECT_NE(error.find(c.m_szReason), std::string::npos) << "got: " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_TRUE(records.empty());
    }
}

TEST(Import, CommandWritesTheLevelAndSaysWhatItChanged)
{
    const leveltest::Run good = leveltest::RunCommand(RunImport, {"import", leveltest::FixturePath("three_rooms.obj")});
    EXPECT_EQ(good.m_nStatus, 0) << good.m_Err;
    EXPECT_EQ(good.m_Out.rfind("# Quorlin level model: 3 cells", 0), 0u);
    EXPECT_NE(good.m_Err.find("3 cells, 21 faces; turned 17 faces to face into their cell"), std::string::npos)
        << good.m_Err;
    EXPECT_NE(good.m_Err.find("imported level: sound (3 cells, 2 linked pairs of openings)"), std::string::npos)
        << good.m_Err;

    // The hall's door a quarter unit east of the corridor's end: the level is
    // still written, the overlap of the two openings links, and the check
    // names the strips on either side that open onto nothing.
    const leveltest::Run off =
        leveltest::RunCommand(RunImport, {"import", leveltest::FixturePath("three_rooms_door_off.obj")});
    EXPECT_EQ(off.m_nStatus, 1) << off.m_Err;
    EXPECT_EQ(off.m_Out.rfind("# Quorlin level model: 3 cells", 0), 0u);
    EXPECT_NE(off.m_Err.find("cell 2 'Corridor': opening 2 at (3.125, 1.75, -6) has no twin"), std::string::npos)
        << off.m_Err;
    EXPECT_NE(off.m_Err.find("cell 3 'Hall': opening 2 at (5.125, 1.75, -6) has no twin"), std::string::npos)
        << off.m_Err;

    const std::string bad = leveltest::WriteScratch("bad.obj", "v 0 0 0\nf 1 2 3\n");
    const struct
    {
        std::vector<std::string> m_Args;
        int m_nStatus;
        const char* m_szErr;
    } cases[] = {
        {{"import", bad}, 2, "uses a vertex the file does not have"},
        {{"import", leveltest::ScratchPath("missing.obj")}, 2, "cannot be opened"},
        {{"import", leveltest::FixturePath("")}, 2, "fixtures/: is a directory"},
        {{"import"}, 2, "usage: quorlin-level import"},
        {{"import", "a.obj", "b.obj"}, 2, "usage: quorlin-level import"},
        {{"import", "--bogus"}, 2, "usage: quorlin-level import"},
    };
    for (const auto& c : cases)
    {
        const leveltest::Run run = leveltest::RunCommand(RunImport, c.m_Args);
        EXPECT_EQ(run.m_nStatus, c.m_nStatus) << c.m_szErr;
        EXPECT_NE(run.m_Err.find(c.m_szErr), std::string::npos) << run.m_Err;
        EXPECT_TRUE(run.m_Out.empty()) << "nothing on standard output when there is no level";
    }
    std::remove(bad.c_str());

    const leveltest::Run help = leveltest::RunCommand(RunImport, {"import", "--help"});
    EXPECT_EQ(help.m_nStatus, 0);
    EXPECT_EQ(help.m_Out.rfind("usage: quorlin-level import", 0), 0u);
}
