/*
 * Exercises the content panel, a stack of scroll areas each holding a viewport, from creation and
 * storage to the commands built for a switch in preview. Pages come either from the component
 * factory or from a stored fragment whose viewport content is built later, on request. Edits go
 * through the assist toolbar and are compared as saved pages before and after undo. Settings made
 * on the panel are followed down to its areas, and links down to the viewport of the shown area.
 * The switch is read back as lines of text, and the empty panel is compared with stored pictures.
 */
#include "GoldenPictures.h"
#include "KindsPreview.h"

#include <controls/VaskControls.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvLinksData.h>
#include <editor/UComAssistToolbar.h>
#include <editor/UUndo.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UMessageID.h>
#include <foundation/UMessageTable.h>
#include <components/UZorvGroupMessages.h>
#include <kinds/UZorvComContentPanel.h>

// The content panel and its scroll areas: areas added and deleted as undo
// steps, the shown area, the included content fitted into the viewport and
// the switch commands built for the preview.
class ContentPanelKind : public KindsPreviewFixture
{
protected:
    // Adds areas until the wanted number is there and never takes one away, so a panel that
    // already has more keeps them. Null comes back when no panel could be made.
    TZorvContentPanel *NewPanel(int AAreas)
    {
        auto *p = qobject_cast<TZorvContentPanel *>(New(QStringLiteral("ContentPanel"), QPointF(20, 20)));
        while (p && p->Items().size() < AAreas)
            p->AddItem();
        return p;
    }
    /** A scroll area whose viewport holds two stored buttons, the first at (40, 60). */
    static QString AreaWithContent(const QString &ALayout)
    {
        // Panel "cp" holds area "a", whose viewport "v" holds "b1" and "b2". The buttons together
        // reach from (40, 60) to (400, 430), the numbers the fitting tests count from. An empty
        // argument leaves an empty layout element and not a missing one.
        return QStringLiteral(
                   "<control controlID=\"cp\" controlTypeID=\"ContentPanel\" x=\"10\" y=\"10\" w=\"200\" h=\"150\">"
                   "<controlProperties><contentLayout>%1</contentLayout><groupChildrenDescriptors>"
                   "<control controlID=\"a\" controlTypeID=\"ScrollArea\" x=\"0\" y=\"0\" w=\"200\" h=\"150\">"
                   "<controlProperties><groupChildrenDescriptors>"
                   "<control controlID=\"v\" controlTypeID=\"ScrollViewPort\" x=\"0\" y=\"0\" w=\"200\" h=\"150\">"
                   "<controlProperties><basic alias=\"viewPort\"/><groupChildrenDescriptors>"
                   "<control controlID=\"b1\" controlTypeID=\"Button\" x=\"40\" y=\"60\" w=\"100\" h=\"30\"/>"
                   "<control controlID=\"b2\" controlTypeID=\"Button\" x=\"300\" y=\"400\" w=\"100\" h=\"30\"/>"
                   "</groupChildrenDescriptors></controlProperties></control>"
                   "</groupChildrenDescriptors></controlProperties></control>"
                   "</groupChildrenDescriptors></controlProperties></control>")
            .arg(ALayout);
    }
    /** "command item-index param=value ..." of each target under "atFire" in entry 0. */
    static QStringList Switch(TZorvContentPanelBase *APanel, const QStringList &AParams)
    {
        QStringList out;
        // A panel without an entry, without data or without the event gives an empty list, so a
        // switch that was not built shows up as a plain mismatch and not as a crash.
        if (APanel->InteractiveEntries().Count() == 0)
            return out;
        TInteractiveData *data = APanel->InteractiveEntries().Items(0)->Data();
        TInteractiveEvent *ev = data ? data->GetEvent(QStringLiteral("atFire")) : nullptr;
        if (!ev)
            return out;
        const QList<TZorvComponent *> items = APanel->Items();
        for (int b = 0; b < ev->BehaviourItems.Count(); ++b)
            for (int t = 0; t < ev->BehaviourItems[b]->TargetItems.Count(); ++t) {
                TInteractiveTarget *target = ev->BehaviourItems[b]->TargetItems[t];
                // Stays -1 when the target is none of the panel's areas, so a command aimed
                // elsewhere can be seen in the text.
                int index = -1;
                for (int i = 0; i < items.size(); ++i)
                    if (items[i]->ID() == target->TargetID)
                        index = i;
                for (int c = 0; c < target->CommandItems.Count(); ++c) {
                    TInteractiveCommand *cmd = target->CommandItems[c];
                    QString line = QStringLiteral("%1 %2").arg(cmd->CmdName).arg(index);
                    // Parameters come out in the order asked for, and those the command lacks are
                    // left out. One list of names can thus serve moves and visibility changes
                    // alike.
                    for (const QString &p : AParams)
                        if (cmd->Params.Find(p))
                            line += QStringLiteral(" %1=%2").arg(p, cmd->GetValue(p).toString());
                    out << line;
                }
            }
        return out;
    }
};

