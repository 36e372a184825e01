/*
 * Exercises popup containers as real components dropped on a 360 x 640 page: panel, alert window,
 * menu and sliding drawer. Each test creates its popup through the page, then opens, toggles,
 * recolours or rereads it and checks the popup together with its background and content parts. The
 * platform in the shared context is read while a popup is created or its policy is set, so tests
 * that depend on it set it beforehand. A few tests also cover the plain group classes underneath,
 * the painted caption and the scope that temporarily permits child creation.
 */
#include "ComTestSupport.h"
#include "ScriptedAlerts.h"

#include <components/UZorvGroup.h>
#include <components/UZorvGroupExts.h>
#include <components/UZorvPopupPanel.h>
#include <components/ZvComponentsRegistration.h>
#include <foundation/UMessageTable.h>

#include <stdexcept>
#include <QPainter>

namespace {

using namespace comtest;

// Supplies a page for every test. The component types are registered before the page is built,
// since the page creates its children by type name.
class PopupContainerTest : public CatalogueSuite
{
protected:
    std::unique_ptr<TZorvRootGroup> Page;
    void SetUp() override
    {
        CatalogueSuite::SetUp();
        ZvRegisterComponents();
        Page = std::make_unique<TZorvRootGroup>(nullptr, &Context);
        Page->SetSize(QSizeF(360, 640));
    }
    void TearDown() override
    {
        // The page was built on the fixture's context, so it has to be destroyed before the base
        // class tears down.
        Page.reset();
        CatalogueSuite::TearDown();
    }
    // Creates a component at (100, 100) and returns it as T. The result is null if the page made
    // something of another class, so a wrong type name shows up as a null pointer.
    template <typename T>
    T *Drop(const char *typeID)
    {
        return qobject_cast<T *>(Page->CreateNewCom(QString::fromLatin1(typeID), QPointF(100, 100), false, QString()));
    }
};

TEST_F(PopupContainerTest, ANewPanelGroupIs300By300AndUsesItsOwnCoordinates)
{
    // Built directly on the stack without the page's creation call, so the values below come from
    // the constructor itself.
    TZorvPanelGroupBase panel(Page.get(), -1, nullptr, QStringLiteral("Panel"));
    EXPECT_EQ(QSizeF(panel.Width(), panel.Height()), QSizeF(300, 300));
    EXPECT_EQ(panel.ChildrenCoordinateMode(), cmRelative);
    EXPECT_TRUE(panel.flags().testFlag(QGraphicsItem::ItemClipsChildrenToShape));
    EXPECT_TRUE(panel.IsAllowEmpty());
}

TEST_F(PopupContainerTest, ANewPopupPlaceholderIs46By46WithItsChildrenHidden)
{
    auto *popup = Drop<TZorvPopupPanel>("PopupPanel");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(QSizeF(popup->Width(), popup->Height()), QSizeF(46, 46));
    ASSERT_TRUE(popup->HasPopupParts());
    EXPECT_FALSE(popup->Background()->isVisible());
    EXPECT_FALSE(popup->Content()->isVisible());
    EXPECT_EQ(QSizeF(popup->Content()->Width(), popup->Content()->Height()), QSizeF(300, 200));
    // The content is centred on the page: (360 - 300) / 2 = 30 and (640 - 200) / 2 = 220.
    EXPECT_EQ(popup->Content()->pos(), QPointF(30, 220));
    EXPECT_EQ(QSizeF(popup->Background()->Width(), popup->Background()->Height()), QSizeF(360, 640));
    EXPECT_TRUE(popup->SizeModes().IsEmpty());
    EXPECT_TRUE(popup->IsIgnoreTextInput()) << "double click does not type the caption";
}

TEST_F(PopupContainerTest, EditingOpensAndEndingItPutsThePlaceholderBack)
{
    auto *popup = Drop<TZorvPopupPanel>("PopupPanel");
    const QPointF placed = popup->pos();
    popup->SetIsEditing(true);
    EXPECT_TRUE(popup->IsOpened());
    // While open, the popup itself covers the whole page, which is why its placeholder bounds have
    // to be remembered and put back on closing.
    EXPECT_EQ(QRectF(popup->pos(), QSizeF(popup->Width(), popup->Height())), QRectF(0, 0, 360, 640));
    EXPECT_TRUE(popup->Content()->isVisible());
    // Were the bounds stored again here, the page-sized rectangle would overwrite the 46 x 46 one
    // and closing could not restore it.
    popup->Open(); // a second open keeps the first remembered bounds
    popup->SetIsEditing(false);
    EXPECT_FALSE(popup->IsOpened());
    EXPECT_EQ(popup->pos(), placed);
    EXPECT_EQ(QSizeF(popup->Width(), popup->Height()), QSizeF(46, 46));
    EXPECT_FALSE(popup->Content()->isVisible());
    EXPECT_FALSE(popup->Content()->IsSelected());
}

TEST_F(PopupContainerTest, ThreeTogglesShowHideShowAndBuildTheirScripts)
{
    auto *popup = Drop<TZorvPopupPanel>("PopupPanel");
    QList<int> shown;
    for (int i = 0; i < 3; ++i) {
        // Setting the parameter to toggle is resolved at once into show or hide, and the script
        // built afterwards carries the resolved value, never the toggle itself.
        popup->SetCurrentCmdParamValue(int(vbToggle));
        shown << popup->Script().first().Params["Value"].toInt();
        // The popup is showing after the first and third toggle and hidden after the second, which
        // is index 1.
        EXPECT_EQ(popup->IsPopupShowing(), i != 1);
    }
    EXPECT_EQ(shown, (QList<int>{vbShow, vbHide, vbShow}));
}

TEST_F(PopupContainerTest, AlertWindowContentOnAPortraitPage)
{
    auto *alert = Drop<TZorvAlertWindow>("AlertWindow");
    ASSERT_TRUE(alert && alert->HasPopupParts());
    EXPECT_EQ(QSizeF(alert->Content()->Width(), alert->Content()->Height()), QSizeF(240, 156));
    EXPECT_TRUE(alert->IsShowBackground());
}

TEST_F(PopupContainerTest, TheBackdropKeepsItsAlphaWhileSwitchedOff)
{
    auto *popup = Drop<TZorvPopupPanel>("PopupPanel");
    popup->SetIsShowBackground(true);
    // Colours are 0xAARRGGBB, so shifting by 24 bits leaves the alpha: 0x70 is 112.
    EXPECT_EQ(popup->Background()->GetColor() >> 24, 112u);
    // Switching off sets the backdrop's alpha to 0 instead of hiding the part, so the former alpha
    // has to come from elsewhere when it is switched on again.
    popup->SetIsShowBackground(false);
    EXPECT_EQ(popup->Background()->GetColor() >> 24, 0u);
    popup->SetIsShowBackground(true);
    EXPECT_EQ(popup->Background()->GetColor() >> 24, 112u);
    EXPECT_EQ(popup->GetColor(), 0x70000000u) << "the popup's own colour never changes";
}

TEST_F(PopupContainerTest, TheBackdropShowsWithItsOwnAlphaAfterAColourChange)
{
    auto *popup = Drop<TZorvPopupPanel>("PopupPanel");
    // The backdrop takes red, green and blue from the popup's colour but keeps its own alpha:
    // 0xFF336699 becomes 0x70336699, not an opaque cover over the page.
    popup->SetColor(0xFF336699u); // while the backdrop is hidden
    popup->SetIsShowBackground(true);
    EXPECT_EQ(popup->Background()->GetColor(), 0x70336699u) << "as the page read back shows it";
    popup->SetIsShowBackground(false);
    popup->SetColor(0x70000000u);
    popup->SetIsShowBackground(true);
    EXPECT_EQ(popup->Background()->GetColor(), 0x70000000u) << "a paste undone shows as before";
}

TEST_F(PopupContainerTest, ScreenFixIsRefusedOnABlankProjectWarningOnlyEveryOtherTime)
{
    zvtest::TScriptedAlerts alerts;
    Context.FPlatform = MtBlank;
    auto *popup = Drop<TZorvPopupPanel>("PopupPanel");
    // Both calls are refused, but only the first one warns. The refusal from XML below is the
    // third, so it warns again and the count becomes 2.
    popup->SetPositionPolicy(ppScreenFix);
    popup->SetPositionPolicy(ppScreenFix);
    EXPECT_EQ(popup->PositionPolicy(), ppFree);
    EXPECT_EQ(alerts.Texts.size(), 1);
    // Also when the refused value comes from page XML.
    pugi::xml_node node = popup->GetXmlNode();
    // In pugixml, setting the value of a missing attribute does nothing. The test therefore relies
    // on the popup writing positionPolicy even when it is free.
    node.child("controlProperties").attribute("positionPolicy").set_value("ppScreenFix");
    popup->XMLToProperty(node);
    EXPECT_EQ(popup->PositionPolicy(), ppFree);
    EXPECT_EQ(alerts.Texts.size(), 2);
}

TEST_F(PopupContainerTest, XmlAttributesAndReadingDefaults)
{
    auto *popup = Drop<TZorvPopupPanel>("PopupPanel");
    // A new popup has no animation, which differs from the value assumed when the attribute is
    // missing on reading.
    EXPECT_EQ(popup->AniType(), dnNone);
    popup->SetCloseByClickMode(cmClickAllArea);
    pugi::xml_node node = popup->GetXmlNode();
    const pugi::xml_node p = node.child("controlProperties");
    EXPECT_STREQ(p.attribute("closeByClickMode").value(), "cmClickAllArea");
    EXPECT_STREQ(p.attribute("closeByKeyModes").value(), "[kmEsc,kmEnter]");
    EXPECT_STREQ(p.attribute("aniDuration").value(), "200");
    for (const char *a : {"aniType", "closeByClickMode"})
        node.child("controlProperties").remove_attribute(a);
    // A missing attribute resets the property to its reading default instead of leaving it alone:
    // cmClickAllArea, set above, gives way to cmClickOutSizeArea.
    popup->XMLToProperty(node);
    EXPECT_EQ(popup->AniType(), dnFade) << "a popup read without the attribute fades";
    EXPECT_EQ(popup->CloseByClickMode(), cmClickOutSizeArea);
}

TEST_F(PopupContainerTest, SlidingDrawerOnlyOnMobile)
{
    auto *drawer = Drop<TZorvSlidingDrawer>("SlidingDrawer");
    ASSERT_TRUE(drawer && drawer->HasPopupParts());
    // The drawer takes the full page height and four fifths of the width: 360 x 0.8 = 288.
    EXPECT_EQ(QSizeF(drawer->Content()->Width(), drawer->Content()->Height()), QSizeF(288, 640));
    Context.FPlatform = MtWeb;
    // The refusal comes as an exception out of the page's creation call, so the half-made drawer
    // must be taken out again; the one item counted below is the mobile drawer.
    EXPECT_THROW(Drop<TZorvSlidingDrawer>("SlidingDrawer"), EZvException);
    EXPECT_EQ(Page->ItemCount(), 1) << "the refused drawer is not left in the page";
}

} // namespace

