/*
 * Shows the start page over the main window: new, open and cloud buttons, recent projects, and
 * links to help, videos and a demo. The constructor builds the widgets without most of their
 * texts, subscribes to history, team and language messages, then fills in texts and entries.
 * Opening and creating projects is handed to the window. The page places several children by hand,
 * so one event filter handles resizes as well as clicks on pictures and arrow areas. FEntries
 * holds the current entry labels, and FPopupPath carries the path from a right click to the menu
 * command chosen later.
 */
#include "FrameStartup.h"

#include "FormMain.h"
#include "UHistoryProjectManager.h"
#include "UMainStartHooks.h"

#include <controls/UDialogRows.h>
#include <controls/VaskControls.h>
#include <document/UEnterpriseFileManager.h>
#include <document/UZorvTypes.h>
#include <export/UFunctionModules.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvLanguage.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation_ui/ZvTextsWhenShown.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

/** The program version the start page shows. */
const char *const StartupVersionText = "3.1.2";
// Entries are stacked by hand at multiples of this height, and the list area is 26 * 10 = 260
// pixels high to hold a full list.
const int EntryHeight = 26;
// Limits the entries shown, not the paths kept in the history.
const int MaxEntries = 10;

TVasklabel *Link(QWidget *AParent, const char *AName, quint32 AColor = 0xFF333333u)
{
    auto *l = new TVasklabel(AParent);
    l->setObjectName(QString::fromLatin1(AName));
    l->SetIsLink(true);
    l->SetFontNormalColor(AColor);
    return l;
}

// Draws the picture once, at creation, into a pixmap of the given size. ADraw gets a rectangle
// starting at 0,0, so its coordinates are the label's own.
QLabel *Picture(QWidget *AParent, const char *AName, QSize ASize, const std::function<void(QPainter &, QRect)> &ADraw)
{
    auto *l = new QLabel(AParent);
    l->setObjectName(QString::fromLatin1(AName));
    QPixmap pix(ASize);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    ADraw(p, QRect(QPoint(), ASize));
    // Painting has to end before the label takes the pixmap; the painter would otherwise still be
    // active on it.
    p.end();
    l->setPixmap(pix);
    l->setFixedSize(ASize);
    return l;
}

} // namespace

TFrameStartup::TFrameStartup(TFrm_Main &AWindow) : QWidget(&AWindow), FWindow(AWindow)
{
    setObjectName(QStringLiteral("FrameStartup"));
    // paintEvent fills the background itself, so no style sheet background is wanted here.
    setAttribute(Qt::WA_StyledBackground, false);
    // Has to come first: the texts, the entries and the event filter all work on widgets and menus
    // made here.
    BuildControls();
    // Hidden while a project is open: a switch then gives the page its texts when it comes back.
    FTexts = new TTextsWhenShown(this, [this] { InitStringResource(); });
    FTeamRemovedSub = TMessageSubscription(TMessageManager::DefaultManager().Subscribe<TZorvTeamProjectRemovedMessage>(
        [this](const void *, TZorvTeamProjectRemovedMessage &) { RefreshHistoryProjectList2(); }));
    // Goes through FTexts and not straight to InitStringResource, so a hidden page can put the
    // work off until it is shown.
    FLanguageSub = TMessageSubscription(TMessageManager::DefaultManager().Subscribe<TLanguageChangedMessage>(
        [this](const void *, TLanguageChangedMessage &) { FTexts->Refresh(); }));
    HistoryProjectManager()->Observable()->RegObserver(this);
    FHistoryObserved = true;
    InitStringResource();
    RefreshHistoryProjectList2();
    // The page is centred by hand and in no layout of the window, so it watches the window's
    // resizes to stay in the middle.
    AWindow.installEventFilter(this);
    Recentre();
}

TFrameStartup::~TFrameStartup()
{
    // The history manager may be gone before this page, so its presence is checked first; asking
    // for it blindly could reach for an object already torn down.
    if (FHistoryObserved && HasHistoryProjectManager())
        HistoryProjectManager()->Observable()->UnRegObserver(this);
}

void TFrameStartup::BuildControls()
{
    setFixedSize(960, 560);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    BuildTopBand(root);

    auto *body = new QHBoxLayout();
    // Of the 960 pixels the margins take 40 and 24, the spacing 24 and the right column 400, which
    // leaves 472 for the buttons and recent projects on the left.
    body->setContentsMargins(40, 24, 24, 24);
    body->setSpacing(24);
    root->addLayout(body, 1);

    BuildStartColumn(body);
    BuildRightColumn(body);
    BuildMenus();
    ConnectLinks();
}

