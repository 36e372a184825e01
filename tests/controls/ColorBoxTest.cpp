/*
 * Drives a combo colour box and its drop-down with simulated mouse and key input, then checks the
 * colour, the notifications and the drawn pixels. Tests build a TBoxForm, which hosts the box and
 * counts its events, and open the drop-down before they touch its parts, because those are made on
 * the first opening. Palette clicks are finished by deferred updates, so a test calls Settle
 * before it reads their result. The colours manager, the field note and the application status are
 * shared beyond a single form, which is why they are restored or hidden again.
 */
#include <controls/UEntryLimits.h>
#include <controls/ZorvColorboxs.h>

#include <foundation/UAppStatus.h>
#include <foundation/UMessageTable.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSlider>

#include <gtest/gtest.h>

#include "InputSim.h"
#include "EntryTestSupport.h"
#include "ScopedLanguage.h"

#include <QTest>

using namespace ZvColorRules;

namespace {

/** A form with one combo colour box, shown and active, and the box's events counted. */
struct TBoxForm
{
    QWidget Form;
    TVaskComboColorBox *Box;
    int Changed = 0, Changing = 0, Closed = 0;
    // Keeps the colour seen at each notification, so a test can tell which one was reported last
    // and not just how many there were.
    std::vector<quint32> ChangedColors;
    // Handed to the box as its list of recent colours. Colours chosen by the user land here, while
    // those set from code do not.
    TColorValueList Recent;
    // Read before the box is created. With two forms alive, the second finds the store the first
    // one made, notes true and leaves it alone; the first noted false and frees it when it goes.
    bool HadColorsManager = ColorsManagerIfExists() != nullptr;

