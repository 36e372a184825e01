/*
 * Shows the options for exporting pages as pictures beside a live preview, and turns the choices
 * into a TExportPictureSetting. SetPageWorker fits the rows to the project's platform, and
 * SetProjectManager picks the device and counts the pages. The first show then loads the stored
 * choices, which depend on that platform, so the worker has to be set before showing. From there
 * the controls' signals adjust dependent boxes and redraw the preview, while FLoading and IsShow
 * hold redraws back during setup. GetSetting and ExportNodes hand over the result, and
 * SaveToHistory writes the choices to the application options.
 */
#include "FormExportSettingDlg.h"

#include "UZorvPageworkerExportBitmapUtil.h"

#include <components/UZorvGroup.h>
#include <controls/UDialogRows.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvProjectManager.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <controls/UFileDialogs.h>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The default dialogs: both calls go to the application's own file dialog helpers under the
// FdpExport key. Those helpers take the title last, unlike this interface.
class TSystemFileDialogs : public IExportFileDialogs
{
public:
    QString ChooseFolder(QWidget *AParent, const QString &ATitle, const QString &AStart) override
    {
        return ZvAskFolder(AParent, QString::fromLatin1(FdpExport), AStart, ATitle);
    }
    QString ChooseSaveFile(QWidget *AParent, const QString &ATitle, const QString &AStart, const QString &AFilter) override
    {
        return ZvAskSaveFile(AParent, QString::fromLatin1(FdpExport), AStart, AFilter, ATitle);
    }
};

// A replacement for the system dialogs, not owned here; null means that the system ones are used.
IExportFileDialogs *GDialogs = nullptr;

// A reference to the live application options, not a copy: whatever is written through it is
// changed at once for other readers too.
TExportData &History() { return *GetAppOption()->ExportData(); }

} // namespace

// The replacement is looked up on each call, so a change made by SetExportFileDialogs counts from
// the next dialog on. The built-in object is created on first use and lives until the program
// ends.
IExportFileDialogs &ExportFileDialogs()
{
    static TSystemFileDialogs own;
    return GDialogs ? *GDialogs : own;
}

// Returns the previous replacement so that a caller can put it back afterwards; passing null
// returns to the system dialogs. The caller keeps ownership and must reset this before deleting
// its object.
IExportFileDialogs *SetExportFileDialogs(IExportFileDialogs *ADialogs)
{
    IExportFileDialogs *old = GDialogs;
    GDialogs = ADialogs;
    return old;
}

// The order matters here: the rows are built and given their defaults before ConnectControls runs,
// so the first setChecked and setValue calls reach none of the handlers, which need widgets that
// may not exist yet.
TExportSettingDlg::TExportSettingDlg(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("TExportSettingDlg"));
    auto *root = new QHBoxLayout(ContentArea());
    root->setContentsMargins(20, 10, 20, 10);
    root->setSpacing(20);
    auto *left = new QWidget(ContentArea());
    auto *form = new QVBoxLayout(left);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(6);
    root->addWidget(left, 1);
    Rect_Preview = new QWidget(ContentArea());
    Rect_Preview->setObjectName(QStringLiteral("Rect_Preview"));
    Rect_Preview->setStyleSheet(QStringLiteral("#Rect_Preview { background: #F0F0F0; border: 1px solid #D0D0D0; }"));
    auto *previewLay = new QVBoxLayout(Rect_Preview);
    Img_Preview = new QLabel(Rect_Preview);
    Img_Preview->setObjectName(QStringLiteral("Img_Preview"));
    Img_Preview->setAlignment(Qt::AlignCenter);
    previewLay->addWidget(Img_Preview);
    root->addWidget(Rect_Preview, 0, Qt::AlignTop);
    BuildRows(left, form);

    SetFormSize(850, 500);
    DoCreateInitia(TDialogButtonTypes{BtOk, BtCancel}, TDialogShortKeyTypes{StReturn, StEscape}, false);
    // Drops every connection from the OK button to this dialog that the base setup made, so a
    // click runs only the handler below. It has to come after DoCreateInitia and before
    // ConnectControls.
    disconnect(ButtonOK(), nullptr, this, nullptr);
    connect(ButtonOK(), &QPushButton::clicked, this, [this] {
        if (ButtonOK()->isEnabled())
            done(mrOk);
    });
    // OK stays disabled until there is a target path; UpdateScope and the path's textChanged
    // handler enable it.
    ButtonOK()->setEnabled(false);
    InitStringResource();
    ConnectControls();
}

