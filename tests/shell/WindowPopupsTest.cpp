// Every pop-up list, drop-down, result list and floating panel the main window and its
// panels open, opened as a user opens it (clicks, right clicks, typing, hovering through the
// window's own input), closes on Escape and on a press elsewhere, and none stays open when a
// modal dialog comes up over the window.
#include "MainWindowFixture.h"

#include "../editor/PageXmlHelpers.h"
#include "ZvLocalService.h"

#include <EnglishMessageTexts.h>

#include <assets/UIconManager.h>
#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <controls/VaskAccordion.h>
#include <controls/VaskControls.h>
#include <controls/VaskListBox.h>
#include <controls/VaskNumbers.h>
#include <controls/VaskSearchEdit.h>
#include <controls/VaskTabButtons.h>
#include <controls/ZorvColorboxs.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>
#include <editor/UComAssistToolbar.h>
#include <editor/UInteractiveTargetComSelector.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/HalvikFonts.h>
#include <foundation/UZorvaneOptions.h>
#include <interactions/FrameInteractivePanel.h>
#include <interactions/UInteractiveTargetComTreeSelector.h>
#include <kinds/ZvKindsRegistration.h>
#include <panels/FrameIconPanel.h>
#include <panels/FramePageProperty.h>
#include <panels/UMasterDisplay.h>
#include <panels/UOutlineTree.h>
#include <panels/UPageLinkPanel.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvControls.h>
#include <panels/UZorvInteractiveStatePopupPanel.h>
#include <panels/UZorvPropertyBuilder.h>
#include <panels/UZorvPropertyControl.h>
#include <panels/UZorvPropertyPanel.h>
#include <panels/UZorvTreeView.h>
#include <shell/FrameLibButtonBar.h>
#include <shell/FrameProjectPanel.h>
#include <shell/UMainEditorAnswers.h>
#include <shell/UMainPopupMenus.h>
#include <shell/UMainToolMenus.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace {

using zvtest::MainWindowFixture;