namespace {

TEST_F(PopupContainerTest, ThePlaceholderShowsItsCaptionUnderTheBox)
{
    auto *popup = Drop<TZorvPopupPanel>("PopupPanel");
    popup->SetCaption("Popup panel");
    QImage shot(200, 120, QImage::Format_ARGB32);
    shot.fill(Qt::white);
    {
        QPainter p(&shot);
        // Centres the 46 pixel box in the image: 77 + 46 / 2 = 100. The box then covers y from 10
        // to 56, leaving room below for the caption.
        p.translate(77, 10);
        popup->paint(&p, nullptr, nullptr);
    }
    if (!qEnvironmentVariable("ZV_SHOT_DIR").isEmpty())
        shot.save(qEnvironmentVariable("ZV_SHOT_DIR") + "/popup-placeholder.png");
    int darkBelow = 0;
    // The band runs from y = 60 to 89, starting 4 pixels below the box so that the box's own
    // border is not counted as text.
    for (int y = 10 + 46 + 4; y < 10 + 46 + 34; ++y)
        for (int x = 0; x < 200; ++x)
            darkBelow += QColor(shot.pixel(x, y)).lightness() < 100 ? 1 : 0;
    EXPECT_GT(darkBelow, 10) << "the caption is written in the band under the placeholder";
}

} // namespace

