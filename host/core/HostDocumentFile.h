#pragma once

// The stand-in's document file: one file per document, our own format.
//
//   header, 32 bytes (little-endian):
//     0  8  magic "ARDOHDOC"
//     8  4  format version (1)
//    12  4  flags (0)
//    16  8  payload length
//    24  4  CRC-32 of the payload
//    28  4  CRC-32 of header bytes 0 to 27
//   payload:
//     root UID, next UID, object count (uint32 each), then per object:
//       UID, class id, slot count (uint32 each), then per slot:
//         interface id, implementation id, byte count (uint32 each), bytes
//
// The slot bytes are what the implementation's ReadWrite wrote. Reading
// checks everything before it builds anything: a damaged, truncated or
// foreign file fails with a message and builds nothing.

#include "HostDataBase.h"

#include <memory>
#include <string>

namespace HostDocumentFile {

// Writes the database to the file (through a temporary file beside it, so
// that a failed save leaves the old file whole). False with a message.
bool Write(const HostDataBase& dataBase, const std::string& path, std::string& error);

// The database in the file; null with a message.
std::unique_ptr<HostDataBase> Read(const std::string& path, std::string& error);

// The database in the bytes of a whole file; null with a message.
std::unique_ptr<HostDataBase> Parse(const HostBytes& file, std::string& error);

}  // namespace HostDocumentFile