    explicit TBoxForm(QPoint ABoxPos = QPoint(20, 20), QSize AForm = QSize(600, 700))
    {
        Form.resize(AForm);
        Box = new TVaskComboColorBox(&Form);
        Box->move(ABoxPos);
        Box->OnChanged = [this](QObject *) {
            ++Changed;
            ChangedColors.push_back(Box->Color());
        };
        Box->OnChanging = [this](QObject *) { ++Changing; };
        Box->OnCloseBox = [this](QObject *) { ++Closed; };
        Box->SetLocalRecentColors(&Recent);
        // Opaque, so that palette cells (which take the current opacity) are too.
        Box->SetColor(0xFF808080);
        // Giving the box its starting colour can raise OnChanged, so the counts start afresh and
        // tests see just their own changes.
        Changed = 0;
        ChangedColors.clear();
        Form.show();
        QApplication::setActiveWindow(&Form);
        QApplication::processEvents();
    }
    ~TBoxForm()
    {
        // The drop-down is closed and the pending events are run first, so that neither still
        // needs the shared store when it is freed.
        Box->Close(false);
        QApplication::processEvents();
        // The shared store the drop-down made goes again.
        if (!HadColorsManager)
            FreeColorsManager();
    }
    void Open()
    {
        // A click toggles: calling this on an open box closes the drop-down and raises OnCloseBox.
        zvinput::Click(Box, QPointF(5, 5));
    }
    /** Runs the deferred updates. */
    static void Settle()
    {
        // Several rounds, so that an update queued by an earlier one gets its turn as well.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    /** The palette cell's centre. */
    QPointF PaletteCell(int AIndex) const { return PaletteCells()[AIndex].Rect.center(); }
};

QString GrabDir()
{
    // Empty when the variable is not set, and the tests then save no pictures.
    return qEnvironmentVariable("ZV_GRAB_DIR");
}

} // namespace

TEST(ColorBox, DefaultsAndLazyDropDown)
{
    TBoxForm f;
    EXPECT_EQ(f.Box->size(), QSize(60, 22));
    EXPECT_EQ(f.Box->BoxStyle(), isInner);
    EXPECT_TRUE(f.Box->ShowArrow());
    // Nothing of the drop-down exists before it first opens.
    EXPECT_EQ(f.Box->Popup(), nullptr);
    f.Open();
    ASSERT_NE(f.Box->Popup(), nullptr);
    EXPECT_TRUE(f.Box->IsDroppedDown());
    EXPECT_EQ(f.Box->Popup()->size(), QSize(282, 270));
    EXPECT_EQ(ColorsManager()->CurrentColorBox(), f.Box);
    // A second click closes it with the close notification.
    f.Open();
    EXPECT_FALSE(f.Box->IsDroppedDown());
    EXPECT_EQ(f.Closed, 1);
    EXPECT_FALSE(ColorsManager()->IsPopup());
}

TEST(ColorBox, DropDownSizesFollowSettings)
{
    TBoxForm f;
    f.Box->SetIsUseGradient(false);
    f.Box->ShowRecentColors = true;
    f.Box->ShowFavoriteolors = true;
    f.Open();
    EXPECT_EQ(f.Box->Popup()->height(), 308);
    // The open drop-down follows the setting at once: the extra section adds 128 pixels, from 308
    // to 436.
    f.Box->SetExpandModes({emAdvance});
    EXPECT_EQ(f.Box->Popup()->height(), 436);
    EXPECT_TRUE(f.Box->AdvPanel()->isVisible());
}

TEST(ColorBox, DropDownOpensAboveNearTheBottomAndNeverAboveTheForm)
{
    // The box ends at 600 + 22 = 622, and 622 + 270 is beyond the form's 700, so the drop-down
    // goes above the box, with its top at 330.
    TBoxForm low(QPoint(20, 600), QSize(600, 700));
    low.Open();
    EXPECT_EQ(low.Box->Popup()->pos(), QPoint(20, 600 - 270));

    // Neither side has room here: below would end at 122 + 270 = 392 of 300, and above would start
    // at 100 - 270 = -170. The top is held at 1, and the left edge moves from 500 to 318 so that
    // all 282 pixels of width fit.
    TBoxForm small(QPoint(500, 100), QSize(600, 300));
    small.Open();
    EXPECT_EQ(small.Box->Popup()->pos(), QPoint(600 - 282, 1));
}

TEST(ColorBox, PressOutsideClosesAndManagerCloseNotifies)
{
    TBoxForm f;
    auto *other = new QWidget(&f.Form);
    other->setGeometry(400, 650, 50, 30);
    other->show();
    f.Open();
    // The press goes to another widget of the form, not to the box, and must still close the
    // drop-down and notify once.
    zvinput::Mouse(other, QEvent::MouseButtonPress, Qt::LeftButton, QPointF(5, 5));
    EXPECT_FALSE(f.Box->IsDroppedDown());
    EXPECT_EQ(f.Closed, 1);
    f.Open();
    ColorsManager()->Close();
    EXPECT_FALSE(f.Box->IsDroppedDown());
    EXPECT_EQ(f.Closed, 2);
    // A resize of the host form closes it too.
    f.Open();
    f.Form.resize(610, 700);
    QApplication::processEvents();
    EXPECT_FALSE(f.Box->IsDroppedDown());
    EXPECT_EQ(f.Closed, 3);
}

TEST(ColorBox, SettingColourNotifiesOnceAndRefreshesPrevColors)
{
    TBoxForm f;
    TColorValueList owners;
    auto e = std::make_unique<TColorValue>();
    e->Color = 0xFF123456;
    owners.push_back(std::move(e));
    f.Box->SetPrevColors(&owners);
    quint32 seenDuring = 0;
    // This handler replaces the counting one and reads the previous colours from inside the
    // notification. They must still hold the old colour there and take the new one only after the
    // handler returns.
    f.Box->OnChanged = [&](QObject *) { seenDuring = f.Box->PrevColors()[0]->Color; ++f.Changed; };
    f.Box->SetColor(0xFF808080);
    EXPECT_EQ(f.Changed, 0); // the same colour does nothing
    f.Box->SetColor(0xFFFF0000);
    EXPECT_EQ(f.Changed, 1);
    EXPECT_EQ(seenDuring, 0xFF123456u);
    EXPECT_EQ(f.Box->PrevColors()[0]->Color, 0xFFFF0000u);
    EXPECT_EQ(owners[0]->Color, 0xFF123456u); // a copy
    EXPECT_TRUE(f.Recent.empty());             // set from code: not a recent colour
}

TEST(ColorBox, PaletteBlackSelectsTheCubesFirstCell)
{
    TBoxForm f;
    f.Open();
    TColorSelector *grid = f.Box->ColorGrid();
    grid->SetColor(0x336699);
    const int before = grid->SelectedIndex();
    grid->SetColor(0x123456); // no such cell: the selection stays
    EXPECT_EQ(grid->SelectedIndex(), before);
    // Black of the grey row clicked: the box's colour change moves the
    // selection to the first black cell, the cube's.
    zvinput::Click(grid, f.PaletteCell(216 + 12));
    // The click itself lands in the grey row; the jump to the cube's black cell happens in a
    // deferred update, so the selection must not be read before this.
    TBoxForm::Settle();
    EXPECT_EQ(f.Box->Color(), 0xFF000000u);
    EXPECT_EQ(grid->SelectedIndex(), 0);
    EXPECT_EQ(f.Recent.size(), 1u);
}

TEST(ColorBox, OverlappingPaletteClicksLeaveTheLaterColour)
{
    TBoxForm f;
    f.Open();
    TColorSelector *grid = f.Box->ColorGrid();
    zvinput::Click(grid, f.PaletteCell(216 + 6)); // basic $FF0000: blue
    // The first click's update is still waiting when the second click arrives. Were the older
    // update to win when it runs, the box would end up blue instead of cyan.
    EXPECT_TRUE(f.Box->SyncPending());
    zvinput::Click(grid, f.PaletteCell(216 + 9)); // basic $FFFF00: cyan
    TBoxForm::Settle();
    EXPECT_EQ(f.Box->Color(), 0xFF00FFFFu);
    EXPECT_EQ(f.ChangedColors.back(), 0xFF00FFFFu);
    EXPECT_FALSE(f.Box->SyncPending());
}

TEST(ColorBox, NoColourKeepsRgbAndCopyPutsSixDigits)
{
    TBoxForm f;
    f.Box->SetColor(0xFFAB12CD);
    f.Open();
    zvinput::Click(f.Box->NullColorButton(), QPointF(5, 5));
    TBoxForm::Settle();
    // Choosing no colour clears just the opacity byte. The other six digits stay, and so Copy
    // still has AB12CD to put on the clipboard.
    EXPECT_EQ(f.Box->Color(), 0x00AB12CDu);
    zvinput::Click(f.Box->CopyButton(), QPointF(5, 5));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "AB12CD");
    EXPECT_EQ(f.Box->ColorEdit()->text(), "AB12CD");
    // The checkerboard shows through the transparent swatch.
    const QImage img = f.Box->grab().toImage();
    // One pixel inside the swatch falls on a white square of the checkerboard, and five pixels
    // further right on a grey one.
    const QPointF in = f.Box->SwatchRect().topLeft() + QPointF(1, 1);
    EXPECT_EQ(img.pixel(in.toPoint()) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel((in + QPointF(5, 0)).toPoint()) & 0xFFFFFF, 0xCCCCCCu);
}

