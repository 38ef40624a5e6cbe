#pragma once

#include "ui/render/TKQComponent.h"
#include "vector/QVNChecked.h"

// What a menu is about, passed with the menu to the dispatcher: the right-clicked component, and the
// parameter or interface element of a control's menu. Menus about nothing carry none of them.
struct TKQPopupInfo
{
    juce::TKQComponent* source = nullptr;
    QVNChecked<unsigned int> parameterIndex;
    QVNChecked<unsigned int> elementId;
};