/** The top band: the title, the version and the team-work notice. */
void TFrameStartup::BuildTopBand(QVBoxLayout *ARoot)
{
    Rect_top = new QWidget(this);
    Rect_top->setObjectName(QStringLiteral("Rect_top"));
    Rect_top->setFixedHeight(120);
    Rect_top->setAutoFillBackground(true);
    QPalette pal = Rect_top->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFF202020u));
    Rect_top->setPalette(pal);
    auto *top = new QHBoxLayout(Rect_top);
    top->setContentsMargins(40, 20, 40, 16);
    auto *titles = new QVBoxLayout();
    Img_BigTitle = new QLabel(QStringLiteral("Zorvane"), Rect_top);
    Img_BigTitle->setObjectName(QStringLiteral("Img_BigTitle"));
    QFont big = Img_BigTitle->font();
    big.setPointSize(28);
    big.setBold(true);
    Img_BigTitle->setFont(big);
    Img_BigTitle->setStyleSheet(QStringLiteral("color: #FFFFFF"));
    Img_SmallTitle = new QLabel(QStringLiteral("Prototyping"), Rect_top);
    Img_SmallTitle->setObjectName(QStringLiteral("Img_SmallTitle"));
    Img_SmallTitle->setStyleSheet(QStringLiteral("color: #FFFFFF"));
    titles->addWidget(Img_BigTitle);
    titles->addWidget(Img_SmallTitle);
    top->addLayout(titles);
    top->addStretch(1);
    auto *info = new QVBoxLayout();
    Txt_Version = new QLabel(Rect_top);
    Txt_Version->setObjectName(QStringLiteral("Txt_Version"));
    Txt_Version->setStyleSheet(QStringLiteral("color: #C8C8C8"));
    Txt_Version->setAlignment(Qt::AlignRight);
    Txt_TeamInfo = Link(Rect_top, "Txt_TeamInfo", 0xFFC8C8C8u);
    Txt_TeamInfo->SetIsUnderLine(false);
    Txt_TeamInfo->setAlignment(Qt::AlignRight);
    DialogRows::Fill(info, {nullptr, Txt_Version, Txt_TeamInfo});
    top->addLayout(info);
    ARoot->addWidget(Rect_top);
}

/** The left column: the new, open and cloud buttons, and the recent projects. */
void TFrameStartup::BuildStartColumn(QHBoxLayout *ABody)
{
    auto *left = new QVBoxLayout();
    left->setSpacing(12);
    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    // Makes a button with two clickable parts and stores the three widgets in the members passed
    // by reference. The caption and the arrow area are in no layout of the button;
    // InitStringResource and the resize branch of eventFilter place them.
    auto arrowButton = [this](QPushButton *&AButton, const char *AName, QLabel *&ALabel, const char *ALabelName,
                              QWidget *&AArrow, const char *AArrowName, const QString &AStyle) {
        AButton = new QPushButton(this);
        AButton->setObjectName(QString::fromLatin1(AName));
        AButton->setFixedHeight(36);
        AButton->setStyleSheet(AStyle);
        ALabel = new QLabel(AButton);
        ALabel->setObjectName(QString::fromLatin1(ALabelName));
        // The caption covers most of the button, so it lets the mouse through; otherwise clicks on
        // the text would not reach the button.
        ALabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        ALabel->setAlignment(Qt::AlignCenter);
        AArrow = new QWidget(AButton);
        AArrow->setObjectName(QString::fromLatin1(AArrowName));
        AArrow->setCursor(Qt::PointingHandCursor);
        auto *arrow = new QLabel(QStringLiteral("\u25BE"), AArrow);
        // Lets presses fall through to the arrow area around the glyph, the widget that
        // eventFilter compares with.
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        arrow->setAlignment(Qt::AlignCenter);
        auto *al = new QHBoxLayout(AArrow);
        al->setContentsMargins(0, 0, 0, 0);
        al->addWidget(arrow);
        // The filter on the arrow area catches press and release, the one on the button catches
        // resizes. The members are filled before the filters are installed, as eventFilter tells
        // the widgets apart by them.
        AArrow->installEventFilter(this);
        AButton->installEventFilter(this);
    };
    arrowButton(Btn_new, "Btn_new", Lab_New, "Lab_New", Rectangle4, "Rectangle4",
                QStringLiteral("QPushButton{background:#EB6840;border:none;border-radius:3px}"
                               "QPushButton:hover{background:#F07A55}QPushButton:pressed{background:#D55A35}"));
    Lab_New->setStyleSheet(QStringLiteral("color:#FFFFFF;font-weight:bold"));
    // This width is the same in every language; the other two buttons get theirs in
    // InitStringResource.
    Btn_new->setFixedWidth(150);
    Btn_open = new QPushButton(this);
    Btn_open->setObjectName(QStringLiteral("Btn_open"));
    Btn_open->setFixedHeight(36);
    arrowButton(Btn_SyncProject, "Btn_SyncProject", Lab_Projects, "Lab_Projects", Rectangle6, "Rectangle6",
                QStringLiteral("QPushButton{background:#F7C744;border:none;border-radius:3px}"
                               "QPushButton:hover{background:#F9D164}QPushButton:pressed{background:#E2B431}"));
    DialogRows::Fill(buttons, {Btn_new, Btn_open, Btn_SyncProject, nullptr});
    left->addLayout(buttons);
    Lab_recent = new QLabel(this);
    Lab_recent->setObjectName(QStringLiteral("Lab_recent"));
    QFont rf = Lab_recent->font();
    rf.setBold(true);
    Lab_recent->setFont(rf);
    left->addSpacing(12);
    left->addWidget(Lab_recent);
    Lay_History = new QWidget(this);
    Lay_History->setObjectName(QStringLiteral("Lay_History"));
    Lay_History->setFixedHeight(EntryHeight * MaxEntries);
    // When the list changes its width, eventFilter cuts the names again to fit.
    Lay_History->installEventFilter(this);
    left->addWidget(Lay_History);
    left->addStretch(1);
    ABody->addLayout(left, 1);
}

