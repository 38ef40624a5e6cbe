#pragma once

#include <cstdint>

// Scope guard for flush-to-zero and denormals-are-zero on the calling thread. Sets both
// when either is clear, and on leaving restores the whole control word as it was (rounding
// and exception masks included). Writes nothing when both were already set.
// Destroy it on the thread that created it.
class vQVN_dazftzSentry
{
public:
    vQVN_dazftzSentry();
    ~vQVN_dazftzSentry();

    vQVN_dazftzSentry(const vQVN_dazftzSentry&) = delete;
    vQVN_dazftzSentry& operator=(const vQVN_dazftzSentry&) = delete;

private:
    std::int64_t savedCSR;
    std::int64_t newCSR;
};
