#pragma once

// The texts of the software update screen (SoftwareUpdateStrings.cpp): its title, the notice,
// the progress bar's caption and the two reasons a loading fails. Rows in the fixed language order
// (English, French, German, Spanish, Italian, Danish, Swedish, Russian, Czech, Dutch, Finnish).

#include "graphics/LocalizedText.h"

namespace r50::strings {

extern const LocalizedText kSoftwareUpdate;
// "A software update is in progress...", the notice above the bar.
extern const LocalizedText kUpdateInProgress;
extern const LocalizedText kUpdateProgress;
// "CRC Failed": the data did not pass their check.
extern const LocalizedText kUpdateCrcFailed;
// "Wrong product": the image is for another product; its pair and this unit's follow in brackets.
extern const LocalizedText kUpdateWrongProduct;

}  // namespace r50::strings