// Creates the controls row by row, top to bottom. Rows that depend on the platform or format are
// kept in Row_ members, so that they can be shown or hidden as a whole.
void TExportSettingDlg::BuildRows(QWidget *ALeft, QVBoxLayout *AForm)
{
    using namespace DialogRows;
    const TRowLook look{QMargins(), 8};
    // Line hands the new row's layout back through this variable, so a row has to be filled before
    // the next call that takes l.
    QHBoxLayout *l = nullptr;
    QWidget *r = Line(ALeft, l, look);
    Lab_FilePath = new QLabel(r);
    edt_FilePath = Named(new QLineEdit(r), "edt_FilePath");
    btn_OpenFile = Named(new QPushButton(r), "btn_OpenFile");
    l->addWidget(Lab_FilePath);
    l->addWidget(edt_FilePath, 1);
    l->addWidget(btn_OpenFile);
    AForm->addWidget(r);

    r = Line(ALeft, l, look);
    Lab_Scope = new QLabel(r);
    RadioButton_Selected = Radio(this, "RadioButton_Selected");
    RadioButton_AllProject = Radio(this, "RadioButton_AllProject");
    Chk_ContianChildPage = Check(this, "Chk_ContianChildPage");
    Group(this, {RadioButton_Selected, RadioButton_AllProject});
    Fill(l, {Lab_Scope, RadioButton_Selected, RadioButton_AllProject, Chk_ContianChildPage, nullptr});
    AForm->addWidget(r);

    chk_Transparent = Check(this, "chk_Transparent");
    chk_OpenFolder = Check(this, "chk_OpenFolder");
    AForm->addWidget(Line(ALeft, {chk_Transparent, chk_OpenFolder, nullptr}, look));

    Row_Shell = Line(ALeft, l, look);
    Chk_ShowFrame = Check(this, "Chk_ShowFrame");
    Rb_IOS = Radio(this, "Rb_IOS");
    Rb_Android = Radio(this, "Rb_Android");
    Group(this, {Rb_IOS, Rb_Android});
    Rb_Android->setChecked(true);
    Fill(l, {Chk_ShowFrame, Rb_IOS, Rb_Android, nullptr});
    AForm->addWidget(Row_Shell);

    r = Line(ALeft, l, look);
    chk_AutoSort = Check(this, "chk_AutoSort");
    l->addWidget(chk_AutoSort);
    QHBoxLayout *bl = nullptr;
    // A row inside the row: the border box can be hidden with it while chk_AutoSort beside it
    // stays visible.
    Row_Border = Line(r, bl);
    Chk_AddBorder = Check(this, "Chk_AddBorder");
    Fill(bl, {Chk_AddBorder});
    Fill(l, {Row_Border, nullptr});
    AForm->addWidget(r);

    chk_IncludeOverComs = Check(this, "chk_IncludeOverComs");
    chk_IncludeCommentCom = Check(this, "chk_IncludeCommentCom");
    Chk_OverrideSave = Check(this, "Chk_OverrideSave");
    Fill(AForm, {chk_IncludeOverComs, chk_IncludeCommentCom, Chk_OverrideSave});

    Row_Scale = Line(ALeft, l, look);
    Lab_Scale = new QLabel(Row_Scale);
    RadioBtn_OneScale = Radio(this, "RadioBtn_OneScale");
    RadioBtn_TwoScale = Radio(this, "RadioBtn_TwoScale");
    RadioBtn_ThreeScale = Radio(this, "RadioBtn_ThreeScale");
    Group(this, {RadioBtn_OneScale, RadioBtn_TwoScale, RadioBtn_ThreeScale});
    Fill(l, {Lab_Scale, RadioBtn_OneScale, RadioBtn_TwoScale, RadioBtn_ThreeScale, nullptr});
    RadioBtn_OneScale->setChecked(true);
    AForm->addWidget(Row_Scale);

    r = Line(ALeft, l, look);
    Lab_Format = new QLabel(r);
    Rb_PNG = Radio(this, "Rb_PNG");
    Rb_JPG = Radio(this, "Rb_JPG");
    Rb_PNG->setProperty("TagString", QStringLiteral(".png"));
    Rb_JPG->setProperty("TagString", QStringLiteral(".jpg"));
    Group(this, {Rb_PNG, Rb_JPG});
    Rb_PNG->setChecked(true);
    Fill(l, {Lab_Format, Rb_PNG, Rb_JPG});
    QHBoxLayout *ql = nullptr;
    Row_Quality = Line(r, ql);
    Lab_Quality = new QLabel(Row_Quality);
    // The spin box keeps its value within 50 to 100, so a stored quality of 30 is loaded as 50.
    LSB_Quality = Spin(this, "LSB_Quality", 50, 100);
    LSB_Quality->setSingleStep(10);
    LSB_Quality->setValue(80);
    Fill(ql, {Lab_Quality, LSB_Quality});
    Fill(l, {Row_Quality, nullptr});
    // PNG is the default and FormatChanged is not connected yet, so the quality row is hidden by
    // hand to match.
    Row_Quality->hide();
    AForm->addWidget(r);

    Chk_ExportEffectiveArea = Check(this, "Chk_ExportEffectiveArea");
    Row_Effective = Line(ALeft, {Chk_ExportEffectiveArea, nullptr}, look);
    AForm->addWidget(Row_Effective);
    Row_MarginTopBottom = Line(ALeft, l, look);
    Lab_Margin = new QLabel(Row_MarginTopBottom);
    SpinBox_MarginTop = Spin(this, "SpinBox_MarginTop", 0, 300);
    SpinBox_MarginBottom = Spin(this, "SpinBox_MarginBottom", 0, 300);
    Fill(l, {Lab_Margin, SpinBox_MarginTop, SpinBox_MarginBottom, nullptr});
    AForm->addWidget(Row_MarginTopBottom);
    SpinBox_MarginLeft = Spin(this, "SpinBox_MarginLeft", 0, 300);
    SpinBox_MarginRight = Spin(this, "SpinBox_MarginRight", 0, 300);
    // Left and right have a row of their own because a web page offers only the top and bottom
    // margins.
    Row_MarginLeftRight = Line(ALeft, {SpinBox_MarginLeft, SpinBox_MarginRight, nullptr}, look);
    AForm->addWidget(Row_MarginLeftRight);
    AForm->addStretch(1);
}

