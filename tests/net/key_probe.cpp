// How soon a key moves the presser's own candy on the screen of a real game under
// an X server. During a round's difficulty choice the candy stands in its picker and
// moves only with the keys: the probe presses the key that steps it into the next
// column (through the X server's test extension, as xdotool does, but at a moment
// it knows: the press is flushed to the server, then the clock read), reads the
// screen of that column's cell as fast as the X server answers, and takes the
// moment it changes. It steps the candy back and forth, a press every 300 to 317 ms.
//
//   key_probe PRESSES LEFT_KEY RIGHT_KEY BOARD_X BOARD_Y
//
// BOARD_X, BOARD_Y: the screen's top left corner of the presser's own board. It
// prints one line per press (the milliseconds from the key going down to the
// changed screen) and then "median M p95 P over N presses".
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kCell = 24;        // a board cell, in pixels
constexpr int kPickerRow = 5;    // the row the picker's candy stands on
constexpr int kChangedPixels = 40;

double NowMs() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

std::vector<unsigned long> Grab(Display* display, int x, int y) {
  std::vector<unsigned long> pixels;
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, kCell, kCell, AllPlanes, ZPixmap);
  if (!image) return pixels;
  for (int j = 0; j < kCell; j++)
    for (int i = 0; i < kCell; i++) pixels.push_back(XGetPixel(image, i, j));
  XDestroyImage(image);
  return pixels;
}

int Differing(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b) {
  if (a.size() != b.size()) return static_cast<int>(a.size() + b.size());
  int n = 0;
  for (size_t i = 0; i < a.size(); i++) n += a[i] != b[i];
  return n;
}

}  // namespace

// The test extension's one call the probe needs (libXtst; its header is not installed).
extern "C" int XTestFakeKeyEvent(Display* display, unsigned int keycode, Bool press, unsigned long delay);

int main(int argc, char* argv[]) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: key_probe PRESSES LEFT_KEY RIGHT_KEY BOARD_X BOARD_Y\n");
    return 2;
  }
  const int presses = std::atoi(argv[1]);
  const char* keys[2] = {argv[2], argv[3]};
  const int boardX = std::atoi(argv[4]), boardY = std::atoi(argv[5]);
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  // The candy starts in column 3: left steps it into column 2, right back into 3.
  const int target[2] = {2, 3};
  std::vector<double> delays;
  for (int i = 0; i < presses; i++) {
    const int way = i % 2;
    const int x = boardX + target[way] * kCell, y = boardY + (kPickerRow - 1) * kCell;
    const std::vector<unsigned long> before = Grab(display, x, y);
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keys[way]));
    if (!code) return 1;
    XTestFakeKeyEvent(display, code, True, 0);
    XSync(display, False);
    const double down = NowMs();
    double seen = -1;
    while (NowMs() - down < 1000) {
      if (Differing(Grab(display, x, y), before) >= kChangedPixels) {
        seen = NowMs();
        break;
      }
    }
    XTestFakeKeyEvent(display, code, False, 0);
    XSync(display, False);
    if (seen < 0) {
      std::printf("press %d: no change within 1 s\n", i + 1);
    } else {
      std::printf("press %d: %.1f ms\n", i + 1, seen - down);
      delays.push_back(seen - down);
    }
    std::fflush(stdout);
    // At another moment of the tick each time, so that every phase of the game's ticks is met.
    usleep(300000 + static_cast<useconds_t>(std::rand() % 17000));
  }
  XCloseDisplay(display);
  if (delays.empty()) return 1;
  std::sort(delays.begin(), delays.end());
  const auto at = [&](double q) { return delays[static_cast<size_t>(q * (delays.size() - 1) + 0.5)]; };
  std::printf("median %.0f p95 %.0f over %zu presses\n", at(0.5), at(0.95), delays.size());
  return 0;
}
