/*
 * Creates placeholder components by type name and checks what they have from the start: class,
 * size, resize directions and annotation flag. It then checks how the modal screen and the letter
 * index are placed depending on platform and parent, the arithmetic of the splitter thumb, and
 * that a stored page survives loading and saving. Pages are opened or loaded through the fixture,
 * and a new page replaces the setting for the components created after it.
 */
#include "KindsFixture.h"

#include <kinds/UZorvStaticComs.h>

class StaticKinds : public KindsFixture
{
};

TEST_F(StaticKinds, NewPlaceholdersTakeTheirSizesAndClasses)
{
    // One row per type name. The class is listed separately because the two can differ, as with
    // Webcam and TZorvAvatar. Hori and Vert are the directions in which the component may be
    // resized; rules and splitters allow just their long one.
    struct Case
    {
        const char *Type, *Class;
        QSizeF Size;
        bool Hori, Vert;
    };
    const Case cases[] = {
        {"RedX", "TZorvRedX", {120, 120}, true, true},
        {"QRCode", "TZorvQRCode", {120, 120}, true, true},
        {"Webcam", "TZorvAvatar", {200, 180}, true, true},
        {"Calendar", "TZorvCalendar", {180, 150}, true, true},
        {"Media_Control", "TZorvMediaControl", {108, 34}, true, true},
        {"ModalScreen", "TZorvModalScreen", {320, 240}, true, true},
        {"PieChart", "TZorvPieChart", {180, 180}, true, true},
        {"ScratchOut", "TZorvScratchOut", {265, 132}, true, true},
        {"Map", "TZorvMap", {200, 180}, true, true},
        {"LineChart", "TZorvLineChart", {183, 164}, true, true},
        {"HSplitter", "TZorvHSplitter", {180, 10}, true, false},
        {"VSplitter", "TZorvVSplitter", {10, 180}, false, true},
        {"HRule", "TZorvHRule", {120, 12}, true, false},
        {"VRule", "TZorvVRule", {12, 120}, false, true},
        {"ColorPicker", "TZorvColorPicker", {24, 24}, true, true},
        {"LetterNavigation", "TZorvLetterNavigation", {16, 475}, true, true},
    };
    for (const Case &c : cases) {
        TZorvComponent *com = New(QString::fromLatin1(c.Type));
        ASSERT_TRUE(com) << c.Type;
        // Qt reports the nearest class that has its own meta-object, so a class without one would
        // show its parent's name here.
        EXPECT_STREQ(com->metaObject()->className(), c.Class);
        EXPECT_EQ(QSizeF(com->Width(), com->Height()), c.Size) << c.Type;
        EXPECT_EQ(com->SizeModes().Contains(SmHori), c.Hori) << c.Type;
        EXPECT_EQ(com->SizeModes().Contains(SmVert), c.Vert) << c.Type;
    }
    // The video player takes its frame picture's size.
    TZorvComponent *video = New(QStringLiteral("VideoPlayer"));
    // The first picture is used below, so a missing model or an empty picture list has to stop the
    // test here.
    ASSERT_TRUE(video->Model() && !video->Model()->ImageAssetData().isEmpty());
    const QImage frame = video->Model()->ImageAssetData()[0]->GetResourceBitmap();
    EXPECT_EQ(QSizeF(video->Width(), video->Height()), QSizeF(frame.size()));
}

TEST_F(StaticKinds, RedCrossAndScratchOutAreAnnotationsFromCreationOn)
{
    EXPECT_TRUE(New(QStringLiteral("RedX"))->IsCommentCom());
    EXPECT_TRUE(New(QStringLiteral("ScratchOut"))->IsCommentCom());
    EXPECT_FALSE(New(QStringLiteral("QRCode"))->IsCommentCom());
}

TEST_F(StaticKinds, OnAMobilePageRootTheModalScreenCoversItAndTheIndexRunsDownTheRight)
{
    Open(MtMobile, McWireframe, QSize(375, 600));
    TZorvComponent *modal = New(QStringLiteral("ModalScreen"), QPointF(40, 50));
    // The requested place (40, 50) is ignored: the modal screen starts at the origin and takes the
    // whole 375 by 600 page.
    EXPECT_EQ(modal->GetValidBound(), QRectF(0, 0, 375, 600));
    EXPECT_EQ(modal->GetColor(), 0x66000000u);
    TZorvComponent *letters = New(QStringLiteral("LetterNavigation"), QPointF(40, 50));
    // On this mobile page the index is 21 wide, against 16 in the table above. It sits flush right
    // at x = 375 - 21 = 354 and takes the page's height.
    EXPECT_EQ(letters->GetValidBound(), QRectF(375 - 21, 0, 21, 600));

    // Inside a group neither moves: the modal screen keeps the page's size, the index its own.
    LoadWith(QStringLiteral(R"(<control controlID="g" controlTypeID="__group__" x="100" y="100" w="200" h="200" zOrder="0"/>)"));
    auto *group = qobject_cast<TZorvGroup *>(Com(QStringLiteral("g")));
    ASSERT_TRUE(group);
    // Created through the group, so that its parent is the group and not the page root.
    TZorvComponent *inner = group->CreateNewCom(QStringLiteral("LetterNavigation"), QPointF(10, 10), false, QString());
    ASSERT_TRUE(inner);
    // The bounds are relative to the parent: (10, 10) although the group itself lies at (100,
    // 100).
    EXPECT_EQ(inner->GetValidBound(), QRectF(10, 10, 21, 475));

    // On a web page both keep the editor's place and their own sizes.
    Open(MtWeb, McWireframe, QSize(800, 600));
    EXPECT_EQ(New(QStringLiteral("ModalScreen"), QPointF(40, 50))->GetValidBound(), QRectF(40, 50, 320, 240));
}

TEST_F(StaticKinds, SplitterThumbIsCentredAndGoneWhenItDoesNotFit)
{
    // Centring gives (180 - 21) / 2 = 79.5 and (10 - 7) / 2 = 1.5, which come out as 80 and 2. The
    // rectangle spans 20 by 6, one less than the picture each way.
    EXPECT_EQ(TZorvSplitter::ThumbRect(QSizeF(180, 10), QSize(21, 7)), QRectF(QPointF(80, 2), QPointF(100, 8)));
    // A thumb 7 high does not fit into a height of 6, and the result is an empty rectangle, not a
    // clipped one.
    EXPECT_TRUE(TZorvSplitter::ThumbRect(QSizeF(180, 6), QSize(21, 7)).isEmpty());
}

// Attributes and children no part of the program reads come back with the page.
TEST_F(StaticKinds, HandMadePageSavesBackByteForByte)
{
    // The file may be broken into lines for reading. The line breaks are removed before loading,
    // so they play no part in the comparison.
    const QString page = QString::fromUtf8(zvtest::ReadAll(QStringLiteral(ZV_TEST_DATA_DIR "/static_kinds.xml"))).remove(u'\n');
    ASSERT_FALSE(page.isEmpty());
    LoadWith(page);
    ASSERT_TRUE(Com(QStringLiteral("rule")));
    EXPECT_EQ(Com(QStringLiteral("rule"))->GetColor(), 0xFF3A7BD5u);
    EXPECT_EQ(Comparable(Saved()), Comparable(page));
}
