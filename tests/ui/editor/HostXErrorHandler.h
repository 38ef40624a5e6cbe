#pragma once

// An X error handler like a plug-in host's, which ignores errors, for tests of windows a plug-in opens.
void installHostXErrorHandler();
void removeHostXErrorHandler();