/** The right column: the video and demo blocks above the tutorials. */
void TFrameStartup::BuildRightColumn(QHBoxLayout *ABody)
{
    Lay_Right = new QWidget(this);
    Lay_Right->setObjectName(QStringLiteral("Lay_Right"));
    Lay_Right->setFixedWidth(400);
    auto *right = new QVBoxLayout(Lay_Right);
    right->setContentsMargins(0, 0, 0, 0);
    Lay_Right_Top = new QWidget(Lay_Right);
    Lay_Right_Top->setObjectName(QStringLiteral("Lay_Right_Top"));
    Lay_Right_Top->setFixedHeight(157);
    auto *rt = new QHBoxLayout(Lay_Right_Top);
    rt->setContentsMargins(0, 0, 0, 0);
    Lay_Video = new QWidget(Lay_Right_Top);
    Lay_Video->setObjectName(QStringLiteral("Lay_Video"));
    auto *video = new QVBoxLayout(Lay_Video);
    video->setContentsMargins(0, 0, 0, 0);
    Lab_Video = Link(Lay_Video, "Lab_Video");
    Img_ViewVideo = Picture(Lay_Video, "Img_ViewVideo", QSize(160, 90), [](QPainter &p, QRect r) {
        p.fillRect(r, QColor(0x30, 0x30, 0x30));
        p.setBrush(QColor(0xEB, 0x68, 0x40));
        p.setPen(Qt::NoPen);
        // The centre of the 160 x 90 picture is (80, 45), so the play triangle has its corners at
        // (68, 29), (68, 61) and (98, 45).
        const QPointF c = QRectF(r).center();
        p.drawPolygon(QPolygonF({c + QPointF(-12, -16), c + QPointF(-12, 16), c + QPointF(18, 0)}));
    });
    Img_ViewVideo->setCursor(Qt::PointingHandCursor);
    // A plain label has no clicked signal, so the click is picked up in eventFilter.
    Img_ViewVideo->installEventFilter(this);
    Lab_NewFeature = Link(Lay_Video, "Lab_NewFeature");
    DialogRows::Fill(video, {Lab_Video, Img_ViewVideo, Lab_NewFeature});
    Lay_Demo = new QWidget(Lay_Right_Top);
    Lay_Demo->setObjectName(QStringLiteral("Lay_Demo"));
    Lay_Demo->setFixedWidth(200);
    auto *demo = new QVBoxLayout(Lay_Demo);
    demo->setContentsMargins(0, 0, 0, 0);
    Lab_MoreDemo = Link(Lay_Demo, "Lab_MoreDemo");
    Img_OpenDemo = Picture(Lay_Demo, "Img_OpenDemo", QSize(160, 90), [](QPainter &p, QRect r) {
        p.fillRect(r, QColor(0xF2, 0xF2, 0xF2));
        p.setPen(QPen(QColor(0x99, 0x99, 0x99), 2));
        // Three outlines on the 160 x 90 picture: a tall one from x = 60 to 100 in the middle,
        // with smaller ones from 8 to 50 and from 110 to 152 beside it.
        p.drawRoundedRect(QRectF(r).adjusted(60, 8, -60, -8), 4, 4);
        p.drawRect(QRectF(r).adjusted(8, 20, -110, -20));
        p.drawRect(QRectF(r).adjusted(110, 20, -8, -20));
    });
    Img_OpenDemo->setCursor(Qt::PointingHandCursor);
    Img_OpenDemo->installEventFilter(this);
    // A holder of fixed height; ResfreshDemoLayout centres the link inside it by hand.
    Lay_OpenDemo = new QWidget(Lay_Demo);
    Lay_OpenDemo->setObjectName(QStringLiteral("Lay_OpenDemo"));
    Lay_OpenDemo->setFixedHeight(24);
    Lab_OpenDemo = Link(Lay_OpenDemo, "Lab_OpenDemo");
    DialogRows::Fill(demo, {Lab_MoreDemo, Img_OpenDemo, Lay_OpenDemo});
    DialogRows::Fill(rt, {Lay_Video, Lay_Demo});
    right->addWidget(Lay_Right_Top);
    Lay_Tutorials = new QWidget(Lay_Right);
    Lay_Tutorials->setObjectName(QStringLiteral("Lay_Tutorials"));
    auto *tut = new QVBoxLayout(Lay_Tutorials);
    tut->setContentsMargins(0, 16, 0, 0);
    tut->setSpacing(8);
    Lab_ReadMore = Link(Lay_Tutorials, "Lab_ReadMore");
    Lab_popup_help = Link(Lay_Tutorials, "Lab_popup_help", 0xFF6A6A6Au);
    Lab_stack_help = Link(Lay_Tutorials, "Lab_stack_help", 0xFF6A6A6Au);
    Lab_scroll_page_help = Link(Lay_Tutorials, "Lab_scroll_page_help", 0xFF6A6A6Au);
    Lab_Team_Help = Link(Lay_Tutorials, "Lab_Team_Help", 0xFF6A6A6Au);
    DialogRows::Fill(tut, {Lab_ReadMore, Lab_popup_help, Lab_stack_help, Lab_scroll_page_help, Lab_Team_Help, nullptr});
    right->addWidget(Lay_Tutorials, 1);
    ABody->addWidget(Lay_Right);
}

