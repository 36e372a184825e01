/*
 * Tests an icon button made of four parts (shape, icon, label and badge) together with the icon
 * bar, field bars, toolbar pictures and quick toolbar. The fixture registers a small icon library
 * for the length of a test, and components come either from the catalogue or from a hand-made
 * page, often with one piece of its text changed before loading. Sizes and positions are checked
 * against arithmetic on the icon cell, the caption and the badge. Stored values are checked by
 * loading, saving and comparing the text, and the last test compares rendered pictures with golden
 * ones in two skins.
 */
#include "GoldenPictures.h"
#include "KindsFixture.h"
#include "ZvLocalService.h"

#include <document/UIconLibraryService.h>
#include <editor/UTextInput.h>
#include <editor/UZorvSelectFrame.h>
#include <kinds/UZorvComIconButtonKinds.h>
#include <kinds/UZorvComTextKinds.h>
#include <kinds/UZorvComToolbarKinds.h>

#include <QTest>

#include <functional>
#include <sstream>

#include <cmath>

namespace {

/** An icon library holding one PNG icon, "Emoticon.png", a red square. */
class TEmoticonLibrary : public IIconManager, public IZorvIconAsset
{
public:
    // The library is its own asset, so a hit returns this object itself. The pointer is good for
    // as long as the fixture's member lives, and nobody may delete it. Another ID, or Has being
    // false, gives null.
    IZorvIconAsset *FindPngAsset(const QString &AID) override
    {
        Asked << AID;
        return Has && AID == QLatin1String("Emoticon.png") ? this : nullptr;
    }
    QImage GetBitmap() override
    {
        QImage img(16, 16, QImage::Format_ARGB32);
        img.fill(Qt::red);
        return img;
    }
    // Set to false, it makes even the known icon missing, which lets a test see how cells are
    // built when the library finds nothing.
    bool Has = true;
    QStringList Asked;
};

using TButton = TZorvIconButtonBase;

// The line feeds are taken out because the tests search for neighbouring elements as one string
// and compare the page with saved text. Only line feeds go, so indentation in the data file would
// stay in the result.
QString HandMadePage()
{
    return QString::fromUtf8(zvtest::ReadAll(QStringLiteral(ZV_TEST_DATA_DIR "/iconbutton_kinds.xml"))).remove(u'\n');
}

// The rectangle is in the parent's coordinates, so for a part of a button it can be compared
// directly with the button's width and height.
QRectF Bounds(const TZorvComponent *ACom)
{
    return QRectF(ACom->pos(), QSizeF(ACom->Width(), ACom->Height()));
}

} // namespace

class IconButtonKinds : public KindsFixture
{
protected:
    void SetUp() override
    {
        KindsFixture::SetUp();
        // The old manager has to be read before the new one is registered, otherwise TearDown
        // could not put it back.
        FPrevious = IconManager();
        RegisterIconManager(&Library);
    }
    void TearDown() override
    {
        // Library is a member and is destroyed with the fixture, so the registration must go back
        // to the earlier manager first, or it would be left pointing at a dead object.
        RegisterIconManager(FPrevious);
        KindsFixture::TearDown();
    }
    // Gives null both when nothing was created and when the new component is not an icon button,
    // so one ASSERT_TRUE in a test covers both cases.
    TButton *NewButton(const char *AType, QPointF APos = QPointF(20, 20))
    {
        return qobject_cast<TButton *>(New(QString::fromLatin1(AType), APos));
    }
    TButton *Button(const char *AID) { return qobject_cast<TButton *>(Com(QString::fromLatin1(AID))); }

    TEmoticonLibrary Library;
    // Fixes the text behind msgText, so that the captions of the quick toolbar's cells can be
    // compared with the word "Text".
    TScopedMessageTexts CellTexts{{msgText, QStringLiteral("Text")}};

private:
    IIconManager *FPrevious = nullptr;
};

