#pragma once

#include <array>
#include <chrono>
#include <cstdint>

// Where the render thread's time goes within a frame, for a meter that asks for it (editor_host's frame
// meter): time inside OpenGL calls kept apart from our own work, and our work by phase. Scopes nest; each
// adds its own time without that of the scopes inside it, so a driver call inside the sketch's drawing
// counts as driver time only. Render thread only. With no meter attached a scope costs a thread-local
// load and a branch; with one it reads the steady clock twice and never allocates.
namespace TKQRenderTiming
{
enum Phase : int
{
    // Inside OpenGL calls: texture uploads and allocations, draws, clears, framebuffer and state binds.
    driver,
    // Meter blocks handed to the sketch's listeners.
    meters,
    // The sketch: pending state, element updates (the scopes' bit counts), drawing into element canvases.
    sketch,
    // The component layers: synchronising from the frame's nodes, painting dirty layers, walking the tree.
    layers,
    // The background layouts painted into their image (only for a new size, scale or content).
    background,
    phaseCount
};

struct FrameTimes
{
    std::array<int64_t, phaseCount> nanoseconds {};
};

struct ThreadState
{
    FrameTimes* sink = nullptr;
    // Time of the scopes that ended inside the innermost open scope.
    int64_t nestedNs = 0;
};

inline thread_local ThreadState threadState;

inline int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Render thread: scopes add to sink until detach().
inline void attach(FrameTimes* sink) { threadState = { sink, 0 }; }
inline void detach() { threadState = {}; }

class Scope
{
public:
    explicit Scope(Phase p)
        : state(threadState.sink != nullptr ? &threadState : nullptr), phase(p)
    {
        if (state == nullptr)
            return;
        outerNestedNs = state->nestedNs;
        state->nestedNs = 0;
        startNs = nowNs();
    }

    ~Scope()
    {
        if (state == nullptr || state->sink == nullptr)
            return;
        const int64_t elapsed = nowNs() - startNs;
        state->sink->nanoseconds[size_t(phase)] += elapsed - state->nestedNs;
        state->nestedNs = outerNestedNs + elapsed;
    }

    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    ThreadState* state;
    Phase phase;
    int64_t outerNestedNs = 0;
    int64_t startNs = 0;
};
}
