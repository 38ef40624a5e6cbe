#pragma once

#include <atomic>

// Base of every object holding an OpenGL name. Owners that drop an object possibly still in use mark it
// (any thread); the render context releases marked objects at the end of a frame, on the render thread.
// Destructors never call OpenGL; only release does.
class TKQGPUReleasable
{
public:
    virtual ~TKQGPUReleasable() = default;
    // Render thread: deletes the OpenGL name and sets it to 0.
    virtual void release() = 0;

    void markForRelease() { markedForRelease.exchange(true); }
    bool isMarkedForRelease() const { return markedForRelease.load(); }

    std::atomic<bool> markedForRelease { false };
};
