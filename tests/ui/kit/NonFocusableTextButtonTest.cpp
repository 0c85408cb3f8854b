/*
 * Checks that a NonFocusableTextButton keeps its text and neither wants nor takes keyboard focus
 * on a click.
 */
#include "ui/kit/NonFocusableTextButton.h"
#include <gtest/gtest.h>

TEST (NonFocusableTextButtonTest, ClickingLeavesTheFocusWhereItWas)
{
    NonFocusableTextButton button ("Exit");
    EXPECT_EQ (button.getButtonText(), "Exit");
    EXPECT_FALSE (button.getWantsKeyboardFocus());
    EXPECT_FALSE (button.getMouseClickGrabsKeyboardFocus());
}
