// Reading and writing the files anyone can edit.
#include "foundation/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// write may take only part of the data, so the loop goes on from where it stopped and repeats a
// call broken off by a signal. A write of zero bytes sets errno itself, because the caller reads
// the reason for a failure from there.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

unsigned BigEndian16(const unsigned char* p) { return (unsigned)p[0] << 8 | p[1]; }
unsigned long BigEndian32(const unsigned char* p) {
  return (unsigned long)p[0] << 24 | (unsigned long)p[1] << 16 | (unsigned long)p[2] << 8 | p[3];
}
unsigned LittleEndian16(const unsigned char* p) { return (unsigned)p[1] << 8 | p[0]; }
// Going through int32_t keeps the sign even where long is 64 bits wide: FF FF FF FF gives -1, not
// 4294967295.
long LittleEndian32(const unsigned char* p) {
  return (long)(int32_t)((uint32_t)p[3] << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0]);
}

// Refuses zero, negative and over-large sizes before the casts to int, and leaves both outputs
// untouched then.
bool SetSize(long w, long h, int* width, int* height) {
  if (w <= 0 || h <= 0 || w > INT_MAX || h > INT_MAX) return false;
  *width = (int)w;
  *height = (int)h;
  return true;
}

bool ReadPngSize(const unsigned char* b, size_t size, int* width, int* height) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // 24 bytes cover the 8-byte signature, the first chunk's length and type, and the width and
  // height at offsets 16 and 20.
  if (size < 24 || std::memcmp(b, kSignature, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
  return SetSize((long)BigEndian32(b + 16), (long)BigEndian32(b + 20), width, height);
}

// The size stands in the first start-of-frame segment, after any number of others.
bool ReadJpegSize(const unsigned char* b, size_t size, int* width, int* height) {
  if (size < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
  size_t at = 2;
  // Each step needs four bytes in hand: the FF, the marker and the two-byte length.
  while (at + 4 <= size) {
    if (b[at] != 0xFF) return false;
    const unsigned char marker = b[at + 1];
    if (marker == 0xFF) {  // fill
      at++;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length of their own
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // the picture's data came before its size
    // The length counts its own two bytes but not the marker, so under 2 is malformed. A segment
    // at 2 with length 16 puts the next one at 2 + 2 + 16 = 20.
    const size_t length = BigEndian16(b + at + 2);
    if (length < 2) return false;
    // C4, C8 and CC lie in the frame range but are not frame headers.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // After marker, length and a precision byte come the height at +5 and the width at +7, so
      // nine bytes must be present.
      if (at + 9 > size || length < 7) return false;
      return SetSize((long)BigEndian16(b + at + 7), (long)BigEndian16(b + at + 5), width, height);
    }
    at += 2 + length;
  }
  return false;
}

bool ReadBmpSize(const unsigned char* b, size_t size, int* width, int* height) {
  if (size < 26 || b[0] != 'B' || b[1] != 'M') return false;
  const long header = LittleEndian32(b + 14);
  // The 12-byte header stores its sizes in 16 bits; headers of 40 bytes or more use 32.
  if (header == 12) return SetSize(LittleEndian16(b + 18), LittleEndian16(b + 20), width, height);
  if (header < 40) return false;
  long h = LittleEndian32(b + 22);
  // Negating LONG_MIN would overflow where long has 32 bits; left negative, it is turned down by
  // SetSize.
  if (h < 0 && h != LONG_MIN) h = -h;  // a picture stored top row first
  return SetSize(LittleEndian32(b + 18), h, width, height);
}

}  // namespace

bool IsRegularFile(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

FileReading ReadBoundedFile(const char* path, size_t limit, FileBytes* out) {
  out->bytes.clear();
  out->cutShort = false;
  out->error = 0;
  struct stat st;
  if (stat(path, &st) != 0) {
    out->error = errno;
    // A missing folder on the way counts as an absent file too, so callers can treat it as a first
    // run.
    return (errno == ENOENT || errno == ENOTDIR) ? kFileAbsent : kFileUnreadable;
  }
  // Nothing but a regular file is opened at all: a pipe would block, a device
  // would never end.
  if (!S_ISREG(st.st_mode)) return kFileNotRegular;
  // O_NONBLOCK keeps the open from hanging if a pipe has taken the name since the stat.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    out->error = errno;
    return errno == ENOENT ? kFileAbsent : kFileUnreadable;
  }
  // The name may have been swapped between the look and the opening.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return kFileNotRegular;
  }
  const size_t expected = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  // The one byte beyond the expected size lets the final read report the end without growing the
  // buffer, and shows whether the limit was passed. With limit 4096 and a 5000-byte file, 4097
  // bytes are read, cutShort is set and 4096 are kept.
  out->bytes.resize((expected < limit ? expected : limit) + 1);
  size_t filled = 0;
  for (;;) {
    if (filled == out->bytes.size()) {
      if (filled > limit) break;
      out->bytes.resize(filled + 4096 < limit + 1 ? filled + 4096 : limit + 1);  // the file grew
    }
    const ssize_t n = read(fd, out->bytes.data() + filled, out->bytes.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out->error = errno;
      close(fd);
      out->bytes.clear();
      return kFileUnreadable;
    }
    if (n == 0) break;
    filled += static_cast<size_t>(n);
  }
  close(fd);
  out->cutShort = filled > limit;
  out->bytes.resize(filled > limit ? limit : filled);
  return kFileRead;
}

