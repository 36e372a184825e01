/*
 * Shows the print dialog with a live sheet preview beside its settings. Form and preview share one
 * TPrintOption: a control's handler writes the option and asks for a repaint, and the preview
 * works out its rectangles from the option at each paint. SetContents, called after construction,
 * brings in the picture of the open page, which the preview reads through a pointer into the form.
 * Printer and paper go to the back end as soon as they are picked, and Cancel does not put them
 * back. The remembered settings are written only when OK passes every check.
 */
#include "FormPrinter.h"

#include "FormExportSettingDlg.h"
#include "UExportUtils.h"
#include "UZorvCache.h"

#include <controls/UDialogRows.h>
#include <controls/UEntryLimits.h>
#include <controls/VaskSmallControls.h>
#include <controls/UGraphicsUtils.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPages.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvaneOptions.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

/** The preview's square space, in sheet pixels. */
constexpr int PreviewSpace = 10000;
/** Sheets are previewed at this resolution, at which the largest paper of the table fits the space. */
constexpr int PreviewDpi = 600;
// In centimetres, like the margin fields. It limits remembered and typed margins alike. Two
// opposite margins take at most 20 cm, which leaves about 1 cm of the 21 cm width of an A4 sheet.
constexpr float MaxMargin = 10;
/** More copies than a print job could sensibly mean: a slip of the keys. */
constexpr int MaxCopies = 999;

// Hands out the application's own settings object, not a copy, so assigning to its fields changes
// the options directly.
TPrintData &Saved() { return *GetAppOption()->Print(); }

// Keeps one decimal, so 2.54 reads "2.5". QString::number writes a point in every locale, which
// toFloat in CommitMargin can read back.
QString MarginText(float AValue) { return QString::number(double(AValue), 'f', 1); }

// Searches depth first and stops at the first page. A page node counts as holding itself, a null
// node holds nothing, and a module whose submodules are all empty gives false.
bool HoldsPage(const TZorvAbstractNode *ANode)
{
    if (!ANode)
        return false;
    if (ANode->NodeDataType() == ndtPageData)
        return true;
    for (const TZorvAbstractNode *n : ANode->NodeItems())
        if (HoldsPage(n))
            return true;
    return false;
}

} // namespace

// ---- preview ------------------------------------------------------------------------------

TPrintPreview::TPrintPreview(QWidget *AParent, TPrintOption *APrintOption, IPrintBackEnd &ABackEnd)
    : QWidget(AParent), FPrintOption(APrintOption), FBackEnd(ABackEnd)
{
}

// Computes everything in sheet pixels, independent of the widget's size; Map converts the result.
// All three rectangles are emptied first, so after an early return the callers can tell from
// isEmpty what there is to draw.
void TPrintPreview::Layout(QRect &APage, QRect &AMargin, QRect &APicture) const
{
    APage = AMargin = APicture = QRect();
    // Until a paper has been chosen the sheet is taken as A4.
    const TPrintPaperSize paper = FPrintOption->FPrintPaperSize ? *FPrintOption->FPrintPaperSize
                                                                : TPrintPaperSize(9, QStringLiteral("A4"));
    QSize size = paper.PageSize().sizePixels(PreviewDpi);
    if (FPrintOption->FOrientation == poLandscape)
        size.transpose();
    // Centres the sheet in the square space. A4 at 600 dpi is about 4960 by 7016 pixels, so l is
    // 2520 and t is 1492. A side longer than the space gets offset 0, and the sheet then fills the
    // space in that direction.
    const int l = std::max(0, (PreviewSpace - size.width()) / 2), t = std::max(0, (PreviewSpace - size.height()) / 2);
    APage = QRect(QPoint(l, t), QPoint(PreviewSpace - l - 1, PreviewSpace - t - 1));
    // Pixels per centimetre, about 236.2, so a margin of 2 cm moves an edge by 472 pixels.
    const double c = PreviewDpi / 2.54;
    // QRect includes its right and bottom pixels, hence the final -1 on both. Leaving it out would
    // make the area one pixel too large each way.
    const QRect margin(QPoint(int(std::nearbyint(APage.left() + c * FPrintOption->FMarginLeft)),
                              int(std::nearbyint(APage.top() + c * FPrintOption->FMarginTop))),
                       QPoint(int(std::nearbyint(APage.left() + APage.width() - c * FPrintOption->FMarginRight)) - 1,
                              int(std::nearbyint(APage.top() + APage.height() - c * FPrintOption->FMarginBottom)) - 1));
    // On small paper opposite margins can meet or cross. No printable area is left then, and both
    // the margin and the picture stay empty.
    if (margin.isEmpty())
        return;
    AMargin = margin;
    // A picture rectangle is set only when there is a bitmap with content, and paintEvent relies
    // on this when it uses FBitmap.
    if (FBitmap && !FBitmap->isNull())
        APicture = PrintTargetRect(AMargin, FBitmap->size(), FPrintOption->FZoomScale, FPrintOption->FPositionCenter);
}

