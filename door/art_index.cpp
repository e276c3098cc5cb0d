#include "door/art_index.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "door/area_list.h"
#include "door/door_config.h"
#include "door/sauce_info.h"
#include "kit/text_util.h"
#include "platform/files/dos_files.h"
#include "platform/files/guarded_files.h"

namespace {

namespace fs = std::filesystem;

constexpr char kMagic[] = "LUMADEX FIND INDEX 1\n";
constexpr size_t kMagicBytes = sizeof kMagic - 1;
// An index larger than this is no index of ours (a listing holds at most
// what the arena does).
constexpr long long kIndexBound = 256ll << 20;

uint64_t Fnv(std::string_view bytes, uint64_t h = 0xcbf29ce484222325ull) {
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

void PutU64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>(v >> (8 * i));
}
void PutText(std::string& out, std::string_view text) {
  uint32_t n = static_cast<uint32_t>(text.size());
  for (int i = 0; i < 4; ++i) out += static_cast<char>(n >> (8 * i));
  out += text;
}
void PutStamp(std::string& out, const plat::FileStamp& s) {
  PutU64(out, s.device);
  PutU64(out, s.inode);
  PutU64(out, s.size);
  PutU64(out, s.modifiedNs);
}

// Reads back what the Put functions wrote; any read past the end fails
// and every later read fails with it.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool Ok() const { return ok_; }
  size_t Left() const { return bytes_.size() - at_; }
  uint64_t U64() {
    if (!Need(8)) return 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
    at_ += 8;
    return v;
  }
  std::string Text() {
    if (!Need(4)) return "";
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
    at_ += 4;
    if (!Need(n)) return "";
    std::string s(bytes_.substr(at_, n));
    at_ += n;
    return s;
  }
  plat::FileStamp Stamp() {
    plat::FileStamp s;
    s.device = U64();
    s.inode = U64();
    s.size = U64();
    s.modifiedNs = U64();
    return s;
  }

 private:
  bool Need(size_t n) {
    if (ok_ && Left() >= n) return true;
    ok_ = false;
    return false;
  }
  std::string_view bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

void PutKey(std::string& out, const ArtIndexKey& key) {
  PutText(out, key.Folder);
  PutText(out, key.Listing);
  PutText(out, key.Settings);
  PutStamp(out, key.FolderStamp);
  PutStamp(out, key.ListingStamp);
}

std::string Extensions(const RecordList<ExtensionRecord>& list) {
  std::string s;
  for (const ExtensionRecord* e = list.Head; e; e = e->Next) s += std::string(e->Extension) + ",";
  return s;
}

std::string SettingsText() {
  std::string s = "I:" + Extensions(Config.IncludeList) + " E:" + Extensions(Config.ExcludeList) + " U:";
  for (const UseUnpackerRecord* u = Config.UseUnpackerList.Head; u; u = u->Next) s += std::string(u->Extension) + ",";
  return s;
}

// The area read afresh: its listing and each picture's last 128 bytes.
std::vector<ArtRecord> ScanArea(const std::string& folderHost, const std::string& listingHost) {
  std::vector<ArtRecord> records;
  std::vector<ListedFile> listed;
  if (!ReadListedFiles(listingHost, listed)) return records;
  plat::FolderTails tails(folderHost);
  records.reserve(listed.size());
  char tail[kSauceRecordBytes];
  for (ListedFile& file : listed) {
    ArtRecord& r = records.emplace_back();
    if (tails.ReadTail(file.Name, tail, sizeof tail) == static_cast<int>(sizeof tail)) {
      if (std::optional<SauceInfo> info = SauceFromRecord(tail)) {
        r.Title = std::move(info->Title);
        r.Artist = std::move(info->Author);
        r.Group = std::move(info->Group);
      }
    }
    r.Name = std::move(file.Name);
    r.Description = std::move(file.Description);
  }
  return records;
}

std::optional<std::string> ReadWhole(const std::string& host) {
  std::FILE* f = plat::OpenRegularForReading(host, plat::Confine::kFolder);
  if (f == nullptr) return std::nullopt;
  long long size = plat::OpenFileSize(f);
  std::optional<std::string> bytes;
  if (size > 0 && size <= kIndexBound) {
    std::string b(static_cast<size_t>(size), '\0');
    if (std::fread(b.data(), 1, b.size(), f) == b.size()) bytes = std::move(b);
  }
  std::fclose(f);
  return bytes;
}

// Written beside its final name and renamed over it, so a door that reads
// it meanwhile sees the old index or the new, never half of one; created
// only where nothing stands (a link planted at the name is refused) and
// renamed over whatever stood at the final name, a link too, without
// following it. A failure leaves the search as good as without an index.
void WriteIndex(const std::string& indexHost, const std::string& name, const std::string& bytes) {
  std::string final = indexHost + "/" + name;
  std::string temporary = final + "." + std::to_string(getpid()) + ".new";
  std::remove(temporary.c_str());  // a leftover of this process id; a link there goes, not its target
  std::FILE* f = plat::CreateNewFile(temporary);
  if (f == nullptr) return;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(temporary.c_str(), final.c_str()) != 0) std::remove(temporary.c_str());
}

}  // namespace

