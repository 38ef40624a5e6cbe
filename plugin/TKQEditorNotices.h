#pragma once

namespace juce
{
// What the processor tells an open editor. The editor implements it; the processor's notices hold
// copies of their data and call it on the thread that drains their ring: the render thread for
// the render ring, the editor's timer on the message thread for the timer ring.
class TKQEditorNotices
{
public:
    virtual ~TKQEditorNotices() = default;

    // Render thread: the host's transport started or stopped.
    virtual void transportChanged(bool isPlaying) = 0;
    // Render thread: the host's musical position (quarter notes) and tempo (beats per minute).
    virtual void hostPositionChanged(double quarterNotes, double tempo) = 0;
    // Render thread: the host reset the processor.
    virtual void processorReset() = 0;
    // Message thread: the host's tempo (beats per minute) of a processed block.
    virtual void hostTempoChanged(double tempo) = 0;
};
} // namespace juce
