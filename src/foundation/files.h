// File naming: the data folder and the configuration folder, and the paths of the
// files in them. Paths have no length of their own: whatever the system allows.
#pragma once

#include <string>

extern std::string QuarvelResources;    // data directory prefix, ends with '/'
extern std::string PreferenceResource;  // configuration directory prefix, ends with '/'

// Paths into the data and configuration folders: prefix, name, "_number" unless
// number is 0, extension. The result lives until the next call of the same function.
const char* QuickResourceName(const char* name, int number, const char* extension);
const char* PreferenceData(const char* name, int number, const char* extension);
bool FileExists(const char* path);
