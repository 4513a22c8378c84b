// Reading and writing the files anyone can edit: the configuration files and the
// game's data. A file is read only when it is a regular file, it is opened without
// blocking and read to a bound, and a save never follows a link planted beside it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum FileReading {
  kFileRead,        // the bytes are there, perhaps cut at the bound
  kFileAbsent,      // there is no such file
  kFileNotRegular,  // a folder, a device, a pipe or a socket: taken as absent
  kFileUnreadable   // the file is there but could not be opened or read
};

struct FileBytes {
  std::vector<unsigned char> bytes;
  bool cutShort = false;  // the file holds more than the bound; the rest was not read
  int error = 0;          // the errno of a failed open or read
};

// Reads at most `limit` bytes of a regular file.
FileReading ReadBoundedFile(const char* path, size_t limit, FileBytes* out);

// True for a regular file (after links); false for anything else or nothing.
bool IsRegularFile(const char* path);

// One line on standard error about a file that is there but was not read.
void ReportUnreadFile(const char* path, FileReading how, int error);

// Writes `text` to `path` through a fresh file beside it (`path`.new, created anew,
// never through a link), flushed to the disk and renamed over `path`, so that a
// save cut short leaves the old file whole; the folder is flushed after the rename.
// Every file the game writes goes through here. A `path` that is a link is written
// where the link points, and the link stays, unless someone else put the link in a
// folder not theirs. The file keeps its permissions (its owner may always read and
// write it again) and, where the system allows it, its owner. A folder of the path
// that is missing is made again. On failure nothing of `path` changes, `why` says what went wrong and
// `errorNumber`, when given, holds the system's error code.
bool ReplaceFile(const char* path, const std::string& text, std::string* why, int* errorNumber = nullptr);
// Creates every missing folder of `folder`: the last one open to read (0755), the
// ones above it private (0700). False, with `why`, when one cannot be made.
bool CreateFolders(const std::string& folder, std::string* why);
// Called after every file ReplaceFile saved whole, and after the game removed or
// renamed one of its configuration files (null by default): the browser keeps the
// configuration folder in a store of its own, written through from here.
extern void (*fileReplacedHook)(const char* path);

// The width and height a PNG, JPEG or BMP file states in its header, read without
// decoding it. False when the bytes are none of those or the header is cut short.
bool ReadPictureSize(const unsigned char* bytes, size_t size, int* width, int* height);
