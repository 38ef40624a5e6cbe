/*
 * Wraps the diagnostic text component in a custom item and returns a menu holding just that item.
 * The content is built first, then measured, and then handed over to the item, which owns it from
 * there on.
 */
#include "ui/editor/diagnostics/TKQDiagnostic.h"
#include "ui/editor/diagnostics/TKQDiagnosticTextCaches.h"
#include "ui/editor/menus/TKQMenuIds.h"
#include "ui/render/TKQPopupMenuItems.h"

juce::PopupMenu TKQDiagnostic::getPopupMenu(Info info, std::shared_ptr<juce::TKQCPUUsage> dspUsage,
                                            std::shared_ptr<juce::TKQCPUUsage> gpuUsage, juce::LookAndFeel&,
                                            std::function<void()> onCopy)
{
    // Measured from the text built before the restart, so the size does not depend on the loads.
    auto content = std::make_unique<TKQDiagnosticTextCaches>(std::move(info), dspUsage, gpuUsage, std::move(onCopy));
    // Resets both means, so the loads read "Loading..." until new readings arrive.
    restartLoadMeasurement(dspUsage.get(), gpuUsage.get());

    // Read the size before the move below, which leaves content null.
    const int width = content->getWidth();
    const int height = content->getHeight();
    auto item = std::make_unique<TKQPopupMenu::CustomComponent>(std::move(content));
    item->idealWidth = width;
    item->idealHeight = height;
    item->dismissDelayMs = 850;
    item->startTimer(1000);

    juce::PopupMenu menu;
    menu.addCustomItem(menuItemId(TKQMenuCommand::diagnostics), std::move(item), nullptr, juce::String());
    return menu;
}
