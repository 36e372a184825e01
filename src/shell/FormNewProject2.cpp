/*
 * Asks for the kind of screen, the page size and, for a team project, the name of a new project,
 * and returns them as project parameters. Picking a tile changes the group's index, which calls
 * back into the dialog: the size of the platform being left is stored in the program's options,
 * then rows, limits and values are set up for the new one. The width and height fields are the one
 * place the size is read from, so a preset picked from the list is written into them even while
 * they are hidden. Tile order, tile titles and platform numbers share one index, and the last
 * entry of each device list stands for a custom size. The parameters are read after the dialog has
 * closed with OK.
 */
#include "FormNewProject2.h"

#include <controls/UDialogRows.h>
#include <controls/UEntryLimits.h>
#include <controls/UPromptWindows.h>
#include <controls/VaskControls.h>
#include <controls/VaskSmallControls.h>
#include <foundation/UMessageTable.h>
#include <foundation/USysUtils.h>
#include <foundation/UZorvLanguage.h>
#include <foundation/UZorvaneOptions.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace {

TMobileSize Preset(const QString &ATitle, float AWidth, float AHeight, TZorvMobileType AType)
{
    return TMobileSize{ATitle, AWidth, AHeight, AType};
}

/** Halves go to the even neighbour, as everywhere sizes are rounded here. */
int RoundSize(double AValue)
{
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(AValue));
}

QColor Argb(quint32 AValue)
{
    // fromRgba keeps the top byte as alpha, whereas the QColor constructor taking the same number
    // would make the colour opaque. 0xFF41C7D6 is therefore fully opaque here because its alpha
    // says so.
    return QColor::fromRgba(AValue);
}

/** The tile pictures: a plain outline of each kind of screen, drawn rather than shipped. */
QPixmap PlatformPicture(TZorvPlatform APlatform)
{
    // The shapes below are given in pixels of this 64 x 64 square, so another picture size needs
    // new coordinates.
    QPixmap pix(64, 64);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0x55, 0x55, 0x55), 2);
    p.setPen(pen);
    switch (APlatform) {
    case MtMobile:
        p.drawRoundedRect(QRectF(20, 6, 24, 52), 4, 4);
        p.drawLine(QPointF(28, 52), QPointF(36, 52));
        break;
    case MtPad:
        p.drawRoundedRect(QRectF(12, 6, 40, 52), 4, 4);
        p.drawEllipse(QPointF(32, 52), 1.5, 1.5);
        break;
    case MtWeb:
        p.drawRoundedRect(QRectF(6, 12, 52, 40), 3, 3);
        p.drawLine(QPointF(6, 20), QPointF(58, 20));
        p.drawEllipse(QPointF(11, 16), 1.2, 1.2);
        p.drawEllipse(QPointF(16, 16), 1.2, 1.2);
        break;
    case MtDesktop:
        p.drawRect(QRectF(6, 10, 52, 34));
        p.drawLine(QPointF(32, 44), QPointF(32, 52));
        p.drawLine(QPointF(20, 54), QPointF(44, 54));
        break;
    case MtBlank:
        p.drawRect(QRectF(8, 8, 48, 48));
        p.setPen(QPen(QColor(0xAA, 0xAA, 0xAA), 1, Qt::DashLine));
        p.drawLine(QPointF(16, 24), QPointF(48, 24));
        p.drawLine(QPointF(16, 34), QPointF(40, 34));
        break;
    case MtCustom:
        p.setPen(QPen(QColor(0x55, 0x55, 0x55), 2, Qt::DashLine));
        p.drawRect(QRectF(8, 14, 48, 36));
        // Back to the solid pen: the frame is dashed, but the resize arrow in its corner is not.
        p.setPen(pen);
        p.drawLine(QPointF(46, 44), QPointF(56, 54));
        p.drawLine(QPointF(56, 46), QPointF(56, 54));
        p.drawLine(QPointF(48, 54), QPointF(56, 54));
        break;
    }
    return pix;
}

// Object names of the tiles, indexed by platform number. The order has to follow TZorvPlatform,
// and a new platform needs an entry here as well as a title in InitStringResource.
const char *const PlatformTiles[] = {"Img_Mobile", "Img_Pad", "Img_Web", "Img_Desktop", "Img_Blank", "Img_Custom"};