TEST_F(IconButtonKinds, NewButtonsOfEachKindAreLaidOutFromTheirParts)
{
    // A round icon button: the 24 px icon inside a 38 px circle, no caption, no badge.
    TButton *round = NewButton("IconButton2");
    ASSERT_TRUE(round);
    ASSERT_TRUE(round->IsBound());
    EXPECT_EQ(QSizeF(round->Width(), round->Height()), QSizeF(38, 38));
    // The icon is centred in its cell: (38 - 24) / 2 = 7 on both axes.
    EXPECT_EQ(round->Icon()->pos(), QPointF(7, 7));
    EXPECT_EQ(Bounds(round->Shape()), QRectF(0, 0, 38, 38));
    EXPECT_TRUE(round->Shape()->isVisible());
    EXPECT_EQ(round->Shape()->ShapeType(), SbEllipse);
    EXPECT_FALSE(round->Label()->isVisible());
    EXPECT_FALSE(round->Alarm()->isVisible());
    EXPECT_EQ(round->EditMode(), emReadonly);
    EXPECT_TRUE(round->SizeModes().IsEmpty());
    // Whatever size is given, the parts decide it.
    round->SetSize(QSizeF(100, 70));
    EXPECT_EQ(QSizeF(round->Width(), round->Height()), QSizeF(38, 38));
    // The parts are inert: the whole is selected, moved and linked.
    for (TZorvComponent *part : round->Items()) {
        EXPECT_FALSE(part->HitTest());
        EXPECT_FALSE(part->IsSupportSetAsSource());
        EXPECT_FALSE(part->IsSupportSetAsTarget());
    }

    // No background: the component shrinks to the icon; the same style again changes nothing.
    round->SetStyle(TButton::ibsNone);
    EXPECT_EQ(QSizeF(round->Width(), round->Height()), QSizeF(24, 24));
    EXPECT_FALSE(round->Shape()->isVisible());
    EXPECT_EQ(round->Icon()->pos(), QPointF(0, 0));
    // The saved page is compared as a whole, so a repeated style that touched a stored value of
    // the button or of a part would show up here.
    const QString saved = Saved();
    round->SetStyle(TButton::ibsNone);
    EXPECT_EQ(Saved(), saved);
    round->SetStyle(TButton::ibsRectangle);
    EXPECT_EQ(round->Shape()->ShapeType(), SbRectangle);
    EXPECT_EQ(round->Width(), 38);

    // The alarm icon: the red badge "2" in its top-right corner, no caption.
    TButton *alarm = NewButton("AlarmIcon2", QPointF(200, 20));
    ASSERT_TRUE(alarm);
    EXPECT_TRUE(alarm->Alarm()->isVisible());
    EXPECT_EQ(alarm->Alarm()->Text(), QStringLiteral("2"));
    EXPECT_EQ(alarm->Alarm()->GetColor(), 0xFFFF0000u);
    EXPECT_EQ(alarm->Alarm()->TextColor(), 0xFFFFFFFFu);
    EXPECT_FALSE(alarm->Alarm()->BorderVisible());
    EXPECT_TRUE(alarm->Alarm()->RadiusIsPercent());
    const QRectF badge = Bounds(alarm->Alarm());
    EXPECT_EQ(badge.top(), 0);
    EXPECT_EQ(badge.right(), alarm->Width());
    // A third of the 24 px cell would be 8, so the lower limit of 12 decides. The 63 px cell in
    // the next test is large enough for the third itself to count.
    EXPECT_EQ(badge.height(), 12) << "a 24 px cell with a text: a third of it, at least 12";

    // The icon with its caption below, centred.
    TButton *labelled = NewButton("IconLabel2", QPointF(400, 20));
    ASSERT_TRUE(labelled);
    EXPECT_TRUE(labelled->Label()->isVisible());
    EXPECT_EQ(labelled->Label()->TextSize(), 12);
    // The caption's size depends on the font, so it is measured here and the button's size is
    // worked out from it. The 4 is the gap between cell and caption in the height, and it is added
    // to the width as well.
    const float lw = labelled->Label()->Width(), lh = labelled->Label()->Height();
    EXPECT_EQ(labelled->Width(), std::max(24.f, lw) + 4);
    EXPECT_EQ(labelled->Height(), lh + 24 + 4);
    EXPECT_EQ(labelled->Label()->Y(), labelled->Height() - lh);
    EXPECT_EQ(labelled->Label()->TextHAlign(), HaCenter);
}