TEST_F(ContentPanelKind, ANewPanelShowsOneInertAreaThatFollowsItsSize)
{
    // The texts are fixed here, so the expected alias and prompt do not depend on what the message
    // table holds.
    const TScopedMessageTexts texts{{msgLayer, QStringLiteral("Layer")},
                                    {msgLinkDragContentPanelPrompt, QStringLiteral("Drag a link here")}};
    TZorvContentPanel *panel = NewPanel(1);
    ASSERT_TRUE(panel);
    EXPECT_EQ(QSizeF(panel->Width(), panel->Height()), QSizeF(300, 300));
    EXPECT_EQ(panel->EditMode(), emReadonly);
    ASSERT_EQ(panel->Items().size(), 1);
    TZorvScrollArea *area = panel->Area(0);
    ASSERT_TRUE(area);
    EXPECT_EQ(panel->SelectedIndex(), 0);
    EXPECT_EQ(panel->ShownArea(), area);
    EXPECT_EQ(area->Alias(), QStringLiteral("Layer 1"));
    // The area is inert for the designer: read-only, no link target, no border and no hits, so
    // that presses reach the panel. In preview the hit test is switched on.
    EXPECT_EQ(area->EditMode(), emReadonly);
    EXPECT_FALSE(area->IsSupportSetAsTarget());
    EXPECT_FALSE(area->BorderVisible());
    EXPECT_FALSE(area->HitTest());
    ASSERT_TRUE(area->ViewPort());
    EXPECT_EQ(area->ViewPort()->Alias(), QStringLiteral("viewPort"));
    EXPECT_EQ(area->PromptTextWhenEmpty(), QStringLiteral("Drag a link here"));
    area->SetPromptTextWhenEmpty(QStringLiteral("Start page"));
    EXPECT_EQ(area->PromptTextWhenEmpty(), QStringLiteral("Start page"));
    area->SetPromptTextWhenEmpty(QString());
    EXPECT_EQ(area->PromptTextWhenEmpty(), QStringLiteral("Drag a link here")) << "empty brings the default";
    // The area takes the panel's whole size and stays at its corner, so the two must be resized
    // together.
    panel->SetSize(QSizeF(180, 120));
    EXPECT_EQ(QRectF(area->X(), area->Y(), area->Width(), area->Height()), QRectF(0, 0, 180, 120));
    // The scroll settings reach every area.
    panel->SetCanVertScroll(false);
    panel->SetContentLayout(clRelatively);
    EXPECT_FALSE(area->CanVertScroll());
    EXPECT_EQ(area->ContentLayout(), clRelatively);
    // Colour goes to the shown area.
    panel->SetColor(0xFF336699);
    EXPECT_EQ(area->GetColor(), 0xFF336699u);
}

