// The shared game state declared in main.h: the boards, the per-player arrays and
// the loop's flags. Kept apart from the loop itself so that any module (and any
// test) can use the state without pulling in the whole program.
#include "foundation/main.h"

signed char grid[2][kGridAcross][kGridDown];
signed char suction[2][kGridAcross][kGridDown];
signed char charred[2][kGridAcross][kGridDown];
signed char glow[2][kGridAcross][kGridDown];

signed char colorA[2], colorB[2];
signed char blobX[2], blobY[2], blobR[2];
signed char halfway[2], blobSpin[2];
signed char speed[2], dropping[2];
signed char magic[2], grenade[2];
signed char anim[2];
signed char role[2];
signed char control[2];
signed char nextA[2], nextB[2], nextM[2], nextG[2];
int blobTime[2];
int animTime[2];
int chain[2];

MRect playerWindowRect[2];
bool playerWindowVisible[2] = {true, true};

char QuarvelResources[kPathBufferSize];
char PreferenceResource[kPathBufferSize];
SDL_Surface* frontSurface = nullptr;
bool finished = false;
bool showStartMenu = true;
bool pauseKey = false;
bool needsRefresh = false;
void (*DoFullRepaint)() = NoPaint;
int backgroundID = -1;

void NoPaint() {}
void NeedRefresh() { needsRefresh = true; }
