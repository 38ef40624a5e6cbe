#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// How qvn_plugin_host finds the parameter a --set names: as written, or else in any letter case
// ("bit depth" for "Bit Depth"), as the values are taken.

// The indices among names of the parameters name stands for: those named exactly so, else those
// whose names differ from it in letter case only. One index is a match, none no parameter, and
// more than one a name to write as one of them.
std::vector<std::size_t> parametersNamed(const std::vector<std::string>& names, std::string_view name);

// The names at the indices, for the message after an ambiguous name: "Gain | GAIN".
std::string candidateNames(const std::vector<std::string>& names, const std::vector<std::size_t>& indices);