// One button is carried through all the steps, so each check builds on the direction, text size
// and badge set before it. Moving a step changes the numbers the later ones expect.
TEST_F(IconButtonKinds, CaptionSidesAndBadgeSizesFollowTheParts)
{
    TButton *b = NewButton("IconLabel2");
    ASSERT_TRUE(b);
    b->SetText(QStringLiteral("Caption"));
    const float lw = b->Label()->Width(), lh = b->Label()->Height();
    // A precondition of the checks below: they expect a height of exactly 24, which holds only
    // while the caption and its gap of 4 fit within the cell.
    ASSERT_LT(lh + 4, 24) << "a caption lower than the icon cell";

    // Left: the caption first, right-aligned; the height is the cell's.
    b->SetTextDirection(TButton::MiTextLeft);
    EXPECT_EQ(QSizeF(b->Width(), b->Height()), QSizeF(lw + 24 + 4, 24));
    // nearbyint rounds halves to the even number in the default rounding mode. A caption 15 high
    // would give (24 - 15) / 2 = 4.5 and so a position of 4, where std::round would give 5.
    EXPECT_EQ(b->Label()->pos(), QPointF(0, std::nearbyint((24 - lh) / 2)));
    // The shape's position stands for the icon cell, which starts after the caption and the gap of
    // 4.
    EXPECT_EQ(b->Shape()->X(), lw + 4);
    EXPECT_EQ(b->Label()->TextHAlign(), HaRight);
    // Right: the icon first, the caption left-aligned after it.
    b->SetTextDirection(TButton::MiTextRight);
    EXPECT_EQ(b->Shape()->X(), 0);
    EXPECT_EQ(b->Label()->X(), 24 + 4);
    EXPECT_EQ(b->Label()->TextHAlign(), HaLeft);
    // A caption taller than the cell gives the height: the icon is centred beside it.
    b->SetTextSize(40);
    const float tall = b->Label()->Height();
    // Makes sure the large text really exceeds the cell. Otherwise the cell would still set the
    // height, and the centring below would not be tested.
    ASSERT_GT(tall + 4, 24);
    EXPECT_EQ(b->Height(), tall + 4);
    EXPECT_EQ(b->Shape()->Y(), std::nearbyint((b->Height() - 24) / 2));
    EXPECT_FALSE(b->Label()->UseDefaultTextSize());

    // An empty badge text is a plain dot of a sixth of the cell, at least 6 wide;
    // a long one widens the badge to its text, never below its height.
    b->SetShowAlarm(true);
    b->SetAlarmText(QString());
    // A sixth of the 24 px cell is 4, so the minimum of 6 decides.
    EXPECT_EQ(QSizeF(b->Alarm()->Width(), b->Alarm()->Height()), QSizeF(6, 6));
    b->SetAlarmText(QStringLiteral("1234567"));
    EXPECT_EQ(b->Alarm()->Height(), 12);
    EXPECT_GT(b->Alarm()->Width(), 24);
    // With the caption on the right, the badge sits at the right edge of the whole component, not
    // at that of the icon cell.
    EXPECT_EQ(b->Alarm()->X() + b->Alarm()->Width(), b->Width());
    // A larger cell: a 40 px icon in a circle makes a 63 px cell, the badge a third of it.
    b->SetStyle(TButton::ibsCircle);
    // The first number is the icon size itself, 40, which the cell and badge sizes below follow
    // from.
    TRange size(40, 8, 1000, 2);
    b->SetIconSize(&size);
    EXPECT_EQ(b->Shape()->Width(), 63);
    // 63 / 3 = 21, which is above the minimum of 12.
    EXPECT_EQ(b->Alarm()->Height(), 21);
    // (63 - 40) / 2 = 11.5, which rounds to the even 12. Measuring from the shape takes the cell's
    // own offset beside the tall caption out of the sum.
    EXPECT_EQ(b->Icon()->X() - b->Shape()->X(), std::nearbyint((63 - 40) / 2.0));
}

