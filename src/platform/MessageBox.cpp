// The fatal-error box: a plain X11 window with the message and one OK button.
#include "platform/MessageBox.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Cuts the text at each newline because XDrawString does not break lines. Empty pieces are kept:
// "a\n\nb" gives "a", "" and "b". `text` must not be null.
std::vector<std::string> SplitLines(const char* text) {
  std::vector<std::string> lines;
  std::string line;
  for (const char* c = text; *c; c++) {
    if (*c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += *c;
    }
  }
  // The last piece has no newline after it, so it is added here; empty text therefore still gives
  // one empty line.
  lines.push_back(line);
  return lines;
}

}  // namespace

void ShowMessageBox(const char* title, const char* text) {
  // The box's own connection comes first: an X server whose last client leaves
  // starts afresh, and refuses a connection made meanwhile.
  Display* display = XOpenDisplay(nullptr);
  // A game in full screen holds the keyboard and the pointer, and its window
  // covers the box: it gives them up, so that the box can be answered.
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // Tested only after SDL's video is shut down, so the game's window is gone even when no box can
  // be shown.
  if (!display) return;

  const int screen = DefaultScreen(display);
  XFontStruct* font = XLoadQueryFont(display, "fixed");
  const std::vector<std::string> lines = SplitLines(text);

  // The "fixed" font may be missing. The box then assumes 15 pixels a line and 7 a character, and
  // the text is drawn in the graphics context's default font.
  const int lineHeight = font ? font->ascent + font->descent + 2 : 15;
  int textWidth = 200;
  for (const std::string& line : lines) {
    const int w = font ? XTextWidth(font, line.c_str(), static_cast<int>(line.size()))
                       : static_cast<int>(line.size()) * 7;
    if (w > textWidth) textWidth = w;
  }
  const int margin = 16, buttonWidth = 80, buttonHeight = 26;
  const int width = textWidth + 2 * margin;
  // Two lines of 15 pixels give 16 + 30 + 16 + 26 + 16 = 104.
  const int height = margin + lineHeight * static_cast<int>(lines.size()) + margin + buttonHeight + margin;
  const int x = (DisplayWidth(display, screen) - width) / 2;
  const int y = (DisplayHeight(display, screen) - height) / 2;

  const unsigned long white = WhitePixel(display, screen), black = BlackPixel(display, screen);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), 1, black, white);
  XStoreName(display, window, title);
  XSizeHints hints;
  std::memset(&hints, 0, sizeof hints);
  hints.flags = PPosition | PMinSize | PMaxSize;
  hints.x = x;
  hints.y = y;
  // Equal minimum and maximum sizes ask the window manager not to resize the box, whose layout is
  // worked out only once.
  hints.min_width = hints.max_width = width;
  hints.min_height = hints.max_height = height;
  XSetWMNormalHints(display, window, &hints);
  Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  // With this protocol a click on the title bar's close button arrives as a ClientMessage; without
  // it the window manager may cut the whole connection instead.
  XSetWMProtocols(display, window, &deleteWindow, 1);
  XSelectInput(display, window, ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask);
  GC gc = XCreateGC(display, window, 0, nullptr);
  if (font) XSetFont(display, gc, font->fid);
  XMapRaised(display, window);

  // In a box of 232 x 104 the button's corner is at (76, 62). Drawing and the click test share
  // these values.
  const int buttonX = (width - buttonWidth) / 2, buttonY = height - margin - buttonHeight;
  bool done = false, focused = false;
  while (!done) {
    XEvent event;
    XNextEvent(display, &event);
    switch (event.type) {
      case Expose: {
        // Waits for the first Expose because X refuses the focus to a window that is not yet
        // viewable. Later exposures only redraw, without taking the focus again.
        if (!focused) {
          // Return and Escape reach the box wherever the pointer is.
          XSetInputFocus(display, window, RevertToParent, CurrentTime);
          focused = true;
        }
        XSetForeground(display, gc, black);
        // XDrawString takes the baseline, not the top of the text, so the first line starts one
        // ascent below the margin.
        int baseline = margin + (font ? font->ascent : 11);
        for (const std::string& line : lines) {
          XDrawString(display, window, gc, margin, baseline, line.c_str(), static_cast<int>(line.size()));
          baseline += lineHeight;
        }
        XDrawRectangle(display, window, gc, buttonX, buttonY, buttonWidth, buttonHeight);
        const char* ok = "OK";
        const int okWidth = font ? XTextWidth(font, ok, 2) : 14;
        XDrawString(display, window, gc, buttonX + (buttonWidth - okWidth) / 2,
                    buttonY + buttonHeight / 2 + (font ? font->ascent / 2 : 5), ok, 2);
        break;
      }
      case ButtonRelease:
        // Only the place of the release counts, wherever the press began. The right and lower
        // edges are exclusive.
        if (event.xbutton.x >= buttonX && event.xbutton.x < buttonX + buttonWidth && event.xbutton.y >= buttonY &&
            event.xbutton.y < buttonY + buttonHeight)
          done = true;
        break;
      case KeyPress: {
        // Index 0 is the key without modifiers, so Shift does not change the outcome.
        const KeySym key = XLookupKeysym(&event.xkey, 0);
        if (key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space) done = true;
        break;
      }
      case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) done = true;
        break;
      default:
        break;
    }
  }
  XFreeGC(display, gc);
  if (font) XFreeFont(display, font);
  XDestroyWindow(display, window);
  XCloseDisplay(display);
}
