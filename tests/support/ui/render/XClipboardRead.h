#pragma once

#include <juce_core/juce_core.h>

// What another X client (xclip) reads from the CLIPBOARD selection this process has just taken with a
// copy, or why it read nothing ("<...>"). Runs on the message thread and serves JUCE's X events while
// xclip waits for this process's answer; bounded to ten seconds.
juce::String readClipboardAsAnotherClient();
