#pragma once

// A key listener that remembers which keys are held and turns JUCE's key callbacks into keyDown and
// keyUp calls: a press of a held key is an auto-repeat (flagged, or swallowed when asked), and a key
// whose press moved the focus is not remembered. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>

class TKQKeyHandler : public juce::KeyListener
{
public:
    struct KeyRecord
    {
        juce::KeyPress key;
        int64_t eventTimeMs = 0; // milliseconds since the epoch
        int64_t pressTimeMs = 0;
        bool repeat = false;
        juce::Component* origin = nullptr; // not owned
    };

    ~TKQKeyHandler() override = default;

    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    bool keyStateChanged(bool isKeyDown, juce::Component* origin) override;

    virtual bool keyDown(const KeyRecord&) { return false; }
    virtual bool keyUp(const KeyRecord&) { return false; }
    // Whether key events from a component are for this handler: by default, when it is this handler.
    virtual bool isKeyTarget(juce::Component* component);

    bool dispatchKeyDown(KeyRecord record);
    // Key-up calls for every held key, in key-code order.
    void releaseAllKeys();
    // The focus moved (and so did the keys): forget every held key without key-up calls.
    void focusMoved();

    void setIgnoreAutoRepeat(bool ignore) { ignoreAutoRepeat = ignore; }
    bool isHeld(int keyCode) const { return heldKeys.count(keyCode) != 0; }
    const std::map<int, KeyRecord>& getHeldKeys() const { return heldKeys; }

    static int64_t nowMs();

protected:
    // Whether the platform still reports the key as down.
    virtual bool isKeyCurrentlyDown(int keyCode) const;

private:
    bool focusChanged = false;
    std::map<int, KeyRecord> heldKeys;
    bool ignoreAutoRepeat = false;
};
