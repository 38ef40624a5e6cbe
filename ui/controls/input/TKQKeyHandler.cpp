/*
 * Turns JUCE's key-listener callbacks into key-down and key-up calls. The map of held keys links
 * them: a press that keyDown takes is stored there, and it leaves through keyStateChanged,
 * releaseAllKeys or focusMoved. JUCE's state callback does not say which key went up, so
 * keyStateChanged asks for each stored key whether it is still down.
 */
#include "ui/controls/input/TKQKeyHandler.h"

#include <sys/time.h>

#include <utility>
#include <vector>

int64_t TKQKeyHandler::nowMs()
{
    timeval now {};
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

bool TKQKeyHandler::isKeyTarget(juce::Component* component)
{
    return component != nullptr && dynamic_cast<TKQKeyHandler*>(component) == this;
}

bool TKQKeyHandler::isKeyCurrentlyDown(int keyCode) const { return juce::KeyPress::isKeyCurrentlyDown(keyCode); }

bool TKQKeyHandler::keyPressed(const juce::KeyPress& key, juce::Component* origin)
{
    if (!isKeyTarget(origin))
        return false;
    const int64_t now = nowMs();
    return dispatchKeyDown({ key, now, now, false, origin });
}

bool TKQKeyHandler::dispatchKeyDown(KeyRecord record)
{
    const int code = record.key.getKeyCode();
    if (heldKeys.count(code) != 0)
    {
        if (ignoreAutoRepeat)
            return true;
        record.repeat = true;
    }
    focusChanged = false;
    if (!keyDown(record))
        return false;
    // keyDown may have run focusMoved or releaseAllKeys; storing the key now would put it back
    // into the map they just emptied.
    if (focusChanged)
        return true;
    heldKeys.insert_or_assign(code, record);
    return true;
}

bool TKQKeyHandler::keyStateChanged(bool isKeyDown, juce::Component* origin)
{
    if (!isKeyTarget(origin) || isKeyDown)
        return false;
    // Taken out of the map before any key-up runs: a key-up may move the focus and so clear the map.
    std::vector<KeyRecord> released;
    for (auto it = heldKeys.begin(); it != heldKeys.end();)
    {
        if (isKeyCurrentlyDown(it->first))
            ++it;
        else
        {
            released.push_back(it->second);
            it = heldKeys.erase(it);
        }
    }
    bool handled = false;
    for (KeyRecord& record : released)
    {
        record.eventTimeMs = nowMs();
        if (!handled)
            handled = keyUp(record);
    }
    return handled;
}

void TKQKeyHandler::releaseAllKeys()
{
    // Tells a dispatchKeyDown still running further up the stack not to store its key. The map is
    // emptied before the calls, so a keyUp that changes it cannot disturb the loop.
    focusChanged = true;
    std::map<int, KeyRecord> released = std::exchange(heldKeys, {});
    for (auto& [code, record] : released)
    {
        record.eventTimeMs = nowMs();
        keyUp(record);
    }
}

void TKQKeyHandler::focusMoved()
{
    focusChanged = true;
    heldKeys.clear();
}
