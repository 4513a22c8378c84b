// File naming: every data file and the preferences file are found through these.
#include "foundation/files.h"

#include <sys/stat.h>

#include <cstdio>

#include "foundation/error.h"
#include "foundation/fileio.h"

char QuarvelResources[kPathBufferSize];
char PreferenceResource[kPathBufferSize];

namespace {

const char* BuildName(char* buffer, const char* prefix, const char* name, int number, const char* extension) {
  const int written = number != 0
                          ? std::snprintf(buffer, kPathBufferSize, "%s%s_%d%s", prefix, name, number, extension)
                          : std::snprintf(buffer, kPathBufferSize, "%s%s%s", prefix, name, extension);
  if (written < 0 || written >= kPathBufferSize) {
    char message[160];
    std::snprintf(message, sizeof message, "The path of the file \"%.40s\" is longer than %d characters.", name,
                  kPathBufferSize - 1);
    Error(message);
  }
  return buffer;
}

}  // namespace

const char* QuickResourceName(const char* name, int number, const char* extension) {
  static char buffer[kPathBufferSize];
  return BuildName(buffer, QuarvelResources, name, number, extension);
}

const char* PreferenceData(const char* name, int number, const char* extension) {
  static char buffer[kPathBufferSize];
  return BuildName(buffer, PreferenceResource, name, number, extension);
}

bool FileExists(const char* path) {
  // Only a regular file counts: a pipe, a device or a folder in its place is absent.
  if (IsRegularFile(path)) return true;
  struct stat st;
  if (stat(path, &st) == 0) ReportUnreadFile(path, kFileNotRegular, 0);
  return false;
}