// Whole saved pages are compared, not single fields, so anything an undo step forgets to put back
// in the areas or their order is noticed.
TEST_F(ContentPanelKind, ToolbarAddAndDeleteAreOneStepEachAgainstTheSavedPage)
{
    TZorvContentPanel *panel = NewPanel(1);
    ASSERT_TRUE(panel);
    // The panel is deleted further down and brought back by undo, perhaps as another object. From
    // then on it is looked up by this ID and the old pointer is left alone.
    const QString panelID = panel->ID();
    Worker->show();
    Worker->ActiveGroup()->SelOneItem(panel);
    TAssistToolbar &bar = AssistToolbar(*Worker);
    bar.Refresh();
    // Presses the real button and so also checks that it is offered. A failed assertion leaves
    // just this lambda, and the test goes on after the call.
    const auto click = [&](TZorvComAssistActionKind AKind) {
        auto *b = qobject_cast<TVaskSpeedButton *>(bar.ItemControl(AKind));
        ASSERT_TRUE(b && !b->isHidden()) << int(AKind);
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
    };
    const QString one = Saved();
    click(asAdd);
    ASSERT_EQ(panel->Items().size(), 2);
    // A new area is shown at once. Undoing the addition has to bring the index back to 0 as well,
    // not leave it past the end.
    EXPECT_EQ(panel->SelectedIndex(), 1);
    EXPECT_EQ(panel->Area(1)->Alias(), MessageTable[msgLayer] + QStringLiteral(" 2"));
    const QString two = Saved();
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Comparable(Saved()), Comparable(one));
    EXPECT_EQ(panel->SelectedIndex(), 0);
    Worker->UndoManager()->Redo();
    EXPECT_EQ(Comparable(Saved()), Comparable(two));
    ASSERT_EQ(panel->Items().size(), 2);
    EXPECT_EQ(panel->Area(1)->EditMode(), emReadonly) << "an area brought back is prepared again";

    // Deleting the shown area, undone and redone.
    Worker->ActiveGroup()->SelOneItem(panel);
    click(asDelete);
    ASSERT_EQ(panel->Items().size(), 1);
    const QString afterDelete = Saved();
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Comparable(Saved()), Comparable(two));
    Worker->UndoManager()->Redo();
    EXPECT_EQ(Comparable(Saved()), Comparable(afterDelete));

    // The only area goes with the whole panel, as one step.
    Worker->ActiveGroup()->SelOneItem(panel);
    // With one area left, the same button removes the panel itself, since a panel emptied by hand
    // would have nothing to show. One undo brings back both.
    click(asDelete);
    EXPECT_EQ(Com(panelID), nullptr);
    Worker->UndoManager()->Undo();
    EXPECT_NE(Com(panelID), nullptr);
    EXPECT_EQ(Comparable(Saved()), Comparable(afterDelete));
    Worker->hide();
}

// The order of the items is the order of the stack, and the shown index has to follow the area
// that moves and not stay with its old place.
TEST_F(ContentPanelKind, UpAndDownReorderTheShownAreaAndColourIsOneStep)
{
    TZorvContentPanel *panel = NewPanel(3);
    ASSERT_TRUE(panel);
    Worker->ActiveGroup()->SelOneItem(panel);
    TAssistToolbar &bar = AssistToolbar(*Worker);
    panel->SetSelectedIndex(0);
    TZorvComponent *shown = panel->SelectedItem();
    Worker->ActiveGroup()->SelOneItem(panel);
    // One step takes the area from index 0 to the last place, 2, and the step down takes it from 2
    // back to 0. The selection is set again before each action.
    bar.RunAction(asUp, QVariant());
    EXPECT_EQ(panel->Items().last(), shown);
    EXPECT_EQ(panel->SelectedIndex(), 2);
    Worker->ActiveGroup()->SelOneItem(panel);
    bar.RunAction(asDown, QVariant());
    EXPECT_EQ(panel->Items().first(), shown);
    EXPECT_EQ(panel->SelectedIndex(), 0);
    Worker->ActiveGroup()->SelOneItem(panel);
    // The colour travels as a signed int: 0xFF204080 is too large for one and turns negative, but
    // its 32 bits are the same when read back as unsigned.
    bar.RunAction(asColor, int(0xFF204080));
    EXPECT_EQ(shown->GetColor(), 0xFF204080u);
    EXPECT_EQ(panel->GetColor(), 0xFF204080u) << "the panel's colour follows the shown area";
    Worker->UndoManager()->Undo();
    EXPECT_NE(shown->GetColor(), 0xFF204080u);
    // The argument of the list action is the index of the area to show.
    bar.RunAction(asList, 1);
    EXPECT_EQ(panel->SelectedIndex(), 1);
}

