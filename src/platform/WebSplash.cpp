// The splash in the browser: the page's loading screen shows the splash picture
// while the data downloads, so the game opens no window of its own for it.
#include "platform/Splash.h"

int SplashOrigin(int screenSize, int pictureSize) { return (screenSize - pictureSize) >> 1; }

CSplash::CSplash() { Init(); }
CSplash::CSplash(const char* bitmapFile, unsigned long color) {
  Init();
  SetBitmap(bitmapFile);
  SetTransparentColor(color);
}
CSplash::~CSplash() { FreeResources(); }

void CSplash::Init() {
  display = nullptr;
  window = 0;
  transparentColor = 0;
  bitmap.clear();
  width = height = 0;
}

bool CSplash::SetBitmap(const char* file) { return file != nullptr; }
bool CSplash::SetTransparentColor(unsigned long color) {
  transparentColor = color;
  return true;
}
bool CSplash::MakeTransparent() { return true; }
void CSplash::ShowSplash() {}
unsigned long CSplash::RegAndCreateWindow() { return 0; }
int CSplash::DoLoop() { return 0; }
bool CSplash::CloseSplash() { return true; }
void CSplash::FreeResources() { bitmap.clear(); }
void CSplash::OnPaint() {}
