// The window's panels as the set-up builds them: the splitters and places of
// the left panel (project tree, library tabs and panels), the catalogue
// drawers, the icon library and what its icons do on the page, the right
// panel with the property window, the work area with its layers, and the tool-bar
// hints.
#include "FormCreateNewPageWithLink.h"
#include "FormMain.h"
#include "FrameLibButtonBar.h"
#include "FrameProjectPanel.h"
#include "UMainCommandServices.h"
#include "UMainPlacing.h"

#include <assets/UIconAssetAdapters.h>
#include <assets/UIconManager.h>
#include <components/UZorvGroup.h>
#include <controls/USysUtilsUi.h>
#include <controls/VaskAction.h>
#include <controls/VaskDrawers.h>
#include <controls/VaskListBox.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvProjectManager.h>
#include <editor/UIconAssetApply.h>
#include <editor/ULinkDragButtons.h>
#include <editor/ULinkDragManager.h>
#include <editor/UZorvLockLayers.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvStrArrays.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation_ui/UZorvHints.h>
#include <panels/UPageLinkPanel.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvProjectTree.h>

#include <QActionGroup>
#include <QLabel>
#include <QMetaEnum>
#include <QPainter>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

void TFrm_Main::BuildLayout()
{
    Lay_WorkMain = new QWidget(this);
    Lay_WorkMain->setObjectName(QStringLiteral("Lay_WorkMain"));
    setCentralWidget(Lay_WorkMain);
    auto *main = new QVBoxLayout(Lay_WorkMain);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    Spl_Main = new QSplitter(Qt::Horizontal, Lay_WorkMain);
    Spl_Main->setObjectName(QStringLiteral("Spl_Main"));
    main->addWidget(Spl_Main, 1);
    Lab_PageWokeStatus = new QLabel(Lay_WorkMain);
    Lab_PageWokeStatus->setObjectName(QStringLiteral("Lab_PageWokeStatus"));
    Lab_PageWokeStatus->setContentsMargins(8, 2, 8, 2);
    main->addWidget(Lab_PageWokeStatus);

    Rect_LeftPanel = new QWidget(Spl_Main);
    Rect_LeftPanel->setObjectName(QStringLiteral("Rect_LeftPanel"));
    auto *left = new QVBoxLayout(Rect_LeftPanel);
    left->setContentsMargins(0, 0, 0, 0);
    VaskSplitter_Project = new QSplitter(Qt::Vertical, Rect_LeftPanel);
    VaskSplitter_Project->setObjectName(QStringLiteral("VaskSplitter_Project"));
    left->addWidget(VaskSplitter_Project);
    VaskSplitter_Project->installEventFilter(this);
    auto *projectPanel = new TFrame_ProjectPanel(VaskSplitter_Project);
    FMainProjectPanel = projectPanel;
    Lay_Tree = projectPanel->Lay_Tree;
    projectPanel->IsListSuspended = [this] { return ActionListState() != TActionListState::asNormal; };
    projectPanel->OnOpenContributors = [this] { MainCommandServices().Run(*this, QStringLiteral("Act_EnterpriseContributors")); };
    Lay_Libs = new QWidget(VaskSplitter_Project);
    Lay_Libs->setObjectName(QStringLiteral("Lay_Libs"));
    auto *libs = new QVBoxLayout(Lay_Libs);
    libs->setContentsMargins(0, 0, 0, 0);
    libs->setSpacing(0);
    // The tab strip above the resource area; the window switches the panels it chooses.
    Lay_LibsBar = new QWidget(Lay_Libs);
    Lay_LibsBar->setObjectName(QStringLiteral("Lay_LibsBar"));
    auto *bar = new QVBoxLayout(Lay_LibsBar);
    bar->setContentsMargins(0, 0, 0, 0);
    FLibsButtonBar = new TFrame_LibButtonBar(Lay_LibsBar);
    bar->addWidget(FLibsButtonBar);
    libs->addWidget(Lay_LibsBar);
    auto *libPanels = new QWidget(Lay_Libs);
    auto *lp = new QVBoxLayout(libPanels);
    lp->setContentsMargins(0, 0, 0, 0);
    Pnl_Coms = new QWidget(libPanels);
    Pnl_Coms->setObjectName(QStringLiteral("Pnl_Coms"));
    Pnl_Icons = new QWidget(libPanels);
    Pnl_Icons->setObjectName(QStringLiteral("Pnl_Icons"));
    Pnl_MyLibs = new QWidget(libPanels);
    Pnl_MyLibs->setObjectName(QStringLiteral("Pnl_MyLibs"));
    Pnl_Master = new QWidget(libPanels);
    Pnl_Master->setObjectName(QStringLiteral("Pnl_Master"));
    for (QWidget *w : {Pnl_Coms, Pnl_Icons, Pnl_MyLibs, Pnl_Master})
        lp->addWidget(w, 1);
    libs->addWidget(libPanels, 1);

    Lay_WorkArea = new QWidget(Spl_Main);
    Lay_WorkArea->setObjectName(QStringLiteral("Lay_WorkArea"));
    auto *wa = new QVBoxLayout(Lay_WorkArea);
    wa->setContentsMargins(0, 0, 0, 0);
    Lay_RightPanel = new QWidget(Spl_Main);
    Lay_RightPanel->setObjectName(QStringLiteral("Lay_RightPanel"));
}

