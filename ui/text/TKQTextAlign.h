#pragma once

// Where a line of text sits across its box.
enum class TKQTextAlign
{
    left,
    centre,
    right
};
