// File naming: the data folder and the configuration folder, and the paths of the
// files in them.
#pragma once

constexpr int kPathBufferSize = 512;
extern char QuarvelResources[kPathBufferSize];    // data directory prefix, ends with '/'
extern char PreferenceResource[kPathBufferSize];  // configuration directory prefix, ends with '/'

// Paths into the data and configuration folders: prefix, name, "_number" unless
// number is 0, extension. The result lives until the next call of the same function.
const char* QuickResourceName(const char* name, int number, const char* extension);
const char* PreferenceData(const char* name, int number, const char* extension);
bool FileExists(const char* path);