void TExportSettingDlg::ConnectControls()
{
    // A path of spaces alone counts as empty. Whether the folder exists is not checked while
    // typing; UpdateScope does that.
    connect(edt_FilePath, &QLineEdit::textChanged, this,
            [this](const QString &AText) { ButtonOK()->setEnabled(!AText.trimmed().isEmpty()); });
    connect(btn_OpenFile, &QPushButton::clicked, this, [this] {
        const QString dir = ExportFileDialogs().ChooseFolder(this, MessageTable[msgSave], edt_FilePath->text());
        // An empty answer means that no folder was chosen, and the path in the box is kept.
        if (!dir.isEmpty())
            edt_FilePath->setText(QDir::toNativeSeparators(dir));
    });
    // Switching the scope toggles both buttons, one off and one on. Reacting only to the one going
    // on runs ScopeChanged once per switch.
    for (QRadioButton *scope : {RadioButton_Selected, RadioButton_AllProject})
        connect(scope, &QRadioButton::toggled, this, [this](bool AOn) {
            if (AOn)
                ScopeChanged();
        });
    connect(Chk_ContianChildPage, &QCheckBox::toggled, this, [this] { UpdateScope(); });
    connect(Chk_ShowFrame, &QCheckBox::toggled, this, [this] { ShellChanged(); });
    // One button of the pair is enough: choosing Android turns this one off, which also fires
    // toggled. The same holds for Rb_JPG below.
    connect(Rb_IOS, &QRadioButton::toggled, this, [this] { RefreshPreview(); });
    connect(Rb_JPG, &QRadioButton::toggled, this, [this] { FormatChanged(); });
    connect(Chk_ExportEffectiveArea, &QCheckBox::toggled, this, [this] { EffectiveAreaChanged(); });
    // Margins set before the first show is finished do not redraw, otherwise each of the four
    // boxes could cost a render.
    for (QSpinBox *s : {SpinBox_MarginTop, SpinBox_MarginBottom, SpinBox_MarginLeft, SpinBox_MarginRight})
        connect(s, &QSpinBox::valueChanged, this, [this] {
            if (IsShow)
                RefreshPreview();
        });
}

TExportSettingDlg::~TExportSettingDlg() = default;

void TExportSettingDlg::InitStringResource()
{
    SetTitle(MessageTable[msgExportPictureCaption]);
    Lab_FilePath->setText(MessageTable[msgExportSelectPathCation]);
    btn_OpenFile->setText(MessageTable[msgBrowse]);
    Lab_Scope->setText(MessageTable[msgScope]);
    RadioButton_Selected->setText(MessageTable[msgCurrentSelection]);
    RadioButton_AllProject->setText(MessageTable[msgWholeProject]);
    Chk_ContianChildPage->setText(MessageTable[msgExportPictureContainChildPage]);
    chk_Transparent->setText(MessageTable[msgExportPictrueBackgroundTranspant]);
    chk_OpenFolder->setText(MessageTable[msgExportCompleteOpenFolder]);
    // In the constructor no worker is set, so Platform gives MtMobile and the device wording is
    // used; SetPageWorker chooses the text again for the real platform.
    Chk_ShowFrame->setText(MessageTable[IsPhoneOrPad() ? msgExportPictureDeviceFrame : msgExportPictureFormBorder]);
    Rb_IOS->setText(QStringLiteral("IOS"));
    Rb_Android->setText(QStringLiteral("Android"));
    chk_AutoSort->setText(MessageTable[msgExportPictureAutoNumberFiles]);
    Chk_AddBorder->setText(MessageTable[msgBorder]);
    chk_IncludeOverComs->setText(MessageTable[msgExportIncludeOutComs]);
    chk_IncludeCommentCom->setText(MessageTable[msgExportIncludeCommentComs]);
    Chk_OverrideSave->setText(MessageTable[msgExportPictureOverwriteSameNameFile]);
    Lab_Scale->setText(MessageTable[msgExportPictureZoomScale]);
    RadioBtn_OneScale->setText(QStringLiteral("1x"));
    RadioBtn_TwoScale->setText(QStringLiteral("2x"));
    RadioBtn_ThreeScale->setText(QStringLiteral("3x"));
    Lab_Format->setText(MessageTable[msgImageFormat]);
    Rb_PNG->setText(QStringLiteral("PNG"));
    Rb_JPG->setText(QStringLiteral("JPG"));
    Lab_Quality->setText(MessageTable[msgExportPictureImageQuality]);
    Chk_ExportEffectiveArea->setText(MessageTable[msgExportPictureOnlyValidRect]);
    Lab_Margin->setText(MessageTable[msgMargin]);
    SpinBox_MarginTop->setPrefix(MessageTable[msgTop] + QLatin1Char(' '));
    SpinBox_MarginBottom->setPrefix(MessageTable[msgBottom] + QLatin1Char(' '));
    SpinBox_MarginLeft->setPrefix(MessageTable[msgLeft] + QLatin1Char(' '));
    SpinBox_MarginRight->setPrefix(MessageTable[msgRight] + QLatin1Char(' '));
}