TEST(ColorBox, HexEditPreviewsWhileTypingAndAppliesOnEnter)
{
    TBoxForm f;
    f.Open();
    TColorEdit *edit = f.Box->ColorEdit();
    edit->setFocus();
    edit->selectAll();
    zvinput::Type(edit, "abc");
    // Three digits are doubled to AABBCC for the preview while the box itself stays unchanged; no
    // change is reported until Return is pressed.
    EXPECT_EQ(f.Box->CurrentColorSwatch()->Color(), 0xFFAABBCCu);
    EXPECT_EQ(f.Changed, 0);
    zvinput::Key(edit, Qt::Key_Return);
    EXPECT_EQ(f.Box->Color(), 0xFFAABBCCu);
    EXPECT_EQ(f.Changed, 1);
    ASSERT_EQ(f.Recent.size(), 1u);
    EXPECT_EQ(edit->text(), "AABBCC");
}

TEST(ColorBox, OpacityAndAngleEditsCorrectTheirText)
{
    TBoxForm f;
    f.Box->SetColor(0xFF336699);
    f.Open();
    TAlphaEdit *alpha = f.Box->AlphaWorker()->AlphaEdit();
    // Half of 255 is 127.5, which is rounded up to 128, the 0x80 in the expected colour.
    alpha->setText("50");
    zvinput::Key(alpha, Qt::Key_Return);
    EXPECT_EQ(f.Box->Color(), 0x80336699u);
    // A value above 100 is brought down to 100 in the field as well as in the colour, so text and
    // opacity agree afterwards.
    alpha->setText("250");
    zvinput::Key(alpha, Qt::Key_Return);
    EXPECT_EQ(alpha->text(), "100");
    EXPECT_EQ(f.Box->Color(), 0xFF336699u);
    EXPECT_FLOAT_EQ(f.Box->GetAlpha(), 1.0f);

    TAngleEdit *angle = f.Box->GradientWorker()->AngleEdit();
    angle->setText("4000");
    zvinput::Key(angle, Qt::Key_Return);
    EXPECT_EQ(angle->text(), "360");
    EXPECT_EQ(f.Box->GradientWorker()->Gradient().Angle, 360);
}

