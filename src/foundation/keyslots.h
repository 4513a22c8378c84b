// The four slots of a key set, in the order the bindings and the hold counters keep them.
#pragma once

enum { kLeftKey = 0, kRightKey = 1, kDropKey = 2, kRotateKey = 3 };
constexpr int kKeySlots = 4;