// Each row is written by name and then read back in two ways: straight from the part that should
// hold it, and through the button's own row. A write kept only in the button, or a read that
// misses the part, fails one of the two.
TEST_F(IconButtonKinds, RowsPassThroughToTheParts)
{
    TButton *b = NewButton("IconButton2");
    ASSERT_TRUE(b);
    struct
    {
        const char *Row;
        QVariant Value;
        // Reads the value from the part when called, which is after the write. It captures by
        // reference, so the table must not outlive the button pointer.
        std::function<QVariant()> Part;
    } rows[] = {
        {"Color", QVariant(0xFF112233u), [&] { return QVariant(b->Icon()->GetColor()); }},
        {"BackgroundColor", QVariant(0xFF445566u), [&] { return QVariant(b->Shape()->GetColor()); }},
        {"BorderColor", QVariant(0xFF778899u), [&] { return QVariant(b->Shape()->BorderColor()); }},
        {"BorderVisible", QVariant(false), [&] { return QVariant(b->Shape()->BorderVisible()); }},
        {"RadiusIsPercent", QVariant(true), [&] { return QVariant(b->Shape()->RadiusIsPercent()); }},
        {"AlarmColor", QVariant(0xFF00FF00u), [&] { return QVariant(b->Alarm()->GetColor()); }},
        {"AlarmText", QVariant(QStringLiteral("5")), [&] { return QVariant(b->Alarm()->Text()); }},
        {"Text", QVariant(QStringLiteral("Go")), [&] { return QVariant(b->Label()->Text()); }},
        {"TextColor", QVariant(0xFF010203u), [&] { return QVariant(b->Label()->TextColor()); }},
    };
    for (const auto &r : rows) {
        b->SetComponentPropValue(QString::fromLatin1(r.Row), r.Value);
        // Both sides are compared as text because the variants may hold different types for the
        // same value. The row's name is printed on failure, as the loop gives no other hint of
        // which row broke.
        EXPECT_EQ(r.Part().toString(), r.Value.toString()) << r.Row;
        EXPECT_EQ(b->GetComponentPropValue(QString::fromLatin1(r.Row)).toString(), r.Value.toString()) << r.Row;
    }
    // The border row also sets the component's own flag.
    EXPECT_FALSE(b->BorderVisible());
    // Writing the text size 12 keeps the label's use of the default size.
    b->SetTextSize(12);
    EXPECT_TRUE(b->Label()->UseDefaultTextSize());
    // The icon panel's icon lands on the icon part.
    TSvgAssetData glyph;
    glyph.SetFontName(QStringLiteral("zvicons"));
    glyph.SetFontCode(0xE90A);
    // The glyph is given to the button, while the checks ask the icon part for it. The horizontal
    // flip below takes the same way.
    b->SetSvgData(&glyph);
    EXPECT_TRUE(b->Icon()->IsExistFontIcon());
    b->SetFlipHorizontal(true);
    EXPECT_TRUE(b->Icon()->FlipHorizontal());
}

// Each case changes one piece of the hand-made page and lists all the values expected after
// loading, so a bad or missing element is also shown to leave its neighbours alone. An unknown
// style gives ibsNone, an unknown direction the bottom one and an unreadable icon size 24, while a
// size of 4 is taken as it is. Style names are matched without regard to case.
TEST_F(IconButtonKinds, StoredValuesAndTheirDefaults)
{
    const QString page = HandMadePage();
    const struct
    {
        // An empty Stored leaves the page untouched. An empty Replaced removes the element, which
        // tests its default: without showAlarm the badge is shown, and without its colour and text
        // it is a red "2".
        const char *Stored, *Replaced;
        TButton::TZorvIconButtonStyle2 Style;
        TButton::TZorvIconLabelDirection Direction;
        float IconSize;
        bool ShowAlarm;
        // The page stores colours as decimal numbers: 4278255360 is 0xFF00FF00, an opaque green
        // that differs from the red default.
        quint32 AlarmColor;
        const char *AlarmText;
    } cases[] = {
        {"", "", TButton::ibsRectangle, TButton::MiTextLeft, 30, true, 4278255360u, "7+"},
        {"<showAlarm>True</showAlarm>", "", TButton::ibsRectangle, TButton::MiTextLeft, 30, true, 4278255360u, "7+"},
        {"<showAlarm>True</showAlarm>", "<showAlarm>False</showAlarm>", TButton::ibsRectangle, TButton::MiTextLeft, 30,
         false, 4278255360u, "7+"},
        {"<style>ibsRectangle</style>", "<style>ibsOval</style>", TButton::ibsNone, TButton::MiTextLeft, 30, true,
         4278255360u, "7+"},
        {"<style>ibsRectangle</style>", "<style>IBSCIRCLE</style>", TButton::ibsCircle, TButton::MiTextLeft, 30, true,
         4278255360u, "7+"},
        {"<textDirection>MiTextLeft</textDirection>", "<textDirection>MiTextAbove</textDirection>",
         TButton::ibsRectangle, TButton::MiTextBottom, 30, true, 4278255360u, "7+"},
        {"<iconSize>30</iconSize>", "<iconSize>big</iconSize>", TButton::ibsRectangle, TButton::MiTextLeft, 24, true,
         4278255360u, "7+"},
        {"<iconSize>30</iconSize>", "<iconSize>4</iconSize>", TButton::ibsRectangle, TButton::MiTextLeft, 4, true,
         4278255360u, "7+"},
        {"<AlarmColor>4278255360</AlarmColor><AlarmText>7+</AlarmText>", "", TButton::ibsRectangle,
         TButton::MiTextLeft, 30, true, 0xFFFF0000u, "2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Replaced) + " for " + c.Stored);
        QString text = page;
        if (*c.Stored) {
            // Without this check, a changed data file would let the replacement do nothing, and
            // the case would quietly test the unchanged page.
            ASSERT_TRUE(text.contains(QString::fromLatin1(c.Stored)));
            text.replace(QString::fromLatin1(c.Stored), QString::fromLatin1(c.Replaced));
        }
        LoadWith(text);
        TButton *b = Button("ib");
        ASSERT_TRUE(b);
        EXPECT_EQ(b->Style(), c.Style);
        EXPECT_EQ(b->TextDirection(), c.Direction);
        EXPECT_EQ(b->IconSizeValue(), c.IconSize);
        EXPECT_EQ(b->ShowAlarm(), c.ShowAlarm);
        EXPECT_EQ(b->Alarm()->isVisible(), c.ShowAlarm);
        EXPECT_EQ(b->StoredAlarmColor(), c.AlarmColor);
        EXPECT_EQ(b->StoredAlarmText(), QString::fromLatin1(c.AlarmText));
        // The icon keeps its own stored size: the stored icon size does not resize it.
        EXPECT_EQ(b->Icon()->Width(), 30);
    }
}

TEST_F(IconButtonKinds, HandMadePageSavesBackByteForByteWithThePartsIDs)
{
    const QString stored = HandMadePage();
    ASSERT_FALSE(stored.isEmpty());
    LoadWith(stored);
    TButton *b = Button("ib");
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->IsBound());
    // The parts are the stored ones, under their stored IDs.
    EXPECT_EQ(b->Shape(), Com(QStringLiteral("ib-shape")));
    EXPECT_EQ(b->Icon(), Com(QStringLiteral("ib-icon")));
    EXPECT_EQ(b->Label(), Com(QStringLiteral("ib-label")));
    EXPECT_EQ(b->Alarm(), Com(QStringLiteral("ib-alarm")));
    EXPECT_EQ(b->Text(), QStringLiteral("Mail & <more>"));
    EXPECT_EQ(b->Shape()->DashMode(), SdDash);
    EXPECT_EQ(b->RotationAngle(), TdNinety);
    EXPECT_TRUE(b->FlipHorizontal());
    EXPECT_EQ(QSizeF(b->Width(), b->Height()), QSizeF(157, 47));
    // The casts show that each stored type name created its own class. The comparison of saved
    // text alone would not tell that.
    EXPECT_TRUE(qobject_cast<TZorvEditToolbar *>(Com(QStringLiteral("bar"))));
    EXPECT_TRUE(qobject_cast<TZorvTopField *>(Com(QStringLiteral("top"))));
    EXPECT_TRUE(qobject_cast<TZorvCanEmptyGroup *>(Com(QStringLiteral("grp"))));
    EXPECT_EQ(Comparable(Saved()), Comparable(stored));
    // Read again from what was saved: the same once more.
    LoadWith(Saved());
    EXPECT_EQ(Comparable(Saved()), Comparable(stored));
}

