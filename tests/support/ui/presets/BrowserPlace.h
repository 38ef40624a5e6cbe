#pragma once

#include "ui/presets/TKQPresetComponent.h"
#include "ui/presets/TKQPresetView.h"

#include <ostream>
#include <vector>

// Where the browser is: the view's top in the list, the first row in view with its distance from the
// view's top, the list's height and which sections are open (as the controller records it and as each
// section shows it). Equal places show the same rows at the same places.
struct BrowserPlace
{
    int viewTop = 0;
    unsigned int topRow = 0;
    int topRowOffset = 0;
    int listHeight = 0;
    std::vector<bool> recordedOpen;
    std::vector<bool> shownOpen;

    static BrowserPlace of(TKQPresetView& view, const TKQPresetController& controller)
    {
        BrowserPlace place;
        const auto& list = *view.getPresetList();
        place.viewTop = view.getViewport().getViewArea().getY();
        place.listHeight = list.getHeight();
        bool found = false;
        for (const auto& header : list.getHeaders())
        {
            place.shownOpen.push_back(header->isOpen());
            for (const auto& row : header->getRows())
            {
                const int top = header->getY() + row->getY();
                if (!found && row->isVisible() && top + row->getHeight() > place.viewTop)
                {
                    found = true;
                    place.topRow = row->getListIndex();
                    place.topRowOffset = top - place.viewTop;
                }
            }
        }
        for (const auto& section : controller.sections)
            place.recordedOpen.push_back(section.expanded);
        return place;
    }

    // The ticks' work near the view, done at once: true when it ended within the bound.
    static bool settle(TKQPresetComponent& list)
    {
        for (int tick = 0; tick < 1000; ++tick)
            if (!list.layOutMoreRows(TKQPresetComponent::rowsLaidOutPerTick) && list.rowsNearViewLaidOut())
                return true;
        return false;
    }

    bool operator==(const BrowserPlace&) const = default;

    friend std::ostream& operator<<(std::ostream& out, const BrowserPlace& place)
    {
        out << "view top " << place.viewTop << ", row " << place.topRow << " at " << place.topRowOffset << ", list height "
            << place.listHeight << ", open:";
        for (size_t i = 0; i < place.shownOpen.size(); ++i)
            out << ' ' << (place.shownOpen[i] ? 1 : 0) << '/' << (i < place.recordedOpen.size() && place.recordedOpen[i] ? 1 : 0);
        return out;
    }
};
