/*
 * Decodes a BMP into 0x00RRGGBB pixels and shows them in a window on an X connection of its own.
 * SetBitmap fills the pixels through SDL; RegAndCreateWindow then opens the connection, has
 * MakeTransparent cut out the key colour, maps the window and calls OnPaint. The picture has to be
 * loaded before the window is made, which takes its size from it. The connection and the window
 * are set and cleared together, and shaping and painting do nothing without them.
 */
#include "platform/Splash.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/fileio.h"

namespace {

// The splash stands in the middle of the desktop; no splash of ours is near this.
constexpr int kSplashLargest = 2048;
// Four bytes for each pixel of the largest picture, plus 4096 for headers: 16,781,312 bytes.
constexpr size_t kSplashFileLimit = 4u * kSplashLargest * kSplashLargest + 4096;

}  // namespace

// The shift keeps the rounding downward for negative values too: a picture of 103 on a screen of
// 100 gives -3 >> 1 = -2, where a division by 2 would give -1.
int SplashOrigin(int screenSize, int pictureSize) { return (screenSize - pictureSize) >> 1; }

CSplash::CSplash() { Init(); }

CSplash::CSplash(const char* bitmapFile, unsigned long color) {
  Init();
  SetBitmap(bitmapFile);
  // No window exists yet, so this only stores the colour; the shape is cut when the window is
  // created.
  SetTransparentColor(color);
}

CSplash::~CSplash() {
  CloseSplash();
  FreeResources();
}

void CSplash::Init() {
  display = nullptr;
  window = 0;
  className = "SPLASH";
  transparentColor = 0;
  bitmap.clear();
  width = height = 0;
}

// True does not mean that a picture was loaded: missing, unreadable and undecodable files return
// true as well. False is kept for a decoded picture whose size is out of range. Width() is 0
// whenever there is no picture.
bool CSplash::SetBitmap(const char* file) {
  FreeResources();
  if (!file) return true;
  // A picture that cannot be loaded leaves the splash without one; the game goes on.
  // Its size is checked from the header, before anything is decoded: a small file
  // may claim a picture of gigabytes.
  FileBytes contents;
  const FileReading how = ReadBoundedFile(file, kSplashFileLimit, &contents);
  int w = 0, h = 0;
  if (how != kFileRead) {
    ReportUnreadFile(file, how, contents.error);
    return true;
  }
  if (contents.cutShort || !ReadPictureSize(contents.bytes.data(), contents.bytes.size(), &w, &h) ||
      w > kSplashLargest || h > kSplashLargest) {
    std::fprintf(stderr, "Quarvel: the splash picture is unreadable or larger than %d x %d: %s\n", kSplashLargest,
                 kSplashLargest, file);
    return true;
  }
  // The stream reads straight from `contents`, which has to outlive the decoding. The 1 passed to
  // SDL_LoadBMP_RW makes it close the stream, on failure too.
  SDL_RWops* source = SDL_RWFromConstMem(contents.bytes.data(), static_cast<int>(contents.bytes.size()));
  SDL_Surface* picture = source ? SDL_LoadBMP_RW(source, 1) : nullptr;
  if (!picture) return true;
  w = picture->w;
  h = picture->h;
  // The decoded size is checked again, since it sets the allocation and the loops below.
  if (w <= 0 || h <= 0 || w > kSplashLargest || h > kSplashLargest) {
    SDL_FreeSurface(picture);
    return false;
  }
  bitmap.resize(static_cast<size_t>(w) * h);
  if (SDL_MUSTLOCK(picture)) SDL_LockSurface(picture);
  const int bytes = picture->format->BytesPerPixel;
  for (int y = 0; y < h; y++) {
    // Rows are stepped by pitch because they may be padded beyond w * bytes.
    const Uint8* row = static_cast<const Uint8*>(picture->pixels) + y * picture->pitch;
    for (int x = 0; x < w; x++) {
      const Uint8* at = row + x * bytes;
      Uint32 value = 0;
      switch (bytes) {
        case 1: value = *at; break;
        case 2: value = *reinterpret_cast<const Uint16*>(at); break;
        case 3: value = static_cast<Uint32>(at[0]) | (static_cast<Uint32>(at[1]) << 8) | (static_cast<Uint32>(at[2]) << 16); break;
        case 4: value = *reinterpret_cast<const Uint32*>(at); break;
        default: break;
      }
      Uint8 r, g, b;
      SDL_GetRGB(value, picture->format, &r, &g, &b);
      bitmap[static_cast<size_t>(y) * w + x] = (static_cast<uint32_t>(r) << 16) | (g << 8) | b;
    }
  }
  if (SDL_MUSTLOCK(picture)) SDL_UnlockSurface(picture);
  SDL_FreeSurface(picture);
  // Set only once the pixels are complete, so the size and the bitmap agree on each path out.
  width = w;
  height = h;
  return true;
}

bool CSplash::SetTransparentColor(unsigned long color) {
  transparentColor = color;
  MakeTransparent();
  return true;
}