// Scales each axis by the widget's own side: at a width of 400 the factor is 0.04, so 4960 sheet
// pixels become 198.4. The result stays fractional, and rounding is left to the drawing code.
QRectF TPrintPreview::Map(const QRect &ARect) const
{
    const double sx = double(width()) / PreviewSpace, sy = double(height()) / PreviewSpace;
    return QRectF(ARect.left() * sx, ARect.top() * sy, (ARect.width()) * sx, (ARect.height()) * sy);
}

// Lays the sheet out afresh from the current option, so the answer does not depend on a paint
// having taken place.
QRectF TPrintPreview::PageRect() const
{
    QRect page, margin, picture;
    Layout(page, margin, picture);
    return Map(page);
}

// Gives a null rectangle when there is no bitmap or the margins leave no room.
QRectF TPrintPreview::PictureRect() const
{
    QRect page, margin, picture;
    Layout(page, margin, picture);
    return picture.isEmpty() ? QRectF() : Map(picture);
}

void TPrintPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xFFE5E5E5));
    QRect page, margin, picture;
    Layout(page, margin, picture);
    // Pulled in by half a pixel on each side so that the one-pixel outline falls inside the
    // sheet's area.
    const QRectF sheet = AlignRectForStroke(Map(page).adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(QColor(0xFF393939));
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    if (margin.isEmpty())
        return;
    QPen dash(QColor(0xFFB9B9B9));
    dash.setStyle(Qt::DashLine);
    p.setPen(dash);
    p.setBrush(Qt::NoBrush);
    // The dashed frame is moved one pixel outwards, because the picture is drawn after it and
    // would otherwise cover it when it fills the printable area.
    p.drawRect(AlignRectForStroke(Map(margin).adjusted(-1, -1, 1, 1)));
    if (!picture.isEmpty()) {
        const QRectF target = Map(picture);
        // A very small picture could round to a width or height of 0, and scaling to that gives a
        // null image, so each side is at least 1.
        const QSize size = target.size().toSize().expandedTo(QSize(1, 1));
        // Smooth scaling is costly, so the scaled copy is kept between paints. The form refills
        // the same QImage object, so the pointer alone cannot reveal a new picture; its cacheKey
        // does.
        if (FShown.size() != size || FShownKey != FBitmap->cacheKey()) {
            FShown = FBitmap->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            FShownKey = FBitmap->cacheKey();
        }
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, FShown);
    }
}

// ---- dialog -------------------------------------------------------------------------------