/** The menu of a recent project, of the new button's arrow and of the cloud button's. */
void TFrameStartup::BuildMenus()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Created without a text; InitStringResource supplies it, and does so again after a language
    // switch.
    Mem_OpenProject = PopupMenu1->addAction(QString());
    Mem_OpenDir = PopupMenu1->addAction(QString());
    Mem_RemoveProject = PopupMenu1->addAction(QString());
    PopupMenu1->addSeparator();
    Mem_CleanAll = PopupMenu1->addAction(QString());
    Mem_OpenProject->setObjectName(QStringLiteral("Mem_OpenProject"));
    Mem_OpenDir->setObjectName(QStringLiteral("Mem_OpenDir"));
    Mem_RemoveProject->setObjectName(QStringLiteral("Mem_RemoveProject"));
    Mem_CleanAll->setObjectName(QStringLiteral("Mem_CleanAll"));
    // The menu is shared by all entries. Its commands act on FPopupPath, which PrepareEntryMenu
    // sets before the menu opens.
    connect(Mem_OpenProject, &QAction::triggered, this, [this] { OpenEntry(FPopupPath); });
    connect(Mem_OpenDir, &QAction::triggered, this, [this] {
        if (!FPopupPath.isEmpty())
            ShowInExplorer(FPopupPath);
    });
    connect(Mem_RemoveProject, &QAction::triggered, this, [this] {
        // The list is not redrawn here; that is left to DoObserverNotify when the history reports
        // a change.
        if (!FPopupPath.isEmpty())
            HistoryProjectManager()->Clean(FPopupPath);
    });
    connect(Mem_CleanAll, &QAction::triggered, this, [] { HistoryProjectManager()->CleanAll(); });

    PopupMenu_NewProject = new QMenu(this);
    PopupMenu_NewProject->setObjectName(QStringLiteral("PopupMenu_NewProject"));
    MenuItem_CreatePersonalProject = PopupMenu_NewProject->addAction(QString());
    MenuItem_CreateTeamProject = PopupMenu_NewProject->addAction(QString());
    MenuItem_CreatePersonalProject->setObjectName(QStringLiteral("MenuItem_CreatePersonalProject"));
    MenuItem_CreateTeamProject->setObjectName(QStringLiteral("MenuItem_CreateTeamProject"));
    // The project type travels in the action's data as an int, which lets one handler serve both
    // items and cast it back.
    MenuItem_CreatePersonalProject->setData(int(ptPersonalProject));
    MenuItem_CreateTeamProject->setData(int(ptTeamProject));
    for (QAction *a : {MenuItem_CreatePersonalProject, MenuItem_CreateTeamProject})
        connect(a, &QAction::triggered, this,
                [this, a] { FWindow.CreateNewProject(TZorvProjectType(a->data().toInt())); });
    PopupMenu_ProjectList = new QMenu(this);
    PopupMenu_ProjectList->setObjectName(QStringLiteral("PopupMenu_ProjectList"));
    // These actions belong to the window and are shown here as they are, with the window's texts
    // and enabled flags, so InitStringResource does not touch them. A name the window does not
    // know is left out.
    for (const char *name : {"Act_CloudProjectManage", "Act_EnterpriseProjects"})
        if (QAction *a = FWindow.Action(QString::fromLatin1(name)))
            PopupMenu_ProjectList->addAction(a);
}