TEST_F(IconButtonKinds, AFileWithoutTheShapePartLoadsAndEdits)
{
    QString page = HandMadePage();
    // The cut runs from the start of the shape's control to the start of the icon's, so it depends
    // on the data file storing the shape directly before the icon.
    const qsizetype from = page.indexOf(QStringLiteral("<control controlID=\"ib-shape\""));
    const qsizetype to = page.indexOf(QStringLiteral("<control controlID=\"ib-icon\""));
    ASSERT_GT(to, from);
    page.remove(from, to - from);
    LoadWith(page);
    TButton *b = Button("ib");
    ASSERT_TRUE(b);
    // One missing part is enough to leave the button unbound. It then also loses the read-only
    // edit mode that a complete new button has.
    EXPECT_FALSE(b->IsBound());
    EXPECT_EQ(b->Shape(), nullptr);
    EXPECT_NE(b->EditMode(), emReadonly);
    // The shape's rows read their defaults and take no writes; the others still reach their parts.
    EXPECT_EQ(b->BackgroundColor(), 0u);
    EXPECT_EQ(b->Thickness(), nullptr);
    b->SetComponentPropValue(QStringLiteral("BackgroundColor"), 0xFF00FF00u);
    b->SetComponentPropValue(QStringLiteral("BorderVisible"), true);
    b->SetComponentPropValue(QStringLiteral("Radius"), 5.0);
    EXPECT_EQ(b->BackgroundColor(), 0u);
    b->SetComponentPropValue(QStringLiteral("Text"), QStringLiteral("Still here"));
    EXPECT_EQ(b->Label()->Text(), QStringLiteral("Still here"));
    b->SetStyle(TButton::ibsCircle); // no layout without the shape: nothing breaks
    // The layout needs the shape, so the style change leaves the size the page had.
    EXPECT_EQ(QSizeF(b->Width(), b->Height()), QSizeF(157, 47));
    // Moved as a whole and saved: the other parts keep what they had.
    b->SetPoisition(50, 60);
    const QString saved = Saved();
    // Stored text is encoded: the space comes out as a plus sign, so searching for the plain words
    // would fail.
    EXPECT_TRUE(saved.contains(QStringLiteral("<text>Still+here</text>"))) << saved.toStdString();
    // Saving must not make up the missing part. The reload below shows that the file stays usable
    // without it.
    EXPECT_FALSE(saved.contains(QStringLiteral("ib-shape")));
    LoadWith(saved);
    ASSERT_TRUE(Button("ib"));
    EXPECT_EQ(Button("ib")->pos(), QPointF(50, 60));
}