TPrintForm::TPrintForm(QWidget *AParent, TZorvPageWorker *APageWorker, TPrintOption *APrintOption,
                       IPrintBackEnd &ABackEnd, TZorvCacheManager *ACache)
    : TFrm_Dialog(AParent), FPrintOption(APrintOption), FBackEnd(ABackEnd), FPageWorker(APageWorker), FCache(ACache)
{
    setObjectName(QStringLiteral("TPrintForm"));
    FPaperSizeList = CreatePrintPaperSizes();
    BuildControls();
    // Named as the other dialogs' controls are, so scripts and style sheets can find them.
    for (const auto &[control, name] : std::initializer_list<std::pair<QWidget *, const char *>>{
             {cmb_Printer, "cmb_Printer"},       {cmb_PaperSize, "cmb_PaperSize"},   {rb_portrait, "rb_portrait"},
             {rb_landscape, "rb_landscape"},     {chb_AutoRotate, "chb_AutoRotate"}, {edt_Top, "edt_Top"},
             {edt_Left, "edt_Left"},             {edt_Bottom, "edt_Bottom"},         {edt_Right, "edt_Right"},
             {edt_Copies, "edt_Copies"},         {chk_Align, "chk_Align"},           {Rad_Scope_Project, "Rad_Scope_Project"},
             {Rad_Scope_Page, "Rad_Scope_Page"}, {SpinBox_Scale, "SpinBox_Scale"},   {RadioBtn_OneScale, "RadioBtn_OneScale"},
             {RadioBtn_TwoScale, "RadioBtn_TwoScale"}, {RadioBtn_ThreeScale, "RadioBtn_ThreeScale"},
             {Btn_OK, "Btn_OK"},                 {Btn_Cancel, "Btn_Cancel"}})
        control->setObjectName(QLatin1String(name));
    SetFormSize(785, 550);
    DoCreateInitia({}, TDialogShortKeyTypes{StReturn, StEscape}, false);
    InitStringResource();

    // The list is filled and the active printer selected before the signal is connected. Otherwise
    // adding the first name would select it and switch the back end to that printer.
    for (const QString &name : FBackEnd.PrinterNames())
        cmb_Printer->addItem(name);
    cmb_Printer->setCurrentText(FBackEnd.ActivePrinter());
    FPrintOption->FOrientation = FBackEnd.Orientation();
    connect(cmb_Printer, &QComboBox::currentTextChanged, this, [this](const QString &AName) {
        FBackEnd.SetActivePrinter(AName);
    });

    for (const auto &paper : FPaperSizeList)
        cmb_PaperSize->addItem(paper->FName);
    connect(cmb_PaperSize, &QComboBox::currentIndexChanged, this, &TPrintForm::PaperChanged);
    // Starts with the second paper of the list. With fewer than two papers PaperChanged ignores
    // the index and leaves the option's paper alone.
    cmb_PaperSize->setCurrentIndex(1);
    PaperChanged(1);

    // A multi-page print has its contents fixed in advance, so the scope buttons give way to a
    // label with the titles of what will be printed.
    const bool multi = FPrintOption->FPrintType == PtMultiPage;
    Lay_Scope->setVisible(!multi);
    Lbl_PrintPageName->setVisible(multi);
    if (!multi)
        (FPrintOption->FPrintType == PtCurrentPage ? Rad_Scope_Page : Rad_Scope_Project)->setChecked(true);
    // Runs before the handlers below are connected, so it has to write each value into the option
    // itself as well as into its control.
    LoadSavedSettings();

    connect(SpinBox_Scale, &QSpinBox::valueChanged, this, [this](int AValue) {
        FPrintOption->FZoomScale = AValue;
        FPrintPreview->update();
    });
    connect(chk_Align, &QCheckBox::toggled, this, [this](bool AOn) {
        FPrintOption->FPositionCenter = AOn;
        FPrintPreview->update();
    });
    connect(chb_AutoRotate, &QCheckBox::toggled, this, &TPrintForm::AutoRotateChanged);
    // Uses clicked, not toggled: the code also checks these buttons to show an orientation it has
    // computed, and that must not count as a choice by the user.
    connect(rb_portrait, &QRadioButton::clicked, this, [this] { OrientationClicked(poPortrait); });
    connect(rb_landscape, &QRadioButton::clicked, this, [this] { OrientationClicked(poLandscape); });
    connect(edt_Top, &QLineEdit::editingFinished, this, [this] { CommitMargin(edt_Top, FPrintOption->FMarginTop); });
    connect(edt_Left, &QLineEdit::editingFinished, this, [this] { CommitMargin(edt_Left, FPrintOption->FMarginLeft); });
    connect(edt_Bottom, &QLineEdit::editingFinished, this,
            [this] { CommitMargin(edt_Bottom, FPrintOption->FMarginBottom); });
    connect(edt_Right, &QLineEdit::editingFinished, this,
            [this] { CommitMargin(edt_Right, FPrintOption->FMarginRight); });
    connect(edt_Copies, &QLineEdit::editingFinished, this, &TPrintForm::CommitCopies);
    // Changing the choice toggles two buttons, the one going off and the one going on. Only the
    // latter may write its scale.
    const auto quality = [this](QRadioButton *AButton, float AScale) {
        connect(AButton, &QRadioButton::toggled, this, [this, AScale](bool AOn) {
            if (AOn)
                FPrintOption->FImageScale = AScale;
        });
    };
    quality(RadioBtn_OneScale, 1);
    quality(RadioBtn_TwoScale, 2);
    quality(RadioBtn_ThreeScale, 3);
    // As with the quality buttons, only the button being switched on acts, so one change reloads
    // the preview picture once, not twice.
    const auto scope = [this](QRadioButton *AButton, TPrintType AType) {
        connect(AButton, &QRadioButton::toggled, this, [this, AType](bool AOn) {
            if (!AOn)
                return;
            FPrintOption->FPrintType = AType;
            UpdateScopeInfo();
        });
    };
    scope(Rad_Scope_Project, PtProject);
    scope(Rad_Scope_Page, PtCurrentPage);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_OK, &QPushButton::clicked, this, &TPrintForm::OkClicked);
    FPrintPreview->update();
}

