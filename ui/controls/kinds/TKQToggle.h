#pragma once

// A parameter control with a few discrete positions, each at its own rectangle: an on/off switch (a
// ring and a bar), or a row of choice drawings with an outline moving to the current one. Clicks and
// drags select by rectangle, Return advances, arrow keys move between positions by where they lie.
// Message thread, except the painter (render thread).

#include "product/TKRect.h"
#include "ui/controls/parameter/TKQControl.h"
#include "ui/controls/parameter/TKQControlPainter.h"
#include "ui/drawing/TKDrawingLayer.h"

#include <atomic>
#include <vector>

class TKQToggle : public TKQControl
{
public:
    // x, y, w, h; one 16-byte atomic value where it crosses threads.
    struct Rect
    {
        float x = 0, y = 0, w = 0, h = 0;
    };

    class ControlPainter : public TKQControl::Painter
    {
    public:
        // positions: the toggle's position rectangles (fixed after construction).
        ControlPainter(const std::vector<Rect>* positions, const TKParamSpec* definition, bool drawsChoices,
                       float initialValue);

        void paintControl(SkCanvas* canvas, const Data& data) override;
        // The choice drawings for a language and theme (the thread that paints, or before sharing).
        void buildChoiceDrawings(int32_t language, int32_t theme, bool obscured);

        void setIndicator(Rect r) { indicator.store(r); }
        Rect getIndicator() const { return indicator.load(); }
        size_t getChoiceEntryCount() const { return entries.size(); }

        std::atomic<bool> languageOrThemeChanged { false };

    private:
        struct Entry
        {
            TKDrawingLayer items;
            float alpha = 1.0f;
        };

        void paintSwitch(SkCanvas* canvas, const Data& data, uint32_t own, Rect r) const;
        void paintChoices(SkCanvas* canvas, uint32_t own, Rect r) const;

        const std::vector<Rect>* positions;
        const bool drawsChoices;
        std::atomic<Rect> indicator;
        std::vector<Entry> entries;
    };

    // positionAreas: one rectangle per position on the canvas (the record's choice areas). A
    // parameterIndex above 4 throws std::out_of_range.
    TKQToggle(juce::TKQAudioParameter* parameter, uint32_t parameterIndex, std::vector<TKRect> positionAreas);
    TKQToggle(juce::TKQAudioParameter* parameter, uint32_t parameterIndex, std::vector<TKRect> positionAreas,
              const TKParamSpec& definition);

    // Moves to the next position, from the last back to the first.
    void advance();

    void setLanguageAndTheme(uint64_t languageAndTheme, int32_t hoverMarkers) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void resized() override;
    bool keyDown(const KeyRecord& record) override;
    bool keyUp(const KeyRecord& record) override;
    void handleArrowKey(const KeyRecord& record) override;
    void onAnimationFrame() override;

    const std::vector<Rect>& getPositions() const { return positions; }
    Rect getIndicator() const { return indicatorRect; }
    bool drawsChoiceDrawings() const { return drawsChoices; }
    const std::shared_ptr<ControlPainter>& getControlPainter() const { return painterRef; }

private:
    int32_t currentPosition() const;
    // The first position whose rectangle holds the point (half-open), or -1.
    int32_t positionAt(juce::Point<float> point) const;
    void selectPosition(int32_t position);

    std::vector<Rect> positions;
    bool drawsChoices;
    Rect indicatorRect;
    std::shared_ptr<ControlPainter> painterRef;
};
