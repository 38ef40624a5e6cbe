#pragma once

// A shell's file-size limit (ulimit -f) would end either tool by SIGXFSZ part-way through its output,
// without a word and with its temporary left behind. With the signal ignored, the write past the
// limit fails with EFBIG instead: the writer removes its temporary and the tool says why.
void letWritesPastTheFileSizeLimitFail();