void TFrm_Main::InitComponentDrawer()
{
    // The catalogue: the basic list, then one drawer per classification.
    auto *coms = new QVBoxLayout(Pnl_Coms);
    coms->setContentsMargins(0, 0, 0, 0);
    Lst_BasicComs = new TVaskListBox(Pnl_Coms);
    Lst_BasicComs->setObjectName(QStringLiteral("Lst_BasicComs"));
    Lst_BasicComs->setFixedHeight(32);
    coms->addWidget(Lst_BasicComs);
    FZorvComDrawer = new TZorvDrawerGroup(Pnl_Coms);
    FZorvComDrawer->setObjectName(QStringLiteral("FZorvComDrawer"));
    coms->addWidget(FZorvComDrawer, 1);
    const QMetaEnum classify = QMetaEnum::fromType<TZorvComsClassify>();
    for (int i = 1; i < classify.keyCount(); ++i) {
        const int value = classify.value(i);
        auto *list = new TVaskListBox;
        list->setObjectName(QStringLiteral("Lst_Coms%1").arg(value));
        QString title;
        try {
            title = GetEnumNameStr(TZorvComsClassify(value));
        } catch (...) {
            title = QString::fromLatin1(classify.key(i));
        }
        TZorvDrawerItem *item = FZorvComDrawer->AddItem(title, list);
        item->setProperty("TagString", QString::number(value));
        item->setProperty("Tag", value);
        // A quiet grey line above each title; the title itself lets the panel show through.
        item->SetTitleHeight(25);
        item->Title()->SetSides(1);
        item->Title()->SetFillColor(0);
        item->Title()->SetStrokeColor(0xFFB9B9B9u);
    }
    FZorvComDrawer->OnItemOpened = [this](QObject *) {
        GetAppOption()->ComClassifyOpenedIndex = FZorvComDrawer->OpenItemIndex();
    };
    const int count = int(FZorvComDrawer->Items().size());
    int &opened = GetAppOption()->ComClassifyOpenedIndex;
    if (opened < 0 || opened >= count)
        opened = 0;
    FZorvComDrawer->SetOpenItemIndex(opened);
}

namespace {

/** A library icon the icon panel hands over: onto the selected components, or, when
 *  APlaceNew and the selection is not all of kinds that show icons, as a new icon. */
void UseLibraryIcon(TFrm_Main &AWindow, TZorvBaseIconAsset *AAsset, bool APlaceNew)
{
    TZorvPageWorker *w = AWindow.PageWorker();
    auto *png = dynamic_cast<TZorvIconAsset *>(AAsset);
    auto *svg = dynamic_cast<TZorvSvgAsset *>(AAsset);
    if (!w || !w->CurrentPage() || (!png && !svg))
        return;
    const QList<TZorvComponent *> sel = w->ActiveGroup() ? w->ActiveGroup()->SelItems() : QList<TZorvComponent *>();
    const bool allShowIcons = !sel.isEmpty() && std::all_of(sel.begin(), sel.end(), [](TZorvComponent *c) {
        return dynamic_cast<IComIconAsset *>(c) != nullptr;
    });
    if (!APlaceNew || allShowIcons) {
        const bool changed = png ? SetComsIconAsset(*w, TIconAssetAdapter(*png), sel)
                                 : SetComsIconAsset(*w, TSvgAssetAdapter(*svg), sel);
        if (changed)
            AAsset->AddRecent();
        return;
    }
    TLibIconAsset icon;
    icon.IsSvg = svg != nullptr;
    if (svg) {
        icon.FontName = svg->GetLibName();
        icon.FontCode = svg->Code();
        icon.URL = svg->GetURL();
    } else {
        icon.ID = png->ID();
        icon.URL = png->GetURL();
    }
    if (AWindow.Placing().PlaceCatalogueCom(QStringLiteral("Icon"), true, &icon, 0, 0))
        AAsset->AddRecent();
}

} // namespace