TPrintForm::~TPrintForm() = default;

namespace {

/** A caption of the settings grid, kept in AField. */
QLabel *Caption(QWidget *AOwner, QLabel *&AField)
{
    AField = new QLabel(AOwner);
    return AField;
}

/** The lines inside the settings grid: no margins, 10 between their controls. */
DialogRows::TRowLook GridLine()
{
    return {QMargins(), 10, 0};
}

} // namespace

// Puts the preview on the left at a fixed size and the settings grid with the buttons on the
// right. The option must already be set, as the preview takes its pointer here. The OK button is
// created last, which InitStringResource relies on.
void TPrintForm::BuildControls()
{
    auto *root = new QHBoxLayout(ContentArea());
    root->setContentsMargins(20, 16, 20, 16);
    root->setSpacing(20);
    layout_preview = new QWidget(ContentArea());
    layout_preview->setFixedSize(400, 440);
    auto *previewLay = new QVBoxLayout(layout_preview);
    previewLay->setContentsMargins(0, 0, 0, 0);
    FPrintPreview = new TPrintPreview(layout_preview, FPrintOption, FBackEnd);
    previewLay->addWidget(FPrintPreview);
    root->addWidget(layout_preview, 0, Qt::AlignTop);

    auto *right = new QWidget(ContentArea());
    auto *col = new QVBoxLayout(right);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    root->addWidget(right, 1);

    auto *grid = new QGridLayout();
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    col->addLayout(grid);
    int row = 0;
    BuildPaperRows(grid, row);
    BuildOutputRows(grid, row);
    grid->setColumnStretch(1, 1);

    col->addStretch();
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    Btn_Cancel = new QPushButton(this);
    Btn_OK = new QPushButton(this);
    Btn_OK->setDefault(true);
    buttons->addWidget(Btn_Cancel);
    buttons->addWidget(Btn_OK);
    col->addLayout(buttons);
}

// Adds the printer, paper, orientation and margin rows. ARow is advanced for each row used, so
// BuildOutputRows continues where this one stops.
void TPrintForm::BuildPaperRows(QGridLayout *AGrid, int &ARow)
{
    using namespace DialogRows;
    cmb_Printer = new QComboBox(this);
    AGrid->addWidget(Caption(this, Lbl_Printer), ARow, 0);
    AGrid->addWidget(cmb_Printer, ARow++, 1);
    cmb_PaperSize = new QComboBox(this);
    AGrid->addWidget(Caption(this, Lbl_Paper), ARow, 0);
    AGrid->addWidget(cmb_PaperSize, ARow++, 1);

    QHBoxLayout *ol = nullptr;
    QWidget *orientation = Line(this, ol, GridLine());
    rb_portrait = new QRadioButton(orientation);
    rb_landscape = new QRadioButton(orientation);
    // Auto rotation, ticked at first, chooses the orientation: both buttons only show its choice.
    rb_portrait->setEnabled(false);
    rb_landscape->setEnabled(false);
    chb_AutoRotate = Check(orientation, nullptr, true);
    FOrientationGroup = Group(this, {rb_portrait, rb_landscape});
    Fill(ol, {rb_portrait, rb_landscape, chb_AutoRotate, nullptr}, 0);
    AGrid->addWidget(Caption(this, Lbl_Orientation), ARow, 0);
    AGrid->addWidget(orientation, ARow++, 1);

    QHBoxLayout *ml = nullptr;
    QWidget *margins = Line(this, ml, GridLine());
    auto *mg = new QGridLayout();
    mg->setHorizontalSpacing(6);
    ml->addLayout(mg);
    ml->addStretch();
    // ACol counts pairs of label and field, so pair 1 takes grid columns 2 and 3. The new widgets
    // are stored through the references to the form's members.
    const auto margin = [this, mg](QLabel *&ALabel, QLineEdit *&AEdit, int ARow, int ACol) {
        // Every key stays: the entry is judged when committed.
        AEdit = new QLineEdit(this);
        AEdit->setFixedWidth(60);
        ALabel = new QLabel(this);
        mg->addWidget(ALabel, ARow, ACol * 2);
        mg->addWidget(AEdit, ARow, ACol * 2 + 1);
    };
    margin(Lbl_Top, edt_Top, 0, 0);
    margin(Lbl_Bottom, edt_Bottom, 0, 1);
    margin(Lbl_Left, edt_Left, 1, 0);
    margin(Lbl_Right, edt_Right, 1, 1);
    AGrid->addWidget(Caption(this, Lbl_Margin), ARow, 0, Qt::AlignTop);
    AGrid->addWidget(margins, ARow++, 1);
}

