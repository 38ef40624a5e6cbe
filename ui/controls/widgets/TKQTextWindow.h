#pragma once

// The stretch of a single-line text that its field lays out: code points around the caret, enough to
// fill any field, so a caret move or an edit costs the same in a megabyte as in a word. The window
// stays put while the caret is more than `margin` code points inside it (or its end is the text's),
// so the text does not shift under the caret while typing. Message thread.
struct TKQTextWindow
{
    // At most this many code points are laid out; at about 19 points for the widest glyphs they stay
    // within the field's unwrapped layout width.
    static constexpr int length = 512;
    // Code points kept laid out beyond the caret: a field shows fewer at any glyph wider than 1.5 points.
    static constexpr int margin = 128;

    // The window centred on caret, within a text of textLength code points.
    static TKQTextWindow around(int caret, int textLength);

    // Whether this window, ended anew for a text of textLength code points, still has the caret well
    // inside it.
    bool keeps(int caret, int textLength) const;
    // This window's start with its end moved for a text of textLength code points.
    TKQTextWindow endedFor(int textLength) const;
    int size() const { return end - start; }
    bool contains(int position) const { return position >= start && position <= end; }

    int start = 0;
    int end = 0;
};
