#pragma once

// The control of a choice parameter (plain values 0 to the maximum): shows the current choice as its
// drawing from the artwork and changes it by clicks on its halves or step strips, by the keyboard and
// through a popup menu listing every choice. Message thread, except the painter and getValueDrawing
// when the painter calls it (render thread).

#include "ui/controls/parameter/TKQControl.h"
#include "ui/controls/parameter/TKQControlPainter.h"
#include "ui/controls/input/TKQStepGrid.h"
#include "ui/drawing/TKDrawingJSON.h"
#include "ui/drawing/TKDrawingLayer.h"
#include "ui/text/TKQParagraph.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class TKQIndexedControl : public TKQControl
{
public:
    // Render thread: step arrows, the value shape, the step flash and the choice drawing.
    class ControlPainter : public TKQControl::Painter
    {
    public:
        ControlPainter(const TKParamSpec* definition, float initialValue);

        void paintControl(SkCanvas* canvas, const Data& data) override;

        // 0 none, 1 over the decrement strip, 2 over the increment strip; written by the control.
        std::atomic<int32_t> arrowHover { 0 };
        // The eased brightness of each arrow (1 decrement, 2 increment), 0 at rest.
        std::map<int32_t, float> arrowLevels { { 1, 0.0f }, { 2, 0.0f } };

    private:
        // What a choice shows: its drawing from the artwork, or its name when the artwork has none.
        struct ChoiceFace
        {
            bool built = false;
            TKDrawingLayer layer;
            TKQParagraph fallbackText;
        };

        // What a frame shows besides the base's drawings; what the last paint showed is kept to compare.
        struct Shown
        {
            int32_t index = 0; // the value's choice, for the value box
            const ChoiceFace* face = nullptr;
            uint32_t facesGeneration = 0; // faces rebuilt for a new language, theme or artwork
            std::array<float, 2> arrowLevels {};
            float flash = 0.0f; // the step flash, 0 at rest
            float flashProgress = 1.0f;
            bool operator==(const Shown&) const = default;
        };

        void settleControl(const Data& data) override;
        // A change of choice alone: the value box and every choice drawing shown since the faces were built
        // (one part for all choices, so that the layer can keep each choice's pixels).
        std::optional<SkRect> valueChangeArea() override;
        // The choice, its face and the faces' generation.
        std::optional<uint64_t> valueContent() const override;
        void controlShown() override;

        // The face of the choice, built the first time it is shown in this language and theme: a host
        // stepping the value then repaints without building or allocating anything.
        ChoiceFace& choiceFace(int32_t index, int32_t language, int32_t theme, uint32_t rgb);
        // Where a face's drawing may put pixels at rest (no flash), or nothing when that is not known.
        std::optional<SkRect> faceExtent(const ChoiceFace* face) const;
        void paintArrows(SkCanvas* canvas, uint32_t rgb);
        void paintValueShape(SkCanvas* canvas, uint32_t rgb, int32_t index, float flash, float progress);
        void paintValue(SkCanvas* canvas, const Data& data, float flash);

        const TKRect valueArea;
        const TKQStepGrid grid;
        std::shared_ptr<TKDrawingJSON> drawing;
        // The arrow glyphs never change: shaped once, moved and scaled per frame by the canvas.
        std::array<SkPath, 2> arrowGlyphs;
        // One face per choice (sized at construction), valid for the language, theme and artwork
        // document they were built from; faceOutOfRange stands in for a value beyond the choices.
        std::vector<ChoiceFace> faces;
        ChoiceFace faceOutOfRange;
        int32_t facesLanguage = -1;
        int32_t facesTheme = -1;
        std::shared_ptr<const nlohmann::json> facesDocument;
        ChoiceFace* shownFace = nullptr;
        uint32_t facesGeneration = 0;
        Shown settled;
        Shown painted;
        bool paintedOnce = false;
        // The value box and the drawings of the faces shown since the faces were built.
        SkRect valueRegion = SkRect::MakeEmpty();
    };

    // One row of the choice menu.
    struct ChoiceEntry
    {
        int32_t value = 0;
        bool enabled = true;
        bool ticked = false;
        bool operator==(const ChoiceEntry&) const = default;
    };

    // parameterIndex above 4 throws std::out_of_range.
    TKQIndexedControl(juce::TKQAudioParameter* parameter, uint32_t parameterIndex);
    // With a record of the parameter other than the product's (a layout built from another definition);
    // the painter reads the control's own copy.
    TKQIndexedControl(juce::TKQAudioParameter* parameter, uint32_t parameterIndex, const TKParamSpec& definition);
    ~TKQIndexedControl() override;

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    bool keyDown(const KeyRecord& record) override;
    bool keyUp(const KeyRecord& record) override;
    void stepUp(juce::ModifierKeys modifiers) override;
    void stepDown(juce::ModifierKeys modifiers) override;
    void valueChanged() override;
    void handleArrowKey(const KeyRecord& record) override;

    // Shows the menu of every choice at the value area, the current one ticked and selected.
    virtual void showChoiceMenu();
    juce::PopupMenu buildChoiceMenu();
    juce::PopupMenu::Options choiceMenuOptions();
    // JUCE's call when a menu shown with generation closes: 0 dismissed, else choice + 1. A control
    // that is gone (null) is left alone; a menu that a newer one replaced changes nothing.
    static void choiceMenuFinished(int result, TKQIndexedControl* control, uint32_t generation);

    void updateTooltip(float plainValue);

    // The drawing of a choice in a language (an unknown one falls back to "en") and theme (1 dark);
    // empty when the artwork has none (choiceDrawing). Message and render threads.
    static TKDrawingLayer getValueDrawing(TKDrawingJSON& drawing, uint32_t parameterIndex, int32_t value,
                                          int32_t language, int32_t theme);

    // The menu's rows: every value 0..maximum whose bit in disabledIndices is clear (a value beyond
    // the set counts as clear), enabled when isValid accepts it, ticked when it is current.
    static std::vector<ChoiceEntry> choiceEntries(const std::vector<bool>& disabledIndices, float maximum,
                                                  int32_t current, const std::function<bool(float)>& isValid);

    int32_t currentPlainValue() const;
    int32_t getOpenMenus() const { return openMenus; }
    bool isPopupOpen() const { return popupOpen; }
    bool isHoveringValue() const { return hoveringValue; }
    uint32_t getMenuGeneration() const { return menuGeneration; }
    const juce::Component& getMenuAnchor() const { return menuAnchor; }
    juce::Rectangle<float> getDecrementStrip() const { return decrementStrip; }
    juce::Rectangle<float> getIncrementStrip() const { return incrementStrip; }
    const std::shared_ptr<ControlPainter>& getControlPainter() const { return controlPainter; }

protected:
    // The bookkeeping of a shown menu: other menus dismissed, the popup flag and signal, one more open
    // menu. Returns the new menu's generation.
    uint32_t noteChoiceMenuShown();

private:
    bool isArrowKind() const;
    bool isMomentary() const;
    void stepWithPointer(bool up, juce::ModifierKeys modifiers);
    void setArrowHover(int32_t state);
    void setToDefaultNotifying();

    juce::Component menuAnchor;
    const TKRect valueArea;
    std::shared_ptr<ControlPainter> controlPainter;
    juce::Rectangle<float> decrementStrip;
    juce::Rectangle<float> incrementStrip;
    int32_t openMenus = 0;
    bool hoveringValue = false;
    // Raised by every shown menu; the callback of a replaced menu carries an older one.
    uint32_t menuGeneration = 0;
    std::shared_ptr<TKDrawingJSON> drawing;
};