// The icon part's type is swapped for one the button cannot use as its icon. The load must then
// report failure, and the page's XML must come through without any change.
TEST_F(IconButtonKinds, APartOfTheWrongKindFailsTheLoadAndKeepsThePage)
{
    QString page = HandMadePage();
    page.replace(QStringLiteral("controlID=\"ib-icon\" controlTypeID=\"Icon\""),
                 QStringLiteral("controlID=\"ib-icon\" controlTypeID=\"HotSpot\""));
    // The controls are put into the page document by hand, so that the test can call LoadPage
    // itself and look at its result.
    pugi::xml_node controls = Page->PageDocument()->ControlsData();
    XmlClearNode(controls);
    pugi::xml_document frag;
    const QByteArray b = page.toUtf8();
    frag.load_buffer(b.constData(), size_t(b.size()));
    // The page text has several controls at its top level, so they are copied one by one.
    // append_copy makes deep copies, which keeps them independent of the temporary document.
    for (pugi::xml_node c = frag.first_child(); c; c = c.next_sibling())
        controls.append_copy(c);
    std::string before;
    {
        std::ostringstream os;
        controls.print(os, "", pugi::format_raw);
        before = os.str();
    }
    EXPECT_FALSE(Worker->LoadPage(Page, false, false));
    std::ostringstream after;
    // The controls are fetched from the page again, so the comparison sees what the page holds now
    // even if the load had exchanged the node. Raw format adds no indentation, so equal text means
    // equal content.
    Page->PageDocument()->ControlsData().print(after, "", pugi::format_raw);
    EXPECT_EQ(after.str(), before) << "the stored page stays as it was";
}

TEST_F(IconButtonKinds, ReturnOrADoubleClickOnTheIconOpensTheIconLibrary)
{
    TButton *b = NewButton("IconLabel2", QPointF(100, 100));
    ASSERT_TRUE(b);
    QList<TLibType> asked;
    // The handler writes to a local list by reference, so it is removed at the end of the test,
    // before the list goes out of scope.
    Worker->OnLibraryChange = [&asked](TZorvPageWorker *, TLibType AType) { asked << AType; };
    Worker->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Worker.get(), zvtest::WaitCeilingMs));
    // The point is worked out at each call from the part's current place in the scene, then turned
    // into the viewport coordinates that QTest expects.
    const auto at = [this](TZorvComponent *AC) {
        return Worker->mapFromScene(AC->mapToScene(AC->boundingRect().center()));
    };
    QTest::mouseClick(Worker->viewport(), Qt::LeftButton, {}, at(b->Icon()));
    // The click fell on the icon, yet the button is what gets selected, because its parts take no
    // hits.
    ASSERT_EQ(Worker->ActiveGroup()->SelItems(), QList<TZorvComponent *>{b});
    QTest::mouseDClick(Worker->viewport(), Qt::LeftButton, {}, at(b->Icon()));
    EXPECT_EQ(asked, QList<TLibType>{LtIcon});
    EXPECT_EQ(Worker->ActiveGroup(), Worker->RootGroup()) << "the button is not entered";
    Worker->SelectFrame()->setFocus();
    QTest::keyClick(Worker->viewport(), Qt::Key_Return);
    EXPECT_EQ(asked, (QList<TLibType>{LtIcon, LtIcon}));
    EXPECT_EQ(Worker->ActiveGroup(), Worker->RootGroup());
    // A double click on the caption types into it in place.
    ITextInputer *typing = WorkerTextInputer(*Worker);
    ASSERT_TRUE(typing);
    EXPECT_FALSE(typing->IsVisible());
    QTest::mouseDClick(Worker->viewport(), Qt::LeftButton, {}, at(b->Label()));
    EXPECT_TRUE(typing->IsVisible());
    // The text input belongs to the whole button, not to the label that was clicked.
    EXPECT_EQ(typing->Master(), b);
    EXPECT_EQ(asked.size(), 2) << "no icon library for the caption";
    typing->Hide();
    Worker->OnLibraryChange = nullptr;
    Worker->hide();
}

