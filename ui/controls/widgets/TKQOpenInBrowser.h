#pragma once

#include <juce_core/juce_core.h>

// Opens an http or https URL in the user's browser through xdg-open, started with an argument
// list (no shell) and detached, so neither a slow browser nor a finished child stays attached to
// the host. A URL with any character outside RFC 3986 (quotes, spaces, "$", "`", "\", control
// characters and the like) is refused, so nothing in it can reach a shell further down.
// Returns false when refused or when the launcher could not be started.
bool openInBrowser(const juce::URL& url);
// The check alone.
bool isSafeBrowserUrl(const juce::String& url);
