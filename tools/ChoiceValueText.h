#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How both tools read a choice parameter's value from the command line, so one value works in
// either: the label as the plug-in shows it, in any case; a bit depth also without its " Bit"
// ("16" for "16 Bit"); or the choice's index from 0, written #2. A bare number is a bit depth's
// word length, never its index ("4" is no bit depth, where index 4 is "24 Bit"); for a choice
// without bit depths it is the index, as #N is.

// The index of the choice text names among labels; nullopt when it names none.
std::optional<std::size_t> choiceNamed(const std::vector<std::string>& labels, std::string_view text);

// What a user may write, for the message after a value that names none:
// "8 Bit | 12 Bit | Pass Thru (any case), or an index from #0 to #2".
std::string allowedChoices(const std::vector<std::string>& labels);

// "16" for "16 Bit": the shortest form a bit depth takes.
std::string withoutBitSuffix(const std::string& label);