TEST_F(IconButtonKinds, IconBarSpreadsItsButtonsEvenly)
{
    auto *bar = qobject_cast<TZorvIconbar *>(New(QStringLiteral("IconBar")));
    ASSERT_TRUE(bar);
    EXPECT_EQ(QSizeF(bar->Width(), bar->Height()), QSizeF(300, 56));
    ASSERT_EQ(bar->Items().size(), 4);
    QStringList aliases;
    for (TZorvComponent *c : bar->Items()) {
        aliases << c->Alias();
        auto *button = qobject_cast<TButton *>(c);
        ASSERT_TRUE(button);
        EXPECT_FALSE(button->HitTest());
        // Four 24 px buttons.
        button->SetShowText(false);
        EXPECT_EQ(button->Width(), 24);
    }
    EXPECT_EQ(aliases, (QStringList{QStringLiteral("btn1"), QStringLiteral("btn2"), QStringLiteral("btn3"),
                                    QStringLiteral("btn4")}));
    // Hiding the captions narrowed the buttons to 24 px, so they are laid out again before their
    // positions are read.
    bar->LayoutButtons();
    const auto xs = [bar] {
        QList<float> x;
        for (TZorvComponent *c : bar->Items())
            x << c->X();
        return x;
    };
    // Halves round to the even number.
    EXPECT_EQ(xs(), (QList<float>{26, 100, 176, 250}));
    EXPECT_EQ(bar->Items().first()->Y(), 16);
    // A margin of 30 narrows the slots to 60 px, the buttons centred in them.
    TRange margin(30, 0, 1000, 10);
    bar->SetHoriMargin(&margin);
    // (300 - 2 * 30) / 4 = 60 per slot and (60 - 24) / 2 = 18 within it, so the first button is at
    // 30 + 18 = 48 and the others follow 60 apart.
    EXPECT_EQ(xs(), (QList<float>{48, 108, 168, 228}));
    // Resizing re-centres them.
    bar->SetSize(QSizeF(420, 80));
    // The margin of 30 still holds: (420 - 60) / 4 = 90 per slot, (90 - 24) / 2 = 33 within it, so
    // the first is at 63. Vertically, (80 - 24) / 2 = 28.
    EXPECT_EQ(xs(), (QList<float>{63, 153, 243, 333}));
    EXPECT_EQ(bar->Items().first()->Y(), 28);
}

// These groups have no children to take a size from, so 120 by 48 has to come with the type. They
// must also be allowed to stay empty.
TEST_F(IconButtonKinds, FieldBarsAreEmptyGroupsSizedByTheCatalogue)
{
    Open(MtMobile, McWireframe, QSize(360, 640));
    for (const char *type : {"TopField", "BottomField"}) {
        TZorvComponent *c = New(QString::fromLatin1(type));
        ASSERT_TRUE(c) << type;
        EXPECT_TRUE(qobject_cast<TZorvAlignContainerGroup *>(c)) << type;
        auto *g = qobject_cast<TZorvGroup *>(c);
        EXPECT_TRUE(g->Items().isEmpty()) << type;
        EXPECT_TRUE(g->IsAllowEmpty()) << type;
        EXPECT_EQ(QSizeF(c->Width(), c->Height()), QSizeF(120, 48)) << type;
    }
    auto *plain = qobject_cast<TZorvCanEmptyGroup *>(New(QStringLiteral("CanEmptyGroup")));
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->IsAllowEmpty());
}

TEST_F(IconButtonKinds, ToolbarPicturesWidenButNeverShrinkBelowThePicture)
{
    const struct
    {
        const char *Type;
        QSizeF Size;
    } cases[] = {{"EditToolbar", {146, 27}}, {"FormattingToolbar", {270, 27}}};
    for (const auto &c : cases) {
        TZorvComponent *bar = New(QString::fromLatin1(c.Type));
        ASSERT_TRUE(bar) << c.Type;
        EXPECT_EQ(QSizeF(bar->Width(), bar->Height()), c.Size) << c.Type;
        // The minimum equals the starting size, so the bar can grow but not shrink, and the single
        // size mode limits resizing to the width.
        EXPECT_EQ(bar->GetMinSize(), c.Size) << c.Type;
        EXPECT_EQ(bar->SizeModes(), TComSizeModes{SmHori}) << c.Type;
    }
}