// Continues the grid at ARow with zoom, picture quality, position, copies and scope, and ends with
// the page count.
void TPrintForm::BuildOutputRows(QGridLayout *AGrid, int &ARow)
{
    using namespace DialogRows;
    SpinBox_Scale = new TVaskIntSpinBox(this);
    // The range also guards the remembered zoom, which LoadSavedSettings passes through this box.
    SpinBox_Scale->setRange(10, 400);
    SpinBox_Scale->setSuffix(QStringLiteral("%"));
    SpinBox_Scale->setValue(100);
    AGrid->addWidget(Caption(this, Lbl_Zoom), ARow, 0);
    AGrid->addWidget(SpinBox_Scale, ARow++, 1, Qt::AlignLeft);

    QHBoxLayout *il = nullptr;
    // Caption and buttons share one widget across both grid columns, so SetContents can hide the
    // whole row with a single call.
    Lay_ImageScale = Line(this, il, GridLine());
    RadioBtn_OneScale = new QRadioButton(QStringLiteral("1x"), Lay_ImageScale);
    RadioBtn_TwoScale = new QRadioButton(QStringLiteral("2x"), Lay_ImageScale);
    RadioBtn_ThreeScale = new QRadioButton(QStringLiteral("3x"), Lay_ImageScale);
    Fill(il, {Caption(this, Lbl_ImageScale), RadioBtn_OneScale, RadioBtn_TwoScale, RadioBtn_ThreeScale, nullptr}, 0);
    Lbl_ImageScale->setMinimumWidth(Lbl_Printer->sizeHint().width());
    AGrid->addWidget(Lay_ImageScale, ARow++, 0, 1, 2);

    QHBoxLayout *pl = nullptr;
    Lay_PrintCenter = Line(this, pl, GridLine());
    chk_Align = Check(Lay_PrintCenter, nullptr, true);
    Fill(pl, {chk_Align, nullptr}, 0);
    AGrid->addWidget(Caption(this, Lbl_Position), ARow, 0);
    AGrid->addWidget(Lay_PrintCenter, ARow++, 1);

    edt_Copies = new QLineEdit(this);
    edt_Copies->setFixedWidth(60);
    AGrid->addWidget(Caption(this, Lbl_Copies), ARow, 0);
    AGrid->addWidget(edt_Copies, ARow++, 1, Qt::AlignLeft);

    QHBoxLayout *sl = nullptr;
    Lay_Scope = Line(this, sl, GridLine());
    Rad_Scope_Project = Radio(Lay_Scope, nullptr, true);
    Rad_Scope_Page = Radio(Lay_Scope);
    Fill(sl, {Rad_Scope_Project, Rad_Scope_Page, nullptr}, 0);
    // Shares a cell with the scope buttons; the constructor shows one of the two.
    Lbl_PrintPageName = new QLabel(this);
    Lbl_PrintPageName->setWordWrap(true);
    auto *scopeCol = new QVBoxLayout();
    scopeCol->addWidget(Lay_Scope);
    scopeCol->addWidget(Lbl_PrintPageName);
    AGrid->addWidget(Caption(this, Lbl_Scope), ARow, 0, Qt::AlignTop);
    AGrid->addLayout(scopeCol, ARow++, 1);
    Lbl_PageCount = new QLabel(this);
    AGrid->addWidget(Lbl_PageCount, ARow++, 1);
}

