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
    -1 0