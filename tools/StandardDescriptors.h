#pragma once

// A tool started with standard input, output or error closed (prog >&-) would hand that number to
// the next file it opens: its input file would then be what "-" and /dev/stdout write to. Each of
// descriptors 0-2 that is closed is opened on /dev/null, first thing in main.
void openClosedStandardDescriptors();
