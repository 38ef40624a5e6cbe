/*
 * Blinks a text caret from elapsed time: the state follows from the last restart, so shown() can
 * be asked at irregular moments.
 */
#include "ui/controls/widgets/TKQCaretBlink.h"

#include <chrono>
#include <utility>

int64_t TKQCaretBlink::steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

TKQCaretBlink::TKQCaretBlink(Clock clock) : now(std::move(clock)), startMs(now()) {}

void TKQCaretBlink::restart() { startMs = now(); }

bool TKQCaretBlink::shown() const
{
    const int64_t elapsed = now() - startMs;
    // Shown for 0 to 549 ms, hidden for 550 to 1099.
    return elapsed % periodMs < periodMs / 2;
}