// Without a worker the dialog behaves as for a phone project.
TZorvPlatform TExportSettingDlg::Platform() const
{
    return FPageWorker ? FPageWorker->ProjectPlatform() : MtMobile;
}
// The platforms whose picture can have a shell around it. Desktop belongs here for its window
// frame but not in IsPhoneOrPad, which governs the border box and the choice of iOS or Android.
bool TExportSettingDlg::IsPhoneLike() const
{
    const TZorvPlatform p = Platform();
    return p == MtMobile || p == MtPad || p == MtDesktop;
}
bool TExportSettingDlg::IsPhoneOrPad() const { return Platform() == MtMobile || Platform() == MtPad; }

// Adapts the rows to the platform of the new worker. Hidden controls keep their values, so those
// that must not count are also reset here or overruled in GetSetting and RefreshPreview.
void TExportSettingDlg::SetPageWorker(TZorvPageWorker *AValue)
{
    FPageWorker = AValue;
    const TZorvPlatform p = Platform();
    Chk_ShowFrame->setText(MessageTable[IsPhoneOrPad() ? msgExportPictureDeviceFrame : msgExportPictureFormBorder]);
    Row_Shell->setVisible(IsPhoneLike());
    // A picture with its shell is not exported transparent, so the box is cleared and locked;
    // ShellChanged applies the same rule when the frame box changes.
    if (IsPhoneLike() && Chk_ShowFrame->isChecked()) {
        chk_Transparent->setChecked(false);
        chk_Transparent->setEnabled(false);
    } else
        chk_Transparent->setChecked(History().IsPicTransparent);
    Row_Border->setVisible(IsPhoneOrPad());
    if (IsPhoneOrPad()) {
        // Frame and border exclude each other: with the frame on, the border box is locked and
        // cleared.
        Chk_AddBorder->setEnabled(!Chk_ShowFrame->isChecked());
        if (!Chk_AddBorder->isEnabled())
            Chk_AddBorder->setChecked(false);
    }
    // Blank and custom pages have no scale choice; GetSetting gives them scale 1 whichever button
    // is checked.
    Row_Scale->setVisible(p != MtBlank && p != MtCustom);
    const bool area = p == MtWeb || p == MtBlank || p == MtCustom;
    // A custom page's picture is the page with its margins whatever the box says: it stays ticked,
    // out of sight, so the margins stay editable.
    Row_Effective->setVisible(p == MtWeb || p == MtBlank);
    Row_MarginTopBottom->setVisible(area);
    Row_MarginLeftRight->setVisible(p == MtBlank || p == MtCustom);
    // The left and right boxes are hidden for a web page, yet their values still go into the
    // margins of the preview and the export, so they are set to zero.
    if (p == MtWeb) {
        SpinBox_MarginLeft->setValue(0);
        SpinBox_MarginRight->setValue(0);
    }
    // Only a phone's or a tablet's shell comes in two kinds; a desktop's window frame has one.
    Rb_IOS->setVisible(IsPhoneOrPad());
    Rb_Android->setVisible(IsPhoneOrPad());
    FixChoicesThatChangeNothing();
}

// Runs from SetPageWorker and again from LoadHistory, where the stored value has just been put
// into the box. The disabled state also tells SaveToHistory not to store the fixed value.
void TExportSettingDlg::FixChoicesThatChangeNothing()
{
    // Components outside the page are always in a web page's picture and never in a blank or custom
    // one's: the box shows which, and cannot be changed there.
    const TZorvPlatform p = Platform();
    const bool fixed = p == MtWeb || p == MtBlank || p == MtCustom;
    chk_IncludeOverComs->setEnabled(!fixed);
    if (fixed)
        chk_IncludeOverComs->setChecked(p == MtWeb);
}

void TExportSettingDlg::SetProjectManager(TProjectManager *AValue)
{
    FProjectManager = AValue;
    // The device the pictures are framed in is the one the project's preview shows (an iPhone
    // project's, an Android phone's), until the user picks the other.
    if (FProjectManager && FProjectManager->Document())
        (FProjectManager->Document()->PreviewParam().ShellOS() == SoIOS ? Rb_IOS : Rb_Android)->setChecked(true);
    UpdateScope();
}

