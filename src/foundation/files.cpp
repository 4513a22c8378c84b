// File naming: every data file and the preferences file are found through these.
#include "foundation/files.h"

#include <sys/stat.h>

#include "foundation/fileio.h"

std::string QuarvelResources;
std::string PreferenceResource;

namespace {

const char* BuildName(std::string* path, const std::string& prefix, const char* name, int number,
                      const char* extension) {
  *path = prefix;
  *path += name;
  if (number != 0) *path += "_" + std::to_string(number);
  *path += extension;
  return path->c_str();
}

}  // namespace

const char* QuickResourceName(const char* name, int number, const char* extension) {
  static std::string path;
  return BuildName(&path, QuarvelResources, name, number, extension);
}

const char* PreferenceData(const char* name, int number, const char* extension) {
  static std::string path;
  return BuildName(&path, PreferenceResource, name, number, extension);
}

bool FileExists(const char* path) {
  // Only a regular file counts: a pipe, a device or a folder in its place is absent.
  if (IsRegularFile(path)) return true;
  struct stat st;
  if (stat(path, &st) == 0) ReportUnreadFile(path, kFileNotRegular, 0);
  return false;
}
