#include "ui/render/XClipboardRead.h"

#include "base/MessageLoopPoll.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
// The hidden window JUCE owns selections with (defined in its X11 window system).
extern ::Window juce_messageWindowHandle;
} // namespace juce

namespace
{
// A round trip on JUCE's own connection: JUCE takes the selection without flushing, so until this
// the server may know no owner and xclip would fail with "target STRING not available".
bool ownedByThisProcess(::Display* display, Atom clipboard)
{
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xGetSelectionOwner(display, clipboard) == juce::juce_messageWindowHandle;
}
} // namespace

juce::String readClipboardAsAnotherClient()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return "<no X display>";
    ::Display* display = windowSystem->getDisplay();
    if (!ownedByThisProcess(display, windowSystem->getAtoms().clipboard))
        return "<this process does not own the clipboard>";

    juce::ChildProcess xclip;
    if (!xclip.start(juce::StringArray { "xclip", "-selection", "clipboard", "-o" }))
        return "<xclip did not start>";
    // JUCE handles X events only when its connection's socket is readable, but any round trip on the
    // message thread (a paint, the check above) may already have moved xclip's request into Xlib's
    // queue; handing JUCE its X callback on every turn serves such a request too.
    const int connection = juce::X11Symbols::getInstance()->xConnectionNumber(display);
    const bool ended = waitUntil([&] {
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(connection);
        return !xclip.isRunning();
    });
    if (!ended)
    {
        xclip.kill();
        return "<xclip did not end>";
    }
    return xclip.readAllProcessOutput();
}