/** What the buttons and links open. */
void TFrameStartup::ConnectLinks()
{
    // A click on the button itself makes a personal project; the arrow's menu also offers a team
    // project.
    connect(Btn_new, &QPushButton::clicked, this, [this] { FWindow.CreateNewProject(ptPersonalProject); });
    connect(Btn_open, &QPushButton::clicked, this, [this] { FWindow.OpenProjectFromFile(); });
    connect(Btn_SyncProject, &QPushButton::clicked, this, [this] {
        // Looked up at the click, and nothing happens if the window has no such action.
        if (QAction *a = FWindow.Action(QStringLiteral("Act_CloudProjectManage")))
            a->trigger();
    });
    // AUrl points at a static member of TURLHelper, so the pointer stays valid for as long as the
    // link exists. An empty address turns the click into a no-op.
    auto open = [this](TVasklabel *ALabel, const QString *AUrl) {
        connect(ALabel, &TVasklabel::clicked, this, [AUrl] {
            if (!AUrl->isEmpty())
                OpenURL(*AUrl);
        });
    };
    open(Lab_ReadMore, &TURLHelper::DocSiteUrl);
    open(Lab_Video, &TURLHelper::VideoTutorialUrl);
    open(Lab_NewFeature, &TURLHelper::NewFeatureUrl);
    connect(Lab_MoreDemo, &TVasklabel::clicked, this, [] {
        // The further demos exist only in Chinese.
        if (LanguageManager().CurrentLocale() == mslChinese && !TURLHelper::MoreDemoUrl.isEmpty())
            OpenURL(TURLHelper::MoreDemoUrl);
    });
    // The help pages are read from the address table at the click: a copy taken when the
    // texts were set would keep the previous language's pages should the table follow a
    // switch after this page does.
    open(Lab_popup_help, &TURLHelper::StartPageHelpUrl1);
    open(Lab_stack_help, &TURLHelper::StartPageHelpUrl2);
    open(Lab_scroll_page_help, &TURLHelper::FormatPainterHelpUrl);
    open(Lab_Team_Help, &TURLHelper::TeamHelpUrl);
    connect(Lab_OpenDemo, &TVasklabel::clicked, this, [this] { OpenDemo(); });
    connect(Txt_TeamInfo, &TVasklabel::clicked, this, [this] {
        // The option is cleared first, so the text set right after changes from the
        // click-to-get-help wording to the shorter-lived notice's replacement before the page
        // opens.
        GetAppOption()->IsShowTeamADInfo = false;
        InitStringResource();
        if (!TURLHelper::TeamInfoUrl.isEmpty())
            OpenURL(TURLHelper::TeamInfoUrl);
    });
}