void TFrm_Main::InitIconLibrary()
{
    // The icon library panel belongs to the libraries; its place is Pnl_Icons.
    FIconManager.reset();
    FIconManager = std::make_unique<TIconManager>();
    // The icon panel's choice (search result or click) and its drop onto the selection.
    FIconManager->Event().OnSearchEvent = [this](TZorvBaseIconAsset *AAsset) { UseLibraryIcon(*this, AAsset, true); };
    FIconManager->Event().OnStartDragEvent = [this](void *ASender, TZorvBaseIconAsset *AAsset) {
        if (!AAsset)
            return;
        // The page shows it takes the icon until the button comes up, and the list's drag is
        // the window's own, with the page as its target.
        SetPageDropLayerVisible(true);
        if (auto *grid = qobject_cast<TVaskGridView *>(static_cast<QObject *>(ASender)))
            grid->DragStarter = [this](const QModelIndex &ARow, const QImage &AThumb, QPoint AOffset) {
                SetDragThumbOffset(-QPointF(AOffset));
                FMBeginDragDrop(QVariant::fromValue(QPersistentModelIndex(ARow)), AThumb);
            };
    };
    FIconManager->Event().OnEndDragEvent = [this](void *, TZorvBaseIconAsset *AAsset) {
        SetPageDropLayerVisible(false);
        UseLibraryIcon(*this, AAsset, false);
    };
    // The panel's items carry the icon's ID only: its file is written when it is used.
    Placing().ResolveIcon = [this](TLibIconAsset &AAsset) {
        if (!FIconManager)
            return;
        if (AAsset.IsSvg) {
            if (TZorvSvgAsset *svg = FIconManager->FindSvgIcon(AAsset.ID))
                AAsset.URL = svg->GetURL();
        } else if (TZorvIconAsset *png = FIconManager->FindPngIcon(AAsset.ID)) {
            AAsset.URL = png->GetURL();
        }
    };
    Placing().OnIconUsed = [this](const TLibIconAsset &AAsset) {
        if (!FIconManager)
            return;
        TZorvBaseIconAsset *asset = nullptr;
        if (AAsset.IsSvg)
            asset = FIconManager->FindSvgIcon(AAsset.ID);
        else
            asset = FIconManager->FindPngIcon(AAsset.ID);
        if (asset)
            asset->AddRecent();
    };
    // A lost folder or file, or a broken library, ends the start with its message: pages
    // would otherwise lose their icons silently.
    FIconManager->LoadLibrary();
    FIconManager->CreateLibPanel(Pnl_Icons);
    // The grids are filled when the icons tab is chosen, not at every start; a skin
    // switch while the tab shows fills the new panel at once.
    if (FCurrentLibType == LtIcon)
        FIconManager->BuildLibrary();
}

void TFrm_Main::InitiaLeftPanel()
{
    TAppOption *o = GetAppOption();
    Rect_LeftPanel->setAutoFillBackground(true);
    QPalette pal = Rect_LeftPanel->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFE5E5E5));
    Rect_LeftPanel->setPalette(pal);
    Rect_LeftPanel->setMinimumWidth(210);
    Rect_LeftPanel->setMaximumWidth(400);
    SwitchLibType(LtCom);
    Rect_LeftPanel->setVisible(o->IsLeftPanelVisible);
    FLibsExpandState = o->MainView()->LibsPanelExpandState;
    FLibsButtonBar->SetLibsExpandState(FLibsExpandState);
    FLibsButtonBar->LibTypeChangedProc = [this](TLibType AValue) { SwitchLibType(AValue); };
    FLibsButtonBar->OnLibsExpandStateChageProc = [this](TLibsExpandState AValue) { SetLibsExpandState(AValue); };
    if (TFrame_ProjectPanel *panel = ProjectPanel()) {
        panel->SetLibsExpandState(FLibsExpandState);
        panel->OnLibsExpandChange = [this](TLibsExpandState AValue) { SetLibsExpandState(AValue); };
    }
}

