/*
 * Runs a panel of buttons that mirror and set parameter values. The constructor makes one button
 * per record, with the record's position as its id, so buttons, buttonRecords and rememberedValues
 * share one index. A click goes through buttonClicked, which turns the state into a plain value
 * and emits it normalised; a change from elsewhere comes in through parameterChanged, which picks
 * the state and refreshes the stored value. setLanguage replaces the drawings of all states.
 */
#include "ui/controls/kinds/TKQHUDControl.h"

#include "ui/drawing/TKDrawingLayer.h"
#include "ui/sk/SkMaskFilter.h"
#include "ui/sk/SkPaint.h"
#include "ui/sk/SkRRect.h"

#include "product/ParameterSnapping.h"
#include "product/ProductParamDefinitions.h"
#include "product/TKQLanguage.h"

#include <cmath>
#include <string>

namespace
{
// Plain to normalised by the product's maxima (every range starts at 0); any other parameter gives 0.
float normalised(unsigned int index, float plain)
{
    // With a maximum of 4, plain 1 becomes 0.25. The bounds test comes first because
    // paramDefinition is looked up by this index.
    return index < QVNParameter::count ? plain / paramDefinition(index).maxValue : 0.0f;
}

float plainValue(unsigned int index, float normalisedValue)
{
    return index < QVNParameter::count ? normalisedValue * paramDefinition(index).maxValue : 0.0f;
}

juce::String fromLatin1(const char* text)
{
    juce::String result;
    // Each byte is its own code point in Latin-1. The cast to unsigned char keeps bytes above 0x7f
    // from turning negative where char is signed: 0xb0 becomes U+00B0. A null text gives an empty
    // string.
    for (const char* c = text; c != nullptr && *c != '\0'; ++c)
        result += juce::String::charToString(static_cast<juce::juce_wchar>(static_cast<unsigned char>(*c)));
    return result;
}
} // namespace

void TKQHUDControl::Painter::paint(SkCanvas* canvas)
{
    // Without a scaffold the size is zero, so the shapes below are empty.
    const float w = scaffold != nullptr ? static_cast<float>(scaffold->bounds.getWidth()) : 0.0f;
    const float h = scaffold != nullptr ? static_cast<float>(scaffold->bounds.getHeight()) : 0.0f;
    const SkRRect shape = SkRRect::MakeRectXY(SkRect::MakeXYWH(0, 0, w, h), 2.0f, 2.0f);
    // save and restore bracket the clip, so it does not carry over to whatever is drawn on this
    // canvas next.
    canvas->save();
    canvas->clipRRect(shape, true);

    SkPaint fill;
    // Colours are ARGB: 0x0d is an alpha of 13 in 255, about 5 percent black, and the edge's 0x2b
    // is about 17 percent.
    fill.setColor(0x0d000000);
    canvas->drawRect(SkRect::MakeXYWH(0, 0, w, h), fill);

    // The clip leaves only the inner half of the blurred edge.
    SkPaint edge;
    edge.setAntiAlias(true);
    edge.setStyle(SkPaint::kStroke_Style);
    edge.setStrokeWidth(1.0f);
    edge.setColor(0x2b000000);
    edge.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma(1.0f), true));
    canvas->drawRRect(shape, edge);
    canvas->restore();
}

// rememberedValues takes its size from buttonRecords, so buttonRecords must stay declared before
// it in the class; members are initialised in declaration order.
TKQHUDControl::TKQHUDControl(const TKHUDSpec& hud)
    : painter(std::make_shared<Painter>()), buttonRecords(hud.buttons), hudBounds(hud.bounds), rememberedValues(buttonRecords.size(), 0.0f),
      drawing(TKDrawingJSON::getShared())
{
    for (size_t i = 0; i < buttonRecords.size(); ++i)
    {
        const TKHUDButtonSpec& entry = buttonRecords[i];
        auto button = std::make_unique<TKQTextButton>(static_cast<unsigned int>(i), static_cast<unsigned int>(entry.states.size()));
        button->painterData().shape = TKQTextButton::RoundedRect;
        button->publishData();
        button->painterData().dropShadow = true;
        button->publishData();
        button->scaffold->setColour(TKQTextButton::fillOnColourId, 0x00000000);
        button->scaffold->setColour(TKQTextButton::outlineOnColourId, 0x00000000);
        // Record positions use the same origin as the panel's, so the panel's corner is
        // subtracted. Both are truncated first to match the panel's own truncated bounds: 10.2 and
        // 4.9 give 10 - 4 = 6, where truncating the difference would give 5.
        button->setBounds(static_cast<int>(entry.x) - static_cast<int>(hudBounds.x),
                          static_cast<int>(entry.y) - static_cast<int>(hudBounds.y), static_cast<int>(entry.width),
                          static_cast<int>(entry.height));
        addAndMakeVisible(*button);
        buttons.push_back(std::move(button));
        // Starting from the value of state 0 means that nothing else is remembered yet;
        // buttonClicked tests for exactly this value.
        if (entry.remembersValue && !entry.states.empty())
            rememberedValues[i] = entry.states[0].value;
    }
    for (const auto& button : buttons)
        button->clicked.connect(&TKQHUDControl::buttonClicked, this);

    // The painter takes its size from this pointer, so it is set before the painter is installed.
    painter->scaffold = scaffold.get();
    setPainter(painter);
}