namespace {

// Adds nothing to the fixture; it gives the menu tests a suite name of their own.
class PopupMenuTest : public PopupContainerTest
{
};

TEST_F(PopupMenuTest, TheMenuSitsAtTheTopRightInAFixedContent)
{
    struct TCase
    {
        TZorvPlatform Platform;
        const char *MenuType;
    };
    // The platform decides at creation which component serves as the menu, so it is set before
    // each drop: a List on mobile, a Menu on the web.
    for (const TCase &c : {TCase{MtMobile, "List"}, TCase{MtWeb, "Menu"}}) {
        Context.FPlatform = c.Platform;
        auto *popup = Drop<TZorvPopupMenu>("PopupMenu");
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->HasPopupParts());
        EXPECT_NE(qobject_cast<TZorvGroup *>(popup), nullptr);
        EXPECT_EQ(popup->CloseByClickMode(), cmClickAllArea);
        EXPECT_EQ(popup->AniType_Mobile(), aniNone);
        TZorvComponent *menu = popup->Menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->TypeID(), QString::fromLatin1(c.MenuType));
        TZorvComponent *content = popup->Content();
        EXPECT_EQ(QSizeF(content->Width(), content->Height()), QSizeF(menu->Width(), menu->Height()));
        // The content is exactly as large as the menu and touches the page's right edge, hence x
        // is the page width less the content width, rounded to a whole number.
        EXPECT_EQ(content->pos(), QPointF(std::nearbyint(360 - content->Width()), 0));
        EXPECT_EQ(qobject_cast<TZorvGroup *>(content)->EditMode(), emCreateDeleteChildDeny);
        EXPECT_FALSE(content->IsSupportSetAsTarget());
        // The limits on the menu are checked while the popup is open; it is closed again before
        // the next platform is tried.
        popup->Open();
        EXPECT_FALSE(menu->IsSupportSetAsTarget());
        EXPECT_FALSE(menu->IsCanTransToOtherCom());
        popup->Close();
    }
}

} // namespace

TEST_F(PopupContainerTest, ForcedChildCreationEndsWithItsScopeAlsoWhenCreatingThrows)
{
    auto *g = Drop<TZorvGroup>("__group__");
    ASSERT_NE(g, nullptr);
    ASSERT_FALSE(g->IsForceCreateChild());
    try {
        // The exception leaves the block with the scope still alive, so the permission can be
        // withdrawn only by the scope's destructor during unwinding.
        const TForceCreateChildScope force(g);
        EXPECT_TRUE(g->IsForceCreateChild());
        throw std::runtime_error("creating a part failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_FALSE(g->IsForceCreateChild());
    // Here the permission exists before the scope begins. The scope has to put back the value it
    // found, not simply false, or nested scopes would cancel each other.
    g->SetIsForceCreateChild(true);
    { const TForceCreateChildScope inner(g); }
    EXPECT_TRUE(g->IsForceCreateChild()) << "an outer permission outlives an inner scope";
    g->SetIsForceCreateChild(false);
}