// Drives one real main window with synthetic mouse and key events. Each entry of Cases() opens a
// pop-up through the helpers of this class and returns the widget to watch, or null when the way
// to it is blocked; the test at the end then closes it in three ways. All cases share the same
// window and project, so the selection, the library tab and the opened sections carry over from
// one case to the next. A helper therefore sets up the state it needs itself and copes with
// finding it already there.
class WindowPopupsTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ZvRegisterKinds();
        // The returned factory is kept for TearDown() to put back. It is taken before
        // ZvRegisterIconPanel() runs, so that what is restored dates from before this test's own
        // registration.
        FOldFactory = TIconManager::SetLibPanelFactory({});
        ZvRegisterIconPanel();
    }
    void TearDown() override
    {
        // A loop, because activePopupWidget() names only the topmost pop-up: closing a submenu
        // brings up the menu beneath it, until null is returned.
        while (QWidget *open = QApplication::activePopupWidget())
            open->close();
        ReleaseZorvPropStateManager();
        MainWindowFixture::TearDown();
        // Restored last, once the fixture's own TearDown() has run with the factory this test
        // used.
        TIconManager::SetLibPanelFactory(FOldFactory);
    }

    /** A phone project: on its first page a button, an icon, a shape and a stacked panel;
     *  a second page and a master. */
    TFrm_Main &Open()
    {
        const QString xml = pagexml::SizedControl(QStringLiteral("B"), QStringLiteral("Button"), 0, 40, 40, 80, 30) +
                            pagexml::SizedControl(QStringLiteral("I"), QStringLiteral("Icon"), 1, 40, 100, 32, 32) +
                            pagexml::SizedControl(QStringLiteral("S"), QStringLiteral("Shape"), 2, 40, 160, 80, 60) +
                            pagexml::SizedControl(QStringLiteral("P"), QStringLiteral("StackPanel"), 3, 40, 260, 200, 120);
        // The titles are relied on further down: the page search types "sec" and the tree menu
        // looks for "Second", while the masters search types "head" to find "Header".
        const QString file = MakeProject(
            QStringLiteral("popups.zv"), {"Home", "Second"},
            [xml](TZorvDocument *D) {
                TZorvPage *page = D->GetFirstPage();
                pagexml::AppendControls(page->PageDocument()->ControlsData(), xml);
                // The controls are appended straight to the page's data, past any editor, so the
                // page is marked as modified by hand.
                page->SetIsModified(true);
                D->AddMaster(QStringLiteral("Header"));
            },
            MtMobile);
        TFrm_Main &w = ShowWindow();
        // Click() fails on a covered target and many cases give up on a hidden one, so the window
        // gets a fixed size with room for the side panels and the inspector before the project
        // opens.
        w.resize(1400, 900);
        w.OpenProjectFromFile(file, true);
        QCoreApplication::processEvents();
        return w;
    }

    // ---- the window's input ------------------------------------------------------------------

    /** Where keys go now: the focused window of the program, else the main window. */
    QWindow *KeyWindow() const
    {
        // Asked at the moment of each key: Escape goes to a pop-up that took the focus, and to the
        // main window when the pop-up left the focus there.
        QWindow *focus = QGuiApplication::focusWindow();
        return focus ? focus : Window->windowHandle();
    }
    static void Settle()
    {
        // Handling one event may post others, such as a layout or a paint after a show, so several
        // rounds are run. This does not wait for timers; whatever depends on one needs qWaitFor(),
        // as in Search().
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    /** A click of AButton on AWidget at APos (its centre without one), through its window. */
    static void Click(QWidget *AWidget, QPoint APos = QPoint(-1, -1), Qt::MouseButton AButton = Qt::LeftButton)
    {
        // Only x is looked at, so any point with a negative x means the centre. For a widget of 80
        // by 30 that is (39, 14), as QRect::center() rounds down.
        if (APos.x() < 0)
            APos = AWidget->rect().center();
        // For a menu or another pop-up, window() is the pop-up itself, so the events go to its own
        // native window and the position is mapped into that one rather than into the main window.
        QWidget *top = AWidget->window();
        // What is clicked must be in sight there, as for a user.
        const QWidget *hit = top->childAt(AWidget->mapTo(top, APos));
        // Three hits are accepted: the widget itself, one of its descendants, or no child at all
        // when the target is the top-level widget, as with a menu whose items are not widgets. The
        // check does not stop the helper: the click is still sent after a failure.
        EXPECT_TRUE(hit == AWidget || AWidget->isAncestorOf(hit) || (!hit && AWidget == top))
            << AWidget->metaObject()->className() << " is covered by "
            << (hit ? hit->metaObject()->className() : "nothing");
        // The pointer is moved there first, so that enter and hover handling comes before the
        // press, as with a real mouse.
        QTest::mouseMove(top->windowHandle(), AWidget->mapTo(top, APos));
        QTest::mouseClick(top->windowHandle(), AButton, {}, AWidget->mapTo(top, APos));
        Settle();
    }
    void Key(Qt::Key AKey)
    {
        QTest::keyClick(KeyWindow(), AKey);
        Settle();
    }
    void Type(const QString &AText)
    {
        // The receiving window is looked up again for each character, since a list that opens
        // between two keys may take the focus. QChar::toLatin1() gives 0 for a character outside
        // Latin-1, so AText has to stay within that set.
        for (QChar c : AText)
            QTest::keyClick(KeyWindow(), c.toLatin1());
        Settle();
    }
    /** Clicks the search box, types AText and waits for its list. */
    QWidget *Search(TVaskSearchEdit *AEdit, const QString &AText)
    {
        // A missing or hidden box gives null, which the test reports as a pop-up that did not
        // open.
        if (!AEdit || !AEdit->isVisible())
            return nullptr;
        Click(AEdit);
        Type(AText);
        // Until the search of the whole text ran (a busy machine may run one between keys).
        if (!QTest::qWaitFor([AEdit] { return AEdit->IsDropDownOpen() && !AEdit->SearchTimer()->isActive(); }, 10000))
            return nullptr;
        return AEdit->Popup();
    }

    TZorvComponent *Com(const char *AID) const
    {
        return Window->PageWorker()->RootGroup()->GetComByID(QLatin1String(AID), false);
    }
    QPoint CentreOf(TZorvComponent *ACom) const
    {
        // Goes from the component's own coordinates to the scene and from there to pixels of the
        // viewport, so zoom and scrolling are accounted for. The result is valid for a click on
        // viewport(), not on the worker itself.
        TZorvPageWorker *w = Window->PageWorker();
        return w->mapFromScene(ACom->mapToScene(ACom->boundingRect().center()));
    }
    /** A click on the component: it alone is selected, the inspector shows it. */
    void Select(const char *AID)
    {
        TZorvComponent *c = Com(AID);
        // A fatal assertion in a helper returns from this helper only; the case that called it
        // still goes on.
        ASSERT_TRUE(c) << AID;
        Click(Window->PageWorker()->viewport(), CentreOf(c));
        // Catches a click that hit nothing as well as one that added to an earlier selection. It
        // checks the number of selected items, not which one it is.
        ASSERT_EQ(Window->PageWorker()->ActiveGroup()->SelItems().size(), 1) << AID;
    }
    /** A click on the page's empty space: nothing is selected, the page's properties show. */
    void SelectNone()
    {
        TZorvPageWorker *w = Window->PageWorker();
        // The point (300, 600) is clear of all the controls from Open(): the panel P reaches
        // furthest, to x 240 and y 380.
        Click(w->viewport(), w->mapFromScene(w->ActiveGroup()->mapToScene(QPointF(300, 600))));
    }
    TIconFrameBase *IconFrame(bool AClassic)
    {
        Click(Window->LibsButtonBar()->Tab(LtIcon), QPoint(10, 10));
        auto *panel = Window->Pnl_Icons->findChild<TFrame_IconPanel *>();
        if (!panel)
            return nullptr;
        // Switches only when the shown library differs from the wanted one. After the classic
        // search the type is iltClassicIcon, so IconFrame(false) compares false with true and
        // picks the vector item; a second such call compares false with false and leaves the menu
        // alone.
        if (AClassic != (panel->LibraryType() == iltClassicIcon)) {
            Click(panel->LibMenuButton());
            QMenu *menu = panel->LibMenu();
            if (!menu->isVisible())
                return nullptr;
            QAction *item = AClassic ? panel->ClassicItem() : panel->VectorItem();
            // Menu items are not widgets, so the click goes to the menu at the middle of the
            // item's rectangle.
            Click(menu, menu->actionGeometry(item).center());
        }
        // The two frames have different types, and the conditional needs one branch cast to the
        // common base to compile.
        return AClassic ? static_cast<TIconFrameBase *>(panel->ClassicIcons()) : panel->VectorIcons();
    }
    /** The first shown widget of type T in the inspector. */
    template <typename T>
    T *ShownInInspector() const
    {
        // "First" is the order of the object tree, not the position on screen. isVisible() is also
        // false when a parent is hidden, so editors on a hidden tab or in a closed section are
        // passed over.
        for (T *w : Window->FPropPanelContainer->findChildren<T *>())
            if (w->isVisible())
                return w;
        return nullptr;
    }
    /** The list of a combo box opened by a click on its arrow. */
    static QWidget *OpenCombo(QComboBox *ABox)
    {
        if (!ABox || !ABox->isVisible())
            return nullptr;
        // Eight pixels from the right edge is on the arrow: x 92 in a box 100 wide. In an editable
        // box a click in the middle would only put the cursor into the text.
        Click(ABox, QPoint(ABox->width() - 8, ABox->height() / 2));
        // The view lies inside a container that is the real pop-up window, so that window is
        // returned as the widget to watch.
        return ABox->view() ? ABox->view()->window() : nullptr;
    }
    /** The component's interaction tab, with the section opened by a click on its bar. */
    TFrame_InteractivePanel *InteractionTab(const char *AID, TVaskAccordionItem *TZorvPropPanelContainer::*ASection)
    {
        Select(AID);
        TZorvPropPanelContainer *box = Window->FPropPanelContainer;
        // The second entry of the switch bar is the interaction tab.
        Click(box->SwitchBar()->Items()[1]);
        TVaskAccordionItem *section = box->*ASection;
        // The section may be open already: each case runs up to three times, and two cases use the
        // page link section. The double click is sent only to a closed one.
        if (!section->IsExpand()) {
            // A section's bar opens on a double click.
            QWidget *top = Window.get();
            const QPoint at = section->Bar()->mapTo(top, section->Bar()->rect().center());
            QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, at);
            Settle();
        }
        return box->InteractivePanel();
    }
    /** A point no pop-up covers, for a press elsewhere that changes nothing else: the status
     *  line, else the project tree's empty rows, else a corner of the work area. */
    QPoint Elsewhere(QWidget *APopup, QWidget **AWhere) const
    {
        // Kept in global coordinates, because the pop-up may be a window of its own. Without a
        // pop-up the rectangle is empty and contains no point, so the first visible place is
        // taken.
        const QRect covered = APopup ? QRect(APopup->mapToGlobal(QPoint(0, 0)), APopup->size()) : QRect();
        auto *tree = Window->ProjectTreeHost()->findChild<TZorvTreeView *>();
        QWidget *vp = Window->PageWorker()->viewport();
        // Tried in this order. The two points in the work area lie in opposite corners, (770, 30)
        // and (30, 570) for a viewport of 800 by 600, so a pop-up over one of them rarely reaches
        // the other.
        const QList<QPair<QWidget *, QPoint>> places = {
            {Window->Lab_PageWokeStatus, QPoint(5, Window->Lab_PageWokeStatus->height() / 2)},
            {tree->viewport(), QPoint(tree->viewport()->width() / 2, tree->viewport()->height() - 10)},
            {vp, QPoint(vp->width() - 30, 30)},
            {vp, QPoint(30, vp->height() - 30)}};
        for (const auto &[w, p] : places)
            if (w->isVisible() && !covered.contains(w->mapToGlobal(p))) {
                *AWhere = w;
                return p;
            }
        // The failure is recorded, yet a widget and a point are still handed back, so the caller
        // can click without a null check.
        ADD_FAILURE() << "no place to press beside the pop-up";
        *AWhere = vp;
        return QPoint(vp->width() - 30, 30);
    }

    struct TCase
    {
        const char *Name;
        // Opens the pop-up and returns the widget whose visibility tells whether it is open, which
        // need not be the one clicked. It is called again for each way of closing, so it has to
        // work from the state the previous round left.
        std::function<QWidget *(WindowPopupsTest &)> Open;
    };
    QList<TCase> Cases();

    TEnglishMessageTexts English;

