#include "ui/editor/frame/TKQXEventQueue.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

void handOverQueuedXEvents()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return;
    // Read without the display lock, which the render thread holds while it swaps: a stale count only
    // moves the hand-over to the next tick.
    if (QLength(display) == 0)
        return;
    // From the message loop rather than inside the tick: what an event does may delete the editor.
    const int connection = juce::X11Symbols::getInstance()->xConnectionNumber(display);
    juce::MessageManager::callAsync([connection] { juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(connection); });
}
#else
void handOverQueuedXEvents() {}
#endif