// Typed into as a designer does: the whole number counts ("1000" is beyond 360,
// not the 100 of its first keys), a text that is no number leaves the value as
// it was, and both say so at the field.
TEST(ColorBox, OpacityAndAngleEditsHoldTheWholeNumberAndSaySo)
{
    // The expected notes are built from the message table, so a language has to be loaded before
    // any text is compared.
    TScopedLanguage english;
    ASSERT_TRUE(english.Loaded);
    TBoxForm f;
    f.Box->SetColor(0xFF336699);
    f.Open();
    // Selecting the old text first makes the first key replace it. The text is checked before
    // Return, because committing may correct it.
    auto retype = [](QLineEdit *AEdit, const QString &AText) {
        AEdit->setFocus();
        AEdit->selectAll();
        QTest::keyClicks(AEdit, AText);
        EXPECT_EQ(AEdit->text(), AText) << "every key stays";
        QTest::keyClick(AEdit, Qt::Key_Return);
    };
    TAngleEdit *angle = f.Box->GradientWorker()->AngleEdit();
    retype(angle, "1000");
    EXPECT_EQ(angle->text(), "360");
    // The next line reads through this pointer, so a missing note has to stop the test here.
    ASSERT_NE(TFieldNote::Current(), nullptr);
    EXPECT_EQ(TFieldNote::Current()->Text(),
              NumberEntryMessage(TNumberEntryVerdict::OutOfRange, "1000", "0", "360", "360"));
    // A valid 45 is entered first, so that the unreadable "4x5" has a value to fall back to that
    // differs from the 360 before it.
    retype(angle, "45");
    EXPECT_EQ(f.Box->GradientWorker()->Gradient().Angle, 45);
    retype(angle, "4x5");
    EXPECT_EQ(angle->text(), "45");
    EXPECT_EQ(f.Box->GradientWorker()->Gradient().Angle, 45);
    EXPECT_EQ(TFieldNote::Current()->Text(), NumberEntryMessage(TNumberEntryVerdict::NotNumber, "4x5", {}, {}, {}));

    // A second form, so the opacity part starts with a fresh box while the first form is still
    // alive.
    TBoxForm g;
    g.Box->SetColor(0xFF336699);
    g.Open();
    TAlphaEdit *alpha = g.Box->AlphaWorker()->AlphaEdit();
    retype(alpha, "40");
    // 40 percent of 255 is 102, which is 0x66.
    EXPECT_EQ(g.Box->Color(), 0x66336699u);
    retype(alpha, "4o");
    EXPECT_EQ(alpha->text(), "40");
    EXPECT_EQ(g.Box->Color(), 0x66336699u) << "no number: the opacity stays, not nought";
    EXPECT_EQ(TFieldNote::Current()->Text(), NumberEntryMessage(TNumberEntryVerdict::NotNumber, "4o", {}, {}, {}));
    retype(alpha, "5000");
    EXPECT_EQ(alpha->text(), "100");
    EXPECT_EQ(TFieldNote::Current()->Text(),
              NumberEntryMessage(TNumberEntryVerdict::OutOfRange, "5000", "0", "100", "100"));
    // The note is reached through a static call and not through the form, so it would otherwise
    // still be there for a later test.
    TFieldNote::Hide();
}

