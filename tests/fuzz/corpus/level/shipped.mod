# Quorlin level model: 16 cells, made by levelgen.
# Each mesh record is one convex cell; faces run counter-clockwise seen from inside,
# and the openings between cells are left out of the faces.

MESH hall
  VERTICES 34
  NORMALS 0
  TEXCOORDS 0
  FACES 15
  POSITIONS
    -9 0 1
    -1 0 1
    -1 0 9
    -9 0 9
    -9 6 1
    -1 6 1
    -1 6 9
    -9 6 9
    -9 0 4
    -9 6 4
    -9 3.5 4
    -9 3.5 6
    -9 6 6
    -9 0 6
    -1 0 4
    -1 6 4
    -1 3.5 4
    -1 3.5 6
    -1 6 6
    -1 0 6
    -6 0 1
    -6 6 1
    -6 4 1
    -4 4 1
    -4 6 1
    -4 0 1
    -7 0 9
    -7 6 9
    -3 0 9
    -3 1.5 9
    -7 1.5 9
    -7 4 9
    -3 4 9
    -3 6 9
  NORMALLIST
  TEXCOORDLIST
  FACE 12 MATERIAL 0
    13 0 0 3 0 0 26 0 0 28 0 0 2 0 0 19 0 0 14 0 0 1 0 0 25 0 0 20 0 0 0 0 0 8 0 0
  FACE 12 MATERIAL 0
    24 0 0 5 0 0 15 0 0 18 0 0 6 0 0 33 0 0 27 0 0 7 0 0 12 0 0 9 0 0 4 0 0 21 0 0
  FACE 5 MATERIAL 0
    4 0 0 9 0 0 10 0 0 8 0 0 0 0 0
  FACE 4 MATERIAL 0
    9 0 0 12 0 0 11 0 0 10 0 0
  FACE 5 MATERIAL 0
    11 0 0 12 0 0 7 0 0 3 0 0 13 0 0
  FACE 5 MATERIAL 0
    1 0 0 14 0 0 16 0 0 15 0 0 5 0 0
  FACE 4 MATERIAL 0
    16 0 0 17 0 0 18 0 0 15 0 0
  FACE 5 MATERIAL 0
    19 0 0 2 0 0 6 0 0 18 0 0 17 0 0
  FACE 5 MATERIAL 0
    0 0 0 20 0 0 22 0 0 21 0 0 4 0 0
  FACE 4 MATERIAL 0
    22 0 0 23 0 0 24 0 0 21 0 0
  FACE 5 MATERIAL 0
    25 0 0 1 0 0 5 0 0 24 0 0 23 0 0
  FACE 6 MATERIAL 0
    7 0 0 27 0 0 31 0 0 30 0 0 26 0 0 3 0 0
  FACE 4 MATERIAL 0
    30 0 0 29 0 0 28 0 0 26 0 0
  FACE 4 MATERIAL 0
    27 0 0 33 0 0 32 0 0 31 0 0
  FACE 6 MATERIAL 0
    32 0 0 33 0 0 6 0 0 2 0 0 28 0 0 29 0 0

MESH north_corridor
  VERTICES 8
  NORMALS 0
  TEXCOORDS 0
  FACES 4
  POSITIONS
    -6 0 -5
    -4 0 -5
    -4 0 1
    -6 0 1
    -6 4 -5
    -4 4 -5
    -4 4 1
    -6 4 1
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

