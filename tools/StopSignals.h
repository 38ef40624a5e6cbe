#pragma once

// SIGINT, SIGTERM and SIGHUP end qvn_plugin_host through its normal way out, so the scratch folders
// and a partly written output are removed: the first one only asks to stop, a second one ends the
// process at once (for a plug-in that hangs).

void catchStopSignals();

// The signal that asked to stop, 0 while none did. Safe from any thread.
int stopSignal();
