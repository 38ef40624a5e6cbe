#pragma once

#include <cstdint>
#include <functional>

// A text field's caret blink, timed by a clock rather than counted in frames: the caret shows for the first
// half of every period from the last restart (a caret move, an edit, the focus coming back), so a focused
// field needs a redraw only when its caret shows or hides. Message thread.
class TKQCaretBlink
{
public:
    static constexpr int64_t periodMs = 1100;

    // Milliseconds of a clock that never goes back.
    using Clock = std::function<int64_t()>;
    static int64_t steadyMilliseconds();

    explicit TKQCaretBlink(Clock clock = steadyMilliseconds);

    // The caret shows from now, for half a period.
    void restart();
    // Whether the caret shows now.
    bool shown() const;

private:
    Clock now;
    int64_t startMs = 0;
};
