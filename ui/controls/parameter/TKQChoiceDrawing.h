#pragma once

// The artwork of one choice of a parameter ("param-string-translations"), for a language and theme:
// what choice controls show in place of the choice's name. Any thread: the drawing document is read
// through its atomic load.

#include "ui/drawing/TKDrawingJSON.h"
#include "ui/drawing/TKDrawingLayer.h"

#include <cstdint>

// language: a language index (a missing translation falls back to English); theme: 1 dark, else
// light. An empty layer when the drawing has nothing for the choice.
TKDrawingLayer choiceDrawing(TKDrawingJSON& drawing, uint32_t parameterIndex, int32_t value, int32_t language,
                             int32_t theme);