// Sets the dialog up at its first show only; later shows keep the choices as the user left them.
void TExportSettingDlg::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    if (IsShow)
        return;
    // A square frame beside the choices.
    const int side = 360;
    // The sizes are fixed before LoadHistory because RefreshPreview fits the picture to the label,
    // here 340 by 340 inside the 360 frame.
    Rect_Preview->setFixedSize(side, side);
    Img_Preview->setFixedSize(side - 20, side - 20);
    // Checking the button fires ScopeChanged, which gives a starting scope; LoadHistory may then
    // switch to the whole project.
    RadioButton_Selected->setChecked(true);
    LoadHistory();
    // Set last, so the handlers that test it stay quiet while the stored choices are loaded.
    IsShow = true;
}

// Enter confirms the dialog from whichever control passes the key on. The key is taken even while
// OK is disabled, so it does not reach the base class without a path.
void TExportSettingDlg::keyPressEvent(QKeyEvent *AEvent)
{
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        if (ButtonOK()->isEnabled())
            ButtonOK()->click();
        AEvent->accept();
        return;
    }
    TFrm_Dialog::keyPressEvent(AEvent);
}

void TExportSettingDlg::LoadHistory()
{
    // The handlers still run while the controls are filled, but RefreshPreview returns at once, so
    // the whole load costs one render at the end instead of one per control.
    FLoading = true;
    const TExportData &h = History();
    // A scale above what the dialog offers is taken as its highest.
    const int scale = std::clamp(h.PicZoomScale, 1, 3);
    (scale == 1 ? RadioBtn_OneScale : scale == 2 ? RadioBtn_TwoScale : RadioBtn_ThreeScale)->setChecked(true);
    chk_OpenFolder->setChecked(h.IsPicAfterOpenFolder);
    // The frame box is loaded before the border box, whose value depends on it.
    Chk_ShowFrame->setChecked(h.IsPicDisplayEquipment);
    chk_AutoSort->setChecked(h.IsPicAddPageNumber);
    (h.IsPicAllProject ? RadioButton_AllProject : RadioButton_Selected)->setChecked(true);
    Chk_AddBorder->setChecked(h.IsPicAddBorder && !Chk_ShowFrame->isChecked());
    chk_IncludeOverComs->setChecked(h.IsPicIncludeOutComs);
    // Must follow the line above: on a web, blank or custom page it replaces the stored value with
    // the platform's fixed one.
    FixChoicesThatChangeNothing();
    chk_IncludeCommentCom->setChecked(h.IsPicIncludeCommentComs);
    (h.PicPictureExtension == QLatin1String(".jpg") ? Rb_JPG : Rb_PNG)->setChecked(true);
    LSB_Quality->setValue(h.PicPictureQuality);
    Chk_OverrideSave->setChecked(h.IsPicOverrideSavePicture);
    Chk_ContianChildPage->setChecked(h.IsPicIncludeChildPage);
    const TZorvPlatform p = Platform();
    // The box is out of sight on platforms other than web and blank, and is ticked there whatever
    // was stored.
    Chk_ExportEffectiveArea->setChecked(h.IsPicEffectiveArea || (p != MtWeb && p != MtBlank));
    SpinBox_MarginLeft->setValue(h.PicMarginLeft);
    SpinBox_MarginTop->setValue(h.PicMarginTop);
    SpinBox_MarginRight->setValue(h.PicMarginRight);
    SpinBox_MarginBottom->setValue(h.PicMarginBottom);
    // The stored margins have just been loaded over the zeros from SetPageWorker, so a web page's
    // sides are cleared once more.
    if (p == MtWeb) {
        SpinBox_MarginLeft->setValue(0);
        SpinBox_MarginRight->setValue(0);
    }
    // Done by hand because toggled does not fire when the box already had the loaded value, and
    // EffectiveAreaChanged would then not run.
    for (QSpinBox *s : {SpinBox_MarginTop, SpinBox_MarginBottom, SpinBox_MarginLeft, SpinBox_MarginRight})
        s->setEnabled(Chk_ExportEffectiveArea->isChecked());
    FLoading = false;
    // Brings the transparency box, which is not loaded above, in line with the stored option on
    // phone, tablet and desktop. At the first show IsShow is still false here, so the preview is
    // drawn by the explicit call below.
    ShellChanged();
    RefreshPreview();
    // These boxes are connected only after the first load, and the flag keeps a second load from
    // connecting them twice, which would render twice per click.
    if (!FPreviewHooked) {
        FPreviewHooked = true;
        for (QCheckBox *c : {chk_IncludeOverComs, chk_IncludeCommentCom, chk_Transparent, Chk_AddBorder})
            connect(c, &QCheckBox::toggled, this, [this] { RefreshPreview(); });
    }
}

