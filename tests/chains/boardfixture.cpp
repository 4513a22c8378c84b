#include "boardfixture.h"


#include <cstdlib>
#include <cstring>

#include "board/score.h"
#include "board/settle.h"
#include "board/state.h"
#include "chains/graymonitor.h"
#include "chains/grays.h"
#include "chains/hints.h"
#include "chains/victory.h"
#include "chains/zap.h"
#include "flow/hiscore.h"
#include "flow/level.h"
#include "foundation/gameticks.h"
#include "support/testsupport.h"
#include "video/blitter.h"
#include "video/graphics.h"
#include "video/gworld.h"

void SetBoard(int player, const std::vector<std::string>& rows) {
  std::memset(grid[player], 0, sizeof grid[player]);
  std::memset(suction[player], 0, sizeof suction[player]);
  std::memset(charred[player], 0, sizeof charred[player]);
  std::memset(glow[player], 0, sizeof glow[player]);
  int y = kGridDown - static_cast<int>(rows.size());
  for (const std::string& row : rows) {
    for (int x = 0; x < kGridAcross && x < static_cast<int>(row.size()); x++) {
      char c = row[x];
      if (c >= '1' && c <= '7') grid[player][x][y] = static_cast<signed char>(c - '0');
      if (c == 'g') grid[player][x][y] = kGray;
    }
    y++;
  }
  if (playerSurface[player]) {
    // Paint the board layer and let it through to the screen layer, as a new board is.
    RedrawBoardContents(player);
    MRect whole = {0, 0, 312, 144};
    CleanSpriteArea(player, &whole);
  }
}

std::string BoardText(int player) {
  std::string text;
  for (int y = 0; y < kGridDown; y++) {
    for (int x = 0; x < kGridAcross; x++) {
      int c = grid[player][x][y];
      text += c == kEmpty ? '.' : c == kGray ? 'g' : (c >= 1 && c <= 7) ? static_cast<char>('0' + c) : '#';
    }
    text += '\n';
  }
  return text;
}

void ChainsTest::SetUp() {
  LoadGameResources();
  SetTickCount(10000);
  for (int p = 0; p < 2; p++) {
    SetBoard(p, {});
    std::memset(death[p], 0, sizeof death[p]);
    chain[p] = 1;
    zapIteration[p] = 0;
    zapScoreFrame[p] = 36;
    grenadeFrame[p] = 15;
    score[p] = 0;
    difficulty[p] = 90;
    role[p] = kZapBlobs;
    control[p] = kAIControl;
    magic[p] = grenade[p] = 0;
    halfway[p] = 0;
    std::memset(&potentialCombo[p], 0, sizeof potentialCombo[p]);
    lockGrays[p] = 0;
    character[p] = characterTable[1];
    character[p].hints = 0;
    character[p].zapStyle = 0;
    grayMonitorVisible[p] = true;
    blobTime[p] = GameTickCount();
  }
  InitGrays();
  players = 2;
  level = 1;
}

void ChainsTest::Tick() { AdvanceTicks(1); }

void ChainsTest::Shot(int player, const char* name) {
  const char* folder = std::getenv("QUARVEL_SHOT_DIR");
  if (!folder) return;
  std::string path = std::string(folder) + "/" + name + ".bmp";
  SDL_SaveBMP(playerSpriteSurface[player], path.c_str());
}