TKQHUDControl::~TKQHUDControl() = default;

bool TKQHUDControl::updateAnimations(bool force)
{
    for (const auto& button : buttons)
        button->updateAnimations(force);
    return false;
}

void TKQHUDControl::buttonClicked(unsigned int newState, unsigned int buttonId)
{
    size_t i = 0;
    while (i < buttons.size() && buttons[i]->getButtonId() != buttonId)
        ++i;
    if (i == buttons.size())
        return;
    const TKHUDButtonSpec& record = buttonRecords[i];
    // newState must be below the number of states in the record; the button was created with that
    // same count. A remembering record needs at least two states, as state 1 is read below.
    float v = record.states[newState].value;
    // Leaving state 1 returns to the value the parameter had before it was switched there.
    if (record.remembersValue && v != record.states[1].value && rememberedValues[i] != record.states[0].value)
        v = rememberedValues[i];
    const auto parameter = static_cast<unsigned int>(record.parameterIndex);
    updateButtonTooltip(newState, i);
    valueChanged.emit(parameter, normalised(parameter, v));
}

void TKQHUDControl::parameterChanged(unsigned int parameterIndex, float normalisedValue)
{
    size_t i = 0;
    while (i < buttonRecords.size() && static_cast<unsigned int>(buttonRecords[i].parameterIndex) != parameterIndex)
        ++i;
    if (i == buttonRecords.size())
        return;
    const float plain = plainValue(parameterIndex, normalisedValue);
    // Scaling to normalised and back can miss the exact number by a rounding error. Snapping
    // restores it, which the equality test against state 1 depends on.
    const float a = parameterIndex < QVNParameter::count ? snapParameterValue(parameterIndex, plain) : plain;

    const TKHUDButtonSpec& record = buttonRecords[i];
    unsigned int state = 0;
    if (record.remembersValue)
    {
        // The value of state 1 is not stored, so the one held before the switch survives. Any
        // other value selects state 0 and becomes the one to return to.
        if (a == record.states[1].value)
            state = 1;
        else
            rememberedValues[i] = a;
    }
    else
    {
        // The plain value itself is the state number, so 2.0 selects state 2. For a click and its
        // echo to agree, the values in such a record must run 0, 1, 2 and so on.
        state = static_cast<unsigned int>(static_cast<int>(a));
    }
    buttons[i]->setState(state, false);
    updateButtonTooltip(state, i);
}

void TKQHUDControl::setLanguage(int language)
{
    // Translations are merged before the document is fetched, so that the lookups below can find
    // them.
    if (language != TKQLanguage::English)
        mergeTranslationsOnce(*drawing);
    const std::shared_ptr<const nlohmann::json> document = drawing->document();
    const std::string code = TKQLanguage::code(language);
    for (size_t b = 0; b < buttons.size(); ++b)
    {
        for (unsigned int s = 0; s < buttons[b]->getNumStates(); ++s)
        {
            nlohmann::json items;
            if (document != nullptr)
            {
                // Drawings are found by button position, not by parameter: button 2, state 1 is
                // read from /hud-controls/2/1/ plus the language code. Reordering the records
                // therefore needs the artwork reordered too.
                const nlohmann::json::json_pointer path("/hud-controls/" + std::to_string(b) + "/" + std::to_string(s) + "/" + code);
                // at() throws on a missing path, so contains is asked first. If nothing is found,
                // items stays null and the state still gets a new layer built from it.
                if (!code.empty() && document->contains(path))
                    items = document->at(path);
            }
            auto data = std::make_shared<TKQTextButton::ButtonData>();
            data->drawing = std::make_unique<TKDrawingLayer>(items, "default", std::set<int> {});
            buttons[b]->setStateData(s, std::move(data), false);
        }
    }
}

void TKQHUDControl::updateButtonTooltip(unsigned int state, size_t position)
{
    const TKHUDButtonSpec& record = buttonRecords[position];
    const auto parameter = static_cast<unsigned int>(record.parameterIndex);
    const juce::String name = parameter < QVNParameter::count ? fromLatin1(paramDefinition(parameter).name) : juce::String();
    // parameterChanged can pass a state beyond the record's list, since it derives the state from
    // the value; the tip then shows the name alone.
    const juce::String label = state < record.states.size() ? fromLatin1(record.states[state].label) : juce::String();
    // The dash is given as UTF-8 bytes and wrapped, because a plain char literal passed to
    // juce::String is expected to be ASCII.
    const juce::String dash(juce::CharPointer_UTF8(" \xe2\x80\x94 "));
    juce::String tip = name;
    if (label.isNotEmpty())
        tip = name.isEmpty() ? label : name + dash + label;
    buttons[position]->setStoredTip(tip);
}