void TFrm_Main::InitiaRightPanel()
{
    Lay_RightPanel->setMinimumWidth(100);
    Lay_RightPanel->setMaximumWidth(600);
    auto *right = new QVBoxLayout(Lay_RightPanel);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    auto *title = new QWidget(Lay_RightPanel);
    title->setObjectName(QStringLiteral("Rect_PropertyTitle"));
    title->setFixedHeight(6);
    title->setAutoFillBackground(true);
    QPalette pal = title->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFD9D9D9));
    title->setPalette(pal);
    right->addWidget(title);
    Pnl_Right = new QWidget(Lay_RightPanel);
    Pnl_Right->setObjectName(QStringLiteral("Pnl_Right"));
    right->addWidget(Pnl_Right, 1);
    Pnl_Help = new QWidget(Lay_RightPanel);
    Pnl_Help->setObjectName(QStringLiteral("Pnl_Help"));
    Pnl_Help->setVisible(false);
    right->addWidget(Pnl_Help, 1);
    // The outline tree of the page takes this place at the bottom.
    Lay_Outline = new QWidget(Lay_RightPanel);
    Lay_Outline->setObjectName(QStringLiteral("Lay_Outline"));
    Lay_Outline->setMinimumHeight(200);
    right->addWidget(Lay_Outline);
    Lay_RightPanel->setVisible(GetAppOption()->IsRightPanelVisible);
    Spl_Main->setStretchFactor(0, 0);
    Spl_Main->setStretchFactor(1, 1);
    Spl_Main->setStretchFactor(2, 0);
    Spl_Main->setSizes({GetAppOption()->LeftPanelExpandWidth, 650, 270});
}

void TFrm_Main::InitPropertyWindow()
{
    FPropWindow = new QWidget(Pnl_Right);
    FPropWindow->setObjectName(QStringLiteral("FPropWindow"));
    auto *l = new QVBoxLayout(Pnl_Right);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(FPropWindow);
    const int h = GetAppOption()->PropertyWindowEmbedHeight;
    FPropWindow->setMinimumHeight(h != 0 ? h : 400);
    FPropPanelContainer = PlacePropPanelContainer(FPropWindow);
    FPropPanelContainer->OnLinkRowsBuilt = [this](TZorvComponent *ACom, const QList<TZorvLinkDragButton *> &AButtons) {
        if (FLinkDragManager)
            FLinkDragManager->HookButtons(ACom, AButtons);
    };
    if (TPageLinkPanel *links = FPropPanelContainer->PageLinkPanel())
        links->OnCreateNewPageFromLink = [this](QObject *, const QString &AComID, TZorvLink *ALink) {
            CreatePageWithLink(*this, AComID, ALink);
        };
}

