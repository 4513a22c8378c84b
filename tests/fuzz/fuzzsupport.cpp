#include "fuzzsupport.h"

#include <dirent.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/main.h"
#include "support/testsupport.h"

namespace {

std::string generated;  // the build's data folder
std::string folder;     // the private copy, links to `generated`

void LinkAll() {
  DIR* d = opendir(generated.c_str());
  if (!d) {
    std::fprintf(stderr, "no generated data in %s\n", generated.c_str());
    std::abort();
  }
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::string to = folder + e->d_name;
    unlink(to.c_str());
    if (symlink((generated + e->d_name).c_str(), to.c_str()) != 0) std::abort();
  }
  closedir(d);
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
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

void FuzzStartGame() {
  static bool started = false;
  if (started) return;
  started = true;
  StartHeadlessSDL();
  const char* data = std::getenv("QUARVEL_TEST_DATA");
  generated = data ? data : "";
  if (generated.empty() || generated.back() != '/') generated += '/';
  char dir[] = "/tmp/quarvel-fuzz-XXXXXX";
  if (!mkdtemp(dir)) std::abort();
  folder = std::string(dir) + "/";
  LinkAll();
  std::snprintf(QuarvelResources, sizeof QuarvelResources, "%s", folder.c_str());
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
  struct stat st;
  if (stat((generated + name).c_str(), &st) == 0) {
    if (symlink((generated + name).c_str(), path.c_str()) != 0) std::abort();
  }
}

void RemovePicture(int id) {
  for (const char* ext : {".png", ".jpg"}) unlink((folder + "PICT_" + std::to_string(id) + ext).c_str());
}

std::vector<uint8_t> MakePNG(int w, int h, int channels, const uint8_t* pixels, size_t size) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) std::abort();
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, w, h, 8, channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row((size_t)w * channels);
  size_t at = 0;
  for (int y = 0; y < h; y++) {
    for (uint8_t& b : row) {
      b = size ? pixels[at % size] : 0;
      at++;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}
