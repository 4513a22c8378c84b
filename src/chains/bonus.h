// The two bonus pieces: the colour-changing magic candy and the bomb.
#pragma once

void HandleMagic(int p);
void PlaceGrenade(int p);