void TFrm_Main::InitWorkArea()
{
    FPageWorkContainer = new TZorvPageWorkContainer(Lay_WorkArea);
    FPageWorkContainer->setObjectName(QStringLiteral("FPageWorkContainer"));
    Lay_WorkArea->layout()->addWidget(FPageWorkContainer);
    const TWorkerData &w = *GetAppOption()->Worker();
    FPageWorkContainer->SetRulerMode(w.RulerMode);
    FPageWorkContainer->SetIsShowGuideLines(false);
    FPageWorkContainer->SetIsShowRuler(w.IsShowRuler);
    ZvKeepGuideLinesInPages(FPageWorkContainer);
    // "Click here to edit." on a page the user may not edit asks for the lock of the page
    // on the canvas as its row's lock icon does; the tree tells every refusal.
    FPageWorkContainer->OnChangeLock = [this](TZorvPageWorkContainer *) {
        TProjectManager *pm = ProjectManager();
        TZorvPageWorker *worker = PageWorker();
        auto *tree = pm && pm->Display() ? qobject_cast<TZorvProjectTree *>(pm->Display()->GetControl()) : nullptr;
        if (tree && worker && worker->CurrentPage())
            tree->RequestEditRight(worker->CurrentPage());
    };
    // Scrolling moves the page away from where the indicator points.
    FPageWorkContainer->OnScrollPosValueChange = [this](TZorvPageWorkContainer *) {
        if (FLinkDragManager)
            FLinkDragManager->HideLinkTargetIndicator();
    };
    auto *rulerModes = new QActionGroup(this);
    for (const char *name : {"Act_RulerModePixel", "Act_RulerModePercent"}) {
        QAction *a = Action(QString::fromLatin1(name));
        a->setCheckable(true);
        rulerModes->addAction(a);
    }
    Action(QString::fromLatin1(w.RulerMode == rmPercent ? "Act_RulerModePercent" : "Act_RulerModePixel"))->setChecked(true);
    // The page-link animation's layer (its two pictures fill it) and the format
    // painter's layer over the window; both hidden until their features run.
    FLinkAniLayout = new QWidget(FPageWorkContainer);
    FLinkAniLayout->setObjectName(QStringLiteral("FLinkAniLayout"));
    auto *ani = new QStackedLayout(FLinkAniLayout);
    ani->setStackingMode(QStackedLayout::StackAll);
    for (const char *name : {"FLinkAniImage", "FLinkTargetAniImage"}) {
        auto *image = new QLabel(FLinkAniLayout);
        image->setObjectName(QString::fromLatin1(name));
        ani->addWidget(image);
    }
    FLinkAniLayout->setVisible(false);
    FFormatPainterLayer = new TFormatPainterLayer(this);
    FFormatPainterLayer->setObjectName(QStringLiteral("FFormatPainterLayer"));
    FFormatPainterLayer->setVisible(false);
    Lab_PageWokeStatus->clear();
}

void TFrm_Main::InitHints()
{
    THintManager *hints = GetHintManager();
    hints->Init(-1, -1, QColor::fromRgba(0xFF403102), QColor::fromRgba(0xFF725603), QColor::fromRgba(0xFFFACF4E), false);
    const QString root = QStringLiteral("Resource/images");
    // The pictures do not change with the language: a switch only sets the texts again.
    if (hints->HelpButtonBitmap().isNull()) {
        hints->SetHelpButtonBitmap(LoadBitmapFromResourcePath(root + QStringLiteral("/tips")));
        hints->SetHelpButtonHoverBitmap(LoadBitmapFromResourcePath(root + QStringLiteral("/tips_hover")));
        hints->SetHelpButtonDownBitmap(LoadBitmapFromResourcePath(root + QStringLiteral("/tips_down")));
    }
    hints->SetHint(Btn_Save, MessageTable[msgSave] + GetShortCutHintSuffix(Act_ProjectSave));
    hints->SetHint(Btn_ProjectClose, MessageTable[msgMainCloseProject] + GetShortCutHintSuffix(Act_ProjectClose));
}

namespace {

/** Paints a splitter's handles in one flat colour, the handles it has and those it makes
 *  later. A style sheet would do the same but puts every widget below the splitter (the
 *  whole window's panels and the canvas) under the style-sheet style: polished again at
 *  once and slower to paint ever after. */
class TFlatSplitterHandles : public QObject
{
public:
    TFlatSplitterHandles(QSplitter *ASplitter, const QColor &AColor) : QObject(ASplitter), FColor(AColor)
    {
        ASplitter->installEventFilter(this);
        for (int i = 0; i < ASplitter->count(); ++i)
            if (QSplitterHandle *h = ASplitter->handle(i))
                h->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::ChildAdded && AWatched == parent()) {
            if (auto *h = qobject_cast<QSplitterHandle *>(static_cast<QChildEvent *>(AEvent)->child()))
                h->installEventFilter(this);
            return false;
        }
        if (AEvent->type() == QEvent::Paint && qobject_cast<QSplitterHandle *>(AWatched)) {
            auto *h = static_cast<QSplitterHandle *>(AWatched);
            QPainter painter(h);
            painter.fillRect(h->rect(), FColor);
            return true;
        }
        return false;
    }

private:
    QColor FColor;
};

} // namespace

void TFrm_Main::InitSplitterColors()
{
    for (QSplitter *s : {Spl_Main, VaskSplitter_Project})
        new TFlatSplitterHandles(s, QColor(0xEE, 0xEE, 0xEE));
}