MESH study
  VERTICES 26
  NORMALS 0
  TEXCOORDS 0
  FACES 12
  POSITIONS
    -10 0 -13
    0 0 -13
    0 0 -5
    -10 0 -5
    -10 5 -13
    0 5 -13
    0 5 -5
    -10 5 -5
    0 0 -10
    0 5 -10
    0 3.5 -10
    0 3.5 -8
    0 5 -8
    0 0 -8
    -6 0 -13
    -6 5 -13
    -6 3.5 -13
    -4 3.5 -13
    -4 5 -13
    -4 0 -13
    -6 0 -5
    -6 5 -5
    -6 4 -5
    -4 4 -5
    -4 5 -5
    -4 0 -5
  NORMALLIST
  TEXCOORDLIST
  FACE 10 MATERIAL 0
    25 0 0 2 0 0 13 0 0 8 0 0 1 0 0 19 0 0 14 0 0 0 0 0 3 0 0 20 0 0
  FACE 10 MATERIAL 0
    18 0 0 5 0 0 9 0 0 12 0 0 6 0 0 24 0 0 21 0 0 7 0 0 4 0 0 15 0 0
  FACE 4 MATERIAL 0
    4 0 0 7 0 0 3 0 0 0 0 0
  FACE 5 MATERIAL 0
    1 0 0 8 0 0 10 0 0 9 0 0 5 0 0
  FACE 4 MATERIAL 0
    10 0 0 11 0 0 12 0 0 9 0 0
  FACE 5 MATERIAL 0
    13 0 0 2 0 0 6 0 0 12 0 0 11 0 0
  FACE 5 MATERIAL 0
    0 0 0 14 0 0 16 0 0 15 0 0 4 0 0
  FACE 4 MATERIAL 0
    16 0 0 17 0 0 18 0 0 15 0 0
  FACE 5 MATERIAL 0
    19 0 0 1 0 0 5 0 0 18 0 0 17 0 0
  FACE 5 MATERIAL 0
    7 0 0 21 0 0 22 0 0 20 0 0 3 0 0
  FACE 4 MATERIAL 0
    21 0 0 24 0 0 23 0 0 22 0 0
  FACE 5 MATERIAL 0
    23 0 0 24 0 0 6 0 0 2 0 0 25 0 0

MESH north_passage
  VERTICES 8
  NORMALS 0
  TEXCOORDS 0
  FACES 4
  POSITIONS
    -6 0 -19
    -4 0 -19
    -4 0 -13
    -6 0 -13
    -6 3.5 -19
    -4 3.5 -19
    -4 3.5 -13
    -6 3.5 -13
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

MESH great_hall
  VERTICES 26
  NORMALS 0
  TEXCOORDS 0
  FACES 12
  POSITIONS
    -12 0 -31
    14 0 -31
    14 0 -19
    -12 0 -19
    -12 8 -31
    14 8 -31
    14 8 -19
    -12 8 -19
    -2 0 -31
    -2 8 -31
    -2 3.5 -31
    0 3.5 -31
    0 8 -31
    0 0 -31
    -6 0 -19
    -6 8 -19
    -6 3.5 -19
    -4 3.5 -19
    -4 8 -19
    -4 0 -19
    9 0 -19
    9 8 -19
    9 3.5 -19
    11 3.5 -19
    11 8 -19
    11 0 -19
  NORMALLIST
  TEXCOORDLIST
  FACE 10 MATERIAL 0
    25 0 0 2 0 0 1 0 0 13 0 0 8 0 0 0 0 0 3 0 0 14 0 0 19 0 0 20 0 0
  FACE 10 MATERIAL 0
    12 0 0 5 0 0 6 0 0 24 0 0 21 0 0 18 0 0 15 0 0 7 0 0 4 0 0 9 0 0
  FACE 4 MATERIAL 0
    4 0 0 7 0 0 3 0 0 0 0 0
  FACE 4 MATERIAL 0
    1 0 0 2 0 0 6 0 0 5 0 0
  FACE 5 MATERIAL 0
    0 0 0 8 0 0 10 0 0 9 0 0 4 0 0
  FACE 4 MATERIAL 0
    10 0 0 11 0 0 12 0 0 9 0 0
  FACE 5 MATERIAL 0
    13 0 0 1 0 0 5 0 0 12 0 0 11 0 0
  FACE 5 MATERIAL 0
    7 0 0 15 0 0 16 0 0 14 0 0 3 0 0
  FACE 4 MATERIAL 0
    15 0 0 18 0 0 17 0 0 16 0 0
  FACE 6 MATERIAL 0
    17 0 0 18 0 0 21 0 0 22 0 0 20 0 0 19 0 0
  FACE 4 MATERIAL 0
    21 0 0 24 0 0 23 0 0 22 0 0
  FACE 5 MATERIAL 0
    23 0 0 24 0 0 6 0 0 2 0 0 25 0 0