bool CSplash::MakeTransparent() {
  // Colour 0 means no cut-out, so black cannot be the key. Without a window this is no error:
  // RegAndCreateWindow calls again once it has one.
  if (!display || !window || transparentColor == 0 || bitmap.empty()) return true;
  // The key colour is 0x00BBGGRR; the picture holds 0x00RRGGBB.
  const uint32_t key = ((transparentColor & 0xFF) << 16) | (transparentColor & 0xFF00) | ((transparentColor >> 16) & 0xFF);
  // Rounded up to whole bytes: 10 pixels take 2.
  const int bytesPerRow = (width + 7) / 8;
  std::vector<char> bits(static_cast<size_t>(bytesPerRow) * height, 0);
  // A set bit keeps its pixel. The leftmost pixel is the lowest bit, as X bitmap data requires: x
  // = 10 is bit 2 of byte 1.
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      if (bitmap[static_cast<size_t>(y) * width + x] != key) bits[static_cast<size_t>(y) * bytesPerRow + x / 8] |= static_cast<char>(1 << (x & 7));
  Pixmap mask = XCreateBitmapFromData(display, window, bits.data(), static_cast<unsigned>(width), static_cast<unsigned>(height));
  XShapeCombineMask(display, window, ShapeBounding, 0, 0, mask, ShapeSet);
  XFreePixmap(display, mask);
  return true;
}

void CSplash::ShowSplash() {
  // An open window has to go first, as the next call overwrites both handles.
  CloseSplash();
  RegAndCreateWindow();
}

unsigned long CSplash::RegAndCreateWindow() {
  display = XOpenDisplay(nullptr);
  if (!display) return 0;
  const int screen = DefaultScreen(display);
  // X rejects a window of size zero, so without a picture it is 1 x 1.
  const int w = width > 0 ? width : 1, h = height > 0 ? height : 1;
  const int x = SplashOrigin(DisplayWidth(display, screen), width);
  const int y = SplashOrigin(DisplayHeight(display, screen), height);

  XSetWindowAttributes attributes;
  std::memset(&attributes, 0, sizeof attributes);
  // Keeps the window manager from framing or moving the window.
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.event_mask = ExposureMask | StructureNotifyMask;
  window = XCreateWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                         CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask,
                         &attributes);
  if (!window) {
    XCloseDisplay(display);
    display = nullptr;
    return 0;
  }
  XStoreName(display, window, "Banner");
  XClassHint classHint;
  classHint.res_name = const_cast<char*>(className);
  classHint.res_class = const_cast<char*>(className);
  XSetClassHint(display, window, &classHint);
  // Shaped before mapping, so the key colour is never seen on screen.
  MakeTransparent();
  XMapRaised(display, window);
  // Paint once, as soon as the window is on screen.
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == Expose || event.type == MapNotify) break;
  }
  OnPaint();
  // Waits until the server has handled the drawing, as the caller may not read events for a while.
  XSync(display, False);
  return window;
}

int CSplash::DoLoop() {
  // ShowSplash can fail, hence the test of `display` after it. The loop then blocks, repainting on
  // Expose, until the window is destroyed.
  if (!window) ShowSplash();
  if (!display) return 0;
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == Expose) OnPaint();
    if (event.type == DestroyNotify) return 0;
  }
}

bool CSplash::CloseSplash() {
  if (!window) return false;
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  window = 0;
  display = nullptr;
  return true;
}

void CSplash::FreeResources() {
  bitmap.clear();
  bitmap.shrink_to_fit();
  width = height = 0;
}

void CSplash::OnPaint() {
  if (!display || !window || bitmap.empty()) return;
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  const int depth = DefaultDepth(display, screen);
  // Only TrueColor pixels can be composed from the channel masks; on other visuals the black
  // background stays.
  if (visual->c_class != TrueColor || depth < 15) return;
  XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 32, 0);
  if (!image) return;
  // XCreateImage worked out bytes_per_line itself, given 0. The memory must come from malloc
  // because XDestroyImage frees it.
  image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * height));
  if (!image->data) {
    XDestroyImage(image);
    return;
  }
  // Position of the mask's lowest set bit: 0xF800 gives 11. The test of `mask` ends the loop for
  // an empty mask.
  auto shiftOf = [](unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
      mask >>= 1;
      shift++;
    }
    return shift;
  };
  auto bitsOf = [](unsigned long mask) {
    int bits = 0;
    while (mask) {
      bits += mask & 1;
      mask >>= 1;
    }
    return bits;
  };
  const int rs = shiftOf(visual->red_mask), gs = shiftOf(visual->green_mask), bs = shiftOf(visual->blue_mask);
  const int rb = bitsOf(visual->red_mask), gb = bitsOf(visual->green_mask), bb = bitsOf(visual->blue_mask);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      const uint32_t c = bitmap[static_cast<size_t>(y) * width + x];
      // Keeps the top bits of each channel: with 5 bits, 0xFF >> 3 = 31. White on a 5-6-5 display
      // becomes 0xFFFF.
      const unsigned long r = ((c >> 16) & 0xFF) >> (8 - rb), g = ((c >> 8) & 0xFF) >> (8 - gb), b = (c & 0xFF) >> (8 - bb);
      XPutPixel(image, x, y, (r << rs) | (g << gs) | (b << bs));
    }
  GC gc = XCreateGC(display, window, 0, nullptr);
  XPutImage(display, window, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFreeGC(display, gc);
  XDestroyImage(image);
  XFlush(display);
}
