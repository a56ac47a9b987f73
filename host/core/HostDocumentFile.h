#pragma once

// The stand-in's document file: one file per document, our own format.
//
//   header, 32 bytes (little-endian):
//     0  8  magic "ARDOHDOC"
//     8  4  format version (2; files of version 1 still open)
//    12  4  flags (0)
//    16  8  table length
//    24  4  CRC-32 of the table
//    28  4  CRC-32 of header bytes 0 to 27
//   table:
//     root UID, next UID, object count (uint32 each), then per object:
//       UID, class id, slot count (uint32 each), then per slot:
//         interface id, implementation id, byte count (uint32 each), bytes,
//         block count (uint32), the index of each block (uint32)
//     block count (uint32), then per block: length (uint64), CRC-32 (uint32)
//   blocks: the bytes of each block, in order, one after the other up to
//   the end of the file.
//
// Version 1 has the same header (its table length covers the rest of the
// file) and a table without blocks.
//
// The slot bytes are what the implementation's ReadWrite wrote; blocks are
// the large parts of a state (a placed image's samples, HostPart), which a
// read leaves in the file (each checked against its CRC when it is read)
// and a save copies from file to file. Reading checks the header, the table
// and the blocks' extent before it builds anything: a damaged, truncated or
// foreign file fails with a message and builds nothing.

#include "HostDataBase.h"

#include <memory>
#include <string>

namespace HostDocumentFile {

// Writes the database to the file (through a temporary file beside it, so
// that a failed save leaves the old file whole). False with a message.
// `adopt`: the file becomes the document's own, so that its blocks are read
// from there from now on (a save or a save as, not a copy).
bool Write(const HostDataBase& dataBase, const std::string& path, std::string& error, bool adopt = true);

// The database in the file (its blocks left in it); null with a message.
std::unique_ptr<HostDataBase> Read(const std::string& path, std::string& error);

// The database in the bytes of a whole file; null with a message.
std::unique_ptr<HostDataBase> Parse(const HostBytes& file, std::string& error);

}  // namespace HostDocumentFile
