#pragma once

// HeapObject, the base of firmware classes that live in the device heap, is declared with the
// heap itself.
#include "foundation/DeviceHeap.h"
