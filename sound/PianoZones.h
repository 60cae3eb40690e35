#pragma once

#include <vector>

namespace vesk
{
struct PianoZone;

// The decoded piano recordings; the first call decodes them (message thread).
const std::vector<PianoZone>& pianoZones();
} // namespace vesk
