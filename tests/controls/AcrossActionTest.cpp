/*
 * Checks that an action's shortcut follows its on and off flag: off empties it, and on takes it
 * from the stored Windows shortcut.
 */
#include <controls/VaskAction.h>
#include <controls/ZvKeyCodes.h>

#include <gtest/gtest.h>

TEST(AcrossAction, SwitchingOffAndOnRestoresTheWindowsShortcut)
{
    TAcrossAction a;
    EXPECT_TRUE(a.IsUseShortCut());
    EXPECT_EQ(a.ShortCutText(), QString());
    // As the form resource loads it: ShortCut, both shortcuts, then the flag.
    a.SetShortCut(24614);
    a.SetWinShortCut(24614);
    a.SetMacShortCut(12326);
    a.SetIsUseShortCut(true);
    EXPECT_EQ(a.shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up));
    EXPECT_EQ(a.ShortCutText(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up).toString(QKeySequence::NativeText));
    a.SetIsUseShortCut(false);
    EXPECT_TRUE(a.shortcut().isEmpty());
    EXPECT_EQ(a.ShortCutText(), QString());
    a.SetShortCut(0x4000 | 'Q'); // changed in between
    a.SetIsUseShortCut(true);
    // The shortcut set while off is lost, because switching on brings the Windows shortcut 24614
    // back.
    EXPECT_EQ(a.ShortCut(), 24614);
    EXPECT_EQ(a.MacShortCut(), 12326);
    EXPECT_EQ(a.property("WinShortCut").toInt(), 24614);
}

TEST(AcrossAction, NoWindowsShortcutStaysWithout)
{
    TAcrossAction a;
    a.SetShortCut(0x4000 | 'S');
    a.SetIsUseShortCut(false);
    a.SetIsUseShortCut(true);
    // No Windows shortcut was stored, so switching on gives 0 and not the shortcut set before.
    EXPECT_EQ(a.ShortCut(), 0);
    EXPECT_TRUE(a.shortcut().isEmpty());
    EXPECT_EQ(a.ShortCutText(), QString());
}