/** A row of the form: indented 40 on both sides, its caption 110 wide first; its layout comes back. */
QHBoxLayout *CaptionedRow(QWidget *AParent, QVBoxLayout *ALayout, const char *AName, QLabel *&ALabel,
                          const char *ALabelName)
{
    // The label is made as a child of the row widget, so callers get the whole row back through
    // ALabel->parentWidget() and can show or hide it as one.
    QHBoxLayout *h = nullptr;
    QWidget *w = DialogRows::Named(DialogRows::Line(AParent, h, {QMargins(40, 0, 40, 0), 10}), AName);
    ALabel = DialogRows::Named(new QLabel(w), ALabelName);
    ALabel->setFixedWidth(110);
    h->addWidget(ALabel);
    ALayout->addWidget(w);
    return h;
}

} // namespace

// The custom entry must stay last: Cmb_MobilePageSizeChange recognises it by its position, not by
// its 0 x 0 size. With five entries here, index 4 means custom.
QList<TMobileSize> MobileAppSizes()
{
    return {Preset(QStringLiteral("iPhone 6, 6S, 7 | 375 x 667"), 375, 667, mmtIOS),
            Preset(QStringLiteral("iPhone 6+, 6S+, 7+ | 414 x 736"), 414, 736, mmtIOS),
            Preset(QStringLiteral("iPhone 5, 5S, 5C, 6SE | 320 x 568"), 320, 568, mmtIOS),
            Preset(QStringLiteral("Android | 360 x 640"), 360, 640, mmtAndroid),
            Preset(MessageTable[msgNewProjectCustom], 0, 0, mmtAndroid)};
}

// The same rule holds as for the phone list, so with four entries index 3 means custom.
QList<TMobileSize> PadAppSizes()
{
    return {Preset(QStringLiteral("iPad Mini, Air | 768 x 1024"), 768, 1024, mmtPad),
            Preset(QStringLiteral("iPad Pro | 1024  x 1366"), 1024, 1366, mmtPad),
            Preset(QStringLiteral("Tablet | 800 x 1280"), 800, 1280, mmtTablet),
            Preset(MessageTable[msgNewProjectCustom], 0, 0, mmtTablet)};
}

// These entries fill the popup menu and are picked by index. ChooseMoreAppSize takes just the
// width and height from them, so the mobile type given here does not reach the project.
QList<TMobileSize> MoreAppSizes()
{
    static const int sizes[][2] = {{1024, 1280}, {960, 1280}, {900, 1440}, {864, 1152}, {800, 1280},
                                   {768, 1366},  {768, 1024}, {640, 960},  {600, 800},  {480, 640},
                                   {360, 640},   {320, 568},  {320, 480}};
    QList<TMobileSize> list;
    for (const auto &s : sizes)
        list.append(Preset(QStringLiteral("%1 x %2").arg(s[0]).arg(s[1]), float(s[0]), float(s[1]), mmtAndroid));
    return list;
}

// ---- tiles -----------------------------------------------------------------------------------

TPlatformItem::TPlatformItem(QWidget *AParent) : QWidget(AParent)
{
    // SetSelected calls setFocus, and this policy also lets the tile take focus by click and by
    // Tab.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    FImgLay = new QWidget(this);
    // The picture and the title let the mouse through, so a release over them reaches the tile's
    // own handler.
    FImgLay->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *imgLay = new QVBoxLayout(FImgLay);
    imgLay->setContentsMargins(0, 0, 0, 0);
    FImage = new QLabel(FImgLay);
    FImage->setAlignment(Qt::AlignCenter);
    FImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    imgLay->addWidget(FImage);
    FLab = new QLabel(this);
    FLab->setFixedHeight(24);
    FLab->setAlignment(Qt::AlignCenter);
    FLab->setWordWrap(true);
    FLab->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The picture takes the height the title leaves: in a tile 120 high with a 24 high title that
    // is 96.
    lay->addWidget(FImgLay, 1);
    lay->addWidget(FLab);
}

// The tile takes the focus for either value. When a group changes its selection it must therefore
// deselect the old tile before it selects the new one, or the focus would end on the wrong tile.
void TPlatformItem::SetSelected(bool AValue)
{
    FSelected = AValue;
    SetFillColor(AValue ? 0xFF41C7D6u : 0u);
    setFocus();
}

