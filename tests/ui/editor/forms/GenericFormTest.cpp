/*
 * Checks how a form stacks its fields, which of them join its render list and how Tab moves among
 * them. Bounds given to a field are input to the layout; setComponents hands the fields over, and
 * placed reads back where the column put them. The layout tests set the form's size last and
 * compare against positions worked out by hand.
 */
#include "ui/editor/forms/TKQGenericForm.h"

#include "ui/controls/widgets/TKQTextButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
class GenericForm : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI messageThread;
};

// x and y act as margins left of and above the field in the column, not as a position in the form.
std::shared_ptr<TKQTextButton> fieldAt(int x, int y, int w, int h, bool floating = false)
{
    auto field = std::make_shared<TKQTextButton>(0, 1);
    field->setBounds(x, y, w, h);
    if (floating)
        field->getProperties().set("floating", true);
    return field;
}

// getBoundsInParent includes the component's transform, which getBounds leaves out.
juce::Rectangle<int> placed(const std::shared_ptr<TKQTextButton>& field) { return field->getBoundsInParent(); }
} // namespace

TEST_F(GenericForm, FieldsStackInACentredColumnAtTheGoldenSection)
{
    TKQGenericForm form;
    const auto first = fieldAt(0, 0, 200, 40);
    const auto second = fieldAt(0, 10, 100, 30);
    form.setComponents({ first, second });
    form.setSize(300, 200);

    // The stacked height is 40 + (10 + 30) = 80, so the offset is (200 - 80) x 0.38196602 = 45.8,
    // rounded to 46. The second field is centred by its own width, at x (300 - 100) / 2 = 100, and
    // starts at 46 + 40 + 10 = 96.
    EXPECT_EQ(placed(first), juce::Rectangle<int>(50, 46, 200, 40));
    EXPECT_EQ(placed(second), juce::Rectangle<int>(100, 96, 100, 30));
    // The layout moves fields by transforms; the bounds stay the subclass's.
    EXPECT_EQ(second->getBounds(), juce::Rectangle<int>(0, 10, 100, 30));

    form.placeAtGoldenSection = false;
    form.resized();
    EXPECT_EQ(placed(first), juce::Rectangle<int>(50, 0, 200, 40));
}

TEST_F(GenericForm, AFloatingFieldIsPlacedAtTheRunningOffsetButTakesNoRoom)
{
    TKQGenericForm form;
    const auto first = fieldAt(0, 0, 200, 40);
    const auto overlay = fieldAt(0, 0, 120, 80, true);
    const auto last = fieldAt(20, 4, 180, 20);
    form.setComponents({ first, overlay, last });
    form.setSize(300, 200);

    // Column width 200, stacked height 40 + 24 = 64: vertical offset round(136 x 0.38196602) = 52.
    EXPECT_EQ(placed(first), juce::Rectangle<int>(50, 52, 200, 40));
    // The overlay starts where the first field ends, 52 + 40 = 92. The last field counts from the
    // same 92 and adds its margins: y 92 + 4, x (300 - 200) / 2 + 20 = 70.
    EXPECT_EQ(placed(overlay), juce::Rectangle<int>(90, 92, 120, 80));
    EXPECT_EQ(placed(last), juce::Rectangle<int>(70, 96, 180, 20));
}

TEST_F(GenericForm, OnlySkiaFieldsJoinTheRenderListAndASecondCallReplacesTheFields)
{
    TKQGenericForm form;
    const auto skia = fieldAt(0, 0, 10, 10);
    const auto plain = std::make_shared<juce::Component>();
    plain->setBounds(0, 0, 10, 10);
    // Cleared beforehand, so that the flags found set below come from setComponents.
    skia->scaffold->paintDirty = false;
    form.scaffold->paintDirty = false;
    form.setComponents({ skia, plain });
    EXPECT_TRUE(skia->scaffold->paintDirty.load()) << "new fields are drawn";
    EXPECT_TRUE(form.scaffold->paintDirty.load());

    EXPECT_EQ(form.getNumChildComponents(), 2);
    EXPECT_TRUE(plain->isVisible());
    ASSERT_EQ(form.ownedChildren.size(), 1u);
    EXPECT_EQ(form.ownedChildren[0].get(), skia.get());

    const auto replacement = fieldAt(0, 0, 10, 10);
    form.setComponents({ replacement });
    EXPECT_EQ(form.getNumChildComponents(), 1);
    EXPECT_EQ(form.getChildComponent(0), replacement.get());
    EXPECT_EQ(form.ownedChildren.size(), 1u);
    EXPECT_EQ(skia->getParentComponent(), nullptr);
}

// Tab and Shift-Tab over four fields: the second does not want focus, the third is disabled.
TEST_F(GenericForm, TabWrapsAroundAndSkipsFieldsThatCannotTakeFocus)
{
    TKQGenericForm form;
    std::vector<std::shared_ptr<juce::Component>> fields;
    for (int i = 0; i < 4; ++i)
    {
        fields.push_back(fieldAt(0, 0, 10, 10));
        fields.back()->setWantsKeyboardFocus(i != 1);
    }
    fields[2]->setEnabled(false);
    form.setComponents(fields);
    const auto traverser = form.createKeyboardFocusTraverser();

    struct Row
    {
        int from; // -1: a component outside the list
        bool forward;
        int to;
    };
    const Row rows[] = {
        { 0, true, 3 },
        { 3, true, 0 },
        { -1, true, 0 },
        { 0, false, 3 },
        { 3, false, 0 },
        { -1, false, 3 },
    };
    // It has no place in the field order to go on from, so Tab takes the first usable field and
    // Shift-Tab the last.
    juce::Component outsider;
    for (const Row& row : rows)
    {
        juce::Component* from = row.from < 0 ? &outsider : fields[static_cast<size_t>(row.from)].get();
        juce::Component* to = row.forward ? traverser->getNextComponent(from) : traverser->getPreviousComponent(from);
        EXPECT_EQ(to, fields[static_cast<size_t>(row.to)].get()) << row.from << (row.forward ? " Tab" : " Shift-Tab");
    }
    EXPECT_EQ(traverser->getDefaultComponent(&form), nullptr);

    // With no usable field left the search has to end in null, not circle or return its start.
    for (const auto& field : fields)
        field->setWantsKeyboardFocus(false);
    EXPECT_EQ(traverser->getNextComponent(fields[0].get()), nullptr);
}
