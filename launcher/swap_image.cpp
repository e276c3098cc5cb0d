#include "launcher/swap_image.h"

#include <algorithm>
#include <cstring>

#include "platform/ems.h"
#include "platform/swap_file.h"

uint64_t ImageChecksum(const uint8_t* data, size_t bytes) {
  // FNV-1a over 64-bit words: fast enough for an arena of many megabytes,
  // and any changed, lost or moved piece changes it.
  uint64_t h = 0xcbf29ce484222325ull ^ bytes;
  size_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    uint64_t w;
    std::memcpy(&w, data + i, 8);
    h = (h ^ w) * 0x100000001b3ull;
    h ^= h >> 29;
  }
  for (; i < bytes; ++i) h = (h ^ data[i]) * 0x100000001b3ull;
  return h;
}

bool SaveImageToEms(ResidentBlock& b) {
  b.Checksum = ImageChecksum(b.RegionBase, b.ByteCount);
  plat::EmsSavePageMap(b.EmsHandle);
  bool ok = true;
  const uint8_t* from = b.RegionBase;
  b.BytesLeft = b.ByteCount;
  for (uint16_t page = 0; b.BytesLeft > 0; ++page) {
    if (plat::EmsMapPage(b.EmsHandle, page, 0) != plat::kEmsOk) {
      ok = false;
      break;
    }
    size_t n = std::min<uint64_t>(plat::kEmsPageBytes, b.BytesLeft);
    std::memcpy(b.PageFrame, from, n);
    from += plat::kEmsPageBytes;
    b.BytesLeft -= n;
  }
  plat::EmsRestorePageMap(b.EmsHandle);
  return ok;
}

bool LoadImageFromEms(ResidentBlock& b) {
  plat::EmsSavePageMap(b.EmsHandle);
  bool ok = true;
  uint8_t* to = b.RegionBase;
  b.BytesLeft = b.ByteCount;
  for (uint16_t page = 0; b.BytesLeft > 0; ++page) {
    if (plat::EmsMapPage(b.EmsHandle, page, 0) != plat::kEmsOk) {
      ok = false;
      break;
    }
    size_t n = std::min<uint64_t>(plat::kEmsPageBytes, b.BytesLeft);
    std::memcpy(to, b.PageFrame, n);
    to += plat::kEmsPageBytes;
    b.BytesLeft -= n;
  }
  plat::EmsRestorePageMap(b.EmsHandle);
  return ok && ImageChecksum(b.RegionBase, b.ByteCount) == b.Checksum;
}

bool SaveImageToFile(ResidentBlock& b) {
  b.Checksum = ImageChecksum(b.RegionBase, b.ByteCount);
  if (!plat::SwapFileRewind(b.FileHandle)) return false;
  const uint8_t* from = b.RegionBase;
  b.BytesLeft = b.ByteCount;
  while (b.BytesLeft > 0) {
    size_t n = std::min<uint64_t>(kFilePieceBytes, b.BytesLeft);
    if (plat::SwapFileWrite(b.FileHandle, from, n) != static_cast<int64_t>(n)) return false;
    from += n;
    b.BytesLeft -= n;
  }
  // A smaller image than the last one must not leave the old tail behind.
  plat::SwapFileTrim(b.FileHandle, b.ByteCount);
  return true;
}

bool LoadImageFromFile(ResidentBlock& b) {
  if (!plat::SwapFileRewind(b.FileHandle)) return false;
  uint8_t* to = b.RegionBase;
  b.BytesLeft = b.ByteCount;
  while (b.BytesLeft > 0) {
    size_t n = std::min<uint64_t>(kFilePieceBytes, b.BytesLeft);
    if (plat::SwapFileRead(b.FileHandle, to, n) != static_cast<int64_t>(n)) return false;
    to += n;
    b.BytesLeft -= n;
  }
  return ImageChecksum(b.RegionBase, b.ByteCount) == b.Checksum;
}
