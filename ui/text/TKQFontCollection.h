#pragma once

#include "ui/sk/textlayout/FontCollection.h"

// The process-wide font collection of every paragraph: the font kinds under their family names
// (kinds 10 and 12 are not registered and resolve through the system's fonts), then the system's
// fonts. Created on first use, kept until exit. Any thread.
sk_sp<skia::textlayout::FontCollection> sharedFontCollection();
