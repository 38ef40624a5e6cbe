/*
 * Makes writes beyond the file-size limit return an error, process-wide.
 */
#include "FileSizeLimit.h"

#include <csignal>

void letWritesPastTheFileSizeLimitFail()
{
    std::signal(SIGXFSZ, SIG_IGN);
}