void TPlatformItem::SetTitle(const QString &AValue)
{
    FTitle = AValue;
    FLab->setText(AValue);
}

void TPlatformItem::SetImage(const QPixmap &AValue)
{
    FImage->setPixmap(AValue);
}

// Zero means no background: paintEvent then draws nothing and the parent shows through.
void TPlatformItem::SetFillColor(quint32 AValue)
{
    FFill = AValue;
    update();
}

void TPlatformItem::paintEvent(QPaintEvent *)
{
    if (FFill == 0)
        return;
    QPainter p(this);
    p.fillRect(rect(), Argb(FFill));
}

void TPlatformItem::mouseReleaseEvent(QMouseEvent *AEvent)
{
    // A click counts on release and only inside the tile, so a press can still be called off by
    // dragging out before letting go.
    if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()) && OnMouseUp)
        OnMouseUp(this);
    QWidget::mouseReleaseEvent(AEvent);
}

void TPlatformItem::enterEvent(QEnterEvent *AEvent)
{
    if (OnEnter)
        OnEnter(this);
    QWidget::enterEvent(AEvent);
}

void TPlatformItem::leaveEvent(QEvent *AEvent)
{
    if (OnLeave)
        OnLeave(this);
    QWidget::leaveEvent(AEvent);
}

// The new tile's index is the number of tiles added before it, and GetZorvPlatform later turns
// that index into a platform, so tiles must be added in platform order. SetContent has to come
// first, otherwise this throws. The content widget is the parent of the tiles and deletes them,
// while their handlers point back to this group.
TPlatformItem *TPlatformItemGroup::AddItem(const QPixmap &APicture, const QString &ATitle, int ACol, int ARow)
{
    if (!FContent)
        throw std::logic_error("Miss Layout!");
    auto *item = new TPlatformItem(FContent);
    // Columns are 124 apart and rows 140. Column 5 starts at x = 5 * 124 + 10 = 630 and ends at
    // 734; row 0 spans y = 20 to 140, inside the dialog's strip of 160.
    item->setGeometry(ACol * 124 + 10, ARow * 140 + 20, 104, 120);
    item->SetImage(APicture);
    item->SetTitle(ATitle);
    const int index = int(FItems.size());
    item->OnMouseUp = [this, index](TPlatformItem *) { SetSelectedIndex(index); };
    // The hover colour is kept off the selected tile on entering and on leaving, since either
    // handler would otherwise wipe the selection colour.
    item->OnEnter = [](TPlatformItem *AItem) {
        if (!AItem->Selected())
            AItem->SetFillColor(0xFFBEEDF3u);
    };
    item->OnLeave = [](TPlatformItem *AItem) {
        if (!AItem->Selected())
            AItem->SetFillColor(0);
    };
    FItems.push_back(item);
    return item;
}

// The new index is stored before any handler runs, so code called from OnSelectedChange already
// sees the new platform. The handler is called even when the index stays the same, which lets a
// caller apply a platform again. An index outside the tiles selects none of them but is still
// stored and reported.
void TPlatformItemGroup::SetSelectedIndex(int AValue)
{
    const int old = FSelectedIndex;
    FSelectedIndex = AValue;
    for (int i = 0; i < Count(); ++i)
        if (i != AValue && Item(i)->Selected())
            Item(i)->SetSelected(false);
    // This also removes a hover colour from tiles that were never selected, which the loop above
    // leaves alone.
    for (int i = 0; i < Count(); ++i)
        if (i != AValue)
            Item(i)->SetFillColor(0);
    if (AValue >= 0 && AValue < Count())
        Item(AValue)->SetSelected(true);
    if (OnSelectedChange)
        OnSelectedChange(this, AValue, old);
}

// The index is cast straight to the platform, which holds as long as the tiles were added in enum
// order. A negative index throws.
TZorvPlatform TPlatformItemGroup::GetZorvPlatform() const
{
    if (FSelectedIndex < 0)
        throw std::logic_error("SelectedIndex Error");
    return TZorvPlatform(FSelectedIndex);
}

// ---- dialog ----------------------------------------------------------------------------------