MESH east_passage
  VERTICES 8
  NORMALS 0
  TEXCOORDS 0
  FACES 4
  POSITIONS
    0 0 -10
    6 0 -10
    6 0 -8
    0 0 -8
    0 3.5 -10
    6 3.5 -10
    6 3.5 -8
    0 3.5 -8
  NORMALLIST
  TEXCOORDLIST
  FACE 4 MATERIAL 0
    3 0 0 2 0 0 1 0 0 0 0 0
  FACE 4 MATERIAL 0
    4 0 0 5 0 0 6 0 0 7 0 0
  FACE 4 MATERIAL 0
    0 0 0 1 0 0 5 0 0 4 0 0
  FACE 4 MATERIAL 0
    7 0 0 6 0 0 2 0 0 3 0 0

MESH store
  VERTICES 26
  NORMALS 0
  TEXCOORDS 0
  FACES 12
  POSITIONS
    6 0 -14
    14 0 -14
    14 0 -4
    6 0 -4
    6 4 -14
    14 4 -14
    14 4 -4
    6 4 -4
    6 0 -10
    6 4 -10
    6 3.5 -10
    6 3.5 -8
    6 4 -8
    6 0 -8
    9 0 -14
    9 4 -14
    9 3.5 -14
    11 3.5 -14
    11 4 -14
    11 0 -14
    7 0 -4
    7 4 -4
    7 3.5 -4
    9 3.5 -4
    9 4 -4
    9 0 -4
  NORMALLIST
  TEXCOORDLIST
  FACE 10 MATERIAL 0
    13 0 0 3 0 0 20 0 0 25 0 0 2 0 0 1 0 0 19 0 0 14 0 0 0 0 0 8 0 0
  FACE 10 MATERIAL 0
    18 0 0 5 0 0 6 0 0 24 0 0 21 0 0 7 0 0 12 0 0 9 0 0 4 0 0 15 0 0
  FACE 5 MATERIAL 0
    4 0 0 9 0 0 10 0 0 8 0 0 0 0 0
  FACE 4 MATERIAL 0
    9 0 0 12 0 0 11 0 0 10 0 0
  FACE 5 MATERIAL 0
    11 0 0 12 0 0 7 0 0 3 0 0 13 0 0
  FACE 4 MATERIAL 0
    1 0 0 2 0 0 6 0 0 5 0 0
  FACE 5 MATERIAL 0
    0 0 0 14 0 0 16 0 0 15 0 0 4 0 0
  FACE 4 MATERIAL 0
    16 0 0 17 0 0 18 0 0 15 0 0
  FACE 5 MATERIAL 0
    19 0 0 1 0 0 5 0 0 18 0 0 17 0 0
  FACE 5 MATERIAL 0
    7 0 0 21 0 0 22 0 0 20 0 0 3 0 0
  FACE 4 MATERIAL 0
    21 0 0 24 0 0 23 0 0 22 0 0
  FACE 5 MATERIAL 0
    23 0 0 24 0 0 6 0 0 2 0 0 25 0 0

MESH store_passage
  VERTICES 8
  NORMALS 0
  TEXCOORDS 0
  FACES 4
  POSITIONS
    9 0 -19
    11 0 -19
    11 0 -14
    9 0 -14
    9 3.5 -19
    11 3.5 -19
    11 3.5 -14
    9 3.5 -14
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