// The hex field beside the opacity field answers as that one does: every typed key stays, an
// entry that is no colour leaves the colour as it was and says so, a short one is read as the
// field then shows it and says so, six digits (with or without "#") are taken as typed.
TEST(ColorBox, HexEditKeepsEveryKeyAndSaysWhatItCannotRead)
{
    TScopedLanguage english;
    ASSERT_TRUE(english.Loaded);
    // Typed goes in key by key; Shown, Color and Note are what the field, the box and the note
    // must hold after Return. An empty Note means that nothing may be said.
    struct TCase
    {
        const char *Typed;
        const char *Shown;
        quint32 Color;
        QString Note;
    };
    // Two and seven digits are refused and leave 336699 in place. Three are doubled, f80 to
    // FF8800, and the note tells how they were read. Six are taken silently, with the # dropped
    // from the field.
    const TCase cases[] = {
        {"xyz", "336699", 0xFF336699u, FormatMsg(msgColorHexEntryNotColor, {QStringLiteral("xyz")})},
        {"12", "336699", 0xFF336699u, FormatMsg(msgColorHexEntryNotColor, {QStringLiteral("12")})},
        {"1234567", "336699", 0xFF336699u, FormatMsg(msgColorHexEntryNotColor, {QStringLiteral("1234567")})},
        {"", "336699", 0xFF336699u, MessageTable[msgColorHexEntryEmpty]},
        {"#00ff00", "00FF00", 0xFF00FF00u, QString()},
        {"f80", "FF8800", 0xFFFF8800u, FormatMsg(msgColorHexEntryRead, {QStringLiteral("f80"), QStringLiteral("FF8800")})},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Typed);
        // A fresh form for each case, so a colour accepted in one does not become the starting
        // point of the next.
        TBoxForm f;
        f.Box->SetColor(0xFF336699);
        f.Changed = 0;
        f.Open();
        TColorEdit *edit = f.Box->ColorEdit();
        edit->setFocus();
        edit->selectAll();
        // Deletes the selected text explicitly, since the case with nothing to type would
        // otherwise leave the old digits in the field.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromLatin1(c.Typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.Typed)) << "every key stays";
        // Removes a note that typing may have raised, so the one compared below comes from Return.
        TFieldNote::Hide();
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.Shown));
        EXPECT_EQ(f.Box->Color(), c.Color);
        // Entries that fall back to the starting colour must not raise OnChanged, and those that
        // give a new colour raise it once.
        EXPECT_EQ(f.Changed, c.Color == 0xFF336699u ? 0 : 1);
        EXPECT_EQ(zvtest::NoteAt(edit), c.Note);
        TFieldNote::Hide();
    }
}

TEST(ColorBox, FillKindSwitchesNotifyOnlyWhenBackToSolid)
{
    TBoxForm f;
    f.Box->SetColor(0xFF00FF00);
    f.Changed = 0;
    f.Open();
    QComboBox *kind = f.Box->FillKindCombobox();
    // Setting the index from code does not emit activated, which QComboBox sends for a user's
    // choice, so the test emits it itself.
    kind->setCurrentIndex(1);
    emit kind->activated(1);
    EXPECT_EQ(f.Changed, 0);
    EXPECT_EQ(f.Box->FillKind(), FtGradient);
    // The gradient begins with the colour the box had as a solid fill.
    EXPECT_EQ(f.Box->Gradient().Color, 0xFF00FF00u);
    EXPECT_EQ(f.Box->Popup()->height(), 270 + 46);
    // Pick the end stop and give it another colour, then back to solid.
    f.Box->GradientWorker()->Tracker()->StopPoint()->SetSelected(true);
    // Selecting a stop may notify by itself, so the return to solid is measured from the count
    // reached here.
    const int afterStop = f.Changed;
    kind->setCurrentIndex(0);
    emit kind->activated(0);
    EXPECT_EQ(f.Changed, afterStop + 1);
    EXPECT_EQ(f.Box->FillKind(), FtSolid);
    // With the end stop selected, returning to solid leaves the box with Color1 of the gradient
    // and not with its first colour.
    EXPECT_EQ(f.Box->Color(), f.Box->Gradient().Color1);
}

