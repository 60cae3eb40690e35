#include "sound/PianoZones.h"

namespace vesk
{
// Placeholder until the sampled piano lands.
struct PianoZone
{
};

const std::vector<PianoZone>& pianoZones()
{
    static const std::vector<PianoZone> zones;
    return zones;
}
} // namespace vesk