TFrm_NewProject2::TFrm_NewProject2(QWidget *AParent)
    : TFrm_Dialog(AParent), FPlatformGroup(std::make_unique<TPlatformItemGroup>())
{
    setObjectName(QStringLiteral("Frm_NewProject2"));
    FMobileAppSizeMap = MobileAppSizes();
    FPadAppSizeMap = PadAppSizes();
    FMoreAppSizeMap = MoreAppSizes();
    FProjectParams = TZorvProjectParams(MtMobile, QSizeF(0, 0));
    FProjectParams.ScreenOrientation = MoPortrait;

    auto *lay = new QVBoxLayout(ContentArea());
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(12);
    Rect_Platform = new QWidget(ContentArea());
    Rect_Platform->setObjectName(QStringLiteral("Rect_Platform"));
    Rect_Platform->setFixedHeight(160);
    Rect_Platform->setAutoFillBackground(true);
    QPalette pal = Rect_Platform->palette();
    pal.setColor(QPalette::Window, Argb(0xFFEFEFEFu));
    Rect_Platform->setPalette(pal);
    lay->addWidget(Rect_Platform);

    BuildPageSizeRow(lay);

    QHBoxLayout *orient = CaptionedRow(ContentArea(), lay, "Lay_screenO", Lab_screenO, "Lab_screenO");
    // The row is kept so that ApplyPlatform can hide caption and check box together.
    Lay_screenO = Lab_screenO->parentWidget();
    Chk_landscape = new TVaskCheckBox(Lay_screenO);
    Chk_landscape->setObjectName(QStringLiteral("Chk_landscape"));
    DialogRows::Fill(orient, {Chk_landscape, nullptr});

    QHBoxLayout *title = CaptionedRow(ContentArea(), lay, "Lay_Title", Lab_Title, "Lab_Title");
    Lay_Title = Lab_Title->parentWidget();
    Edt_Title = new QLineEdit(Lay_Title);
    Edt_Title->setObjectName(QStringLiteral("Edt_Title"));
    LimitTextLength(Edt_Title, 60);
    Edt_Title->setMinimumWidth(300);
    DialogRows::Fill(title, {Edt_Title, nullptr});
    lay->addStretch(1);

    Pop_MoreAppSize = new QMenu(this);
    Pop_MoreAppSize->setObjectName(QStringLiteral("Pop_MoreAppSize"));
    for (int i = 0; i < FMoreAppSizeMap.size(); ++i) {
        QAction *a = Pop_MoreAppSize->addAction(FMoreAppSizeMap.at(i).Title);
        a->setData(i);
        connect(a, &QAction::triggered, this, [this, i] { ChooseMoreAppSize(i); });
    }

    SetFormSize(856, 630);
    DoCreateInitia(TDialogButtonTypes{BtOk, BtCancel}, TDialogShortKeyTypes{StReturn, StEscape}, false);

    // The content and the handler are set before the tiles are made: AddItem needs the first, and
    // the selection at the end of the constructor needs the second.
    FPlatformGroup->SetContent(Rect_Platform);
    FPlatformGroup->OnSelectedChange = [this](TPlatformItemGroup *, int ANew, int AOld) {
        PlatformSelectedChange(ANew, AOld);
    };
    // The loop value serves as platform, column and name index at once. The titles stay empty
    // until InitStringResource fills them.
    for (int i = MtMobile; i <= MtCustom; ++i) {
        TPlatformItem *item = FPlatformGroup->AddItem(PlatformPicture(TZorvPlatform(i)), QString(), i, 0);
        item->setObjectName(QString::fromLatin1(PlatformTiles[i]));
    }
    connect(Cmb_MobilePageSize, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        // While the list is being refilled its index changes mean nothing, so they are dropped
        // here.
        if (!FFilling)
            Cmb_MobilePageSizeChange(AIndex);
    });
    connect(Lab_MoreAppSize, &TVasklabel::clicked, this, [this] { Lab_MoreAppSizeClick(); });
    connect(Edt_Title, &QLineEdit::textChanged, this, [this] { Edt_TitleChangeTracking(); });
    // This has to follow the tile loop, because it sets titles on the tiles that exist by then.
    InitStringResource();
    // The first selection comes last because it runs the whole chain: it fills the size list and
    // relies on the connection above to load the first size. PlatformSelectedChange throws on a
    // negative old index, so the group must start with an index of zero or more.
    FPlatformGroup->SetSelectedIndex(MtMobile);
}

