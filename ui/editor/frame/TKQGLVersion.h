#pragma once

// The OpenGL version a context reports: the text of GL_VERSION up to the first blank, read as a
// decimal number ("4.5 (Core Profile) Mesa 22.3.6" is 4.5). The editor's frame needs 3.2 or later.
// A null text (no context) reads as 0.
double glVersionNumber(const char* versionText);

bool glVersionSupportsEditor(const char* versionText);