// Does nothing until the controls exist. Btn_OK is the last one BuildControls creates, so once it
// is set all the others can be used too.
void TPrintForm::InitStringResource()
{
    if (!Btn_OK)
        return;
    SetTitle(MessageTable[msgPrint]);
    Lbl_Printer->setText(MessageTable[msgPrint]);
    Lbl_Paper->setText(MessageTable[msgPrintPaperSize]);
    Lbl_Orientation->setText(MessageTable[msgOrientation]);
    rb_portrait->setText(MessageTable[msgPortrait]);
    rb_landscape->setText(MessageTable[msgLandscape]);
    chb_AutoRotate->setText(MessageTable[msgPrintAutoRatate]);
    Lbl_Margin->setText(MessageTable[msgMargin] + QStringLiteral("(cm)"));
    Lbl_Top->setText(MessageTable[msgMarginTop]);
    Lbl_Bottom->setText(MessageTable[msgMarginBottom]);
    Lbl_Left->setText(MessageTable[msgMarginLeft]);
    Lbl_Right->setText(MessageTable[msgMarginRight]);
    chk_Align->setText(MessageTable[msgCenter]);
    Lbl_Copies->setText(MessageTable[msgPrintCopies]);
    Lbl_Scope->setText(MessageTable[msgScope]);
    Rad_Scope_Page->setText(MessageTable[msgPrintPrintCurrentOpenPage]);
    Rad_Scope_Project->setText(MessageTable[msgWholeProject]);
    Btn_OK->setText(MessageTable[msgOK]);
    Btn_Cancel->setText(MessageTable[msgCancel]);
    Lbl_Zoom->setText(MessageTable[msgPrintPrintScaleTitle]);
    Lbl_ImageScale->setText(MessageTable[msgPrintImageScaleTitle]);
    Lbl_Position->setText(MessageTable[msgPrintLocationTitle]);
}

// Copies the remembered settings into the controls and the option together, bringing out-of-range
// values back into range on the way.
void TPrintForm::LoadSavedSettings()
{
    const TPrintData &s = Saved();
    SpinBox_Scale->setValue(s.ZoomScale);
    // Reads the value back from the box instead of taking the remembered one, so a stored 500
    // becomes 400 in both places.
    FPrintOption->FZoomScale = SpinBox_Scale->value();
    chk_Align->setChecked(s.IsCenterLocation);
    FPrintOption->FPositionCenter = s.IsCenterLocation;
    // A remembered quality above the three offered is taken as the finest.
    QRadioButton *q = s.ImgScale <= 1 ? RadioBtn_OneScale : s.ImgScale == 2 ? RadioBtn_TwoScale : RadioBtn_ThreeScale;
    q->setChecked(true);
    FPrintOption->FImageScale = q == RadioBtn_OneScale ? 1 : q == RadioBtn_TwoScale ? 2 : 3;
    const auto margin = [](QLineEdit *AEdit, float AValue, float &AOption) {
        AOption = std::clamp(AValue, 0.f, MaxMargin);
        AEdit->setText(MarginText(AOption));
    };
    margin(edt_Top, s.MarginTop, FPrintOption->FMarginTop);
    margin(edt_Left, s.MarginLeft, FPrintOption->FMarginLeft);
    margin(edt_Bottom, s.MarginBottom, FPrintOption->FMarginBottom);
    margin(edt_Right, s.MarginRight, FPrintOption->FMarginRight);
    // A stored 0 becomes 1 copy, and anything above the limit becomes 999.
    FPrintOption->FCopies = std::clamp(s.Copies, 1, MaxCopies);
    edt_Copies->setText(QString::number(FPrintOption->FCopies));
}

// Sets what is to be printed and loads the preview to match. An empty list changes nothing, so
// earlier contents stay.
void TPrintForm::SetContents(const QList<TZorvAbstractNode *> &AContents)
{
    if (AContents.isEmpty())
        return;
    FContents = AContents;
    // Without a page editor the platform counts as blank, which hides the picture quality row.
    const TZorvPlatform platform = FPageWorker ? FPageWorker->ProjectPlatform() : MtBlank;
    Lay_ImageScale->setVisible(platform != MtBlank && platform != MtCustom);
    UpdateScopeInfo();
}

// Fetches the picture of the editor's current page again and, under auto rotation, the orientation
// that follows from it. When no picture can be had, the preview shows the bare sheet with its
// margins.
void TPrintForm::ReloadPreviewBitmap()
{
    // The preview reads FBitmap through a pointer, so it is detached while the image is being
    // replaced and attached again at the end.
    FPrintPreview->SetBitmap(nullptr);
    FBitmap = QImage();
    TZorvPage *page = FPageWorker ? FPageWorker->CurrentPage() : nullptr;
    // The open page is previewed when it is the scope itself, or when at least one of the contents
    // holds a page. Contents made up of empty modules give no picture.
    bool wanted = FPrintOption->FPrintType == PtCurrentPage;
    for (const TZorvAbstractNode *n : std::as_const(FContents))
        wanted = wanted || HoldsPage(n);
    if (page && wanted) {
        auto query = TZorvPageCacheQueryParameter::Create(page);
        TZorvPrinter::SetPrintQuery(*query, FPrintOption->FImageScale);
        // The cache passed to the constructor wins; without one the shared cache is used.
        TZorvCacheManager &cache = FCache ? *FCache : ZorvCacheManager();
        if (std::unique_ptr<TZorvPageCache> entry = cache.FindPageCache(*query, true)) {
            // The entry is freed at the end of this block, so the image is taken into the form's
            // own member.
            FBitmap = entry->GetBitmap();
            // An entry without a positive scale of its own is taken to have the scale that was
            // asked for. The orientation check needs this number together with the bitmap.
            FBitmapScale = entry->FActualScale > 0 ? entry->FActualScale : FPrintOption->FImageScale;
        }
    }
    FPrintPreview->SetBitmap(FBitmap.isNull() ? nullptr : &FBitmap);
    // Auto rotation takes the orientation from the picture; an orientation the user chose stays.
    if (FPrintOption->FAutoRotate)
        FPrintOption->FOrientation = TZorvPrinter::GetOrientationByBitmap(FBitmap, FBitmapScale);
    FPrintPreview->update();
}

