// The bomb: on landing it clears one colour or blasts its surroundings.
#pragma once

void PlaceGrenade(int p);