// Takes over the scope from the radio buttons, then lets UpdateScope count the pages again.
void TExportSettingDlg::ScopeChanged()
{
    IProjectDisplay *display = FProjectManager ? FProjectManager->Display() : nullptr;
    if (!display)
        return;
    // The selection is refreshed before it is read, because UpdateScope counts the nodes of
    // GetSelectedPages and ExportNodes returns them.
    display->RefreshSelectedPages();
    if (display->GetSelectedPages().isEmpty())
        return;
    FExportScope = RadioButton_AllProject->isChecked() ? esWhole : esSelNodes;
    UpdateScope();
}

// Settles the target folder, then the page count shown in the title. The folder is the path in the
// box, else the stored one, else the user's documents folder.
void TExportSettingDlg::UpdateScope()
{
    QString folder = edt_FilePath->text().trimmed();
    if (folder.isEmpty())
        folder = History().PicTargetDir;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A path that is no existing folder but has a suffix is taken for a file, and its folder is
    // used: /work/shots/page.png becomes /work/shots.
    if (!QFileInfo(folder).isDir() && !QFileInfo(folder).suffix().isEmpty())
        folder = QFileInfo(folder).absolutePath();
    // A folder that does not exist is cleared: /work/new is emptied if it is missing, which leaves
    // OK disabled.
    edt_FilePath->setText(QFileInfo(folder).isDir() ? folder : QString());
    // Set directly as well, since textChanged does not fire when the text stays the same.
    ButtonOK()->setEnabled(!edt_FilePath->text().trimmed().isEmpty());

    FPageNumbers = 0;
    IProjectDisplay *display = FProjectManager ? FProjectManager->Display() : nullptr;
    if (FExportScope == esSelNodes) {
        // A page counts as 1, any other node as 0, plus the pages below it when child pages are
        // included. A selected page for which GetAllNodeCount gives 3 adds 4 with the box ticked
        // and 1 without.
        if (display)
            for (TZorvAbstractNode *n : display->GetSelectedPages())
                FPageNumbers += (n->NodeDataType() == ndtPageData ? 1 : 0)
                                + (Chk_ContianChildPage->isChecked()
                                       ? n->GetAllNodeCount(true, false, TNodeDataTypes{ndtPageData})
                                       : 0);
        Chk_ContianChildPage->show();
    } else {
        if (FProjectManager && FProjectManager->Document())
            FPageNumbers = FProjectManager->Document()->GetAllPageCount();
        // The whole project includes child pages in any case, as GetSetting also reports, so there
        // is nothing to choose.
        Chk_ContianChildPage->hide();
    }
    SetTitle(MessageTable[msgExportPictureCaption] + QStringLiteral(" - ")
             + FormatMsg(msgExportPageCount, {FPageNumbers}));
    // Keeps the end of a long path in view, where the folder's own name is.
    edt_FilePath->setCursorPosition(edt_FilePath->text().size());
}

double TExportSettingDlg::ChosenScale() const
{
    return RadioBtn_ThreeScale->isChecked() ? 3 : RadioBtn_TwoScale->isChecked() ? 2 : 1;
}

