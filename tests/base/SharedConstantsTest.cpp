/*
 * Checks the delay sync name table's size and two of its names, and that a fresh Preferences uses
 * the system preset folder as its search path.
 */
#include "base/Preferences.h"
#include "base/SharedConstants.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

TEST (SharedConstants, DelaySyncNamesIncludeTripletAndHalfNote)
{
    EXPECT_EQ (SharedConstants::delaySyncNoteNames[2], "1/8T");
    EXPECT_EQ (SharedConstants::delaySyncNoteNames[7], "2/4");
    EXPECT_EQ (SharedConstants::delaySyncNoteNames.size(), 10u);
}

TEST (SharedConstants, DefaultSearchPathIsTheFactoryFolder)
{
    // With no stored preferences, the default search path applies.
    TestSupport::clearTestRoot();
    EXPECT_EQ (Preferences::getInstance()->getSearchPath().toString(), SharedConstants::systemPresetFolderPath());
}
