#pragma once

#include "base/QVNDataMover.h"
#include "ui/controls/widgets/TKQCaretBlink.h"
#include "ui/controls/widgets/TKQTextWindow.h"
#include "ui/render/TKQComponent.h"
#include "ui/sk/SkPath.h"
#include "ui/text/TKQParagraph.h"
#include "ui/text/TKQTextStyle.h"

#include "base/TKQSignals.h"

#include <atomic>
#include <climits>
#include <memory>
#include <utility>
#include <vector>

// The single-line text field: a UTF-8 text with a caret and a selection, scrolled horizontally so
// the caret stays in view, with a placeholder while empty and unfocused, a masked mode, the
// clipboard, a context menu and the system's text input. Positions count code points; the keys and clicks
// put the caret only at the edges of what a user sees as one character (TKQGraphemes). A line break in the
// text shows as a mark on the one line, and a pasted break or tab becomes a space (TKQTextCharacters). Only a window of
// the text around the caret is laid out (TKQTextWindow); the text itself is always kept whole. Message
// thread, except the painter (render thread), which only draws what the editor prepared.
class TKQTextEditor : public juce::TKQComponent, public juce::TextInputTarget, public TKQSignals::Trackable
{
public:
    // Context-menu item ids.
    enum MenuItem : int
    {
        deleteItem = 4098,
        cutItem = 4099,
        copyItem = 4100,
        pasteItem = 4101,
        selectAllItem = 4102,
    };

    class Painter : public juce::TKQSkiaComponent::PainterBase
    {
    public:
        struct Data
        {
            bool caretVisible = false;
            // The blink's shown half: the caret is drawn only then.
            bool caretBlinkShown = true;
            SkPoint textOffset { 7, 3 }; // where the painter's text is drawn
            SkRect fieldBounds = SkRect::MakeEmpty();
            SkRect caretRect = SkRect::MakeEmpty();
            SkPath selectionPath; // a rectangle per stretch of selected glyphs
            SkPath underlinePath;
        };

        // Render thread.
        void paint(SkCanvas* canvas) override;

        QVNDataMover<Data> data;
        // What of the laid-out text the field shows.
        std::atomic<std::shared_ptr<const TKQParagraph>> text;
    };

    TKQTextEditor();
    ~TKQTextEditor() override;

    // Editing (message thread).
    void moveCaretTo(int position, bool extendSelection);
    void insertTextAtCaret(const juce::String& textToInsert) override;
    void deleteSelection();
    void deleteBackward();
    void deleteForward();
    void copyToClipboard();
    void cutToClipboard();
    void pasteFromClipboard();
    void selectAll();
    // Rebuilds the display paragraph of the window around the caret, scrolls the caret into view and
    // publishes caret and selection.
    void updateTextLayout();
    // Publishes caret, selection and underlines to the painter.
    void updateCaretAndSelection();

    // juce::TextInputTarget.
    bool isTextInputActive() const override;
    juce::Range<int> getHighlightedRegion() const override;
    void setHighlightedRegion(const juce::Range<int>& range) override;
    void setTemporaryUnderlining(const juce::Array<juce::Range<int>>& ranges) override;
    juce::String getTextInRange(const juce::Range<int>& range) const override;
    int getCaretPosition() const override { return caretPosition; }
    juce::Rectangle<int> getCaretRectangleForCharIndex(int index) const override;
    int getTotalNumChars() const override { return text.length(); }
    int getCharIndexForPoint(juce::Point<int> point) const override;
    juce::RectangleList<int> getTextBounds(juce::Range<int> range) const override;

    // Input (message thread).
    bool keyPressed(const juce::KeyPress& key) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    // The context menu for the current state, and what its items do.
    juce::PopupMenu makeContextMenu();
    void handleMenuResult(int itemId);

    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void resized() override;
    // Redraws after a change, and while focused only when the caret shows or hides.
    bool updateAnimations(bool force) override;

    const std::shared_ptr<Painter>& getPainter() const { return painter; }
    // The laid-out window of the display text; its positions start at getLayoutWindow().start.
    const std::shared_ptr<TKQParagraph>& getLayout() const { return layout; }
    TKQTextWindow getLayoutWindow() const { return window; }

    TKQSignals::Signal<void()> textChanged;
    TKQSignals::Signal<void()> escapePressed;
    TKQSignals::Signal<void()> returnPressed;

    bool masked = false;
    bool readOnly = false;
    bool consumesReturnAndEscape = true;
    // Focus selects everything; clicks, drags and the context menu are then ignored.
    bool selectAllOnFocus = false;
    int borderInset = 2;
    SkPoint textOffset { 7, 3 };
    int caretPosition = 0;
    std::pair<int, int> selection { 0, 0 };
    std::vector<juce::Range<int>> underlines;
    std::atomic<bool> needsRepaint { false };
    TKQCaretBlink caretBlink;
    // 0 none, 1 the caret moves the selection's start, 2 its end.
    int selectionAnchor = 0;
    // Owners assign the text and call updateTextLayout; no signal is emitted then.
    juce::String text;
    juce::String placeholder;
    uint32_t placeholderColour = 0;
    TKQTextStyle textStyle { TKQFontKind::textItalic, 0xffffffff, TKQTextAlign::left, 0xff111111, 0, 14.5f };

private:
    // Where the caret at position stands, from the window's start: past the code point before it in that
    // code point's direction, before the first at the window's start, 0 without laid-out text;
    // positions outside the window count as its ends.
    float caretX(int position) const;
    // The boxes of the stretches of glyphs of the laid-out part of [start, end), left to right, from the
    // window's start; none when nothing of it is laid out.
    std::vector<SkRect> laidOutBoxes(int start, int end) const;
    // The next caret stop after (forward) or before position: the edge of a whole character that is not
    // inside a glyph drawing several of them.
    int caretStopBeside(int position, bool forward) const;
    // Whether the code points on both sides of position are drawn as one glyph.
    bool sharesGlyphWithTheNext(int position) const;
    // The right edge of the rightmost laid-out glyph, from the window's start; 0 without laid-out text.
    float laidOutRight() const;
    // The right edge, from the window's start, of what a user typing at the caret sees being typed to its
    // right: at the text's end the line's visual end; after an edit, the right-to-left letters logically
    // before the caret (they lie to its right). The caret's x when nothing is.
    float typedGlyphsRight(int caret, int total, bool edited) const;
    // The layout's word boundary around the code point at position, in positions of the text.
    std::pair<int, int> wordAt(int position) const;
    // The offset of a new window that leaves the text where it was on screen (see updateTextLayout).
    float carriedOffset(float x, const std::shared_ptr<TKQParagraph>& previous, TKQTextWindow before, int caret) const;
    std::shared_ptr<TKQParagraph> makeParagraph(const juce::String& display, uint32_t colour, bool rightToLeft) const;
    // Hands the painter the part of the laid-out window the field shows.
    void publishShownText();
    int hitPosition(juce::Point<float> point) const;
    void restartBlink();
    void markDirty();
    void showContextMenu();

    std::shared_ptr<Painter> painter;
    // The blink's half the painter was last given.
    bool caretBlinkShown = true;
    std::shared_ptr<TKQParagraph> layout;
    TKQTextWindow window;
    // The first position an edit changed since the last layout: the text before it is as laid out.
    int editedFrom = INT_MAX;
};