// Brings the preview, the titles, the page count and the orientation buttons into line with the
// scope.
void TPrintForm::UpdateScopeInfo()
{
    // Has to come first, because it may change the orientation that the last step shows on the
    // buttons.
    ReloadPreviewBitmap();
    if (FPrintOption->FPrintType == PtMultiPage && !FContents.isEmpty()) {
        const TZorvAbstractNode *first = FContents.first();
        // The first node decides the wording for the whole list: a page, the main module, or
        // otherwise modules.
        TZorvMessageID prefix = msgPrintModules;
        if (first->NodeDataType() == ndtPageData)
            prefix = msgPrintPages;
        else if (first->NodeDataType() == ndtMainModuleData)
            prefix = msgPrintProject;
        QStringList titles;
        // At most five titles are listed. With seven contents the label shows the first five
        // followed by "...".
        for (int i = 0; i < FContents.size() && i < 5; ++i)
            titles << FContents[i]->Title();
        Lbl_PrintPageName->setText(MessageTable[prefix] + titles.join(QStringLiteral(",")) +
                                   (FContents.size() > 5 ? QStringLiteral("...") : QString()));
    }
    int n = 0;
    if (FPrintOption->FPrintType == PtProject) {
        // Without an editor, or when its document is of another type, the cast gives null and the
        // project counts 0 pages.
        auto *doc = FPageWorker ? dynamic_cast<TZorvDocument *>(FPageWorker->WorkerDocument()) : nullptr;
        n = doc ? doc->GetAllPageCount() : 0;
    } else if (FPrintOption->FPrintType == PtCurrentPage)
        n = 1;
    // Exactly one page takes the singular message; every other number, 0 included, takes the
    // plural one.
    Lbl_PageCount->setText(FormatMsg(n == 1 ? msgPrintSinglePage : msgPrintMultiPages, {QString::number(n)}));
    (FPrintOption->FOrientation == poLandscape ? rb_landscape : rb_portrait)->setChecked(true);
}

// Applies a paper to the option, the back end and the preview. The range check matters because a
// combo box reports index -1 when nothing is selected.
void TPrintForm::PaperChanged(int AIndex)
{
    if (AIndex < 0 || AIndex >= int(FPaperSizeList.size()))
        return;
    // The option gets its own clone, so the entry in the list stays available for the next choice.
    FPrintOption->FPrintPaperSize = FPaperSizeList[size_t(AIndex)]->Clone();
    FBackEnd.SetPaper(*FPrintOption->FPrintPaperSize);
    FPrintPreview->update();
}

// Reached only from a user's click, which is possible only while auto rotation is off, since the
// buttons are disabled otherwise.
void TPrintForm::OrientationClicked(TPrinterOrientation AValue)
{
    FPrintOption->FOrientation = AValue;
    FPrintPreview->update();
}

// Switches between the orientation that follows the picture and the one chosen by hand.
void TPrintForm::AutoRotateChanged(bool AChecked)
{
    FPrintOption->FAutoRotate = AChecked;
    // Computed in both directions, so after unticking, the manual choice starts from the
    // orientation that suits the picture.
    FPrintOption->FOrientation = TZorvPrinter::GetOrientationByBitmap(FBitmap, FBitmapScale);
    rb_portrait->setEnabled(!AChecked);
    rb_landscape->setEnabled(!AChecked);
    // Ticked, the buttons cannot be changed but still tell which way the page will print.
    (FPrintOption->FOrientation == poLandscape ? rb_landscape : rb_portrait)->setChecked(true);
    FPrintPreview->update();
}