// Sets all texts and then everything measured from them. It runs at construction, after a language
// change and after a click on the team notice, so it must be safe to repeat.
void TFrameStartup::InitStringResource()
{
    Mem_OpenProject->setText(MessageTable[msgMainOpenProject]);
    Mem_OpenDir->setText(MessageTable[msgStartupMenuOpenDir]);
    Mem_RemoveProject->setText(MessageTable[msgStartupMenuRemoveProject]);
    Mem_CleanAll->setText(MessageTable[msgStartupMenuClearAll]);
    MenuItem_CreateTeamProject->setText(MessageTable[msgProjectTypeTeam]);
    MenuItem_CreatePersonalProject->setText(MessageTable[msgProjectTypePersonal]);
    Lab_recent->setText(MessageTable[msgMainRecentProject]);
    Lab_ReadMore->setText(MessageTable[msgLearnMore]);
    Lab_Video->setText(MessageTable[msgStartupHelpVideoTutorial]);
    Lab_NewFeature->setText(MessageTable[msgStartupNewFeature]);
    Lab_MoreDemo->setText(MessageTable[msgStartupMoreDemo]);
    Lab_OpenDemo->setText(MessageTable[msgStartupOpenDemo]);
    Lab_New->setText(MessageTable[msgMainNewProject]);
    Lab_Projects->setText(MessageTable[msgMyCloudProjects]);
    Btn_open->setText(MessageTable[msgMainOpenProject] + QStringLiteral("..."));
    Lab_popup_help->setText(MessageTable[msgStartupHelpPopup]);
    Lab_stack_help->setText(MessageTable[msgStartupHelpContentPanel]);
    Lab_scroll_page_help->setText(MessageTable[msgStartupHelpFormatPainter]);
    Lab_Team_Help->setText(MessageTable[msgStartupHelpTeam]);
    Txt_TeamInfo->setText(GetAppOption()->IsShowTeamADInfo ? MessageTable[msgStartupTeamClickToGetHelp]
                                                           : MessageTable[msgStartupTeamGetHelp]);
    const bool chinese = LanguageManager().CurrentLocale() == mslChinese;
    // Caption lengths differ between the languages, so the widths are chosen before the arrow
    // areas are placed further down.
    Btn_open->setFixedWidth(chinese ? 110 : 140);
    Btn_SyncProject->setFixedWidth(chinese ? 130 : 160);
    Txt_Version->setText(QString::fromLatin1(StartupVersionText));
    // The open-demo entry shown in place of an empty list is a text of the language too.
    for (const QPointer<QLabel> &e : FEntries)
        if (e && e->contextMenuPolicy() != Qt::CustomContextMenu && EntryPath(e) == GetDemoProjectFileName()) {
            // The demo entry is told from a history entry by having no context menu. A demo file
            // listed in the history does have one, so it keeps its file name.
            e->setProperty("FullText", MessageTable[msgStartupOpenDemo]);
            e->setText(e->fontMetrics().elidedText(MessageTable[msgStartupOpenDemo], Qt::ElideRight, qMax(40, e->width())));
        }
    Lab_MoreDemo->setVisible(true);
    Lab_NewFeature->setVisible(true);
    Lay_Video->setVisible(true);
    // The arrow areas sit at the right edge of their buttons, the captions fill the rest.
    for (auto [button, label, arrow] : {std::tuple{Btn_new, Lab_New, Rectangle4},
                                        std::tuple{Btn_SyncProject, Lab_Projects, Rectangle6}}) {
        // The arrow area takes the last 28 pixels: on the 150-pixel new button it starts at x =
        // 122 and the caption ends there. eventFilter repeats this sum on a resize, so both places
        // must change together.
        arrow->setGeometry(button->width() - 28, 0, 28, button->height());
        label->setGeometry(0, 0, button->width() - 28, button->height());
    }
    ResfreshDemoLayout();
}

void TFrameStartup::ResfreshDemoLayout()
{
    const QFontMetrics fm(Lab_OpenDemo->font());
    const int textWidth = fm.horizontalAdvance(Lab_OpenDemo->text());
    const int labelHeight = fm.height() + 4;
    Lab_OpenDemo->resize(textWidth + 4, labelHeight);
    // Centres by the width of the text, leaving the 4 spare pixels on the right. In a 200-pixel
    // column a text of 60 pixels starts at x = 70.
    Lab_OpenDemo->move(qRound((Lay_Demo->width() - textWidth) / 2.0), qRound((Lay_OpenDemo->height() - labelHeight) / 2.0));
    Lay_Demo->setVisible(true);
}

