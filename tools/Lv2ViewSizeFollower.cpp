#include "Lv2ViewSizeFollower.h"

using namespace juce;

Lv2ViewSizeFollower::Lv2ViewSizeFollower(Component& lv2Editor)
    : editor(lv2Editor)
{
    editor.addComponentListener(this);
    follow();
}

Lv2ViewSizeFollower::~Lv2ViewSizeFollower()
{
    editor.removeComponentListener(this);
}

void Lv2ViewSizeFollower::follow()
{
    // The LV2 host's inner components are the only XEmbedComponents on the desktop: other embedded
    // views (VST3's) are children of their editor.
    auto& desktop = Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* inner = dynamic_cast<XEmbedComponent*>(desktop.getComponent(i)))
            inner->setSize(editor.getWidth(), editor.getHeight());
}
