# Open-plan cells: an L of three rooms whose openings meet at a corner, and a room facing two
# cells side by side in one plane.
MESH l_room
  VERTICES 14
  NORMALS 0
  TEXCOORDS 0
  FACES 6
  POSITIONS
    -9 0 1
    -1 0 1
    -1 0 9
    -9 0 9
    -9 6 1
    -1 6 1
    -1 6 9
    -9 6 9
    -9 0 6
    -9 6 6
    -9 4 6
    -9 4 8
    -9 6 8
    -9 0 8
  NORMALLIST
  TEXCOORDLIST
  FACE 6 MATERIAL 0
    13 0 0 3 0 0 2 0 0 1 0 0 0 0 0 8 0 0
  FACE 6 MATERIAL 0
    4 0 0 5 0 0 6 0 0 7 0 0 12 0 0 9 0 0
  FACE 5 MATERIAL 0
    4 0 0 9 0 0 10 0 0 8 0 0 0 0 0
  FACE 4 MATERIAL 0
    9 0 0 12 0 0 11 0 0 10 0 0
  FACE 5 MATERIAL 0
    11 0 0 12 0 0 7 0 0 3 0 0 13 0 0
  FACE 4 MATERIAL 0
    7 0 0 6 0 0 2 0 0 3 0 0

MESH l_east
  VERTICES 8
  NORMALS 0
  TEXCOORDS 0
  FACES 5
  POSITIONS
    -1 0 1
    7 0 1
    7 0 9
    -1 0 9
    -1 6 1
    7 6 1
    7 6 9
    -1 6 9
  NORMALLIST
  TEXCOORDLIST
  FACE 4 MATERIAL 0
    3 0 0 2 0 0 1 0 0 0 0 0
  FACE 4 MATERIAL 0
    4 0 0 5 0 0 6 0 0 7 0 0
  FACE 4 MATERIAL 0
    1 0 0 2 0 0 6 0 0 5 0 0
  FACE 4 MATERIAL 0
    0 0 0 1 0 0 5 0 0 4 0 0
  FACE 4 MATERIAL 0
    7 0 0 6 0 0 2 0 0 3 0 0

MESH l_north
  VERTICES 8
  NORMALS 0
  TEXCOORDS 0
  FACES 4
  POSITIONS
    -9 0 -7
    -1 0 -7
    -1 0 1
    -9 0 1
    -9 6 -7
    -1 6 -7
    -1 6 1
    -9 6 1
  NORMALLIST
  TEXCOORDLIST
  FACE 4 MATERIAL 0
    3 0 0 2 0 0 1 0 0 0 0 0
  FACE 4 MATERIAL 0
    4 0 0 5 0 0 6 0 0 7 0 0
  FACE 4 MATERIAL 0
    4 0 0 7 0 0 3 0 0 0 0 0
  FACE 4 MATERIAL 0
    1 0 0 2 0 0 6 0 0 5 0 0

MESH hall_0_0
  VERTICES 8
  NORMALS 0
  TEXCOORDS 0
  FACES 3
  POSITIONS
    -9 0 -11
    -5 0 -11
    -5 0 -7
    -9 0 -7
    -9 6 -11
    -5 6 -11
    -5 6 -7
    -9 6 -7
  NORMALLIST
  TEXCOORDLIST
  FACE 4 MATERIAL 0
    3 0 0 2 0 0 1 0 0 0 0 0
  FACE 4 MATERIAL 0
    4 0 0 5 0 0 6 0 0 7 0 0
  FACE 4 MATERIAL 0
    4 0 0 7 0 0 3 0 0 0 0 0

MESH hall_1_0
  VERTICES 8
  NORMALS 0
  TEXCOORDS 0
  FACES 2
  POSITIONS
    -5 0 -11
    -1 0 -11
    -1 0 -7
    -5 0 -7
    -5 6 -11
    -1 6 -11
    -1 6 -7
    -5 6 -7
  NORMALLIST
  TEXCOORDLIST
  FACE 4 MATERIAL 0
    3 0 0 2 0 0 1 0 0 0 0 0
  FACE 4 MATERIAL 0
    4 0 0 5 0 0 6 0 0 7 0 0
