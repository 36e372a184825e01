// The page properties frame over a real page: what it loads per platform, when
// Apply lights up and what it hands over, and the remark it stores itself.
#include "../editor/PageWorkerFixture.h"

#include "ScopedLanguage.h"
#include "TestSupport.h"

#include <controls/UEntryLimits.h>
#include <controls/ZorvColorboxs.h>
#include <document/UZorvPageDocument_new.h>
#include <panels/FramePageProperty.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

class PagePropertyFrame : public WebPageFixture
{
protected:
    void SetUp() override
    {
        WebPageFixture::SetUp();
        Form.resize(300, 600);
        Frame = new TFrame_PageProperty(&Form);
        Frame->resize(270, 600);
        Frame->OnApply = [this](const TPageProperties &AOption, const TApplyRec &ARec, bool) {
            ++Applied;
            Option = AOption;
            Rec = ARec;
        };
        Form.show();
        QApplication::setActiveWindow(&Form);
    }
    TZorvPageDocument *D() const { return Page->PageDocument(); }
    static void Type(QSpinBox *ABox, const QString &AText)
    {
        ABox->setFocus();
        ABox->selectAll();
        QTest::keyClicks(ABox, AText);
    }
    bool ApplyIsRed() const
    {
        return Frame->Btn_Apply->isEnabled() && Frame->Btn_Apply->property("zvStyle").toString() == "ButtonRedstyle";
    }

    QWidget Form;
    TFrame_PageProperty *Frame = nullptr;
    int Applied = 0;
    TPageProperties Option;
    TApplyRec Rec;
};

TEST_F(PagePropertyFrame, WhatEachPlatformLoads)
{
    struct TCase
    {
        TZorvPlatform Platform;
        QSize Size;
        bool SizeShown;
        int MinWidth, ShownWidth, FontSize;
    };
    const TCase cases[] = {
        {MtWeb, {400, 300}, true, 500, 500, 14},
        {MtDesktop, {800, 600}, true, 200, 800, 12},
        {MtCustom, {120, 60}, true, 100, 120, 12},
        {MtMobile, {375, 667}, false, 0, 375, 14},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(int(c.Platform));
        D()->SetZorvPlatform(c.Platform);
        D()->SetPageSize(c.Size);
        Frame->RefreshPageSize(Page);
        EXPECT_EQ(Frame->Lyt_PageSize->isVisible(), c.SizeShown);
        EXPECT_EQ(Frame->Lyt_PageSize->height(), c.SizeShown ? 50 : 0);
        EXPECT_EQ(Frame->Spn_Width->isEnabled(), c.SizeShown);
        EXPECT_EQ(Frame->Chk_ApplySize->isEnabled(), c.SizeShown);
        if (c.SizeShown)
            EXPECT_EQ(Frame->Spn_Width->minimum(), c.MinWidth);
        EXPECT_EQ(Frame->Spn_Width->value(), c.ShownWidth);
        EXPECT_EQ(Frame->Spn_FontSize->value(), c.FontSize) << "the platform default without a page font size";
        EXPECT_FALSE(Frame->Btn_Apply->isEnabled());
    }
}

TEST_F(PagePropertyFrame, TypingTheCurrentWidthLeavesApplyOffAnotherTurnsItRed)
{
    Frame->SetPage(Page);
    ASSERT_EQ(Frame->Spn_Width->value(), 800);
    Type(Frame->Spn_Width, "800");
    EXPECT_FALSE(Frame->Btn_Apply->isEnabled());
    Type(Frame->Spn_Width, "900");
    EXPECT_TRUE(ApplyIsRed());
    zvtest::SaveShot(Form.grab(), "page_property_frame.png");
    QTest::mouseClick(Frame->Btn_Apply, Qt::LeftButton);
    ASSERT_EQ(Applied, 1);
    EXPECT_EQ(Option.PageSize, QSize(900, 600));
    EXPECT_FALSE(Rec.ApplyPageSize);
    // Restoring white on a white page leaves nothing to apply.
    D()->SetBackgroundColor(0xFFFFFFFF);
    Frame->RefreshPageSize(Page);
    QTest::mouseClick(Frame->Btn_RestoreBG, Qt::LeftButton);
    EXPECT_FALSE(Frame->Btn_Apply->isEnabled());
}

TEST_F(PagePropertyFrame, TheFontApplyBoxWithoutAFontHandsOverNoFamily)
{
    D()->SetFontFamily("No Such Family Anywhere");
    Frame->SetPage(Page);
    ASSERT_EQ(Frame->Cbx_FontFamily->currentIndex(), -1) << "the list lacks the page's family";
    EXPECT_FALSE(Frame->Btn_Apply->isEnabled());
    QTest::mouseClick(Frame->Chk_ApplyFamily, Qt::LeftButton, {}, QPoint(6, Frame->Chk_ApplyFamily->height() / 2));
    EXPECT_TRUE(ApplyIsRed());
    QTest::mouseClick(Frame->Btn_Apply, Qt::LeftButton);
    ASSERT_EQ(Applied, 1);
    EXPECT_FALSE(Rec.ApplyFontFamily);
    EXPECT_FALSE(Frame->Chk_ApplyFamily->isChecked()) << "loaded again after the hand-over";
}

