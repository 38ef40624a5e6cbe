#pragma once

#include <string>
#include <string_view>

// The bytes with every ill-formed UTF-8 sequence replaced by U+FFFD, one for each maximal part of
// a sequence that could have begun a character (as Unicode recommends and browsers do); valid text
// comes back unchanged. Text typed or pasted into the editor may hold such bytes, and no JSON
// writer takes them. Any thread.
std::string withReplacementCharacters(std::string_view bytes);