// Judges the typed text, shows the result in the field and stores that same value. It runs when a
// field is left and again from OkClicked, so it must be able to run repeatedly on an entry already
// corrected.
void TPrintForm::CommitMargin(QLineEdit *AEdit, float &AMargin)
{
    // A margin is a spin box's entry without the box: the same fixup judges it and says so.
    TSpinEntryFacts facts;
    facts.Max = MaxMargin;
    facts.Decimals = 1;
    // The text of the value in force before this entry, which the fixup gets along with the
    // limits.
    facts.Shown = MarginText(AMargin);
    facts.Format = [](double AValue) { return MarginText(float(AValue)); };
    AEdit->setText(SpinEntryFixup(AEdit, AEdit->text(), facts));
    // Read back from the field, not from the typed text, so the option matches what the user sees.
    AMargin = AEdit->text().toFloat();
    FPrintPreview->update();
}

// Keeps the count between 1 and 999. The count in force is passed along as text, and the option
// then takes whatever the field shows.
void TPrintForm::CommitCopies()
{
    edt_Copies->setText(CommitWholeNumberText(edt_Copies, 1, MaxCopies, QString::number(FPrintOption->FCopies)));
    FPrintOption->FCopies = edt_Copies->text().toInt();
}

// Return and the keypad's Enter go through OkClicked, so they meet the same checks as the button.
// The base class does not see these keys and cannot close the dialog on its own.
void TPrintForm::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        OkClicked();
        return;
    }
    TFrm_Dialog::keyPressEvent(e);
}

// Every check that fails returns before accept, so the dialog stays open and no setting is
// remembered.
void TPrintForm::OkClicked()
{
    // What is still being typed is committed first. An entry the dialog had to correct on
    // the way here (leaving the field for OK, or Return in it) keeps the dialog open on the
    // corrected value and its note; the next OK prints.
    for (const auto &[edit, margin] : {std::pair{edt_Top, &FPrintOption->FMarginTop}, std::pair{edt_Left, &FPrintOption->FMarginLeft},
                                       std::pair{edt_Bottom, &FPrintOption->FMarginBottom},
                                       std::pair{edt_Right, &FPrintOption->FMarginRight}})
        CommitMargin(edit, *margin);
    CommitCopies();
    // Only a note on a field of this very window holds the dialog open; one shown in another
    // window does not.
    if (const TFieldNote *note = TFieldNote::Current())
        if (const QWidget *field = note->Field(); field && field->window() == this)
            return;
    // A new print cannot start while another is running. The dialog stays open, so the user can
    // press OK again later.
    if (TZorvPrinter::IsPrinting()) {
        TAlert::Ok(MessageTable[msgPrintCurrentPrinting]);
        return;
    }
    if (FBackEnd.WritesFile()) {
        // An output file already set is offered again. Otherwise the suggestion is the project's
        // title in the documents folder, or "print.pdf" when there is no title to use.
        QString start = FBackEnd.OutputFile();
        if (start.isEmpty()) {
            auto *doc = FPageWorker ? dynamic_cast<TZorvDocument *>(FPageWorker->WorkerDocument()) : nullptr;
            const QString title = doc && doc->MainModule() ? SafeExportFileTitle(doc->MainModule()->Title()) : QString();
            start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/') +
                    (title.isEmpty() ? QStringLiteral("print") : title) + QStringLiteral(".pdf");
        }
        QString file = ExportFileDialogs().ChooseSaveFile(this, MessageTable[msgPrint], start,
                                                          MessageTable[msgPrintPdfFilter]);
        // Cancelling the file choice returns to this dialog and does not cancel the print as a
        // whole.
        if (file.isEmpty())
            return;
        // The check ignores case and looks only at the last suffix: "plan.PDF" stays as it is,
        // while "plan.v2" becomes "plan.v2.pdf".
        if (QFileInfo(file).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
            file += QStringLiteral(".pdf");
        FBackEnd.SetOutputFile(file);
    }
    // From here on nothing can stop the dialog from closing, so the choices are now remembered for
    // the next time.
    TPrintData &s = Saved();
    s.ZoomScale = SpinBox_Scale->value();
    s.IsCenterLocation = chk_Align->isChecked();
    // The quality buttons set 1, 2 or 3, so the cast to a whole number loses nothing.
    s.ImgScale = int(FPrintOption->FImageScale);
    s.MarginTop = FPrintOption->FMarginTop;
    s.MarginLeft = FPrintOption->FMarginLeft;
    s.MarginBottom = FPrintOption->FMarginBottom;
    s.MarginRight = FPrintOption->FMarginRight;
    s.Copies = FPrintOption->FCopies;
    accept();
}
