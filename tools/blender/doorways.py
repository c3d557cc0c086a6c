# Makes the three-room scene (room, corridor, hall, one object each) with its
# two doorways made one of the ways Blender users make them, and exports it as
# OBJ with the exporter's default settings:
#
#   blender -b --factory-startup --python tools/blender/doorways.py -- WAY OUT.obj
#
# WAY is one of
#   loop-cuts       loop cuts round each room at the door's sides and top,
#                   the door's face deleted
#   extra-cut       the same, and one more loop cut round the hall at height
#                   2, through the sides of its door
#   inset           the wall's face inset, the inner face moved to the door's
#                   corners (its lower side down onto the floor) and deleted
#   boolean-door    a Boolean difference (Exact) with a box the door's size
#                   through the wall, standing on the floor; then the faces
#                   the box left inside the room deleted, and the two floor
#                   corners they leave dissolved
#   boolean-window  the same with a window, its sill 1 above the floor: only
#                   the faces left inside the room are deleted
#   wall-window     the corridor as tall and wide as the opening, its end
#                   walls deleted whole; the room and the hall each get a
#                   window, sill 0.5 above their floor, by loop cuts
# The rooms lie in a row along Blender's x (the level's east); the doorways
# are 2 wide (y 3 to 5) and 4 high, in the planes x = 8 and x = 14. The
# fixtures in tests/level/fixtures/blender_*.obj were made this way with
# Debian's Blender 3.4.
import sys

import bmesh
import bpy

ROOMS = {
    "Room": ((0, 0, 0), (8, 8, 6)),
    "Corridor": ((8, 2, 0), (14, 6, 5)),
    "Hall": ((14, -2, 0), (26, 10, 8)),
}
ORDER = ("Room", "Corridor", "Hall")
# Each doorway's plane x and the rooms either side of it.
DOORWAYS = ((8, ("Room", "Corridor")), (14, ("Corridor", "Hall")))
DOOR_Y = (3.0, 5.0)
DOOR_Z = (0.0, 4.0)
WINDOW_Z = (1.0, 4.0)
WALL_WINDOW_Z = (0.5, 4.5)
EPS = 1e-4


def new_box(name, low, high):
    mesh = bpy.data.meshes.new(name)
    bm = bmesh.new()
    bmesh.ops.create_cube(bm, size=1.0)
    for v in bm.verts:
        v.co = [low[i] if v.co[i] < 0 else high[i] for i in range(3)]
    bm.to_mesh(mesh)
    bm.free()
    obj = bpy.data.objects.new(name, mesh)
    bpy.context.scene.collection.objects.link(obj)
    return obj


def edit(obj, change):
    bm = bmesh.new()
    bm.from_mesh(obj.data)
    change(bm)
    bm.to_mesh(obj.data)
    bm.free()
    obj.data.update()


def loop_cut(bm, axis, at):
    # A loop cut runs round every face the plane crosses, as bisecting does.
    normal = [0.0, 0.0, 0.0]
    normal[axis] = 1.0
    co = [0.0, 0.0, 0.0]
    co[axis] = at
    geom = bm.verts[:] + bm.edges[:] + bm.faces[:]
    bmesh.ops.bisect_plane(bm, geom=geom, plane_co=co, plane_no=normal)


def faces_in(bm, x, ys, zs):
    # The faces lying in the plane x whose centre is inside the rectangle.
    found = []
    for f in bm.faces:
        c = f.calc_center_median()
        if all(abs(v.co.x - x) < EPS for v in f.verts) and ys[0] < c.y < ys[1] and zs[0] < c.z < zs[1]:
            found.append(f)
    return found


def door_planes(name):
    return [x for x, pair in DOORWAYS if name in pair]


def loop_cuts(objects, zs, extra):
    for name, obj in objects.items():
        def change(bm, name=name):
            for y in DOOR_Y:
                loop_cut(bm, 1, y)
            for z in zs:
                if z > 0:
                    loop_cut(bm, 2, z)
            if extra and name == "Hall":
                loop_cut(bm, 2, 2.0)
            for x in door_planes(name):
                bmesh.ops.delete(bm, geom=faces_in(bm, x, DOOR_Y, zs), context='FACES')
        edit(obj, change)


