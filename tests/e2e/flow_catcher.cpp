// A quick hand and eye for the start menu's catch game, far quicker than screenshots.
// It keeps the pointer at the bottom of the screen under the lowest candy falling down
// the left margin until the left text area has shown the streak ("COMBO" in white and
// the count in blue) for 80 ms; then it holds the pointer up in the
// middle, so the next candy falls past, until the area has shown red letters ("MISS")
// for 80 ms. A candy crosses the text area within two frames, the texts
// stay for a quarter to half a second. Each text area seen is written as a picture.
//   flow_catcher SECONDS FOLDER: status 0 when both were seen, 2 without a streak,
//   3 without the miss.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using Clock = std::chrono::steady_clock;

static const int kTextX = 30, kTextY = 360, kTextWidth = 110, kTextHeight = 20;

struct Colour {
  int r, g, b;
};

static Colour PixelAt(XImage* image, int x, int y) {
  const unsigned long p = XGetPixel(image, x, y);
  return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
}

static void WritePicture(XImage* image, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  std::fprintf(file, "P6 %d %d 255\n", image->width, image->height);
  for (int y = 0; y < image->height; y++) {
    for (int x = 0; x < image->width; x++) {
      const Colour c = PixelAt(image, x, y);
      const unsigned char rgb[3] = {static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                                    static_cast<unsigned char>(c.b)};
      std::fwrite(rgb, 1, 3, file);
    }
  }
  std::fclose(file);
}

// The x of the lowest candy in the left margin, or -1; *bottom is its lowest row seen.
static int LowestCandy(Display* display, Window root, int* bottom) {
  const int kWidth = 136, kHeight = 440;  // above the splashes at the foot
  XImage* image = XGetImage(display, root, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
  if (!image) return -1;
  int target = -1;
  for (int y = kHeight - 1; y >= 0 && target < 0; y--) {
    if (y >= kTextY - 5 && y < kTextY + kTextHeight + 8) continue;  // the texts
    int first = -1, last = -1;
    for (int x = 0; x < kWidth; x++) {
      const Colour c = PixelAt(image, x, y);
      if (c.r + c.g + c.b > 90) {
        if (first < 0) first = x;
        last = x;
      }
    }
    if (first >= 0) {
      target = (first + last) / 2;
      *bottom = y;
    }
  }
  XDestroyImage(image);
  return target;
}

enum Look { kStreak, kMiss };

// Whether the text area shows the look; keeps the picture of the area when it does.
static bool TextShows(Display* display, Window root, Look look, const std::string& keep) {
  XImage* image = XGetImage(display, root, kTextX, kTextY, kTextWidth, kTextHeight, AllPlanes, ZPixmap);
  if (!image) return false;
  int white = 0, blue = 0, red = 0;
  for (int y = 0; y < kTextHeight; y++) {
    for (int x = 0; x < kTextWidth; x++) {
      const Colour c = PixelAt(image, x, y);
      // The streak's texts fade from full brightness within a quarter of a second.
      if (c.r > 100 && c.g > 100 && c.b > 100 && std::abs(c.r - c.b) < 40) white++;
      if (c.b > 100 && c.b > c.r + 60 && c.b > c.g + 60) blue++;
      if (c.r > 115 && c.g < 64 && c.b < 64) red++;
    }
  }
  const bool shows = look == kStreak ? white > 40 && blue > 15 : red > 30;
  if (shows && !keep.empty()) WritePicture(image, keep);
  XDestroyImage(image);
  return shows;
}

// Runs the hand until the text area has shown the look for a tenth of a second.
static bool Watch(Display* display, Window root, Look look, Clock::time_point end, const std::string& keep) {
  Clock::time_point since{}, hold{};
  bool seen = false;
  while (Clock::now() < end) {
    if (look == kStreak) {
      if (Clock::now() >= hold) {
        int bottom = 0;
        const int x = LowestCandy(display, root, &bottom);
        // A candy is caught with the pointer from 42 pixels left of its middle to 22
        // right. One about to land leaves the watched rows before it lands: the
        // pointer stays under it until it must have landed. It falls bottom / 20 + 6
        // pixels a tick, so from `bottom` to the foot (479) it takes at most
        // (479 - bottom) / 25 + 1 ticks; one tick more covers the screen's delay.
        if (x >= 0) XWarpPointer(display, None, root, 0, 0, 0, 0, x - 10 < 0 ? 0 : x - 10, 470);
        if (x >= 0 && bottom >= 380)
          hold = Clock::now() + std::chrono::milliseconds(17 * ((479 - bottom) / 25 + 2));
      }
    } else {
      XWarpPointer(display, None, root, 0, 0, 0, 0, 320, 100);
    }
    XFlush(display);
    const auto now = Clock::now();
    if (TextShows(display, root, look, keep)) {
      if (!seen) since = now;
      seen = true;
      if (now - since > std::chrono::milliseconds(80)) return true;
    } else {
      seen = false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  return false;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: flow_catcher SECONDS FOLDER\n");
    return 1;
  }
  const Clock::time_point end =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::atof(argv[1])));
  const std::string folder = argv[2];
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "flow_catcher: no display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  int status = 0;
  if (!Watch(display, root, kStreak, end, folder + "/combo.ppm")) {
    status = 2;
  } else if (!Watch(display, root, kMiss, Clock::now() + std::chrono::seconds(5), folder + "/miss.ppm")) {
    status = 3;
  }
  XCloseDisplay(display);
  return status;
}