/** The page size: the list of sizes, the custom width and height, and the link to more sizes. */
void TFrm_NewProject2::BuildPageSizeRow(QVBoxLayout *ALayout)
{
    QHBoxLayout *sizeRow = CaptionedRow(ContentArea(), ALayout, "Lay_PageSize", Lab_PageSize, "Lab_PageSize");
    Lay_PageSize = Lab_PageSize->parentWidget();
    Cmb_MobilePageSize = new TVaskComboBox(Lay_PageSize);
    Cmb_MobilePageSize->setObjectName(QStringLiteral("Cmb_MobilePageSize"));
    Cmb_MobilePageSize->setMinimumWidth(260);
    sizeRow->addWidget(Cmb_MobilePageSize);
    QHBoxLayout *custom = nullptr;
    Lay_CustomSize = DialogRows::Named(DialogRows::Line(Lay_PageSize, custom, {QMargins(), 6}), "Lay_CustomSize");
    const bool english = LanguageManager().CurrentLocale() != mslChinese;
    auto spin = [&](const char *AName, QLabel *&ALabel, const char *ALabelName) {
        auto *block = new QWidget(Lay_CustomSize);
        // The fifth letter of the field's name picks the block's name: Num_Width has W there and
        // gives Lay_w, Num_Height has H and gives lay_h.
        block->setObjectName(QString::fromLatin1(AName[4] == 'W' ? "Lay_w" : "lay_h"));
        auto *b = new QHBoxLayout(block);
        b->setContentsMargins(0, 0, 0, 0);
        ALabel = new QLabel(block);
        ALabel->setObjectName(QString::fromLatin1(ALabelName));
        auto *s = new TVaskSpinBox(block);
        s->setObjectName(QString::fromLatin1(AName));
        s->setDecimals(0);
        // These are starting limits; ApplyPlatform sets the width's minimum and, for platforms
        // with a size, both maxima.
        s->setMinimum(200);
        s->setMaximum(6000);
        s->setButtonSymbols(QAbstractSpinBox::NoButtons);
        s->setMinimumWidth(72);
        s->setKeyboardTracking(true);
        b->addWidget(ALabel);
        b->addWidget(s, 1);
        // In a language other than Chinese both blocks get the same fixed width, with 80 of the
        // 180 for the caption.
        if (english) {
            block->setFixedWidth(180);
            ALabel->setFixedWidth(80);
        }
        custom->addWidget(block);
        return s;
    };
    Num_Width = spin("Num_Width", Lab_W, "Lab_W");
    Num_Height = spin("Num_Height", Lab_H, "Lab_H");
    Lab_MoreAppSize = new TVasklabel(Lay_CustomSize);
    Lab_MoreAppSize->setObjectName(QStringLiteral("Lab_MoreAppSize"));
    Lab_MoreAppSize->SetIsLink(true);
    custom->addWidget(Lab_MoreAppSize);
    DialogRows::Fill(sizeRow, {Lay_CustomSize, nullptr});
}

TFrm_NewProject2::~TFrm_NewProject2()
{
    // The name prompt may still be showing if the dialog is destroyed without passing through
    // done().
    TPromptMessage::Hide();
}

void TFrm_NewProject2::InitStringResource()
{
    SetTitle(FProjectType == ptTeamProject ? MessageTable[msgEnterpriseActionProjectNew]
                                           : MessageTable[msgMainNewProject]);
    Lab_W->setText(MessageTable[msgWidth] + QStringLiteral(" (px)"));
    Lab_H->setText(MessageTable[msgHeight] + QStringLiteral(" (px)"));
    Lab_PageSize->setText(MessageTable[msgNewProjectPageSize]);
    Lab_screenO->setText(MessageTable[msgNewProjectScreenOrientation]);
    Chk_landscape->SetText(MessageTable[msgNewProjectScreenLandscape]);
    Lab_MoreAppSize->setText(MessageTable[msgNewProjectOtherAppPageSize]);
    Lab_Title->setText(MessageTable[msgEnterpriseProjectName]);
    // This replaces whatever the name field holds, so running it again would discard a typed name.
    Edt_Title->setText(MessageTable[msgProject]);
    // The titles are in tile order and are read by tile index.
    const TZorvMessageID titles[] = {msgNewProjectMobile,  msgNewProjectTabletpc,   msgNewProjectWeb,
                          msgNewProjectDesktop, msgNewProjectWhiteBoard, msgNewProjectCustom};
    for (int i = 0; i < FPlatformGroup->Count(); ++i)
        FPlatformGroup->Item(i)->SetTitle(MessageTable[titles[i]]);
}