private:
    /** The installed font families, as the program's start loads them (the font lists show
     *  them); a catalogue found empty is emptied again. */
    struct TFontCatalogue
    {
        // Initialised before the constructor's body runs, so it records the state before Load().
        // The destructor relies on it to leave alone a catalogue that others had filled.
        bool WasEmpty = GetFontManager()->AvailableFamilies().isEmpty();
        TFontCatalogue()
        {
            if (WasEmpty)
                GetFontManager()->Load();
        }
        ~TFontCatalogue()
        {
            if (WasEmpty)
                GetFontManager()->Clear();
        }
    } Fonts;
    TIconManager::TLibPanelFactory FOldFactory;
};

bool Shown(const QPointer<QWidget> &APopup)
{
    // QPointer turns null when its widget is deleted, so a pop-up that destroys itself on closing
    // counts as closed.
    return APopup && APopup->isVisible();
}

// The list is run from top to bottom in one window, and Name appears in the trace of a failure.
// Lambdas whose branches return different pointer types, or a plain nullptr, state QWidget * as
// the return type or cast to it, as deduction would fail otherwise.
QList<WindowPopupsTest::TCase> WindowPopupsTest::Cases()
{
    return {
        {"catalogue search",
         [](WindowPopupsTest &T) {
             T.Click(T.Window->LibsButtonBar()->Tab(LtCom), QPoint(10, 10));
             return T.Search(T.Window->Pnl_Coms->findChild<TVaskSearchEdit *>(QStringLiteral("Edt_SearchCom")),
                             QStringLiteral("button"));
         }},
        {"icon search",
         [](WindowPopupsTest &T) {
             T.Select("I");
             TIconFrameBase *f = T.IconFrame(false);
             return f ? T.Search(f->SearchEdit(), QStringLiteral("user")) : nullptr;
         }},
        {"icon search finding nothing",
         [](WindowPopupsTest &T) {
             TIconFrameBase *f = T.IconFrame(false);
             // The text is meant to match no icon, and a list is still expected: Search() waits
             // for the drop-down to open, so an empty result has to show one too.
             return f ? T.Search(f->SearchEdit(), QStringLiteral("qqzzx")) : nullptr;
         }},
        {"classic icon search",
         [](WindowPopupsTest &T) {
             TIconFrameBase *f = T.IconFrame(true);
             if (!f || f->Adapter()->GetCount() == 0)
                 return static_cast<QWidget *>(nullptr);
             // The search text is taken from the library's first item, so the case does not depend
             // on which icons are installed. A match content of "Arrow,left" gives "Arrow" as its
             // first field and "arro" as the typed text.
             const QString key = f->Adapter()->GetItem(0)->GetMatchContent().section(QLatin1Char(','), 0, 0);
             QWidget *list = T.Search(f->SearchEdit(), key.left(4).toLower());
             // The next case finds the vector library as the window starts with it.
             return list;
         }},
        {"icon hover picture",
         [](WindowPopupsTest &T) {
             // The cast down is valid because IconFrame(false) returns VectorIcons() or null.
             auto *f = static_cast<TFrame_VectorIcons *>(T.IconFrame(false));
             TVaskGridView *grid = f ? f->AllList() : nullptr;
             if (!grid || grid->count() == 0)
                 return static_cast<QWidget *>(nullptr);
             QWidget *top = T.Window.get();
             const QPoint at = grid->visualRect(grid->Row(0)).center();
             // Two moves one pixel apart, so that the second is a real change of position even
             // when the pointer already rested there from the round before.
             QTest::mouseMove(top->windowHandle(), grid->viewport()->mapTo(top, at + QPoint(1, 0)));
             QTest::mouseMove(top->windowHandle(), grid->viewport()->mapTo(top, at));
             Settle();
             return f->Zoomer();
         }},
        {"icon library menu",
         [](WindowPopupsTest &T) -> QWidget * {
             // Called for its effect only: it brings up the icon tab with the vector library,
             // closing the menu again if it had to switch.
             T.IconFrame(false);
             auto *panel = T.Window->Pnl_Icons->findChild<TFrame_IconPanel *>();
             T.Click(panel->LibMenuButton());
             return panel->LibMenu();
         }},
        {"page search",
         [](WindowPopupsTest &T) {
             TFrame_ProjectPanel *p = T.Window->ProjectPanel();
             // The box may still be showing from an earlier round, so the button is pressed only
             // when it is hidden.
             if (!p->Edt_Search->isVisible())
                 T.Click(p->Btn_Search);
             return T.Search(p->Edt_Search, QStringLiteral("sec"));
         }},
        {"page tag pop-up",
         [](WindowPopupsTest &T) -> QWidget * {
             TFrame_ProjectPanel *p = T.Window->ProjectPanel();
             T.Click(p->Btn_ChangePageStatus);
             // Here and in the cases below that do the same, the pop-up is whichever one Qt holds
             // active after the click; null means that none opened.
             return QApplication::activePopupWidget();
         }},
        {"project tree menu",
         [](WindowPopupsTest &T) -> QWidget * {
             auto *tree = T.Window->ProjectTreeHost()->findChild<TZorvTreeView *>();
             TZorvPage *second = nullptr;
             for (TZorvPage *page : T.Doc()->GetAllPages())
                 if (page->Title() == QStringLiteral("Second"))
                     second = page;
             if (!tree || !second)
                 return nullptr;
             T.Click(tree->viewport(), tree->ItemRect(second).center().toPoint(), Qt::RightButton);
             return T.Window->PopupMenus()->Pop_Projects;
         }},
        {"masters search",
         [](WindowPopupsTest &T) -> QWidget * {
             T.Click(T.Window->LibsButtonBar()->Tab(LtMaster), QPoint(10, 10));
             auto *masters = T.Window->Pnl_Master->findChild<TFrame_MasterDisplay *>();
             return masters ? T.Search(masters->SearchEdit(), QStringLiteral("head")) : nullptr;
         }},
        {"masters sort menu",
         [](WindowPopupsTest &T) -> QWidget * {
             T.Click(T.Window->LibsButtonBar()->Tab(LtMaster), QPoint(10, 10));
             auto *masters = T.Window->Pnl_Master->findChild<TFrame_MasterDisplay *>();
             if (!masters)
                 return nullptr;
             T.Click(masters->SortButton());
             return QApplication::activePopupWidget();
         }},
        {"program menu",
         [](WindowPopupsTest &T) -> QWidget * {
             T.Click(T.Window->Btn_Zorvane);
             // The menu may take longer to show than Settle() covers, hence the wait. A fatal
             // assertion is not possible in a lambda that returns a value, so a timeout is noted
             // here and the hidden menu is returned.
             EXPECT_TRUE(QTest::qWaitFor([&T] { return T.Window->Mnu_App->isVisible(); }, 10000));
             return T.Window->Mnu_App;
         }},
        {"export menu",
         [](WindowPopupsTest &T) -> QWidget * {
             T.Click(T.Window->ToolMenus()->Btn_Export);
             return QApplication::activePopupWidget();
         }},
        {"component menu",
         [](WindowPopupsTest &T) -> QWidget * {
             T.Select("B");
             T.Click(T.Window->PageWorker()->viewport(), T.CentreOf(T.Com("B")), Qt::RightButton);
             return QApplication::activePopupWidget();
         }},
        {"page menu",
         [](WindowPopupsTest &T) -> QWidget * {
             T.SelectNone();
             TZorvPageWorker *w = T.Window->PageWorker();
             // Empty page again: y 500 lies 120 below the end of the panel P.
             T.Click(w->viewport(), w->mapFromScene(w->ActiveGroup()->mapToScene(QPointF(300, 500))), Qt::RightButton);
             return QApplication::activePopupWidget();
         }},
        {"outline menu",
         [](WindowPopupsTest &T) -> QWidget * {
             T.Select("B");
             auto *outline = T.Window->Lay_Outline->findChild<TOutlineTreeView *>();
             if (!outline)
                 return nullptr;
             QWidget *rows = outline->findChild<TOutlineTreeViewport *>();
             // When the outline has an inner scroll area, its rows receive the mouse through that
             // area's viewport; otherwise the outline itself is clicked.
             QWidget *at = rows ? static_cast<QAbstractScrollArea *>(rows)->viewport() : outline;
             T.Click(at, QPoint(40, 10), Qt::RightButton);
             return QApplication::activePopupWidget();
         }},
        {"zoom box",
         [](WindowPopupsTest &T) { return OpenCombo(T.Window->EditorAnswers()->PercentComboEdit); }},
        {"page background colour",
         [](WindowPopupsTest &T) -> QWidget * {
             T.SelectNone();
             auto *box = T.ShownInInspector<TVaskComboColorBox>();
             // Falls back to the page property frame when the inspector's container shows no
             // colour box. findChild() also returns hidden widgets, which is why visibility is
             // tested afterwards.
             if (!box)
                 box = T.Window->findChild<TFrame_PageProperty *>()->findChild<TVaskComboColorBox *>();
             if (!box || !box->isVisible())
                 return nullptr;
             T.Click(box);
             return box->Popup();
         }},
        {"page font list",
         [](WindowPopupsTest &T) -> QWidget * {
             T.SelectNone();
             auto *page = T.Window->findChild<TFrame_PageProperty *>();
             return page ? OpenCombo(page->Cbx_FontFamily) : nullptr;
         }},
        {"inspector colour",
         [](WindowPopupsTest &T) -> QWidget * {
             T.Select("B");
             auto *box = T.ShownInInspector<TVaskComboColorBox>();
             if (!box)
                 return nullptr;
             T.Click(box);
             return box->Popup();
         }},
        {"inspector font size list",
         [](WindowPopupsTest &T) -> QWidget * {
             T.Select("B");
             // ShownInInspector() may return null here; OpenCombo() accepts that and passes null
             // on.
             return OpenCombo(T.ShownInInspector<TNumberComboEdit>());
         }},
        {"inspector font list",
         [](WindowPopupsTest &T) -> QWidget * {
             T.Select("B");
             auto *fonts = T.ShownInInspector<TFontSelector>();
             if (!fonts)
                 return nullptr;
             T.Click(fonts);
             return fonts->Combobox()->view()->window();
         }},
        {"inspector choice list",
         [](WindowPopupsTest &T) -> QWidget * {
             T.Select("I");
             return OpenCombo(T.ShownInInspector<TVaskComboBox>());
         }},
        {"inspector border sides",
         [](WindowPopupsTest &T) -> QWidget * {
             T.Select("S");
             auto *sides = T.ShownInInspector<TRectangleBorderModeSelector>();
             if (!sides)
                 return nullptr;
             T.Click(sides, QPoint(8, 8));
             return QApplication::activePopupWidget();
         }},
        {"inspector state values",
         [](WindowPopupsTest &T) -> QWidget * {
             T.Select("B");
             auto *button = T.ShownInInspector<TStateButton>();
             if (!button)
                 return nullptr;
             T.Click(button, QPoint(5, 5));
             // The panel belongs to the shared state manager, not to the clicked button. That is
             // why the test closes it through the manager and TearDown() releases the manager.
             return ZorvPropStateManager()->MainPanel();
         }},
        {"assist toolbar list",
         [](WindowPopupsTest &T) -> QWidget * {
             T.Select("P");
             TAssistToolbar *bar = T.Window->findChild<TAssistToolbar *>();
             auto *list = bar ? bar->findChild<TCustomEditComboBox *>() : nullptr;
             if (!list || !list->isVisible())
                 return nullptr;
             T.Click(list->Button());
             return list->Popup();
         }},
        {"interaction target picker",
         [](WindowPopupsTest &T) -> QWidget * {
             TFrame_InteractivePanel *panel = T.InteractionTab("B", &TZorvPropPanelContainer::ComInteractionAccordionItem);
             if (!panel || !panel->Btn_Add_Target->isVisible())
                 return nullptr;
             T.Click(panel->Btn_Add_Target);
             return panel->TargetComSelector() ? panel->TargetComSelector()->PopupWidget() : nullptr;
         }},
        {"link target pages",
         [](WindowPopupsTest &T) -> QWidget * {
             T.InteractionTab("B", &TZorvPropPanelContainer::PageLinkAccordionItem);
             TPageLinkPanel *section = T.Window->FPropPanelContainer->PageLinkPanel();
             if (!section || !section->LinkSetBar()->Label()->isVisible())
                 return nullptr;
             T.Click(section->LinkSetBar()->Label());
             return section->TargetPageSelector();
         }},
        {"link trigger list",
         [](WindowPopupsTest &T) -> QWidget * {
             T.InteractionTab("B", &TZorvPropPanelContainer::PageLinkAccordionItem);
             TZorvPropPanelContainer *box = T.Window->FPropPanelContainer;
             // The row is looked up by its property name. If its editor is not a combo box,
             // qobject_cast gives null and OpenCombo() returns null in turn.
             TPropLayout *row = box->PageLinkPanel()->LinkPropPanel()->RowOf(QStringLiteral("LinkEvent"));
             return row ? OpenCombo(qobject_cast<QComboBox *>(row->Editor())) : nullptr;
         }},
    };
}

} // namespace