TEST(ColorBox, FavouritesAddButtonRowsAndRemove)
{
    TBoxForm f;
    TColorValueList favs;
    f.Box->SetLocalFavoriteColors(&favs);
    f.Box->SetColor(0xFF112233);
    f.Open();
    TFavColorSelector *row = f.Box->LocalFavColorSelector();
    // Twelve cells fill the first row, which moves the add button to the start of the second row,
    // 22 pixels down.
    for (int i = 0; i < 12; ++i)
        zvinput::Click(row->AddButton(), QPointF(5, 5));
    EXPECT_EQ(favs.size(), 12u);
    EXPECT_EQ(row->AddButton()->pos(), QPoint(0, 22));
    // Two more clicks than there are free places: the list stops at 24, two rows of twelve, and
    // the button hides.
    for (int i = 0; i < 14; ++i)
        zvinput::Click(row->AddButton(), QPointF(5, 5));
    EXPECT_EQ(favs.size(), 24u);
    EXPECT_TRUE(row->AddButton()->isHidden());
    // Calls the method directly, past the hidden button, to show that the limit holds there too.
    row->AddCurrentColor();
    EXPECT_EQ(favs.size(), 24u);
    // "Remove" of a right-clicked cell.
    favs[3]->Color = 0xFFABCDEF;
    // The list was changed behind the row's back, so its cells are rebuilt. The odd colour marks
    // entry 3 among entries that are otherwise all 0xFF112233.
    row->ReloadBlocks();
    // The release of the right button picks the cell the menu acts on, and CurrentBlock must point
    // at it before the action runs.
    zvinput::Mouse(row, QEvent::MouseButtonRelease, Qt::RightButton, row->Items()[3]->Rect().center());
    EXPECT_EQ(row->CurrentBlock, row->Items()[3].get());
    row->PopupMenu()->hide();
    row->PopupMenu()->actions().first()->trigger();
    ASSERT_EQ(favs.size(), 23u);
    EXPECT_NE(favs[3]->Color, 0xFFABCDEFu);
}

TEST(ColorBox, RecentRowShowsTwentyOfALongerList)
{
    TBoxForm f;
    for (int i = 0; i < 25; ++i) {
        auto e = std::make_unique<TColorValue>();
        e->Color = 0xFF000000u + i;
        f.Recent.push_back(std::move(e));
    }
    f.Box->ShowRecentColors = true;
    f.Open();
    // The row shows 20 cells, but the list behind it is not cut down. Showing the row makes the
    // drop-down 20 pixels higher, 290 instead of 270.
    EXPECT_EQ(f.Box->RecentColorSelector()->Items().size(), 20u);
    EXPECT_EQ(f.Recent.size(), 25u);
    EXPECT_EQ(f.Box->Popup()->height(), 290);
}

