// The start-up splash: a borderless, top-most, centred window showing one picture,
// with every pixel of the key colour cut out of the window's shape.
#pragma once

#include <cstdint>
#include <vector>

struct _XDisplay;

class CSplash {
 public:
  CSplash();
  CSplash(const char* bitmapFile, unsigned long transparentColor);  // colour as 0x00BBGGRR
  virtual ~CSplash();

  void Init();
  bool SetBitmap(const char* file);
  bool SetTransparentColor(unsigned long color);
  bool MakeTransparent();
  void ShowSplash();
  unsigned long RegAndCreateWindow();  // the window, or 0 when none could be made
  int DoLoop();
  bool CloseSplash();
  void FreeResources();
  void OnPaint();

  int Width() const { return width; }
  int Height() const { return height; }
  unsigned long Window() const { return window; }

 private:
  _XDisplay* display = nullptr;
  unsigned long window = 0;
  unsigned long transparentColor = 0;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> bitmap;  // 0x00RRGGBB per pixel, row by row
  const char* className = "SPLASH";
};

// Where the splash goes on a screen of the given size: half the free space on each
// side, rounded down (toward minus infinity when the picture is the larger).
int SplashOrigin(int screenSize, int pictureSize);