TEST_F(PagePropertyFrame, AFamilyThisMachineLacksIsStillNamedInTheBox)
{
    // Text drawn in the box's face, left of its arrow: the pixels far from the face's own colour.
    auto inkIn = [](QComboBox *ABox) {
        const QImage face = ABox->grab().toImage();
        const QRgb ground = face.pixel(face.width() / 2, 2);
        int ink = 0;
        for (int y = 3; y < face.height() - 3; ++y)
            for (int x = 3; x < face.width() - 24; ++x)
                ink += std::abs(qGray(face.pixel(x, y)) - qGray(ground)) > 60;
        return ink;
    };
    D()->SetFontFamily("No Such Family Anywhere");
    Frame->SetPage(Page);
    QCoreApplication::processEvents();
    EXPECT_EQ(Frame->Cbx_FontFamily->currentIndex(), -1);
    EXPECT_GT(inkIn(Frame->Cbx_FontFamily), 20) << "the box names the page's family, not blank";
    EXPECT_FALSE(Frame->Btn_Apply->isEnabled()) << "naming it changes nothing";
    // Picking an installed family from the list makes the change (the test machine may list none).
    if (Frame->Cbx_FontFamily->count() == 0)
        Frame->Cbx_FontFamily->addItem(QStringLiteral("Installed Family"));
    Frame->Cbx_FontFamily->setFocus();
    QTest::keyClick(Frame->Cbx_FontFamily, Qt::Key_Down);
    EXPECT_GE(Frame->Cbx_FontFamily->currentIndex(), 0);
    EXPECT_TRUE(ApplyIsRed());
}

TEST_F(PagePropertyFrame, TheRemarkIsStoredOnLeavingOnlyWhenChangedAndNeverCut)
{
    Page->SetIsModified(false);
    D()->SetRemark("   ");
    Frame->SetPage(Page);
    EXPECT_TRUE(Frame->Lab_RemarkPlaceholder->isVisible()) << "a remark of blanks shows the placeholder";
    // In and out without typing: nothing modified.
    QTest::mouseClick(Frame->Memo_Remark->viewport(), Qt::LeftButton);
    EXPECT_FALSE(Frame->Memo_Remark->isReadOnly());
    EXPECT_FALSE(Frame->Lab_RemarkPlaceholder->isVisible());
    Frame->Spn_FontSize->setFocus();
    EXPECT_TRUE(Frame->Memo_Remark->isReadOnly());
    EXPECT_FALSE(Page->IsModified());
    // Typing is stored at once when leaving.
    QTest::mouseClick(Frame->Memo_Remark->viewport(), Qt::LeftButton);
    QTest::keyClicks(Frame->Memo_Remark, "ok");
    Frame->Spn_FontSize->setFocus();
    EXPECT_TRUE(Page->IsModified());
    EXPECT_TRUE(D()->Remark().endsWith("ok"));
    // A stored remark longer than the typing limit survives focus in and out whole.
    const QString longRemark(6000, QLatin1Char('r'));
    D()->SetRemark(longRemark);
    Page->SetIsModified(false);
    Frame->RefreshPageSize(Page);
    QTest::mouseClick(Frame->Memo_Remark->viewport(), Qt::LeftButton);
    Frame->Spn_FontSize->setFocus();
    EXPECT_EQ(D()->Remark(), longRemark);
    EXPECT_FALSE(Page->IsModified());
}

