// Moving the swapped region's image out to expanded memory or the swap file
// and back in, in the pieces the launcher has always used: one 16384-byte
// page at a time through physical page 0 of the page frame, or 32768 bytes
// per file write or read. Each works on the ResidentBlock alone.
#pragma once
#include <cstddef>
#include <cstdint>

#include "launcher/resident_block.h"

constexpr size_t kFilePieceBytes = 32768;

// Checksum of an image, kept at saving and compared after bringing it back.
uint64_t ImageChecksum(const uint8_t* data, size_t bytes);

// Copies ByteCount bytes from RegionBase into the handle's pages, page 0
// first, and records the checksum. The frame's map is put back afterwards.
// False when a page cannot be mapped.
bool SaveImageToEms(ResidentBlock& block);

// Writes ByteCount bytes from RegionBase to the swap file from its start and
// cuts the file there; records the checksum. False on a failed rewind, a
// write error or a short write.
bool SaveImageToFile(ResidentBlock& block);

// Bring the image back into RegionBase. False when a page cannot be mapped
// (expanded memory), when the file cannot be rewound or read back in full,
// or when what came back is not what was saved.
bool LoadImageFromEms(ResidentBlock& block);
bool LoadImageFromFile(ResidentBlock& block);
