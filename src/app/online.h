// Online matches: two games, one on each machine, each running both boards on the
// game clock while only the players' key states travel. The host's random seed
// starts both the same. Each side plays its own keys a tick after they are pressed
// and guesses the other's (the last ones held on); when the other's keys come and
// differ, the ticks since are played again (app/rollback.h). Each side's clock
// stands still while it is too far ahead of the other's keys, and the side that runs
// ahead lets a tick go by now and then. Each player steers the left board on its own
// screen: the joiner's view shows the two boards the other way round.
#pragma once

#include <cstdint>

extern bool onlineMatch;     // a match is being played (the loop gives its turn to it)
extern bool onlineRealTime;  // the clock paces the ticks; off, they run as fast as inputs come (tests)
// Tests steer the local player with these instead of the keyboard, and watch every tick.
extern uint8_t (*onlineInputHook)(uint32_t tick);
// The tick hook is told each tick once it is confirmed (both players' keys of it known),
// with its digest; the shown hook each tick as it is first played and shown.
extern void (*onlineTickHook)(uint32_t tick, uint64_t digest);
extern void (*onlineShownHook)(uint32_t tick);
// Told the port a host listens on once it is open (tests host on one the system picks).
extern void (*onlineListeningHook)(uint16_t port);
// Told the code of a room made on the match server once it is known (tests join it).
extern void (*onlineRoomHook)(const char* code);
// Between matches, tests answer for the player whether to play another (true) or
// go back to the menu.
extern bool (*onlineAgainHook)();
// Set before the match ends and its message shows (tests skip the wait with it).
extern bool onlineQuickEnd;
extern uint64_t onlineFramesPlayed;  // frames run for the ticks of matches, played again or not
extern uint64_t onlineTicksWaited;   // ticks this side let go by, running ahead of the other
// How many ticks this side runs ahead of the other (negative: behind), the least of
// its recent estimates.
int OnlineLead();

// Hosts on `port` (0: one the system picks): shows the address to give the other player and waits for it
// (Escape gives up). True when the match has begun.
bool HostOnlineGame(uint16_t port);
// Joins the game at host:port ("host" or "host:port"). True when the match has begun.
bool JoinOnlineGame(const char* address);
// The match server of "Play online", as the player gave it ("host:port" or a link):
// the one --server names for this run, else the player's choice kept in the
// configuration folder (Online.ini), else the one ./play --server runs here.
extern char onlineServer[256];
// The page plays online through rooms alone, on the server it came from: no hosting or
// joining by address, and no other server to choose.
extern bool onlineRoomsAlone;
// Reads the player's kept choice, once, unless --server named one.
void KnowOnlineServer();
// The port "Host a game" listens on: the one Online.ini names ("port: NUMBER"), else
// the game's own (kNetDefaultPort).
uint16_t OnlineHostPort();
// Takes a new address of the match server and keeps it as the player's choice;
// false (and says why) when it cannot be read.
bool SetOnlineServer(const char* address);
// Makes a room on the match server: shows its code and its link and waits for the
// other player (Escape gives up). True when the match has begun.
bool MakeOnlineRoom();
// Joins the room of `code` on the match server. True when the match has begun.
bool JoinOnlineRoom(const char* code);
// The loop's turn during a match: the network, the pause path and the ticks due.
void RunOnlineTurn();
// Ends the match from this side (the other player is told) and goes back to the menu.
void LeaveOnlineGame();
// Ends the match being played, as "End Game" does: the other player is told, and both
// may play another on the same connection (the player, or onlineAgainHook, chooses).
void EndOnlineMatch();
// A digest of everything both games must agree on: the match's bytes (the boards,
// the falling pairs, the state machines, the scores, the grays, the random source)
// and whether the game ended.
uint64_t MatchDigest();
// The board a side steers: the host the left one (0), the joiner the right one (1).
int LocalBoard();

// The notices at the foot of the screen during a match: a text is broken into the
// lines that fit the notice box (at most kNoticeLines, each NoticeLineWidth() pixels
// of the small font at most). Returns the number of lines.
constexpr int kNoticeLines = 8, kNoticeLineLength = 160;
int BreakNoticeIntoLines(const char* text, char lines[][kNoticeLineLength]);
int NoticeLineWidth();

// Reads --host [PORT], --join HOST[:PORT], --room CODE (into `address`) and --server
// URL (the match server of "Play online"); returns 1 to host, 2 to join, 3 to join a
// room of the match server, 0 for none, -1 for a malformed command line (with a
// message on standard error).
int ReadOnlineCommandLine(int argc, char* argv[], uint16_t* port, char* address, int addressSize);
