/*
 * Does the rectangle arithmetic for placing windows and testing points, in short coordinates.
 */
#include "foundation/MTypes.h"

void UnionMRect(const MRect* a, const MRect* b, MRect* out) {
  // Built aside, so out may be the same rectangle as a or b. An empty rectangle still stretches
  // the union.
  MRect result;
  result.top = min(a->top, b->top);
  result.left = min(a->left, b->left);
  result.bottom = max(a->bottom, b->bottom);
  result.right = max(a->right, b->right);
  *out = result;
}

void OffsetMRect(MRect* r, int h, int v) {
  r->left = static_cast<short>(r->left + h);
  r->right = static_cast<short>(r->right + h);
  r->top = static_cast<short>(r->top + v);
  r->bottom = static_cast<short>(r->bottom + v);
}

bool MPointInMRect(MPoint p, const MRect* r) {
  return p.h >= r->left && p.h < r->right && p.v >= r->top && p.v < r->bottom;
}

short min(short a, short b) { return a < b ? a : b; }
short max(short a, short b) { return a > b ? a : b; }

void PlaceWindowPair(MRect* zero, MRect pair[2], short height, short width, double leftX, double rightX, double y) {
  zero->top = zero->left = 0;
  zero->bottom = height;
  zero->right = width;
  pair[0] = pair[1] = *zero;
  CenterRectOnScreen(&pair[0], leftX, y);
  CenterRectOnScreen(&pair[1], rightX, y);
}

// fx and fy share out the free space: 0 is the left or top edge, 0.5 the middle, 1 the far edge.
void CenterRectOnScreen(MRect* r, double fx, double fy) {
  const int width = r->right - r->left;
  const int height = r->bottom - r->top;
  OffsetMRect(r, -r->left, -r->top);
  short dx = static_cast<short>((kScreenWidth - width) * fx);
  // Rounds the left edge down to a multiple of 4: width 150 at fx 0.5 gives 245, then 244.
  dx = static_cast<short>(dx & ~3);
  const short dy = static_cast<short>((kScreenHeight - height) * fy);
  OffsetMRect(r, dx, dy);
}
