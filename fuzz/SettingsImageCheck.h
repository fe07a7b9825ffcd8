#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace r50::fuzz {

// Feeds one flash image to the settings store's load, as a start of the unit would, and checks
// what came of it. `bytes` are the flash file (the first 32768 of them; a shorter input is a short
// file). The image is loaded twice: as it is, and with both banks' checksums made to fit, so that
// arbitrary bytes reach the parser behind the checksum.
//
// Checks: the loaded store fits a bank; a load that finds no valid bank leaves the store empty;
// what loads writes back into an image that loads again to the very same store (nothing partial
// or half-understood is kept); and every block of the device heap taken by the store is given
// back when it goes. Returns null when all holds, otherwise what
// went wrong.
const char* checkSettingsImage(const std::uint8_t* bytes, std::size_t size);

// A flash holding a realistic saved store, as a starting point for mutations.
std::vector<std::uint8_t> realisticFlash();

// Makes both banks' checksum words fit their contents.
void fixChecksums(std::vector<std::uint8_t>& flash);

}  // namespace r50::fuzz