def inset(objects):
    for name, obj in objects.items():
        def change(bm, name=name):
            for x in door_planes(name):
                wall = [f for f in bm.faces if all(abs(v.co.x - x) < EPS for v in f.verts)]
                result = bmesh.ops.inset_individual(bm, faces=wall, thickness=1.0)
                inner = wall[0]
                centre = inner.calc_center_median()
                for v in inner.verts:
                    v.co.y = DOOR_Y[0] if v.co.y < centre.y else DOOR_Y[1]
                    v.co.z = DOOR_Z[0] if v.co.z < centre.z else DOOR_Z[1]
                bmesh.ops.delete(bm, geom=[inner], context='FACES_ONLY')
        edit(obj, change)


def boolean(objects, zs):
    bpy.context.view_layer.update()
    for name, obj in objects.items():
        low, high = ROOMS[name]
        for x in door_planes(name):
            cutter = new_box("Cutter", (x - 0.5, DOOR_Y[0], zs[0]), (x + 0.5, DOOR_Y[1], zs[1]))
            modifier = obj.modifiers.new("Door", 'BOOLEAN')
            modifier.operation = 'DIFFERENCE'
            modifier.solver = 'EXACT'
            modifier.object = cutter
            bpy.context.view_layer.objects.active = obj
            bpy.ops.object.modifier_apply(modifier=modifier.name)
            bpy.data.objects.remove(cutter)

        def on_side(co):
            return any(abs(co[i] - low[i]) < EPS or abs(co[i] - high[i]) < EPS for i in range(3))

        def change(bm):
            # The box leaves a recess inside the room: its faces lie off the
            # room's sides.
            left = [f for f in bm.faces
                    if not any(all(abs(v.co[i] - b[i]) < EPS for v in f.verts) for b in (low, high) for i in range(3))]
            bmesh.ops.delete(bm, geom=left, context='FACES_ONLY')
            bmesh.ops.delete(bm, geom=[v for v in bm.verts if not v.link_faces], context='VERTS')
            # A door standing on the floor notches the floor by the recess's
            # depth: its two corners there go.
            inner = [v for v in bm.verts if len(v.link_faces) == 1 and low[0] + EPS < v.co.x < high[0] - EPS]
            bmesh.ops.dissolve_verts(bm, verts=inner)
        edit(obj, change)


def wall_window(objects):
    # The corridor is the opening's size, open at both ends.
    def corridor(bm):
        for v in bm.verts:
            v.co.y = DOOR_Y[0] if v.co.y < 4 else DOOR_Y[1]
            v.co.z = WALL_WINDOW_Z[0] if v.co.z < 2.5 else WALL_WINDOW_Z[1]
        ends = [f for f in bm.faces if any(all(abs(v.co.x - x) < EPS for v in f.verts) for x, _ in DOORWAYS)]
        bmesh.ops.delete(bm, geom=ends, context='FACES_ONLY')
    edit(objects["Corridor"], corridor)
    loop_cuts({name: objects[name] for name in ("Room", "Hall")}, WALL_WINDOW_Z, False)


def main():
    args = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if len(args) != 2:
        sys.exit("usage: blender -b --factory-startup --python doorways.py -- WAY OUT.obj")
    way, out = args
    bpy.ops.wm.read_factory_settings(use_empty=True)
    objects = {name: new_box(name, *ROOMS[name]) for name in ORDER}
    if way == "loop-cuts":
        loop_cuts(objects, DOOR_Z, False)
    elif way == "extra-cut":
        loop_cuts(objects, DOOR_Z, True)
    elif way == "inset":
        inset(objects)
    elif way == "boolean-door":
        boolean(objects, DOOR_Z)
    elif way == "boolean-window":
        boolean(objects, WINDOW_Z)
    elif way == "wall-window":
        wall_window(objects)
    else:
        sys.exit("unknown way: " + way)
    bpy.ops.wm.obj_export(filepath=out)


main()