TEST_F(IconButtonKinds, ANewQuickToolbarFillsItselfWithFourCells)
{
    for (const bool has : {true, false}) {
        SCOPED_TRACE(has ? "with the emoticon" : "without it");
        Library.Has = has;
        LoadWith(QString());
        auto *bar = qobject_cast<TZorvQuickToolbar *>(New(QStringLiteral("QuickToolbar")));
        ASSERT_TRUE(bar);
        // 48 high at least, and as high as the captions reach.
        EXPECT_EQ(bar->Width(), 300);
        // The captions start at 40, so one 16 high would reach 56 and set the height. The 48 would
        // count only for captions of at most 8.
        EXPECT_EQ(bar->Height(), std::max(48.f, bar->LabelList().first()->Y() + bar->LabelList().first()->Height()));
        EXPECT_GT(bar->Height(), 48) << "a caption is more than 8 high";
        EXPECT_EQ(bar->GetColor(), 0xFFF2F2F2u);
        ASSERT_EQ(bar->IconList().size(), 4);
        ASSERT_EQ(bar->LabelList().size(), 4);
        for (int k = 0; k < 4; ++k) {
            auto *icon = qobject_cast<TZorvIcon *>(bar->IconList()[k]);
            auto *label = qobject_cast<TZorvLabel *>(bar->LabelList()[k]);
            ASSERT_TRUE(icon && label);
            EXPECT_EQ(icon->pos(), QPointF(80 * k, 0));
            EXPECT_EQ(label->pos(), QPointF(80 * k, 40));
            EXPECT_EQ(label->Text(), QStringLiteral("Text"));
            EXPECT_FALSE(icon->CanMove());
            // A missing library icon leaves the cell with an empty ID, but the cell and its
            // caption are still made.
            EXPECT_EQ(icon->IconData().ID(), has ? QStringLiteral("Emoticon.png") : QString());
        }
        EXPECT_EQ(bar->EditMode(), emCreateDeleteChildDeny);
        // Loaded, the cells come from the page and the lists stay empty.
        const QString id = bar->ID();
        LoadWith(Saved());
        auto *loaded = qobject_cast<TZorvQuickToolbar *>(Com(id));
        ASSERT_TRUE(loaded);
        // Four icons and four labels. The cells must not be filled in a second time on loading,
        // which would give 16.
        EXPECT_EQ(loaded->Items().size(), 8);
        EXPECT_TRUE(loaded->IconList().isEmpty());
    }
}

TEST_F(IconButtonKinds, GoldenPicturesInBothSkins)
{
    Library.Has = false; // the cells' empty icons: the catalogue's icon picture
    for (const TZorvComponentSkinType skin : {McSketch, McWireframe}) {
        Open(MtMobile, skin, QSize(400, 700));
        const QString skinName = skin == McSketch ? QStringLiteral("sketch") : QStringLiteral("wireframe");
        // Icon buttons: round, without background and with a badge, one with a caption beside.
        New(QStringLiteral("IconButton2"), QPointF(10, 10));
        TButton *none = NewButton("IconButton2", QPointF(60, 10));
        none->SetStyle(TButton::ibsNone);
        NewButton("AlarmIcon2", QPointF(100, 10));
        TButton *square = NewButton("IconLabel2", QPointF(150, 10));
        square->SetStyle(TButton::ibsRectangle);
        square->SetTextDirection(TButton::MiTextRight);
        square->SetText(QStringLiteral("Mail"));
        square->SetShowAlarm(true);
        New(QStringLiteral("IconLabel2"), QPointF(260, 10));
        New(QStringLiteral("IconBar"), QPointF(10, 80));
        New(QStringLiteral("TopField"), QPointF(10, 150));
        New(QStringLiteral("BottomField"), QPointF(140, 150));
        New(QStringLiteral("EditToolbar"), QPointF(10, 210));
        TZorvComponent *wide = New(QStringLiteral("FormattingToolbar"), QPointF(10, 250));
        // Wider than the 270 px picture, so the golden image also shows how the bar is drawn when
        // stretched.
        wide->SetWidth(330);
        New(QStringLiteral("QuickToolbar"), QPointF(10, 290));
        // Deselects the last component created, so that selection marks do not get into the
        // picture.
        Worker->RootGroup()->SelNone(true);
        for (const double scale : {1.0, 2.0}) {
            Worker->SetScaleValue(scale);
            const QImage img = Render(QRectF(0, 0, 360, 360), scale);
            // The scale goes back to 1 before the comparison, so the next round starts from the
            // same state whether or not the picture matches.
            Worker->SetScaleValue(1);
            const QString name = QStringLiteral("iconbuttons_%1_%2").arg(skinName).arg(int(scale * 100));
            EXPECT_TRUE(zvtest::MatchesGolden(img, name)) << name.toStdString();
        }
    }
}