// Renders the page with the current choices, scaled to fit the preview label. It first finds ref,
// the picture's size at scale 1, then fills FOptions, takes the snapshot and shows it. Nothing
// happens during loading or without a worker that has a root group.
void TExportSettingDlg::RefreshPreview()
{
    if (FLoading || !FPageWorker || !FPageWorker->RootGroup())
        return;
    TZorvPageWorker &w = *FPageWorker;
    const TZorvPlatform p = Platform();
    // With the shell shown the picture is as large as the shell, otherwise as large as the page
    // content; web, blank and custom pages are worked out below.
    QSizeF ref = Chk_ShowFrame->isChecked() && IsPhoneLike() ? w.ShellSize() : w.Content()->Size();
    if (p == MtWeb || p == MtBlank || p == MtCustom) {
        QRectF area;
        for (TZorvComponent *c : w.RootGroup()->Items())
            area |= c->GetValidBound();
        // Components spanning x 20 to 320 and y 30 to 430 give 300 by 400 on a blank or custom
        // page. A web page keeps its default width and runs from the top to the lowest component,
        // so a width of 1200 gives 1200 by 430.
        if (Chk_ExportEffectiveArea->isChecked() && !area.isEmpty())
            ref = p == MtWeb ? QSizeF(w.ProjectParams().FDefaultPageSize.width(), std::trunc(area.bottom()))
                             : QSizeF(std::trunc(area.width()), std::trunc(area.height()));
        else
            ref = w.ShellSize().isEmpty() ? w.Content()->Size() : w.ShellSize();
    }
    double scale = 1;
    // The tighter side decides, and 1 is the limit, so small pages are not enlarged. In the 340 by
    // 340 label, 400 by 800 gives min(0.85, 0.425, 1) = 0.425, a picture of 170 by 340; 200 by 100
    // stays at 1. An empty size is left out to avoid dividing by zero.
    if (ref.width() > 0 && ref.height() > 0)
        scale = std::min({Img_Preview->width() / ref.width(), Img_Preview->height() / ref.height(), 1.0});
    // Starts from default options each time, so nothing from an earlier preview is carried over.
    FOptions = TExportOptions();
    FOptions.Scale = scale;
    FOptions.SetBitmapType(Rb_JPG->isChecked() ? BtJPG : BtPNG);
    FOptions.SetIsTransparentBackground(chk_Transparent->isChecked());
    FOptions.IsIncludeBorderLine = IsPhoneOrPad() && Chk_AddBorder->isChecked();
    FOptions.IsIncludeDeviceShell = Chk_ShowFrame->isChecked() && IsPhoneLike();
    FOptions.IsIncludeCommentComs = chk_IncludeCommentCom->isChecked();
    FOptions.IsIncludeOverBoundsComs = chk_IncludeOverComs->isChecked() || p == MtWeb;
    // On a web page outside components are in the picture anyway, so the comment box alone
    // decides; elsewhere both boxes must be ticked.
    FOptions.IsIncludeOverBoundsCommentComs =
        p == MtWeb ? chk_IncludeCommentCom->isChecked() : chk_IncludeOverComs->isChecked() && chk_IncludeCommentCom->isChecked();
    FOptions.IsExportValidRect = Chk_ExportEffectiveArea->isChecked();
    // QMarginsF takes left, top, right, bottom, which is not the order of the boxes in the dialog.
    FOptions.Margin = QMarginsF(SpinBox_MarginLeft->value(), SpinBox_MarginTop->value(), SpinBox_MarginRight->value(),
                                SpinBox_MarginBottom->value());
    FOptions.ShellOS = Rb_IOS->isChecked() ? SoIOS : SoAndroid;
    FOptions.ShellDrawMode = SmNormal;
    // The editor stays still while the preview borrows it; the option is put back as it was, absent or not.
    const QVariantMap runtime = TAppRuntimeOptions::Values();
    TAppRuntimeOptions::SetProperties(QStringLiteral("isFreezedWorker"), true);
    QImage img;
    // Every exception is caught here so that the runtime options below are restored even when the
    // snapshot fails; the preview is then simply empty.
    try {
        img = TExportBitmapUtil::SnapBitmapWithImg(w, FOptions);
    } catch (...) {
        img = QImage();
    }
    TAppRuntimeOptions::SetValues(runtime);
    ++FPreviewCount;
    // The scale already fits the picture into the frame; only rounding is left to take in.
    if (!img.isNull() && (img.width() > Img_Preview->width() || img.height() > Img_Preview->height()))
        img = img.scaled(Img_Preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A null image clears the label, so an outdated picture does not stay beside the new choices.
    Img_Preview->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
}

// Applies the rules that hang on the frame box: no transparency and no border with a frame, and a
// device choice only with one.
void TExportSettingDlg::ShellChanged()
{
    if (IsPhoneLike()) {
        // JPEG has no alpha channel, so transparency needs PNG as well as a picture without a
        // frame.
        const bool canTransparent = !Chk_ShowFrame->isChecked() && !Rb_JPG->isChecked();
        chk_Transparent->setEnabled(canTransparent);
        // When the box becomes available again it returns to the stored option rather than staying
        // cleared; the border box below does the same.
        chk_Transparent->setChecked(canTransparent && History().IsPicTransparent);
        if (IsPhoneOrPad()) {
            Chk_AddBorder->setEnabled(!Chk_ShowFrame->isChecked());
            Chk_AddBorder->setChecked(Chk_AddBorder->isEnabled() && History().IsPicAddBorder);
        }
    }
    Rb_IOS->setEnabled(Chk_ShowFrame->isChecked());
    Rb_Android->setEnabled(Chk_ShowFrame->isChecked());
    if (IsShow)
        RefreshPreview();
}

// Shows the quality row for JPG only and adjusts the transparency box to the format.
void TExportSettingDlg::FormatChanged()
{
    const bool png = Rb_PNG->isChecked();
    Row_Quality->setVisible(!png);
    // isVisibleTo tells whether the row would show if the dialog did, so the answer holds before
    // the dialog is on screen. A ticked frame box in a hidden row does not count.
    const bool shellShown = Chk_ShowFrame->isChecked() && Row_Shell->isVisibleTo(this);
    const bool was = chk_Transparent->isChecked();
    chk_Transparent->setEnabled(png && !shellShown);
    // Transparency is kept only if it was ticked and is still possible. It is not taken from the
    // stored options here, so going from PNG to JPG and back leaves it off.
    chk_Transparent->setChecked(was && png && chk_Transparent->isEnabled());
    Extension = png ? QStringLiteral(".png") : QStringLiteral(".jpg");
    RefreshPreview();
    UpdateScope();
}

// Stores the choice in the live options as soon as it changes, ahead of SaveToHistory, and opens
// the margin boxes only while the effective area is exported.
void TExportSettingDlg::EffectiveAreaChanged()
{
    History().IsPicEffectiveArea = Chk_ExportEffectiveArea->isChecked();
    for (QSpinBox *s : {SpinBox_MarginTop, SpinBox_MarginBottom, SpinBox_MarginLeft, SpinBox_MarginRight})
        s->setEnabled(Chk_ExportEffectiveArea->isChecked());
    if (IsShow)
        RefreshPreview();
}

// The nodes to export for the current scope. The whole project is given as its main module alone;
// the pages below it follow from IncludeChildPage, which GetSetting sets for that scope. Without a
// project, document or display the list is empty.
QList<TZorvAbstractNode *> TExportSettingDlg::ExportNodes() const
{
    if (!FProjectManager)
        return {};
    if (FExportScope == esWhole)
        return FProjectManager->Document() ? QList<TZorvAbstractNode *>{FProjectManager->Document()->MainModule()}
                                           : QList<TZorvAbstractNode *>{};
    IProjectDisplay *display = FProjectManager->Display();
    return display ? display->GetSelectedPages() : QList<TZorvAbstractNode *>{};
}

// Collects the choices for the export. Platform rules are applied again here, because hidden boxes
// can still hold values loaded from the stored options.
TExportPictureSetting TExportSettingDlg::GetSetting() const
{
    const TZorvPlatform p = Platform();
    TExportPictureSetting s;
    s.FilePath = edt_FilePath->text().trimmed();
    s.Scale = (!FPageWorker || !FProjectManager || p == MtBlank || p == MtCustom) ? 1 : ChosenScale();
    s.Transprant = chk_Transparent->isChecked();
    s.CompleteOpenFolder = chk_OpenFolder->isChecked();
    s.AutoAddSerialNumber = chk_AutoSort->isChecked();
    s.OverrideSave = Chk_OverrideSave->isChecked();
    s.IsEffectiveArea = Chk_ExportEffectiveArea->isChecked();
    // The frame box may be ticked from an earlier phone project while its row is hidden, so the
    // platform is tested too.
    s.ShowFacade = Chk_ShowFrame->isChecked() && p != MtWeb && p != MtBlank && p != MtCustom;
    s.Scope = FExportScope;
    s.TotalPages = FPageNumbers;
    s.AddBorder = IsPhoneOrPad() && Chk_AddBorder->isChecked();
    s.IncludOutComs = chk_IncludeOverComs->isChecked() || p == MtWeb;
    s.IncludeCommentComs = chk_IncludeCommentCom->isChecked();
    s.IncludeOutCommentComs = p == MtWeb || (chk_IncludeOverComs->isChecked() && chk_IncludeCommentCom->isChecked());
    s.FileExtension = Rb_JPG->isChecked() ? QStringLiteral(".jpg") : QStringLiteral(".png");
    // The quality box counts for JPG only; PNG gets -1 instead of the box's leftover value.
    s.Quality = Rb_JPG->isChecked() ? LSB_Quality->value() : -1;
    s.IncludeChildPage = FExportScope == esWhole || Chk_ContianChildPage->isChecked();
    s.Margin = QMarginsF(SpinBox_MarginLeft->value(), SpinBox_MarginTop->value(), SpinBox_MarginRight->value(),
                         SpinBox_MarginBottom->value());
    // Other platforms keep the defaults of TExportPictureSetting for the shell.
    if (IsPhoneOrPad()) {
        s.ShellOS = Rb_IOS->isChecked() ? SoIOS : SoAndroid;
        s.ShellDrawMode = SmNormal;
    }
    return s;
}

// Writes the choices back to the application options, from which LoadHistory fills the dialog next
// time. Paths are trimmed as in GetSetting, so both hold the same folder.
void TExportSettingDlg::SaveToHistory()
{
    TExportData &h = History();
    h.PicTargetDir = edt_FilePath->text().trimmed();
    h.PicZoomScale = int(ChosenScale());
    h.IsPicTransparent = chk_Transparent->isChecked();
    h.IsPicAfterOpenFolder = chk_OpenFolder->isChecked();
    h.IsPicDisplayEquipment = Chk_ShowFrame->isChecked();
    h.IsPicAddPageNumber = chk_AutoSort->isChecked();
    h.IsPicAllProject = RadioButton_AllProject->isChecked();
    h.IsPicAddBorder = Chk_AddBorder->isChecked();
    if (chk_IncludeOverComs->isEnabled()) // a platform's fixed value is not the user's choice
        h.IsPicIncludeOutComs = chk_IncludeOverComs->isChecked();
    h.IsPicIncludeCommentComs = chk_IncludeCommentCom->isChecked();
    h.PicPictureExtension = Extension;
    h.PicPictureQuality = LSB_Quality->value();
    h.IsPicIncludeChildPage = Chk_ContianChildPage->isChecked();
    h.IsPicOverrideSavePicture = Chk_OverrideSave->isChecked();
    h.IsPicEffectiveArea = Chk_ExportEffectiveArea->isChecked();
    h.PicMarginLeft = SpinBox_MarginLeft->value();
    h.PicMarginTop = SpinBox_MarginTop->value();
    h.PicMarginRight = SpinBox_MarginRight->value();
    h.PicMarginBottom = SpinBox_MarginBottom->value();
}