// Each number box of the frame, typed into as a designer does: a size or font
// size past the box's range is held to it in the box itself, a text that is no
// number leaves the value as it was, and the box says which; no key is dropped
// on the way ("99999999" never becomes 999), and Apply hands over what is shown.
TEST_F(PagePropertyFrame, ItsNumberBoxesHoldTheirRangeVisiblyAndSaySo)
{
    TScopedLanguage english;
    ASSERT_TRUE(english.Loaded);
    D()->SetZorvPlatform(MtWeb);
    D()->SetPageSize(QSize(800, 600));
    D()->SetFontSize(14);
    Frame->RefreshPageSize(Page);
    const struct
    {
        QSpinBox *Box;
        const char *Typed, *Shown;
        TNumberEntryVerdict Verdict;
    } cases[] = {
        {Frame->Spn_Height, "99999999", "6000", TNumberEntryVerdict::OutOfRange},
        {Frame->Spn_Width, "5000", "3000", TNumberEntryVerdict::OutOfRange},
        {Frame->Spn_Width, "-5", "500", TNumberEntryVerdict::OutOfRange},
        {Frame->Spn_Width, "1e9", "800", TNumberEntryVerdict::NotNumber},
        {Frame->Spn_FontSize, "5000", "300", TNumberEntryVerdict::OutOfRange},
        {Frame->Spn_FontSize, "abc", "14", TNumberEntryVerdict::NotNumber},
        {Frame->Spn_FontSize, "", "14", TNumberEntryVerdict::Empty},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Box->objectName().toStdString()) + " " + c.Typed);
        Frame->RefreshPageSize(Page);
        const QString before = c.Box->text();
        Type(c.Box, QString::fromLatin1(c.Typed));
        if (*c.Typed == 0)
            QTest::keyClick(c.Box, Qt::Key_Backspace);
        EXPECT_EQ(c.Box->text(), QString::fromLatin1(c.Typed)) << "every key stays while typing";
        QTest::keyClick(c.Box, Qt::Key_Return);
        EXPECT_EQ(c.Box->text(), QString::fromLatin1(c.Shown));
        ASSERT_NE(TFieldNote::Current(), nullptr);
        EXPECT_EQ(TFieldNote::Current()->Field(), c.Box);
        EXPECT_EQ(TFieldNote::Current()->Text(),
                  NumberEntryMessage(c.Verdict, QString::fromLatin1(c.Typed), c.Box->property("minimum").toString(),
                                     c.Box->property("maximum").toString(), QString::fromLatin1(c.Shown)));
        TFieldNote::Hide();
        EXPECT_EQ(ApplyIsRed(), QString::fromLatin1(c.Shown) != before);
    }
    // The held size is what Apply hands over.
    Frame->RefreshPageSize(Page);
    Type(Frame->Spn_Height, "99999999");
    QTest::keyClick(Frame->Spn_Height, Qt::Key_Return);
    QTest::mouseClick(Frame->Btn_Apply, Qt::LeftButton);
    ASSERT_EQ(Applied, 1);
    EXPECT_EQ(Option.PageSize, QSize(800, 6000));
    TFieldNote::Hide();
}

TEST_F(PagePropertyFrame, TypingPastTheRemarksLimitStopsThereAndSaysSo)
{
    TScopedLanguage english;
    ASSERT_TRUE(english.Loaded);
    D()->SetRemark(QString(4998, QLatin1Char('r')));
    Frame->SetPage(Page);
    QTest::mouseClick(Frame->Memo_Remark->viewport(), Qt::LeftButton);
    Frame->Memo_Remark->moveCursor(QTextCursor::End);
    QTest::keyClicks(Frame->Memo_Remark, "abcd");
    EXPECT_EQ(Frame->Memo_Remark->toPlainText().size(), 5000);
    EXPECT_TRUE(Frame->Memo_Remark->toPlainText().endsWith("ab"));
    ASSERT_NE(TFieldNote::Current(), nullptr);
    EXPECT_EQ(TFieldNote::Current()->Text(), FormatMsg(msgTextEntryTooLong, {5000}));
    TFieldNote::Hide();
}

TEST_F(PagePropertyFrame, OutOfSightItTakesTheTextsOfASwitchWhenShown)
{
    TScopedLanguage english;
    ASSERT_TRUE(english.Loaded);
    const QString apply = MessageTable[msgApply], centre = MessageTable[msgPagePropertyCenterThemeInPreview];
    ASSERT_EQ(Frame->Btn_Apply->text(), apply);
    Form.hide();
    ASSERT_TRUE(english.Switch(QStringLiteral("Chinese")));
    ASSERT_NE(MessageTable[msgApply], apply);
    // Out of sight the frame keeps its texts until it is shown with its window.
    EXPECT_EQ(Frame->Btn_Apply->text(), apply);
    Form.show();
    EXPECT_EQ(Frame->Btn_Apply->text(), MessageTable[msgApply]);
    EXPECT_EQ(Frame->Chk_Center->text(), MessageTable[msgPagePropertyCenterThemeInPreview]);
    EXPECT_EQ(Frame->Lab_RemarkPlaceholder->text(), MessageTable[msgPagePropertyClickHereEdit]);
    // Back and forth while out of sight: the English texts once shown.
    Form.hide();
    for (const char *lang : {"English", "Chinese", "English"})
        ASSERT_TRUE(english.Switch(QString::fromLatin1(lang)));
    Form.show();
    EXPECT_EQ(Frame->Btn_Apply->text(), apply);
    EXPECT_EQ(Frame->Chk_Center->text(), centre);
    // In sight a switch gives the texts at once.
    ASSERT_TRUE(english.Switch(QStringLiteral("Chinese")));
    EXPECT_EQ(Frame->Btn_Apply->text(), MessageTable[msgApply]);
}

} // namespace