// In the relative layout the content moves so that its top left corner is at (0, 0), which leaves
// 400 - 40 = 360 by 430 - 60 = 370. In the absolute one nothing moves, and the size counts from
// the origin: 400 by 430.
TEST_F(ContentPanelKind, TheViewportFitsTheIncludedContentOnceItIsLoaded)
{
    const struct
    {
        const char *Layout;
        QPointF First;
        QSizeF Viewport;
    } cases[] = {
        {"clRelatively", QPointF(0, 0), QSizeF(360, 370)},
        {"clAbsolute", QPointF(40, 60), QSizeF(400, 430)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Layout);
        LoadWith(AreaWithContent(QString::fromLatin1(c.Layout)));
        auto *area = qobject_cast<TZorvScrollArea *>(Com(QStringLiteral("a")));
        ASSERT_TRUE(area);
        TZorvScrollViewPort *v = area->ViewPort();
        ASSERT_TRUE(v);
        EXPECT_TRUE(v->Items().isEmpty()) << "the included content waits to be shown";
        EXPECT_TRUE(v->HasDeferredChildren());
        // Saved while the buttons exist just as stored XML. Saving must write those waiting
        // children out too, or a page saved before its areas were shown would lose their content.
        const QString stored = Saved();
        EXPECT_TRUE(stored.contains(QStringLiteral("controlID=\"b2\""))) << "content not yet built is kept";
        area->LoadContent();
        ASSERT_EQ(v->Items().size(), 2);
        TZorvComponent *first = Com(QStringLiteral("b1"));
        ASSERT_TRUE(first);
        EXPECT_EQ(QPointF(first->X(), first->Y()), c.First);
        EXPECT_EQ(QSizeF(v->Width(), v->Height()), c.Viewport);
        area->LoadContent();
        EXPECT_EQ(v->Items().size(), 2) << "a second load builds nothing";
    }
    // A viewport never gets smaller than its area.
    LoadWith(AreaWithContent(QStringLiteral("clRelatively")));
    auto *area = qobject_cast<TZorvScrollArea *>(Com(QStringLiteral("a")));
    ASSERT_TRUE(area);
    // Enlarged before the load, so that 500 by 500 exceeds the 360 by 370 the content needs and
    // the area's size has to win.
    area->SetSize(QSizeF(500, 500));
    area->LoadContent();
    EXPECT_EQ(QSizeF(area->ViewPort()->Width(), area->ViewPort()->Height()), QSizeF(500, 500));
}