// Going through the group keeps the tile, the rows and the size fields in step with the platform.
void TFrm_NewProject2::SetProjectPlatform(TZorvPlatform AValue)
{
    FProjectPlatform = AValue;
    FPlatformGroup->SetSelectedIndex(int(AValue));
}

void TFrm_NewProject2::SetNewProjectType(TZorvProjectType AValue)
{
    FProjectType = AValue;
    SetTitle(FProjectType == ptTeamProject ? MessageTable[msgEnterpriseActionProjectNew]
                                           : MessageTable[msgMainNewProject]);
}

void TFrm_NewProject2::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // The project type is set after construction, so whether the name row shows is decided here,
    // when the dialog appears.
    Lay_Title->setVisible(FProjectType == ptTeamProject);
    if (FProjectType == ptTeamProject)
        Edt_Title->setFocus();
}

// The outgoing size is saved before ApplyPlatform runs, since that changes the limits and values
// of the same two fields. Going from a phone width of 375 to the web raises the minimum to 500,
// and saving after that would store 500 for the phone. Choosing the same platform again saves
// nothing but applies it anew.
void TFrm_NewProject2::PlatformSelectedChange(int ANew, int AOld)
{
    if (ANew < 0 || AOld < 0)
        throw std::logic_error("New selected index error.");
    if (ANew != AOld)
        SaveCustomSize(TZorvPlatform(AOld));
    ApplyPlatform(TZorvPlatform(ANew));
}

// Desktop and blank pages have no size row. The size list, the orientation and the link to more
// sizes belong to phones and tablets; web and custom pages show just the two fields.
void TFrm_NewProject2::ApplyPlatform(TZorvPlatform APlatform)
{
    const bool sized = APlatform != MtDesktop && APlatform != MtBlank;
    const bool device = APlatform == MtMobile || APlatform == MtPad;
    Lay_PageSize->setVisible(sized);
    Lay_CustomSize->setVisible(sized);
    Cmb_MobilePageSize->setVisible(device);
    Lay_screenO->setVisible(device);
    Lab_MoreAppSize->setVisible(device);
    // Refills the size list and ends with one index change that loads the size, because
    // Cmb_MobilePageSizeChange does that work.
    auto fill = [this](const QList<TMobileSize> &ASizes, int AIndex) {
        FFilling = true;
        Cmb_MobilePageSize->clear();
        for (const TMobileSize &s : ASizes)
            Cmb_MobilePageSize->addItem(s.Title);
        FFilling = false;
        // Adding the first title to an empty list already selects index 0, so setting 0 again
        // would send no signal and the fields would keep their old size. Going to -1 first makes
        // the next line a real change; the handler ignores the -1.
        Cmb_MobilePageSize->setCurrentIndex(-1);
        Cmb_MobilePageSize->setCurrentIndex(qBound(0, AIndex, int(ASizes.size()) - 1));
    };
    // A web page is 500 to 3000 wide: the width field holds that range itself, so
    // a narrower width typed is set right where it is typed, not later unseen.
    Num_Width->setMinimum(APlatform == MtWeb ? 500 : 200);
    switch (APlatform) {
    case MtMobile:
        Num_Width->setMaximum(2000);
        Num_Height->setMaximum(2000);
        fill(FMobileAppSizeMap, FOldMobilePageSizeSelIndex);
        break;
    case MtPad:
        Num_Width->setMaximum(3000);
        Num_Height->setMaximum(6000);
        fill(FPadAppSizeMap, FOldPadPageSizeSelIndex);
        break;
    case MtWeb:
        Num_Width->setMaximum(3000);
        Num_Height->setMaximum(6000);
        LoadCustomSize(MtWeb, 1100, 6000);
        FocusWidth();
        break;
    case MtCustom:
        // Limits are widened before the size is loaded: after a phone the maxima are still 2000,
        // and a remembered width of 5000 would be cut to that.
        Num_Width->setMaximum(6000);
        Num_Height->setMaximum(6000);
        LoadCustomSize(MtCustom, 640, 480);
        FocusWidth();
        break;
    // Nothing to load: GetProjectParams uses fixed sizes for these two and ignores the fields.
    case MtDesktop:
    case MtBlank:
        break;
    }
}

