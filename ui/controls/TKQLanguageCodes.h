#pragma once

// The code of an interface language index as the drawings and translated texts are keyed: 0 "en",
// 1 "ko", 2 "ja", 3 "pt", 4 "fr", 5 "it", 6 "es", 7 "ar", 8 "zh-Hans", 9 "zh-Hant", 10 "zxx", 11 "he",
// 12 "none"; any other index gives the empty code.
const char* languageCodeFor(int languageIndex);