MESH west_corridor
  VERTICES 8
  NORMALS 0
  TEXCOORDS 0
  FACES 4
  POSITIONS
    -15 0 4
    -9 0 4
    -9 0 6
    -15 0 6
    -15 3.5 4
    -9 3.5 4
    -9 3.5 6
    -15 3.5 6
  NORMALLIST
  TEXCOORDLIST
  FACE 4 MATERIAL 0
    3 0 0 2 0 0 1 0 0 0 0 0
  FACE 4 MATERIAL 0
    4 0 0 5 0 0 6 0 0 7 0 0
  FACE 4 MATERIAL 0
    0 0 0 1 0 0 5 0 0 4 0 0
  FACE 4 MATERIAL 0
    7 0 0 6 0 0 2 0 0 3 0 0

MESH low_room
  VERTICES 14
  NORMALS 0
  TEXCOORDS 0
  FACES 8
  POSITIONS
    -23 0 0
    -15 0 0
    -15 0 10
    -23 0 10
    -23 4.5 0
    -15 4.5 0
    -15 4.5 10
    -23 4.5 10
    -15 0 4
    -15 4.5 4
    -15 3.5 4
    -15 3.5 6
    -15 4.5 6
    -15 0 6
  NORMALLIST
  TEXCOORDLIST
  FACE 6 MATERIAL 0
    3 0 0 2 0 0 13 0 0 8 0 0 1 0 0 0 0 0
  FACE 6 MATERIAL 0
    4 0 0 5 0 0 9 0 0 12 0 0 6 0 0 7 0 0
  FACE 4 MATERIAL 0
    4 0 0 7 0 0 3 0 0 0 0 0
  FACE 5 MATERIAL 0
    1 0 0 8 0 0 10 0 0 9 0 0 5 0 0
  FACE 4 MATERIAL 0
    10 0 0 11 0 0 12 0 0 9 0 0
  FACE 5 MATERIAL 0
    13 0 0 2 0 0 6 0 0 12 0 0 11 0 0
  FACE 4 MATERIAL 0
    0 0 0 1 0 0 5 0 0 4 0 0
  FACE 4 MATERIAL 0
    7 0 0 6 0 0 2 0 0 3 0 0

MESH east_corridor
  VERTICES 8
  NORMALS 0
  TEXCOORDS 0
  FACES 4
  POSITIONS
    -1 0 4
    5 0 4
    5 0 6
    -1 0 6
    -1 3.5 4
    5 3.5 4
    5 3.5 6
    -1 3.5 6
  NORMALLIST
  TEXCOORDLIST
  FACE 4 MATERIAL 0
    3 0 0 2 0 0 1 0 0 0 0 0
  FACE 4 MATERIAL 0
    4 0 0 5 0 0 6 0 0 7 0 0
  FACE 4 MATERIAL 0
    0 0 0 1 0 0 5 0 0 4 0 0
  FACE 4 MATERIAL 0
    7 0 0 6 0 0 2 0 0 3 0 0

MESH gallery
  VERTICES 20
  NORMALS 0
  TEXCOORDS 0
  FACES 10
  POSITIONS
    5 0 1
    11 0 1
    11 0 9
    5 0 9
    5 5 1
    11 5 1
    11 5 9
    5 5 9
    5 0 4
    5 5 4
    5 3.5 4
    5 3.5 6
    5 5 6
    5 0 6
    7 0 1
    7 5 1
    7 3.5 1
    9 3.5 1
    9 5 1
    9 0 1
  NORMALLIST
  TEXCOORDLIST
  FACE 8 MATERIAL 0
    13 0 0 3 0 0 2 0 0 1 0 0 19 0 0 14 0 0 0 0 0 8 0 0
  FACE 8 MATERIAL 0
    18 0 0 5 0 0 6 0 0 7 0 0 12 0 0 9 0 0 4 0 0 15 0 0
  FACE 5 MATERIAL 0
    4 0 0 9 0 0 10 0 0 8 0 0 0 0 0
  FACE 4 MATERIAL 0
    9 0 0 12 0 0 11 0 0 10 0 0
  FACE 5 MATERIAL 0
    11 0 0 12 0 0 7 0 0 3 0 0 13 0 0
  FACE 4 MATERIAL 0
    1 0 0 2 0 0 6 0 0 5 0 0
  FACE 5 MATERIAL 0
    0 0 0 14 0 0 16 0 0 15 0 0 4 0 0
  FACE 4 MATERIAL 0
    16 0 0 17 0 0 18 0 0 15 0 0
  FACE 5 MATERIAL 0
    19 0 0 1 0 0 5 0 0 18 0 0 17 0 0
  FACE 4 MATERIAL 0
    7 0 0 6 0 0 2 0 0 3 0 0

