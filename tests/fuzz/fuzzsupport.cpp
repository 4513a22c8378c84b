#include "fuzzsupport.h"

#include <dirent.h>
#include <ftw.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/files.h"
#include "support/testsupport.h"

namespace {

std::string generated;  // the build's data folder
std::string pristine;   // a private copy of it as it was at the start
std::string folder;     // the folder the game reads, one file at a time replaced

// A byte-for-byte copy, so that the build writing the data again meanwhile
// cannot change a picture under a running target.
void CopyFile(const std::string& from, const std::string& to) {
  FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) return;
  FILE* out = std::fopen(to.c_str(), "wb");
  if (!out) std::abort();
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) std::fwrite(buffer, 1, n, out);
  std::fclose(in);
  std::fclose(out);
}

void CopyAll() {
  DIR* d = opendir(generated.c_str());
  if (!d) {
    std::fprintf(stderr, "no generated data in %s\n", generated.c_str());
    std::abort();
  }
  while (dirent* e = readdir(d)) {
    struct stat st;
    const std::string name = e->d_name;
    if (name[0] == '.' || stat((generated + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    CopyFile(generated + name, pristine + name);
    CopyFile(generated + name, folder + name);
  }
  closedir(d);
}

std::vector<std::string> runFolders;  // removed when the process ends

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  remove(path);
  return 0;
}

void RemoveRunFolders() {
  for (const std::string& f : runFolders) nftw(f.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void RemoveAtExit(const std::string& folder) {
  if (runFolders.empty()) std::atexit(RemoveRunFolders);
  runFolders.push_back(folder);
}

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

}  // namespace

// Every call the game makes to its fatal-error path lands here (the targets link
// with --wrap for it): the target sees the message and carries on.
extern "C" [[noreturn]] void __wrap__Z5ErrorPKc(const char* message) { throw FatalError{message ? message : ""}; }

void FuzzCheck(bool ok, const char* what) {
  if (ok) return;
  // On standard output too: the preferences targets run with the game's own
  // standard error closed (it has a word for nearly every input there).
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::fprintf(stdout, "fuzz check failed: %s\n", what);
  std::fflush(stdout);
  std::abort();
}

void StartHeadlessFuzz() {
  static bool started = false;
  if (started) return;
  started = true;
  StartHeadlessSDL();
  if (!ScratchFolder().empty()) RemoveAtExit(ScratchFolder());
}

std::string MakeRunFolder(const std::string& parent) {
  std::string where = parent;
  if (where.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    where = tmp && *tmp ? tmp : "/tmp";
  }
  std::vector<char> name(where.begin(), where.end());
  const char kName[] = "/quarvel-fuzz-XXXXXX";
  name.insert(name.end(), kName, kName + sizeof kName);
  if (!mkdtemp(name.data())) return "";
  RemoveAtExit(name.data());
  return runFolders.back() + "/";
}

void FuzzStartGame() {
  static bool started = false;
  if (started) return;
  started = true;
  StartHeadlessFuzz();
  const char* data = std::getenv("QUARVEL_TEST_DATA");
  generated = data ? data : "";
  if (generated.empty() || generated.back() != '/') generated += '/';
  const std::string dir = MakeRunFolder();
  if (dir.empty()) std::abort();
  folder = dir + "game/";
  pristine = dir + "data/";
  mkdir(folder.c_str(), 0755);
  mkdir(pristine.c_str(), 0755);
  CopyAll();
  QuarvelResources = folder;
  std::string message;
  if (!SurvivesOrFails([] { LoadGameResources(); }, &message)) {
    std::fprintf(stderr, "the generated data does not load: %s\n", message.c_str());
    std::abort();
  }
}

void PutDataFile(const std::string& name, const void* bytes, size_t size) {
  std::string path = folder + name;
  unlink(path.c_str());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(bytes, 1, size, f);
  std::fclose(f);
}

void RestoreDataFile(const std::string& name) {
  std::string path = folder + name;
  unlink(path.c_str());
  CopyFile(pristine + name, path);
}

void RemovePicture(int id) {
  for (const char* ext : {".png", ".jpg"}) unlink((folder + "PICT_" + std::to_string(id) + ext).c_str());
}

std::vector<uint8_t> MakePNG(int w, int h, int channels, const uint8_t* pixels, size_t size) {
  std::vector<uint8_t> out;
  out.reserve((size_t)w * channels * h + h + 4096);  // stored rows, each behind its filter byte
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) std::abort();
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  // Stored, unfiltered: quick to make, and the decoder still reads every row.
  png_set_compression_level(png, 0);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_set_IHDR(png, info, w, h, 8, channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row((size_t)w * channels);
  size_t at = 0;  // where in `pixels` the next byte comes from
  for (int y = 0; y < h; y++) {
    for (size_t x = 0; x < row.size();) {
      if (!size) {
        row[x++] = 0;
        continue;
      }
      const size_t n = std::min(row.size() - x, size - at);
      std::memcpy(row.data() + x, pixels + at, n);
      x += n;
      at = (at + n) % size;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

void RemoveKeptPreferences() {
  DIR* dir = opendir(PreferenceResource.empty() ? "." : PreferenceResource.c_str());
  if (!dir) return;
  std::vector<std::string> kept;
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name.compare(0, 16, "Preferences.ini.") == 0 && name.size() > 20 && name.compare(name.size() - 4, 4, ".bak") == 0)
      kept.push_back(name);
  }
  closedir(dir);
  for (const std::string& name : kept) unlink((PreferenceResource + name).c_str());
}
