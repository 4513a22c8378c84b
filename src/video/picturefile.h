// Whether a picture file is whole, read from its bytes before any decoder sees
// them: a PNG's chunks each there and each matching its check sum, up to its end
// chunk; a JPEG's segments up to its end marker; a BMP's rows all there. Left to
// itself, a decoder draws what it has of a cut file, or refuses a damaged one
// without a word about which file it was.
//
// A JPEG or a BMP carries no check sum: a byte changed inside their pixels is seen
// only when it breaks their structure. The game's own pictures are all PNG files.
#pragma once

#include <cstddef>
#include <string>

// Empty when the bytes hold a whole PNG, JPEG or BMP picture; otherwise what is wrong
// with them, in words a player can pass on ("the file ends inside its IDAT chunk").
std::string FindPictureDamage(const unsigned char* bytes, size_t size);
