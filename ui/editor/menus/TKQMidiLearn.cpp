/*
 * Lists and removes MIDI mappings and draws the frame shown while learning is armed.
 * buildMidiLearnMenu labels its entries with midiMappingText and reports removals through the
 * clear callback, while its learn item carries a command id for the dispatcher. The overlay and
 * its painter share a scaffold, from which the painter reads the current size.
 */
#include "ui/editor/menus/TKQMidiLearn.h"

#include "product/ProductParamDefinitions.h"
#include "ui/editor/menus/TKQMenuIds.h"
#include "ui/sk/SkCanvas.h"
#include "ui/sk/SkMaskFilter.h"
#include "ui/sk/SkPaint.h"

juce::String midiMappingText(TKQMidiMapKey key, uint32_t parameterIndex)
{
    juce::String text;
    switch (key.first)
    {
    case juce::pitchBendMessage:
        text = "Pitch Bend";
        break;
    case juce::controllerMessage:
        text = "CC #" + juce::String(key.second);
        break;
    case juce::noteMessage:
        text = "Note " + juce::MidiMessage::getMidiNoteName(key.second, false, true, 4);
        // Note 61 becomes "Db4": flats are chosen, and 61 / 12 = 5 is lowered by one because
        // middle C's octave is given as 4.
        break;
    default:
        break;
    }
    // An index beyond the definitions gives an empty name, so the text ends after the colon.
    const char* name = parameterIndex < paramDefinitions.size() ? paramDefinitions[parameterIndex].name : "";
    return text + ": " + juce::String::fromUTF8(name);
}

juce::PopupMenu buildMidiLearnMenu(const juce::TKQMidiMap& map, bool learning,
                                   const std::function<void(std::vector<TKQMidiMapKey>)>& clear)
{
    juce::PopupMenu menu;
    juce::PopupMenu mapped;
    std::vector<TKQMidiMapKey> allKeys;
    for (const auto& [key, parameterIndex] : map)
    {
        // The item runs after this function has returned, so it holds copies of the callback and
        // the key.
        mapped.addItem(midiMappingText(key, parameterIndex), true, true, [clear, key = key] { clear({ key }); });
        allKeys.push_back(key);
    }
    // Clears the keys listed when the menu was built; a mapping added since then stays.
    if (!map.empty())
        menu.addItem("Clear All", true, false, [clear, allKeys] { clear(allKeys); });
    // Enabled also when empty, where JUCE's addSubMenu would disable it.
    juce::PopupMenu::Item list("Mapped (" + juce::String(static_cast<int>(map.size())) + ") ");
    list.subMenu = std::make_unique<juce::PopupMenu>(std::move(mapped));
    list.isEnabled = true;
    menu.addItem(std::move(list));
    menu.addSeparator();
    menu.addItem(menuItemId(TKQMenuCommand::midiLearn), juce::String::fromUTF8("MIDI Learn\xe2\x80\xa6"), true, learning);
    return menu;
}

juce::TKQMidiMap removeMidiMappings(juce::TKQAudioProcessor& processor, const std::vector<TKQMidiMapKey>& keys)
{
    juce::TKQMidiMap map = processor.pluginState.getMidiMap();
    // Erasing a key that is no longer mapped does nothing, so an outdated menu does no harm.
    for (const auto& key : keys)
        map.erase(key);
    processor.midiMapUpdated(map);
    return map;
}

TKQMidiLearnOverlay::TKQMidiLearnOverlay()
{
    // The frame covers the editor, so clicks must pass through to what lies beneath.
    setInterceptsMouseClicks(false, false);
    auto painter = std::make_shared<Painter>();
    painter->scaffold = scaffold.get();
    setPainter(painter);
}

void TKQMidiLearnOverlay::Painter::paint(SkCanvas* canvas)
{
    if (scaffold == nullptr)
        return;
    SkPaint paint;
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setStrokeWidth(4.0f);
    paint.setColor(glowColour);
    paint.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma(10.0f), true));
    // The stroke is centred on the edge: 2 of its 4 units fall inside, and the blur spreads them
    // inwards.
    canvas->drawRect(SkRect::MakeXYWH(0.0f, 0.0f, static_cast<float>(scaffold->bounds.getWidth()),
                                      static_cast<float>(scaffold->bounds.getHeight())),
                     paint);
}