// An absent file is passed over silently, being ordinary on a first run.
void ReportUnreadFile(const char* path, FileReading how, int error) {
  if (how == kFileNotRegular)
    std::fprintf(stderr, "Quarvel: %s is not a regular file; it is taken as absent\n", path);
  else if (how == kFileUnreadable)
    std::fprintf(stderr, "Quarvel: cannot read %s: %s\n", path, std::strerror(error));
}

void (*fileReplacedHook)(const char* path) = nullptr;

bool CreateFolders(const std::string& folder, std::string* why) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path.push_back('/');
  bool made = true;
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    const bool last = slash + 1 == path.size();
    // The folders above the game's own are private to the user, as the desktop's
    // configuration home should be.
    if (mkdir(part.c_str(), last ? 0755 : 0700) == 0) continue;
    const int error = errno;  // what mkdir said, not what the look afterwards says
    struct stat existing;
    if (stat(part.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) continue;
    if (why) *why = std::string("cannot create the folder ") + part + ": " + std::strerror(error);
    errno = error;
    made = false;
    break;
  }
  return made;
}

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file a name stands for: a link the player made (a file kept in a folder of
// dotfiles, say) is followed to where it points, however many links deep, so the
// save lands there and the link stays a link. A link someone else put in a folder
// not theirs is not followed: the save replaces it with a file of its own. A loop of
// links, or one too deep, is written as the name.
std::string FollowLinks(const char* path) {
  std::string at = path;
  for (int depth = 0; depth < 40; depth++) {
    struct stat st, folder;
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    const bool ownersLink = st.st_uid == geteuid() ||
                            (stat(FolderOf(at).c_str(), &folder) == 0 && folder.st_uid == st.st_uid);
    if (!ownersLink) return at;
    std::vector<char> target(st.st_size > 0 ? (size_t)st.st_size + 1 : 256);
    ssize_t n;
    for (;;) {
      n = readlink(at.c_str(), target.data(), target.size());
      if (n < 0) return at;
      if ((size_t)n < target.size()) break;
      target.resize(target.size() * 2);  // the link changed under us
    }
    const std::string to(target.data(), (size_t)n);
    at = (!to.empty() && to[0] == '/') ? to : FolderOf(at) + "/" + to;
  }
  return path;
}

// The rename is on the disk only once the folder that holds the name is.
void FlushFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // some file systems cannot flush a folder; the file itself is flushed
  close(fd);
}

}  // namespace

bool ReplaceFile(const char* path, const std::string& text, std::string* why, int* errorNumber) {
  const std::string target = FollowLinks(path);
  const std::string fresh = target + ".new";
  // The new file takes the old one's permissions and, where the system lets it, its
  // owner: a file the player made private stays private.
  struct stat old;
  const bool hadFile = lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  // A file left by a save cut short, or a link planted there, goes first; the
  // fresh file is then created anew, and a link put back in the meantime fails it.
  unlink(fresh.c_str());
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = open(fresh.c_str(), flags, hadFile ? 0600 : 0666);
  if (fd < 0 && errno == ENOENT) {
    // The folder went while the game ran: it is made again.
    std::string folderWhy;
    if (CreateFolders(FolderOf(target), &folderWhy)) fd = open(fresh.c_str(), flags, hadFile ? 0600 : 0666);
    if (fd < 0 && !folderWhy.empty()) {
      if (errorNumber) *errorNumber = errno;
      *why = folderWhy;
      return false;
    }
  }
  if (fd < 0) {
    if (errorNumber) *errorNumber = errno;
    *why = std::string("cannot create ") + fresh + ": " + std::strerror(errno);
    return false;
  }
  int error = 0;
  if (hadFile) {
    if (old.st_uid != geteuid() || old.st_gid != getegid()) {
      if (fchown(fd, old.st_uid, old.st_gid) != 0) errno = 0;  // not ours to give: it stays the saver's
    }
    // Its owner can always read and write it again: a file the game could not read
    // is not written back unreadable.
    if (fchmod(fd, (old.st_mode & 07777) | S_IRUSR | S_IWUSR) != 0) error = errno;
  }
  if (!error && !WriteAll(fd, text.data(), text.size())) error = errno;
  if (!error && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && !error) error = errno;
  if (!error && rename(fresh.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    unlink(fresh.c_str());
    if (errorNumber) *errorNumber = error;
    *why = std::strerror(error);
    return false;
  }
  FlushFolder(FolderOf(target));
  if (fileReplacedHook) fileReplacedHook(path);
  return true;
}

// Tries each format in turn; a reader that fails leaves width and height alone.
bool ReadPictureSize(const unsigned char* bytes, size_t size, int* width, int* height) {
  return ReadPngSize(bytes, size, width, height) || ReadJpegSize(bytes, size, width, height) ||
         ReadBmpSize(bytes, size, width, height);
}
