#pragma once

// The part of the product definition that the DSP units read: the DSP parameter
// table, the bus-layout map and the snapping functions. Every unit that includes
// it owns a read-only copy of the constants, complete before any instance exists.

#include "product/ParameterIndex.h"
#include "product/ParameterSnapping.h"
#include "product/QVNParamSpec.h"

#include <array>
#include <map>
#include <utility>
#include <vector>

// Parameter index order: power, bit depth, dither amount, auto blanking, noise shaping.
// Every value snaps to a whole number inside its range, in every granularity mode.
const std::array<QVNParamSpec, QVNParameter::count> paramSpecs { {
    { 0, 0.0f, 1.0f, 1.0f, { 1, 1 }, { 1, 1 }, { 1, 1 }, false, false, false, -1.0f, "power", false, false, false },
    { 1, 0.0f, 6.0f, 6.0f, { 1, 1 }, { 1, 1 }, { 1, 1 }, false, false, false, -1.0f, "bd", false, false, false },
    { 2, 0.0f, 3.0f, 2.0f, { 1, 1 }, { 1, 1 }, { 1, 1 }, false, false, false, -1.0f, "da", false, false, false },
    { 3, 0.0f, 1.0f, 1.0f, { 1, 1 }, { 1, 1 }, { 1, 1 }, false, false, false, -1.0f, "ab", false, false, false },
    { 4, 0.0f, 4.0f, 0.0f, { 1, 1 }, { 1, 1 }, { 1, 1 }, false, false, false, -1.0f, "ns", false, false, false },
} };

// Bus-layout code (as the processor converts channel sets) to channel count.
const std::map<int, int> channelsForLayout {
    { -1, -1 }, // no layout
    { 0, 1 },   // mono
    { 1, 2 },   // stereo
    { 2, 3 },   // LCR
    { 3, 4 },   // LCRS
    { 4, 4 },   // quadraphonic
    { 5, 5 },   // 5.0
    { 6, 6 },   // 5.1
    { 7, 8 },   // 5.1.2
    { 8, 10 },  // 5.1.4
    { 9, 6 },   // 6.0
    { 10, 7 },  // 6.1
    { 11, 7 },  // 7.0
    { 12, 7 },  // 7.0 SDDS
    { 13, 9 },  // 7.0.2
    { 14, 11 }, // 7.0.4
    { 15, 13 }, // 7.0.6
    { 16, 8 },  // 7.1
    { 17, 8 },  // 7.1 SDDS
    { 18, 10 }, // 7.1.2
    { 19, 12 }, // 7.1.4
    { 20, 14 }, // 7.1.6
    { 21, 13 }, // 9.0.4
    { 22, 15 }, // 9.0.6
    { 23, 14 }, // 9.1.4
    { 24, 16 }, // 9.1.6
};

// The bus configurations the product accepts, as (input, output) layout codes, in order:
// mono to mono and stereo to stereo.
const std::vector<std::pair<int, int>> supportedBusConfigurations { { 0, 0 }, { 1, 1 } };

// Checked look-up: an unknown code throws std::out_of_range "map::at:  key not found".
int channelCountForLayout(int layoutCode);