// Opens every case afresh for each of the three ways of closing, so that one way cannot hide a
// failure of another. The checks inside the loops are non-fatal, so a failing pop-up does not keep
// the following ones from being tested.
TEST_F(WindowPopupsTest, EveryPopupClosesOnEscapeOnAPressElsewhereAndUnderAModalDialog)
{
    Open();
    // Fatal, because the selection helpers and Elsewhere() use the page worker without checking
    // it.
    ASSERT_TRUE(Window->PageWorker());
    for (const TCase &c : Cases()) {
        for (const char *how : {"Escape", "a press elsewhere", "a modal dialog"}) {
            SCOPED_TRACE(std::string(c.Name) + ", closed by " + how);
            QPointer<QWidget> popup = c.Open(*this);
            EXPECT_TRUE(Shown(popup)) << "it opens";
            // A pop-up that does not open once is not tried with the remaining ways; the loop goes
            // on with the next case.
            if (!Shown(popup))
                break;
            // Copied into a std::string so that the comparisons below look at the text; comparing
            // the char pointers would compare addresses.
            const std::string what = how;
            if (what == "Escape") {
                Key(Qt::Key_Escape);
            } else if (what == "a press elsewhere") {
                QWidget *where = nullptr;
                // Chosen while the pop-up is open, since the place depends on the area it covers
                // at that moment.
                const QPoint at = Elsewhere(popup, &where);
                Click(where, at);
            } else {
                QDialog modal(Window.get());
                modal.setWindowModality(Qt::ApplicationModal);
                modal.resize(200, 100);
                // show() rather than exec(), which would run its own event loop and block the test
                // until the dialog closed.
                modal.show();
                Settle();
                // Checked while the dialog is still up; after it closes, a hidden pop-up would no
                // longer prove that the dialog's appearance closed it.
                EXPECT_FALSE(Shown(popup)) << "it stays open over the modal dialog";
                modal.close();
                // As the window manager does, the window under the closed dialog is active again.
                Window->activateWindow();
                (void)QTest::qWaitForWindowActive(Window.get(), zvtest::WaitCeilingMs);
                Settle();
            }
            EXPECT_FALSE(Shown(popup));
            // Catches a second pop-up, such as a parent menu left open after its submenu closed.
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            // Whatever this one left open does not spoil the next.
            while (QWidget *open = QApplication::activePopupWidget())
                open->close();
            // activePopupWidget() knows only windows of the Qt pop-up type, so a floating panel of
            // another kind is not reached by the loop above and is hidden by hand.
            if (popup && popup->isVisible())
                popup->hide();
            // Closed through the manager, so that its own record of being open is reset as well
            // and not only the panel's visibility.
            if (ZorvPropStateManager()->IsPopup())
                ZorvPropStateManager()->Close();
        }
    }
}
