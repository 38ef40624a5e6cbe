#pragma once

// Moves the X pointer of the display in $DISPLAY to a point of the screen, as a user's hand would, and
// returns once the server has done it; false without a display.
bool movePointerTo(int screenX, int screenY);