void TFrameStartup::RefreshHistoryProjectList2()
{
    // The entry being clicked may be the one that opens a project and so changes the list:
    // the old entries go once their events are over.
    for (const QPointer<QLabel> &e : FEntries)
        if (e) {
            // Hidden at once because deletion waits for the event loop; until then the old labels
            // would show among the new ones.
            e->hide();
            e->deleteLater();
        }
    // Emptied before the new entries are made, since their names and positions are counted from
    // the size of this list.
    FEntries.clear();
    const QStringList list = HistoryProjectManager()->HistoryList();
    auto addEntry = [this](const QString &AText, const QString &APath, bool AMenu) {
        auto *t = new TVasklabel(Lay_History);
        t->setObjectName(QStringLiteral("HistoryEntry%1").arg(FEntries.size()));
        t->SetIsLink(true);
        t->SetIsUnderLine(false);
        t->SetFontNormalColor(0xFF6A6A6Au);
        t->SetLinkColor(0xFFEB6840u);
        // Placed before it is appended, so the size is the entry's own index: the first sits at y
        // = 0, the fourth at 26 * 3 = 78.
        t->setGeometry(0, EntryHeight * int(FEntries.size()), Lay_History->width(), EntryHeight);
        t->setWordWrap(false);
        t->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The whole text is kept because the shown one may be shortened; a later, wider list needs
        // the original to cut from.
        t->setProperty("FullText", AText);
        t->setText(t->fontMetrics().elidedText(AText, Qt::ElideRight, qMax(40, Lay_History->width())));
        // EntryPath reads the path back from this property, so the name must be the same there.
        t->setProperty("TagString", APath);
        if (AMenu) {
            // Besides enabling the menu, this policy marks a real history entry for
            // InitStringResource.
            t->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(t, &QWidget::customContextMenuRequested, this,
                    [this, t](const QPoint &APos) { PopupEntryMenu(t, t->mapToGlobal(APos)); });
        }
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly, as happens on each later rebuild.
        t->show();
        FEntries.append(t);
        return t;
    };
    for (const QString &path : list) {
        // Counts entries made, not paths read, so a missing file does not use up a place: if two
        // of the first twelve paths are gone, the other ten are still listed.
        if (FEntries.size() >= MaxEntries)
            break;
        if (!QFileInfo(path).isFile())
            continue;
        // Team projects are marked by braces around their title. Others show the file name without
        // its last suffix only, so a name like shop.v2.abc appears as shop.v2.
        const QString text = IsTeamProjectFile(path)
                                 ? QStringLiteral("{ ") + TEnterpriseFileManager::GetFileTitleName(path) + QStringLiteral(" }")
                                 : QFileInfo(path).completeBaseName().trimmed();
        TVasklabel *t = addEntry(text, path, true);
        // The path is copied into the handler, so it stays usable even though the history list
        // behind it is local to this call.
        connect(t, &TVasklabel::clicked, this, [this, path] { OpenEntry(path); });
    }
    if (FEntries.isEmpty()) {
        // Also reached when the history has paths but none of the files exist. This entry has no
        // menu, and its click runs OpenDemo instead of OpenEntry.
        TVasklabel *t = addEntry(MessageTable[msgStartupOpenDemo], GetDemoProjectFileName(), false);
        connect(t, &TVasklabel::clicked, this, [this] { OpenDemo(); });
    }
}

QList<QLabel *> TFrameStartup::HistoryEntries() const
{
    QList<QLabel *> list;
    // The pointers turn null when a label is destroyed, so such entries are skipped.
    for (const QPointer<QLabel> &e : FEntries)
        if (e)
            list.append(e.data());
    return list;
}

QString TFrameStartup::EntryPath(const QWidget *AEntry)
{
    return AEntry ? AEntry->property("TagString").toString() : QString();
}

QString TFrameStartup::EntryPathAt(const QPoint &AFramePoint) const
{
    // Takes a point in the page's own coordinates and asks which child lies there; anything but a
    // current entry gives an empty path.
    QWidget *w = childAt(AFramePoint);
    for (const QPointer<QLabel> &e : FEntries)
        if (e && e.data() == w)
            return EntryPath(w);
    return QString();
}

void TFrameStartup::PrepareEntryMenu(const QString &APath)
{
    FPopupPath = APath;
    // The folder command is hidden for team projects. It is set on each use because the same menu
    // serves both kinds of entry.
    Mem_OpenDir->setVisible(!IsTeamProjectFile(APath));
}

void TFrameStartup::PopupEntryMenu(QWidget *AEntry, const QPoint &AGlobal)
{
    // The entry under the pop-up point decides, not the one the event came from.
    QString path = EntryPathAt(mapFromGlobal(AGlobal));
    // If no entry lies under the point, the label that sent the request supplies the path.
    if (path.isEmpty())
        path = EntryPath(AEntry);
    PrepareEntryMenu(path);
    // popup() returns at once and the command comes later, which is why the path is kept in a
    // member and not in a local.
    PopupMenu1->popup(AGlobal);
}

