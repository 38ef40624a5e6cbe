#pragma once

// Whether one of the window's popup menus is open: the controls and the preset view report it through
// their popup signals, and the window ignores clicks meanwhile. Message thread.
class TKQPopupMenuHandler
{
public:
    virtual ~TKQPopupMenuHandler() = default;

    void setPopupMenuOpen(bool open) { popupMenuOpen = open; }
    bool isPopupMenuOpen() const { return popupMenuOpen; }

private:
    bool popupMenuOpen = false;
};
