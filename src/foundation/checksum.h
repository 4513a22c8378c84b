// The CRC-32 of zip and PNG files, for the game's own files and the pictures it reads.
#pragma once

#include <cstddef>
#include <cstdint>

// The CRC-32 (polynomial 0xEDB88320, reflected) of `size` bytes.
uint32_t Crc32(const unsigned char* bytes, size_t size);
