// Quake III maps as they ship: .pk3 archives (plain zip files) whose entries
// maps/NAME.bsp are the maps, or a lone .bsp file.
//
// The archive is outside input, read through libzip. An entry is inflated in
// chunks and stops at a cap and at the size its directory declares, which
// neither sizes an allocation: an archive of a few hundred kilobytes can
// inflate to gigabytes, and its directory can say anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The most bytes a map is read with: ten times the largest of OpenArena's
// maps (about 14 MiB).
constexpr size_t kPk3MostMapBytes = size_t(256) << 20;

// Whether the bytes start as a zip archive does (a local file header, or the
// end record of an empty archive).
bool LooksLikeZip(const uint8_t* data, size_t size);

// The names of the maps of the archive at path (NAME of each entry
// maps/NAME.bsp, in archive order). False, with one line in error (no file
// name: the caller adds it), when the file cannot be read as a zip archive.
bool ListPk3Maps(const std::string& path, std::vector<std::string>& names, std::string& error);

// Reads the bytes of map name (maps/NAME.bsp) of the archive at path into
// bytes. False with one line in error when the archive holds no such map (the
// line says that --list shows the names), when the entry's data is damaged,
// or when it inflates past nMostBytes or past its declared size.
bool ReadPk3Map(const std::string& path, const std::string& name, std::vector<uint8_t>& bytes, std::string& error,
                size_t nMostBytes = kPk3MostMapBytes);

// Reads a map's bytes from a .bsp file or a .pk3 archive, told apart by their
// first bytes, not their names. For a .bsp mapName is empty or the file's
// stem; for an archive it names the map, and may be empty only when the
// archive holds one map. False with one line in error.
bool ReadMapBytes(const std::string& path, const std::string& mapName, std::vector<uint8_t>& bytes, std::string& error,
                  size_t nMostBytes = kPk3MostMapBytes);