TEST_F(ContentPanelKind, TheViewportIsRefittedWhenItsOwnContentReportsItselfBuilt)
{
    LoadWith(AreaWithContent(QStringLiteral("clRelatively")));
    auto *area = qobject_cast<TZorvScrollArea *>(Com(QStringLiteral("a")));
    ASSERT_TRUE(area);
    TZorvScrollViewPort *v = area->ViewPort();
    // Declared before the subscription, whose callback holds a reference to it, so it is destroyed
    // after the subscription.
    QList<const void *> senders;
    const TMessageSubscription heard(TMessageManager::DefaultManager().Subscribe<TScrollAreaThreadLoadedMessage>(
        [&senders](const void *ASender, TScrollAreaThreadLoadedMessage &) { senders << ASender; }));
    area->LoadContent();
    ASSERT_EQ(senders.size(), 1) << "building the deferred children sends the word once";
    // Senders are compared as bare addresses. With several base classes the address of the
    // viewport may differ from that of its group part, so the pointer is turned into the group
    // type first, as the sender's is.
    EXPECT_EQ(senders[0], static_cast<const void *>(static_cast<TZorvGroup *>(v)));
    area->LoadContent();
    EXPECT_EQ(senders.size(), 1);

    TZorvComponent *first = Com(QStringLiteral("b1"));
    ASSERT_TRUE(first);
    // Moves the first button away from the corner, so that a new fit can be told from none: the
    // relative layout would bring it back to (0, 0).
    first->SetPoisition(70, 80);
    // Word from another group leaves this viewport alone; its own is fitted again.
    TMessageManager::DefaultManager().SendMessage(static_cast<TZorvGroup *>(area),
                                                  std::make_unique<TScrollAreaThreadLoadedMessage>());
    EXPECT_EQ(QPointF(first->X(), first->Y()), QPointF(70, 80));
    // The same word from the viewport itself does fit it again. The sender decides, so each
    // viewport has to compare it with its own group address.
    TMessageManager::DefaultManager().SendMessage(static_cast<TZorvGroup *>(v),
                                                  std::make_unique<TScrollAreaThreadLoadedMessage>());
    EXPECT_EQ(QPointF(first->X(), first->Y()), QPointF(0, 0));
}

// The casts would give null if a class inherited the stack interface twice, as the target would
// then be ambiguous. Checking that both ways lead to one object guards the class layout against
// that.
TEST_F(ContentPanelKind, PanelAndAreaAreOneStackEachAndIncludePages)
{
    LoadWith(AreaWithContent(QStringLiteral("clAbsolute")));
    for (const char *id : {"cp", "a"}) {
        SCOPED_TRACE(id);
        TZorvComponent *com = Com(QString::fromLatin1(id));
        ASSERT_TRUE(com);
        auto *include = dynamic_cast<IIncludePage *>(com);
        ASSERT_TRUE(include);
        // The editor's casts find exactly one stack: the one the include interface reaches.
        auto *stack = dynamic_cast<IStackCom *>(com);
        ASSERT_TRUE(stack);
        EXPECT_EQ(&include->IncludeStack(), stack);
        EXPECT_EQ(include->GetIncludePageHost(), com);
    }
    auto *panel = qobject_cast<TZorvContentPanel *>(Com(QStringLiteral("cp")));
    // A link set through the interface on the panel passes through the shown area and ends up in
    // its viewport, where it is read back.
    dynamic_cast<IIncludePage *>(panel)->IncludeStack().SetLinktoChildren(QStringLiteral("elsewhere"));
    EXPECT_EQ(panel->ShownArea()->ViewPort()->Links().Items(0)->TargetPageID(), QStringLiteral("elsewhere"));
}

TEST_F(ContentPanelKind, StoredValuesAndTheirDefaults)
{
    // Both names are unknown on purpose and the panel has no areas. Unknown names fall back to a
    // fixed value, missing scroll flags read as vertical only, and without an area the index is
    // -1.
    LoadWith(QStringLiteral("<control controlID=\"cp\" controlTypeID=\"ContentPanel\" x=\"0\" y=\"0\" w=\"100\" h=\"80\">"
                            "<controlProperties><aniType>spaSpin</aniType><contentLayout>clSideways</contentLayout>"
                            "</controlProperties></control>"));
    auto *odd = qobject_cast<TZorvContentPanel *>(Com(QStringLiteral("cp")));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->AniType(), spaNone);
    EXPECT_EQ(odd->ContentLayout(), clRelatively) << "an unknown layout reads as relative";
    EXPECT_FALSE(odd->CanHoriScroll());
    EXPECT_TRUE(odd->CanVertScroll());
    EXPECT_EQ(odd->SelectedIndex(), -1);

    // Missing "contentLayout": absolute, but relative on a blank project; "selectedIndex" missing shows area 0.
    const QString missing = AreaWithContent(QString()).replace(QStringLiteral("<contentLayout></contentLayout>"), QString());
    LoadWith(missing);
    auto *panel = qobject_cast<TZorvContentPanel *>(Com(QStringLiteral("cp")));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->ContentLayout(), clAbsolute);
    EXPECT_EQ(panel->SelectedIndex(), 0);
    // The same fragment is loaded under another platform, so the default depends on the project
    // and not on the stored text. The old pointer is replaced after the load.
    Open(MtBlank, McWireframe);
    LoadWith(missing);
    panel = qobject_cast<TZorvContentPanel *>(Com(QStringLiteral("cp")));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->ContentLayout(), clRelatively);
}