void TFrm_NewProject2::FocusWidth()
{
    Num_Width->setFocus();
    if (QLineEdit *e = Num_Width->findChild<QLineEdit *>())
        e->setCursorPosition(0);
}

// Runs for the user's choice and for the index set by ApplyPlatform. A preset goes into the hidden
// fields, so phone index 1 gives 414 x 736 with type mmtIOS. The last entry opens the fields with
// the remembered size instead. The index is then kept for its platform, so returning to the tile
// restores the choice.
void TFrm_NewProject2::Cmb_MobilePageSizeChange(int AIndex)
{
    if (AIndex < 0)
        return;
    const TZorvPlatform platform = FPlatformGroup->GetZorvPlatform();
    if (platform != MtMobile && platform != MtPad)
        return;
    const bool mobile = platform == MtMobile;
    const QList<TMobileSize> &sizes = mobile ? FMobileAppSizeMap : FPadAppSizeMap;
    if (AIndex >= sizes.size())
        return;
    if (AIndex == sizes.size() - 1) {
        Lay_CustomSize->setVisible(true);
        if (mobile)
            LoadCustomSize(MtMobile, 360, 640);
        else
            LoadCustomSize(MtPad, 768, 1024);
        FocusWidth();
        // A custom size has no device of its own, so the type is fixed by the platform.
        FMobileType = mobile ? mmtAndroid : mmtTablet;
    } else {
        Lay_CustomSize->setVisible(false);
        Num_Width->SetValue(sizes.at(AIndex).Width);
        Num_Height->SetValue(sizes.at(AIndex).Height);
        FMobileType = sizes.at(AIndex).MobileType;
    }
    (mobile ? FOldMobilePageSizeSelIndex : FOldPadPageSizeSelIndex) = AIndex;
}

void TFrm_NewProject2::Lab_MoreAppSizeClick()
{
    const QPoint at = Lab_MoreAppSize->mapToGlobal(QPoint(0, Lab_MoreAppSize->height()));
    Pop_MoreAppSize->popup(at);
}

// Only the two fields change. The list stays on its custom entry, so the mobile type set for that
// entry stays too.
void TFrm_NewProject2::ChooseMoreAppSize(int AIndex)
{
    if (AIndex < 0 || AIndex >= FMoreAppSizeMap.size())
        return;
    Num_Width->SetValue(FMoreAppSizeMap.at(AIndex).Width);
    Num_Height->SetValue(FMoreAppSizeMap.at(AIndex).Height);
    Num_Width->setFocus();
}

// The pointer leads into the program's options, so writing through it changes the remembered size
// there, and the caller must not delete it. Null means the platform has no size to remember, as
// for desktop and blank.
QSize *TFrm_NewProject2::RememberedSize(TZorvPlatform APlatform) const
{
    TProjectData *d = GetAppOption()->Project();
    switch (APlatform) {
    case MtMobile: return &d->MobileDefaultSize;
    case MtPad: return &d->PadDefaultSize;
    case MtWeb: return &d->WebDefaultSize;
    case MtCustom: return &d->CustomDefaultSize;
    default: return nullptr;
    }
}

void TFrm_NewProject2::SaveCustomSize(TZorvPlatform APlatform)
{
    if (QSize *s = RememberedSize(APlatform))
        *s = QSize(RoundSize(Num_Width->value()), RoundSize(Num_Height->value()));
}

void TFrm_NewProject2::LoadCustomSize(TZorvPlatform APlatform, int ADefWidth, int ADefHeight)
{
    const QSize *s = RememberedSize(APlatform);
    // Only 0 x 0 counts as nothing remembered. A phone then gets 360 x 640 and a web page 1100 x
    // 6000, the defaults passed by the callers.
    const bool none = !s || (s->width() == 0 && s->height() == 0);
    Num_Width->SetValue(float(none ? ADefWidth : s->width()));
    Num_Height->SetValue(float(none ? ADefHeight : s->height()));
}

