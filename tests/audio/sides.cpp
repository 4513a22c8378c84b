// audio_sides FILE FROM TO: reads what SDL's disk driver recorded (44100 Hz stereo
// 16-bit) from frame FROM to frame TO and prints the music level (RMS of the middle)
// and how many 10 ms windows held an effect on the left only or on the right only.
// The songs are centred, so whatever differs between the channels is an effect
// panned to one board.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: audio_sides FILE FROM TO\n");
    return 2;
  }
  FILE* f = std::fopen(argv[1], "rb");
  if (!f) {
    std::fprintf(stderr, "audio_sides: cannot read %s\n", argv[1]);
    return 2;
  }
  long from = std::atol(argv[2]), to = std::atol(argv[3]);
  if (from < 0 || to < from) return 2;
  std::fseek(f, from * 4, SEEK_SET);
  const int window = 441;
  std::vector<int16_t> s(2 * window);
  double middle = 0;
  long frames = 0;
  int left = 0, right = 0;
  for (long at = from; at + window <= to; at += window) {
    if (std::fread(s.data(), 4, window, f) != (size_t)window) break;
    double cl = 0, cr = 0, side = 0;
    for (int i = 0; i < window; i++) {
      double l = s[2 * i], r = s[2 * i + 1], d = l - r;
      middle += (l + r) * (l + r) / 4;
      side += d * d;
      cl += d * l;
      cr += d * r;
    }
    frames += window;
    if (std::sqrt(side / window) > 50) (cl + cr > 0 ? left : right)++;
  }
  std::fclose(f);
  std::printf("%.0f %d %d\n", frames ? std::sqrt(middle / frames) : 0.0, left, right);
  return 0;
}