TEST_F(ContentPanelKind, HandMadePageSavesBackByteForByte)
{
    const QString stored =
        QString::fromUtf8(zvtest::ReadAll(QStringLiteral(ZV_TEST_DATA_DIR "/content_panel_kind.xml"))).remove(u'\n');
    ASSERT_FALSE(stored.isEmpty());
    LoadWith(stored);
    auto *panel = qobject_cast<TZorvContentPanel *>(Com(QStringLiteral("cp")));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->SelectedIndex(), 1);
    EXPECT_EQ(panel->AniType(), spaFade);
    EXPECT_EQ(panel->PlayIntervalValue(), 4500.f);
    EXPECT_EQ(panel->ContentLayout(), clRelatively);
    // These two values are the opposite of what missing elements read as, so they show that the
    // stored flags were used.
    EXPECT_TRUE(panel->CanHoriScroll());
    EXPECT_FALSE(panel->CanVertScroll());
    EXPECT_FALSE(panel->ShowScrollBars());
    ASSERT_EQ(panel->Items().size(), 2);
    EXPECT_FALSE(panel->Area(0)->CanVertScroll()) << "the panel's settings reach its areas";
    EXPECT_EQ(Comparable(Saved()), Comparable(stored));
}

// With two areas made, the second is the shown one, and the link goes to its viewport. The alias
// ends in 2 because the target page does not exist and can lend no name.
TEST_F(ContentPanelKind, ALinkToTheEditedPageLeavesTheAreaWithoutContent)
{
    TZorvContentPanel *panel = NewPanel(2);
    ASSERT_TRUE(panel);
    TZorvScrollArea *area = panel->ShownArea();
    ASSERT_TRUE(area);
    panel->SetLinktoChildren(QStringLiteral("elsewhere"));
    TZorvScrollViewPort *v = area->ViewPort();
    ASSERT_TRUE(v->Links().HasLinks());
    EXPECT_EQ(v->Links().Items(0)->TargetPageID(), QStringLiteral("elsewhere"));
    EXPECT_EQ(v->Links().Items(0)->LinkType, ltIncludePage);
    EXPECT_TRUE(v->Links().Items(0)->IsApplyIncludePage);
    EXPECT_EQ(area->Alias(), MessageTable[msgLayer] + QStringLiteral(" 2")) << "no such page: the layer name";
    // The page being edited cannot include itself.
    v->Links().Items(0)->SetTargetPageID(Page->ID());
    panel->SetLinktoChildren(Page->ID());
    EXPECT_TRUE(v->Links().Items(0)->TargetPageID().isEmpty());
}