void TFrameStartup::OpenEntry(const QString &APath)
{
    if (APath.isEmpty())
        return;
    FWindow.OpenProjectFromFile(APath, true);
}

void TFrameStartup::OpenDemo()
{
    const QString demo = GetDemoProjectFileName();
    // Checked before the dialogs are closed, so a missing demo file leaves everything as it was.
    if (!QFileInfo(demo).isFile())
        return;
    // The demo replaces the project any open export dialog was made for.
    FunctionModules().CloseModalForms();
    FWindow.OpenProjectFromFile(demo, true);
}

void TFrameStartup::DoObserverNotify(TMessage *AMsg)
{
    // The cast picks history changes out of the messages sent to observers. A change that arrives
    // while the page is hidden does not rebuild the list here.
    if (dynamic_cast<THistoryProjectChangeMessage *>(AMsg) && isVisible())
        RefreshHistoryProjectList2();
}

void TFrameStartup::Recentre()
{
    // In a window 1200 wide the page starts at x = (1200 - 960) / 2 = 120. In one narrower than
    // the page the result is negative, and both sides are cut equally.
    if (QWidget *p = parentWidget())
        move((p->width() - width()) / 2, (p->height() - height()) / 2);
}

bool TFrameStartup::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == parentWidget() && AEvent->type() == QEvent::Resize) {
        Recentre();
        // False lets the window go on and handle its own resize.
        return false;
    }
    if (AWatched == Lay_History && AEvent->type() == QEvent::Resize) {
        // Long names are cut at the list's width, so they are cut again when it changes.
        for (const QPointer<QLabel> &e : FEntries)
            if (e) {
                e->resize(Lay_History->width(), EntryHeight);
                // Cuts from the stored full text; cutting the shown text again could shorten a
                // name but not bring letters back when the list grows.
                e->setText(e->fontMetrics().elidedText(e->property("FullText").toString(), Qt::ElideRight,
                                                       qMax(40, Lay_History->width())));
            }
        return false;
    }
    // Mainly follows the width change that InitStringResource makes for a language, keeping the
    // arrow at the right edge.
    if ((AWatched == Btn_new || AWatched == Btn_SyncProject) && AEvent->type() == QEvent::Resize) {
        auto *b = static_cast<QWidget *>(AWatched);
        QWidget *arrow = b == Btn_new ? Rectangle4 : Rectangle6;
        QLabel *label = b == Btn_new ? Lab_New : Lab_Projects;
        arrow->setGeometry(b->width() - 28, 0, 28, b->height());
        label->setGeometry(0, 0, b->width() - 28, b->height());
        return false;
    }
    if ((AWatched == Rectangle4 || AWatched == Rectangle6) && AEvent->type() == QEvent::MouseButtonRelease) {
        auto *m = static_cast<QMouseEvent *>(AEvent);
        auto *button = AWatched == Rectangle4 ? Btn_new : Btn_SyncProject;
        // Undoes the pressed look set by the press branch below. It is done for any mouse button,
        // as the press branch does not tell them apart either.
        button->setDown(false);
        if (m->button() == Qt::LeftButton) {
            QMenu *menu = AWatched == Rectangle4 ? PopupMenu_NewProject : PopupMenu_ProjectList;
            // The menu opens at the button's lower left corner, not under the arrow.
            menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        }
        return true; // the arrow is not a click on its button
    }
    if ((AWatched == Rectangle4 || AWatched == Rectangle6) && AEvent->type() == QEvent::MouseButtonPress) {
        (AWatched == Rectangle4 ? Btn_new : Btn_SyncProject)->setDown(true);
        // Swallowing the press keeps it from passing up to the button, which would take it as the
        // start of its own click.
        return true;
    }
    // Stands in for a clicked signal on the two pictures. The video picture opens the same address
    // as the link above it and does nothing when that address is empty.
    if ((AWatched == Img_OpenDemo || AWatched == Img_ViewVideo) && AEvent->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(AEvent)->button() == Qt::LeftButton) {
        if (AWatched == Img_OpenDemo)
            OpenDemo();
        else if (!TURLHelper::VideoTutorialUrl.isEmpty())
            OpenURL(TURLHelper::VideoTutorialUrl);
        return true;
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TFrameStartup::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xFF, 0xFF, 0xFF));
    p.setPen(QColor(0xDD, 0xDD, 0xDD));
    // Shrunk by one pixel because the outline would otherwise lose its right and bottom lines
    // outside the page.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
