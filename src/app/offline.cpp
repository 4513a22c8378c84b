// The page's stand-in for online matches: a browser's page has no way to the other
// player's machine over UDP, so "2 Players" is the same keyboard and there is no
// match to host, join or play.
#include "app/online.h"
#include "app/onlinemenu.h"

bool onlineMatch = false;
bool onlineRealTime = true;
uint8_t (*onlineInputHook)(uint32_t tick) = nullptr;
void (*onlineTickHook)(uint32_t tick, uint64_t digest) = nullptr;
void (*onlineListeningHook)(uint16_t port) = nullptr;
void (*onlineShownHook)(uint32_t tick) = nullptr;
uint64_t onlineTicksWaited = 0;
bool onlineQuickEnd = false;
uint64_t onlineFramesPlayed = 0;

bool HostOnlineGame(uint16_t port) { return false; }
bool JoinOnlineGame(const char* address) { return false; }
void RunOnlineTurn() {}
void LeaveOnlineGame() {}
uint64_t MatchDigest() { return 0; }
int LocalBoard() { return 0; }
int OnlineLead() { return 0; }
int ReadOnlineCommandLine(int argc, char* argv[], uint16_t* port, char* address, int addressSize) { return 0; }

int ChooseTwoPlayerGame() { return 0; }  // the same keyboard
void ShowOnlinePanel(const char* title, const char* const* lines, int count, int lit, bool pointer,
                     const char* note, MRect* lineRects) {}