TEST(ColorBox, PickerAppliesOnLeftClickAndCancelsOtherwise)
{
    // Picking suspends the application status, and each way of ending it, by Escape or by click,
    // has to bring it back to normal.
    TZorvAppStatusManager &status = *ZorvAppStatusManager();
    TBoxForm f;
    auto *red = new QWidget(&f.Form);
    // A patch of known colour from 300 to 339 in both directions; the clicks at 310 and 320 fall
    // on it.
    red->setGeometry(300, 300, 40, 40);
    red->setAutoFillBackground(true);
    QPalette pal = red->palette();
    pal.setColor(QPalette::Window, QColor(0xE0, 0x10, 0x20));
    red->setPalette(pal);
    red->show();
    f.Box->SetShowPicker(true);
    f.Open();
    TPicker *picker = f.Box->Picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->isHidden());

    // Escape cancels.
    zvinput::Click(picker, QPointF(5, 5));
    EXPECT_FALSE(f.Box->IsDroppedDown());
    ASSERT_TRUE(picker->IsPicking());
    EXPECT_EQ(status.AppStatus(), TZorvAppStatus::asSuspend);
    picker->Start(); // a second start does nothing
    zvinput::Key(picker->PickPanel(), Qt::Key_Escape);
    EXPECT_FALSE(picker->IsPicking());
    EXPECT_EQ(status.AppStatus(), TZorvAppStatus::asNormal);

    // A right click cancels.
    const int changed = f.Changed;
    picker->Start(&f.Form);
    // The pointer is over the red patch, so a right click that wrongly applied the colour would
    // show up in the change count.
    zvinput::Click(picker->PickPanel(), QPointF(310, 310), Qt::RightButton);
    EXPECT_FALSE(picker->IsPicking());
    EXPECT_EQ(f.Changed, changed);

    // A left click applies the colour under the pointer.
    picker->Start(&f.Form);
    TPickPanel *panel = picker->PickPanel();
    zvinput::Mouse(panel, QEvent::MouseMove, Qt::NoButton, QPointF(0, 0));
    EXPECT_EQ(panel->CursorPosLabel()->text(), "x,y=(0,0)");
    // The pointer on the info box sends it to the opposite corner and back.
    EXPECT_EQ(panel->InfoBox()->pos(), QPoint(600 - 208, 700 - 260));
    zvinput::Mouse(panel, QEvent::MouseMove, Qt::NoButton, QPointF(590, 690));
    // (590, 690) lies inside the info box standing at (392, 440), so the box gives way to the top
    // left corner.
    EXPECT_EQ(panel->InfoBox()->pos(), QPoint(0, 0));
    if (!GrabDir().isEmpty())
        f.Form.grab().save(GrabDir() + "/picker.png");
    // The magnifier shows black left of and above the form's corner.
    zvinput::Mouse(panel, QEvent::MouseMove, Qt::NoButton, QPointF(0, 0));
    const QImage mag = panel->Magnifier()->grab().toImage();
    EXPECT_EQ(mag.pixel(50, 50) & 0xFFFFFF, 0u);
    zvinput::Click(panel, QPointF(320, 320));
    EXPECT_FALSE(picker->IsPicking());
    // The mask leaves the opacity out, so just the picked red, green and blue are compared.
    EXPECT_EQ(f.Box->Color() & 0xFFFFFF, 0xE01020u);
    EXPECT_EQ(f.Changed, changed + 1);
    EXPECT_EQ(status.AppStatus(), TZorvAppStatus::asNormal);
    QApplication::processEvents();
}

TEST(ColorBox, DrawsTheDropDown)
{
    TBoxForm f;
    TColorValueList favs;
    // The first favourite is opaque, so its pixel in the picture can be compared with E53935
    // directly; the half-transparent second one would be blended with what lies under it.
    for (quint32 c : {0xFFE53935u, 0x8043A047u, 0xFF1E88E5u}) {
        auto e = std::make_unique<TColorValue>();
        e->Color = c;
        favs.push_back(std::move(e));
    }
    f.Box->SetLocalFavoriteColors(&favs);
    f.Box->ShowFavoriteolors = true;
    f.Box->ShowRecentColors = true;
    f.Box->SetShowPicker(true);
    f.Box->SetColor(0xFF3366CC);
    f.Open();
    f.Box->SetExpandModes({emAdvance, emGlobalFavorite});
    const QImage popup = f.Box->Popup()->grab().toImage();
    if (!GrabDir().isEmpty()) {
        popup.save(GrabDir() + "/colorbox_popup.png");
        f.Form.grab().save(GrabDir() + "/colorbox_form.png");
    }
    // The palette's cube starts at (36, palette top) in the drop-down: black there.
    const QRect palette = f.Box->ColorGrid()->geometry();
    // The cube starts 26 pixels into the grid, and 5 more reach inside its first cell, clear of
    // the edge.
    EXPECT_EQ(popup.pixel(palette.left() + 26 + 5, palette.top() + 5) & 0xFFFFFF, 0u);
    // The box's swatch shows the colour inside the grey border.
    const QImage box = f.Box->grab().toImage();
    EXPECT_EQ(box.pixel(10, 10) & 0xFFFFFF, 0x3366CCu);
    EXPECT_EQ(box.pixel(0, 0) & 0xFFFFFF, 0x808080u);
    // The global favourites row shows its first cell.
    const QRect favRow = f.Box->LocalFavColorSelector()->geometry();
    EXPECT_EQ(popup.pixel(favRow.left() + 10, favRow.top() + 12) & 0xFFFFFF, 0xE53935u);
}