// The panel is 200 wide, so the incoming area 2 moves from 200 to 0 while area 0 leaves from 0 to
// -200. Both moves share one interpolation and stay edge to edge on the way.
TEST_F(ContentPanelKind, ASwitchPushesOutTheAreaShownBefore)
{
    const QStringList params = {QStringLiteral("Value"), QStringLiteral("FromX"), QStringLiteral("ToX"),
                                QStringLiteral("AniInterpolation")};
    TZorvContentPanel *panel = NewPanel(3);
    ASSERT_TRUE(panel);
    panel->SetSize(QSizeF(200, 100));
    panel->SetAniType(spaPush);
    panel->SetSelectedIndex(0);
    TRecordingRunTime runTime;
    EnterPreview();
    // The panel is taken from the page again after the preview has begun. It is the sole component
    // on the page, hence the first item.
    panel = qobject_cast<TZorvContentPanel *>(Worker->RootGroup()->Items().first());
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->SelectedIndex(), 0);
    EXPECT_TRUE(panel->Area(0)->HitTest());
    panel->SetSelectedIndex(2);
    EXPECT_EQ(Switch(panel, params).join(QStringLiteral(" | ")).toStdString(),
              "Move 2 FromX=200 ToX=0 AniInterpolation=1 | Move 0 FromX=0 ToX=-200 AniInterpolation=1");
    EXPECT_EQ(panel->Area(2)->X(), 200.f) << "the incoming area waits at the right edge";
    // No other switch may begin while the areas are off their places. The flag is released by the
    // call below, which reports the end of the commands.
    EXPECT_FALSE(panel->CanSwitch());
    // When the switch has run only the shown area is visible, all back in place.
    panel->doAfterInteractionFinish(false);
    EXPECT_TRUE(panel->CanSwitch());
    EXPECT_TRUE(panel->Area(2)->IsShow());
    EXPECT_FALSE(panel->Area(0)->IsShow());
    EXPECT_EQ(panel->Area(2)->X(), 0.f);
    // A switch with no animation shows and hides.
    panel->SetAniType(spaNone);
    panel->SetSelectedIndex(1);
    // A Value of 0 shows an area and 1 hides it, so area 1 comes in and area 2 goes. FromX and ToX
    // are missing because these commands do not have them.
    EXPECT_EQ(Switch(panel, params).join(QStringLiteral(" | ")).toStdString(),
              "Change Visibility 1 Value=0 AniInterpolation=0 | Change Visibility 2 Value=1 AniInterpolation=0");
    LeavePreview();
}

TEST_F(ContentPanelKind, AnEmptyPanelLooksAsItShould)
{
    const TScopedMessageTexts texts{
        {msgLinkDragContentPanelPrompt, QStringLiteral("Drag \"link point\" to a target page and set it as content.")}};
    TZorvContentPanel *panel = NewPanel(1);
    ASSERT_TRUE(panel);
    panel->SetSize(QSizeF(220, 120));
    for (const double scale : {1.0, 2.0}) {
        Worker->SetScaleValue(scale);
        // Four units of margin on each side keep the outline from being cut off at the picture's
        // edge.
        const QImage img = Render(panel->sceneBoundingRect().adjusted(-4, -4, 4, 4), scale);
        Worker->SetScaleValue(1);
        const QString name = QStringLiteral("content_panel_%1").arg(int(scale * 100));
        zvtest::SaveShot(img, name);
        EXPECT_TRUE(zvtest::MatchesGolden(img, name)) << name.toStdString();
    }
    // While a link is dragged the prompt is not drawn: only the dashed outline remains.
    const QImage with = Render(panel->sceneBoundingRect(), 1);
    // The options are shared by the whole program, so all of them are kept and set back after the
    // picture; otherwise later tests would draw as if a link were still being dragged.
    const QVariantMap was = TAppRuntimeOptions::Values();
    TAppRuntimeOptions::SetProperties(QStringLiteral("isLinkDraging"), true);
    panel->ShownArea()->update();
    const QImage without = Render(panel->sceneBoundingRect(), 1);
    TAppRuntimeOptions::SetValues(was);
    EXPECT_NE(with, without);
    // The panel is 220 by 120, so this cut of 180 by 80 starts 20 inside each edge and leaves the
    // dashed outline out.
    const QImage centre = without.copy(20, 20, 180, 80);
    // The cut is compared with a picture filled with its own first pixel. This asks for one even
    // colour without naming it, so a change of the background does not break the test.
    EXPECT_EQ(centre, [&] {
        QImage plain(centre.size(), centre.format());
        plain.fill(centre.pixel(0, 0));
        return plain;
    }());
}