MESH gallery_passage
  VERTICES 8
  NORMALS 0
  TEXCOORDS 0
  FACES 4
  POSITIONS
    7 0 -4
    9 0 -4
    9 0 1
    7 0 1
    7 3.5 -4
    9 3.5 -4
    9 3.5 1
    7 3.5 1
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

MESH tower_passage
  VERTICES 8
  NORMALS 0
  TEXCOORDS 0
  FACES 4
  POSITIONS
    -2 0 -37
    0 0 -37
    0 0 -31
    -2 0 -31
    -2 3.5 -37
    0 3.5 -37
    0 3.5 -31
    -2 3.5 -31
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

MESH tower
  VERTICES 14
  NORMALS 0
  TEXCOORDS 0
  FACES 8
  POSITIONS
    -5 0 -45
    3 0 -45
    3 0 -37
    -5 0 -37
    -5 10 -45
    3 10 -45
    3 10 -37
    -5 10 -37
    -2 0 -37
    -2 10 -37
    -2 3.5 -37
    0 3.5 -37
    0 10 -37
    0 0 -37
  NORMALLIST
  TEXCOORDLIST
  FACE 6 MATERIAL 0
    13 0 0 2 0 0 1 0 0 0 0 0 3 0 0 8 0 0
  FACE 6 MATERIAL 0
    4 0 0 5 0 0 6 0 0 12 0 0 9 0 0 7 0 0
  FACE 4 MATERIAL 0
    4 0 0 7 0 0 3 0 0 0 0 0
  FACE 4 MATERIAL 0
    1 0 0 2 0 0 6 0 0 5 0 0
  FACE 4 MATERIAL 0
    0 0 0 1 0 0 5 0 0 4 0 0
  FACE 5 MATERIAL 0
    7 0 0 9 0 0 10 0 0 8 0 0 3 0 0
  FACE 4 MATERIAL 0
    9 0 0 12 0 0 11 0 0 10 0 0
  FACE 5 MATERIAL 0
    11 0 0 12 0 0 6 0 0 2 0 0 13 0 0

MESH garden
  VERTICES 16
  NORMALS 0
  TEXCOORDS 0
  FACES 9
  POSITIONS
    -11 0 9
    1 0 9
    1 0 17
    -11 0 17
    -11 7 9
    1 7 9
    1 7 17
    -11 7 17
    -7 0 9
    -7 7 9
    -3 0 9
    -3 1.5 9
    -7 1.5 9
    -7 4 9
    -3 4 9
    -3 7 9
  NORMALLIST
  TEXCOORDLIST
  FACE 6 MATERIAL 0
    3 0 0 2 0 0 1 0 0 10 0 0 8 0 0 0 0 0
  FACE 6 MATERIAL 0
    15 0 0 5 0 0 6 0 0 7 0 0 4 0 0 9 0 0
  FACE 4 MATERIAL 0
    4 0 0 7 0 0 3 0 0 0 0 0
  FACE 4 MATERIAL 0
    1 0 0 2 0 0 6 0 0 5 0 0
  FACE 6 MATERIAL 0
    0 0 0 8 0 0 12 0 0 13 0 0 9 0 0 4 0 0
  FACE 4 MATERIAL 0
    8 0 0 10 0 0 11 0 0 12 0 0
  FACE 4 MATERIAL 0
    13 0 0 14 0 0 15 0 0 9 0 0
  FACE 6 MATERIAL 0
    10 0 0 1 0 0 5 0 0 15 0 0 14 0 0 11 0 0
  FACE 4 MATERIAL 0
    7 0 0 6 0 0 2 0 0 3 0 0