TEST(ColorBox, HoverPreviewsAndLeavingRestores)
{
    TBoxForm f;
    f.Box->SetColor(0x80336699);
    f.Open();
    f.Changed = 0;
    TColorSelector *grid = f.Box->ColorGrid();
    // A palette cell previews with the current opacity; nothing is applied.
    zvinput::Mouse(grid, QEvent::MouseMove, Qt::NoButton, f.PaletteCell(216 + 6));
    // The preview joins two sources: the opacity 0x80 of the box and the blue 0000FF of the cell.
    // The box's own colour is not touched.
    EXPECT_EQ(f.Box->CurrentColorSwatch()->Color(), 0x800000FFu);
    EXPECT_EQ(f.Box->ColorEdit()->text(), "0000FF");
    EXPECT_EQ(f.Box->Color(), 0x80336699u);
    // Nothing was clicked, so leaving the grid must bring back the box's own colour, opacity
    // included.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(grid, &leave);
    EXPECT_EQ(f.Box->CurrentColorSwatch()->Color(), 0x80336699u);
    EXPECT_EQ(f.Changed, 0);
}

TEST(ColorBox, SliderAndHueDragsAreLiveChanges)
{
    TBoxForm f;
    f.Box->SetColor(0xFF336699);
    f.Open();
    f.Changed = f.Changing = 0;
    // Dragging the opacity slider: shown and taken, nobody told.
    emit f.Box->AlphaWorker()->TrackBar()->sliderMoved(40);
    EXPECT_EQ(f.Box->Color(), 0x66336699u);
    EXPECT_EQ(f.Box->AlphaWorker()->AlphaEdit()->text(), "40");
    EXPECT_EQ(f.Changed, 0);
    // Released: committed.
    f.Box->AlphaWorker()->TrackBar()->setValue(60);
    EXPECT_EQ(f.Changed, 1);
    EXPECT_EQ(f.Box->Color(), 0x99336699u);
    // Dragging the hue bar is a live change, releasing it a committed one.
    const int changing = f.Changing;
    emit f.Box->AdvPanel()->HueTrack()->sliderMoved(120);
    EXPECT_GT(f.Changing, changing);
    const QColor c = QColor::fromRgba(f.Box->Color());
    // The hue is worked out again from 8-bit colour parts, and their rounding can move it by a
    // degree.
    EXPECT_NEAR(c.hslHue(), 120, 1);
    emit f.Box->AdvPanel()->HueTrack()->sliderReleased();
    // One change from the opacity slider and one from letting go of the hue bar; the drag in
    // between adds none.
    EXPECT_EQ(f.Changed, 2);
}

TEST(ColorBox, ExpandModeButtonsToggleSections)
{
    TBoxForm f;
    int modeChanges = 0;
    f.Box->OnExpandModeChange = [&](QObject *) { ++modeChanges; };
    f.Box->ShowFavoriteolors = true;
    f.Open();
    zvinput::Click(f.Box->MoreButton(), QPointF(5, 5));
    EXPECT_TRUE(f.Box->ExpandModes().Contains(emAdvance));
    EXPECT_TRUE(f.Box->AdvPanel()->isVisible());
    zvinput::Click(f.Box->MoreButton(), QPointF(5, 5));
    EXPECT_FALSE(f.Box->ExpandModes().Contains(emAdvance));
    // Opening and closing the section each report one change of mode.
    EXPECT_EQ(modeChanges, 2);
}

TEST(ColorBox, GradientSwatchRunsFromStartToEndColour)
{
    TVaskColorBox box;
    box.resize(100, 22);
    box.SetGradient({0xFFFF0000, 0xFF0000FF, 0.0f, 1.0f, 0});
    EXPECT_EQ(box.FillKind(), FtGradient);
    const QImage img = box.grab().toImage();
    // The samples lie 3 pixels in from either end of the 100 pixel box. The colours are already
    // slightly mixed there, so the limits leave some room instead of asking for pure red and blue.
    const QColor left = img.pixelColor(3, 11), right = img.pixelColor(96, 11);
    EXPECT_GT(left.red(), 220);
    EXPECT_LT(left.blue(), 40);
    EXPECT_GT(right.blue(), 220);
    EXPECT_LT(right.red(), 40);
    // 180 degrees runs right to left.
    box.SetGradient({0xFFFF0000, 0xFF0000FF, 0.0f, 1.0f, 180});
    const QImage swapped = box.grab().toImage();
    EXPECT_GT(swapped.pixelColor(3, 11).blue(), 200);
}