// Acts for team projects alone, as a personal project has no name row.
void TFrm_NewProject2::Edt_TitleChangeTracking()
{
    if (FProjectType != ptTeamProject)
        return;
    const QString name = Edt_Title->text().trimmed();
    // This also turns OK back on once a rejected name has been corrected; the check below can
    // switch it off again.
    ButtonOK()->setEnabled(!name.isEmpty());
    if (!IsValidFileName(Edt_Title->text(), true)) {
        ButtonOK()->setEnabled(false);
        TPromptMessage::Show(Edt_Title, MessageTable[msgEnterpriseProjectTreeRenameInvalid], 0xFFFACF4Eu, 0xFF725603u);
    } else {
        TPromptMessage::Hide();
    }
}

// Returning without calling the base class keeps the dialog open. The name is checked again here,
// for team projects, because this is the last point before closing. Cancelling skips the checks
// and stores no size.
void TFrm_NewProject2::done(int AResult)
{
    if (FProjectType == ptTeamProject && (AResult == mrOk || AResult == mrYes)) {
        const QString name = Edt_Title->text().trimmed();
        const bool empty = name.isEmpty();
        if (empty || !IsValidFileName(name, true)) {
            Edt_Title->setFocus();
            TPromptMessage::Show(Edt_Title,
                                 MessageTable[empty ? msgEnterpriseProjectTreePleaseInputNewProjectName
                                                    : msgEnterpriseProjectTreeRenameInvalid],
                                 0xFFFACF4Eu, 0xFF725603u);
            return;
        }
    }
    if (AResult == mrOk) {
        // A size still being typed is committed first; when that had to hold it to
        // the range, the dialog stays open on the corrected field and its note.
        for (TVaskSpinBox *s : {Num_Width, Num_Height})
            if (s->isVisible())
                s->interpretText();
        if (const TFieldNote *note = TFieldNote::Current();
            note && (note->Field() == Num_Width || note->Field() == Num_Height))
            return;
        // Stored after the fields have been committed, so the remembered size is the one the
        // project gets its parameters from. For desktop and blank this does nothing.
        SaveCustomSize(FPlatformGroup->GetZorvPlatform());
    }
    TPromptMessage::Hide();
    TFrm_Dialog::done(AResult);
}

TZorvProjectParams TFrm_NewProject2::GetProjectParams() const
{
    TZorvProjectParams params = FProjectParams;
    const TZorvPlatform platform = FPlatformGroup->GetZorvPlatform();
    params.ZorvPlatform = platform;
    params.ScreenOrientation = Chk_landscape->isChecked() ? MoLandscape : MoPortrait;
    int w = RoundSize(Num_Width->value());
    int h = RoundSize(Num_Height->value());
    switch (platform) {
    case MtMobile:
    case MtPad:
        // The sides are first put in portrait order and then turned if landscape is ticked, so the
        // order in which they were typed does not matter. A tablet entered as 1024 x 768 becomes
        // 768 x 1024 unticked and 1024 x 768 ticked.
        if (w > h)
            std::swap(w, h);
        if (Chk_landscape->isChecked())
            std::swap(w, h);
        if (platform == MtMobile)
            params.PageRatio = 16.0f / 9.0f;
        params.FMobileType = FMobileType;
        break;
    case MtWeb:
        // The width is held to the web range here as well, whatever the field holds: 400 becomes
        // 500.
        w = qBound(500, w, 3000);
        params.FMobileType = mmtNone;
        break;
    case MtDesktop:
        w = 800;
        h = 600;
        params.FMobileType = mmtNone;
        break;
    case MtBlank:
        w = 6000;
        h = 6000;
        params.FMobileType = mmtNone;
        break;
    // A custom page keeps width and height as entered, without sorting the sides.
    case MtCustom:
        params.FMobileType = mmtNone;
        break;
    }
    params.FDefaultPageSize = QSize(w, h);
    params.FProjectTitle = Edt_Title->text().trimmed();
    return params;
}

// Returns false and leaves AParams untouched unless the dialog ends with OK. The type must be set
// before exec, since showing the dialog reads it to decide on the name row.
bool AskNewProjectParams(QWidget *AParent, TZorvProjectType AProjectType, TZorvProjectParams &AParams)
{
    TFrm_NewProject2 dlg(AParent);
    dlg.SetProjectPlatform(GetAppOption()->Project()->LastChoosedPlatform);
    dlg.SetNewProjectType(AProjectType);
    if (dlg.exec() != mrOk)
        return false;
    AParams = dlg.GetProjectParams();
    return true;
}