std::string EncodeArtIndex(const ArtIndexKey& key, const std::vector<ArtRecord>& records) {
  std::string out(kMagic, kMagicBytes);
  PutKey(out, key);
  PutU64(out, records.size());
  for (const ArtRecord& r : records) {
    PutText(out, r.Name);
    PutText(out, r.Description);
    PutText(out, r.Title);
    PutText(out, r.Artist);
    PutText(out, r.Group);
  }
  PutU64(out, Fnv(out));
  return out;
}

std::optional<std::vector<ArtRecord>> DecodeArtIndex(const std::string& bytes, const ArtIndexKey& key) {
  if (bytes.size() < kMagicBytes + 8 || bytes.compare(0, kMagicBytes, kMagic) != 0) return std::nullopt;
  std::string_view body(bytes.data(), bytes.size() - 8);
  Reader sum(std::string_view(bytes).substr(body.size()));
  if (sum.U64() != Fnv(body)) return std::nullopt;
  Reader in(body.substr(kMagicBytes));
  ArtIndexKey stored;
  stored.Folder = in.Text();
  stored.Listing = in.Text();
  stored.Settings = in.Text();
  stored.FolderStamp = in.Stamp();
  stored.ListingStamp = in.Stamp();
  if (!in.Ok() || !(stored == key)) return std::nullopt;
  uint64_t count = in.U64();
  // Each record takes at least its five lengths.
  if (!in.Ok() || count > in.Left() / 20) return std::nullopt;
  std::vector<ArtRecord> records(static_cast<size_t>(count));
  for (ArtRecord& r : records) {
    r.Name = in.Text();
    r.Description = in.Text();
    r.Title = in.Text();
    r.Artist = in.Text();
    r.Group = in.Text();
  }
  if (!in.Ok() || in.Left() != 0) return std::nullopt;
  return records;
}

std::string ArtIndexFileName(const ArtIndexKey& key) {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.idx",
                static_cast<unsigned long long>(Fnv(key.Listing, Fnv(key.Folder + '\0'))));
  return name;
}

std::vector<ArtRecord> AreaArt(const AreaRecord& area, plat::HostPathMemo& memo, const std::string& indexHost,
                               bool* rebuilt) {
  if (rebuilt) *rebuilt = false;
  ArtIndexKey key;
  // Absolute, so the doors of two node folders that name an area
  // relatively never take each other's index for their own.
  std::error_code ec;
  key.Folder = memo.Resolve(area.Directory);
  key.Listing = memo.Resolve(area.ListFile);
  if (!key.Folder.empty()) key.Folder = fs::absolute(key.Folder, ec).lexically_normal().string();
  if (!key.Listing.empty()) key.Listing = fs::absolute(key.Listing, ec).lexically_normal().string();
  std::optional<plat::FileStamp> folder = plat::StampOf(key.Folder), listing = plat::StampOf(key.Listing);
  if (key.Folder.empty() || !folder || !listing) return {};
  key.FolderStamp = *folder;
  key.ListingStamp = *listing;
  key.Settings = SettingsText();
  std::string name = ArtIndexFileName(key);
  if (!indexHost.empty()) {
    if (std::optional<std::string> bytes = ReadWhole(indexHost + "/" + name))
      if (std::optional<std::vector<ArtRecord>> records = DecodeArtIndex(*bytes, key)) return std::move(*records);
  }
  if (rebuilt) *rebuilt = true;
  std::vector<ArtRecord> records = ScanArea(key.Folder, key.Listing);
  if (!indexHost.empty()) WriteIndex(indexHost, name, EncodeArtIndex(key, records));
  return records;
}

std::string ArtIndexFolder(std::string* why) {
  if (Config.FindIndex.empty()) {
    if (why) *why = "no FINDINDEX folder is set";
    return "";
  }
  std::string host = plat::HostPath(Config.FindIndex);
  std::error_code ec;
  if (!host.empty() && !fs::is_directory(host, ec)) fs::create_directory(host, ec);
  if (host.empty() || !fs::is_directory(host, ec)) {
    if (why) *why = "FINDINDEX " + Config.FindIndex + " is no folder and cannot be made";
    return "";
  }
  return host;
}
