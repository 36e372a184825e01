/*
 * Builds the panel of HTML prototype settings, loads it from the application options and turns it
 * into a THtmlOptions or writes it back to those options. SetIsOnline and SetProjectPlatform both
 * end in UpdateRows, which decides the visible rows and the minimum height that a surrounding
 * dialog can read. The launcher icon takes its own path: LoadIcon converts the chosen picture into
 * a PNG at FIconPath, GetHtmlOptions hands out that path, and the destructor deletes the file. The
 * user's original file name is kept beside it, in the button's SourcePath property, for
 * SaveOptions.
 */
#include "FrameHtmlOptions.h"

#include "UPublishTypes.h"

#include <controls/UGraphicsUtils.h>
#include <controls/VaskControls.h>
#include <controls/ZorvColorboxs.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvProjectManager.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/ZvPictureFiles.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvaneOptions.h>

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <controls/UFileDialogs.h>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include <cerrno>

namespace {

constexpr int OptionRowHeight = 30;

// Appends a strip of fixed height with an empty horizontal layout to the column. Hiding the strip
// takes its contents and its height out of the column together, which is what UpdateRows relies
// on.
QWidget *Row(QWidget *AParent, const char *AName, QVBoxLayout *AColumn)
{
    auto *row = new QWidget(AParent);
    row->setObjectName(QLatin1String(AName));
    row->setFixedHeight(OptionRowHeight);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    AColumn->addWidget(row);
    return row;
}

TVaskCheckBox *Check(QWidget *AParent, const char *AName)
{
    auto *box = new TVaskCheckBox(AParent);
    box->setObjectName(QLatin1String(AName));
    // The box joins the parent's layout only if there is one already, so callers create the layout
    // first; otherwise the box would be a plain child that nothing positions.
    if (AParent->layout())
        AParent->layout()->addWidget(box);
    return box;
}

/** A new PNG name of our own in the program's temporary folder. */
QString NewIconPath()
{
    const QString dir = GetAppTempDir();
    QDir().mkpath(dir);
    // The random part keeps frames that are open at the same time from writing to one file. Only
    // the name is made here; the file appears when LoadIcon first succeeds.
    return QDir(dir).filePath(QStringLiteral("launcher-%1.png").arg(QUuid::createUuid().toString(QUuid::Id128)));
}

} // namespace

TFrm_HtmlOptions::TFrm_HtmlOptions(QWidget *AOwner)
    : QWidget(AOwner)
{
    setObjectName(QStringLiteral("Frm_HtmlOptions"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    Chk_ShowControlPanel = Check(Row(this, "Lay_ControlPanel", column), "Chk_ShowControlPanel");
    Lay_QRCode = Row(this, "Lay_QRCode", column);
    Chk_ShowQRCode = Check(Lay_QRCode, "Chk_ShowQRCode");
    Lay_Invitation = Row(this, "Lay_Invitation", column);
    Chk_ShowInvitationInfo = Check(Lay_Invitation, "Chk_ShowInvitationInfo");
    // UpdateRows never shows this row again, but its box still carries the stored setting, so
    // SaveOptions writes the same value back.
    Lay_Invitation->hide();
    Lay_iOSGuide = Row(this, "Lay_iOSGuide", column);
    Chk_ShowiOSGuide = Check(Lay_iOSGuide, "Chk_ShowiOSGuide");

    Lay_BackgroundColor = Row(this, "Lay_BackgroundColor", column);
    Lab_BackgroundColor = new QLabel(Lay_BackgroundColor);
    ColorBtn_BackgroundColor = new TVaskComboColorBox(Lay_BackgroundColor);
    ColorBtn_BackgroundColor->setObjectName(QStringLiteral("ColorBtn_BackgroundColor"));
    ColorBtn_BackgroundColor->setFixedSize(60, 24);
    Lay_BackgroundColor->layout()->addWidget(Lab_BackgroundColor);
    Lay_BackgroundColor->layout()->addWidget(ColorBtn_BackgroundColor);
    // The cast is needed because addStretch belongs to the box layouts, while layout() returns a
    // plain QLayout.
    static_cast<QHBoxLayout *>(Lay_BackgroundColor->layout())->addStretch(1);
    Lay_BackgroundColor->hide();

    Lay_ShellOS = Row(this, "Lay_ShellOS", column);
    Lab_Shell = new QLabel(Lay_ShellOS);
    Cmb_Shell = new QComboBox(Lay_ShellOS);
    Cmb_Shell->setObjectName(QStringLiteral("Cmb_Shell"));
    Lay_ShellOS->layout()->addWidget(Lab_Shell);
    Lay_ShellOS->layout()->addWidget(Cmb_Shell);
    Lay_ShellOS->hide();

    auto *iconRow = new QWidget(this);
    iconRow->setObjectName(QStringLiteral("Lay_Icon"));
    auto *iconLayout = new QHBoxLayout(iconRow);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->setSpacing(10);
    Lab_Icon = new QLabel(iconRow);
    FIconControl = new QToolButton(iconRow);
    FIconControl->setObjectName(QStringLiteral("FIconControl"));
    FIconControl->setFixedSize(52, 52);
    FIconControl->setIconSize(QSize(48, 48));
    FIconControl->setCursor(Qt::PointingHandCursor);
    // The plus sign stands in for a missing picture until LoadIcon succeeds and clears it.
    FIconControl->setText(QStringLiteral("+"));
    iconLayout->addWidget(Lab_Icon);
    iconLayout->addWidget(FIconControl);
    iconLayout->addStretch(1);
    column->addWidget(iconRow);
    connect(FIconControl, &QToolButton::clicked, this, [this] { ChooseIcon(); });

    Lay_PreviewDefaultSettings = new QWidget(this);
    Lay_PreviewDefaultSettings->setObjectName(QStringLiteral("Lay_PreviewDefaultSettings"));
    auto *preview = new QVBoxLayout(Lay_PreviewDefaultSettings);
    preview->setContentsMargins(0, 0, 0, 0);
    Lab_PreviewDefault = new QLabel(Lay_PreviewDefaultSettings);
    preview->addWidget(Lab_PreviewDefault);
    Chk_AlwayDisplayLink = Check(Lay_PreviewDefaultSettings, "Chk_AlwayDisplayLink");
    Chk_DisplayLinkWhenMouseOver = Check(Lay_PreviewDefaultSettings, "Chk_DisplayLinkWhenMouseOver");
    Chk_DisplayRemarkWhenMouseOver = Check(Lay_PreviewDefaultSettings, "Chk_DisplayRemarkWhenMouseOver");
    Chk_DisplayMarkupCom = Check(Lay_PreviewDefaultSettings, "Chk_DisplayMarkupCom");
    column->addWidget(Lay_PreviewDefaultSettings);
    Lay_PreviewDefaultSettings->hide();

    Lay_Pwd = Row(this, "Lay_Pwd", column);
    Lab_Pwd = new QLabel(Lay_Pwd);
    Edt_Pwd = new QLineEdit(Lay_Pwd);
    Edt_Pwd->setObjectName(QStringLiteral("Edt_Pwd"));
    // The same limit as TFormUpdateSharePassword::MaxPasswordLength, written out here; the two
    // have to change together, as the share options dialog checks this field against that
    // constant.
    Edt_Pwd->setMaxLength(50);
    Lay_Pwd->layout()->addWidget(Lab_Pwd);
    Lay_Pwd->layout()->addWidget(Edt_Pwd);
    // Takes up the spare height, so the visible rows stay packed at the top.
    column->addStretch(1);

    const TAppOption *options = GetAppOption();
    const TExportData *exp = options->ExportData();
    const TPreviewData *pre = options->Preview();
    Chk_ShowControlPanel->setChecked(exp->IsHtmlShowControllerPanel);
    Chk_ShowiOSGuide->setChecked(exp->IsHtmlShowIOSGuide);
    Chk_ShowQRCode->setChecked(exp->IsHtmlShowQRCode);
    Chk_ShowInvitationInfo->setChecked(exp->IsHtmlShowInvitationInfo);
    ColorBtn_BackgroundColor->SetColor(pre->PreviewBackgroundColor);
    Chk_AlwayDisplayLink->setChecked(pre->IsPreviewDisplayLinkArea);
    Chk_DisplayLinkWhenMouseOver->setChecked(pre->IsPreviewLinkAreaWhenHover);
    Chk_DisplayRemarkWhenMouseOver->setChecked(pre->IsPreviewDisplayRemark);
    Chk_DisplayMarkupCom->setChecked(pre->IsPreviewDisplayCommentComs);

    // The icon the user chose last is only read: the frame writes its own PNG, never
    // over a file of the user's.
    FIconPath = NewIconPath();
    // Set before the load is tried, so that a remembered file which cannot be read at the moment,
    // on a drive that is not connected for example, stays remembered when SaveOptions runs.
    // FIconPath must also be set by now, as LoadIcon writes to it.
    FIconControl->setProperty("SourcePath", exp->HtmlBrowserIcon);
    // A remembered icon that cannot be read now is not the icon: the empty box says why
    // when pointed at, and a new choice replaces it.
    if (!exp->HtmlBrowserIcon.isEmpty())
        FIconControl->setToolTip(LoadIcon(exp->HtmlBrowserIcon));

    InitStringResource();
    SetIsOnline(false);
    // Fills the shell list as well as setting the rows, so the frame is complete even if its owner
    // never names a platform.
    SetProjectPlatform(MtMobile);
}

TFrm_HtmlOptions::~TFrm_HtmlOptions()
{
    // If no icon was ever loaded there is no file and the call simply fails. Options taken from
    // GetHtmlOptions name this same file, so their BrowserIcon has to be used or copied while the
    // frame still exists.
    QFile::remove(FIconPath);
}

void TFrm_HtmlOptions::InitStringResource()
{
    Chk_ShowControlPanel->SetText(MessageTable[msgExportHtmlShowControlPanel]);
    Chk_ShowiOSGuide->SetText(MessageTable[msgExportHtmlShowiOSGuide]);
    Chk_ShowQRCode->SetText(MessageTable[msgExportHtmlShowQRCode]);
    Lab_Shell->setText(MessageTable[msgExportPictureDeviceFrame]);
    Lab_BackgroundColor->setText(MessageTable[msgBackColor]);
    Lab_Icon->setText(MessageTable[msgExportHtmlStartIcon]);
    Lab_PreviewDefault->setText(MessageTable[msgExportHtmlDefaultPreviewOptions]);
    Chk_AlwayDisplayLink->SetText(MessageTable[msgPreviewAlwayDisplayLink]);
    Chk_DisplayLinkWhenMouseOver->SetText(MessageTable[msgPreviewDisplayLinkWhenMouseOver]);
    Chk_DisplayRemarkWhenMouseOver->SetText(MessageTable[msgPreviewDisplayRemarkWhenMouseOver]);
    Chk_DisplayMarkupCom->SetText(MessageTable[msgPreviewDisplayMarkupCom]);
    Lab_Pwd->setText(MessageTable[msgCloudSharePasswordProtect]);
    // The Chinese captions are short; the others get one column they all fit in.
    for (QLabel *label : {Lab_Pwd, Lab_Icon}) {
        // Both limits are reset because setFixedWidth sets both; otherwise a switch to Chinese at
        // run time would keep the labels at 120.
        if (TURLHelper::IsChineseSet()) {
            label->setMinimumWidth(0);
            label->setMaximumWidth(QWIDGETSIZE_MAX);
        } else {
            label->setFixedWidth(120);
        }
    }
}

void TFrm_HtmlOptions::changeEvent(QEvent *AEvent)
{
    // Only captions are set again, so what the user has ticked or typed survives a change of
    // language.
    if (AEvent->type() == QEvent::LanguageChange)
        InitStringResource();
    QWidget::changeEvent(AEvent);
}

QString TFrm_HtmlOptions::GetSharePassword() const
{
    return Edt_Pwd->text();
}

void TFrm_HtmlOptions::SetSharePassword(const QString &AValue)
{
    Edt_Pwd->setText(AValue);
}

void TFrm_HtmlOptions::SetIsOnline(bool AValue)
{
    FIsOnline = AValue;
    UpdateRows();
}

void TFrm_HtmlOptions::SetProjectPlatform(TZorvPlatform AValue)
{
    FProjectPlatform = AValue;
    // The selection comes from the saved option, not from what the list showed before.
    const QString stored = GetAppOption()->ExportData()->HtmlShellOS;
    const auto fill = [&](const QStringList &AEntries) {
        Cmb_Shell->clear();
        Cmb_Shell->addItems(AEntries);
        // An entry the platform does not have falls back to the first. With "Android" stored,
        // MtMobile selects index 1, while MtPad finds no match and selects "iPad" at index 0.
        const int at = AEntries.indexOf(stored);
        Cmb_Shell->setCurrentIndex(at < 0 ? 0 : at);
    };
    switch (AValue) {
    case MtMobile:
        fill({QStringLiteral("iPhone"), QStringLiteral("Android")});
        break;
    case MtPad:
        fill({QStringLiteral("iPad"), QStringLiteral("Tablet")});
        break;
    case MtWeb:
        fill({QStringLiteral("wb")});
        break;
    case MtDesktop:
        fill({QStringLiteral("desktop")});
        break;
    default:
        // One empty entry keeps index 0 valid for a platform without shells of its own.
        fill({QString()});
        break;
    }
    UpdateRows();
}

void TFrm_HtmlOptions::UpdateRows()
{
    // Tablets count as phones here. An online MtPad project shows the password, QR code and iOS
    // guide rows; an offline MtWeb one shows none of the three.
    const bool phone = FProjectPlatform == MtMobile || FProjectPlatform == MtPad;
    Lay_Pwd->setVisible(FIsOnline);
    Lay_QRCode->setVisible(FIsOnline && phone);
    Lay_iOSGuide->setVisible(phone);
    // Tall enough for the rows that show, so an embedding dialog can size itself by it.
    layout()->activate();
    // Hidden rows do not count towards the minimum, so each 30-high row that appears adds 36 with
    // the column's spacing of 6. The layout has to be activated first for the new visibility to be
    // included.
    setMinimumHeight(layout()->minimumSize().height());
}

QString TFrm_HtmlOptions::ShellOSText() const
{
    // The open document's preview setting wins over the application's. Cmb_Shell plays no part in
    // this result.
    TShellOS shell = GetAppOption()->Preview()->PreviewShellOS;
    if (FProjectManager && FProjectManager->Document())
        shell = FProjectManager->Document()->PreviewParam().ShellOS();
    switch (FProjectPlatform) {
    case MtMobile:
        // Only SoAndroid is singled out; any other shell gives the Apple name. SoAndroid thus
        // becomes "Android" for MtMobile and "Tablet" for MtPad.
        return shell == SoAndroid ? QStringLiteral("Android") : QStringLiteral("iPhone");
    case MtPad:
        return shell == SoAndroid ? QStringLiteral("Tablet") : QStringLiteral("iPad");
    case MtWeb:
        return QStringLiteral("web");
    case MtDesktop:
        return QStringLiteral("desktop");
    default:
        return QString();
    }
}

THtmlOptions TFrm_HtmlOptions::GetHtmlOptions() const
{
    THtmlOptions o;
    // Has to come first, so that the values from the frame's own controls below take precedence
    // over what it fills in.
    ReadPreviewHtmlOptions(o);
    o.ShowControlPanel = Chk_ShowControlPanel->isChecked();
    o.ShowQRCode = Chk_ShowQRCode->isChecked();
    o.ShowIOSGuide = Chk_ShowiOSGuide->isChecked();
    o.ShowInvitationInfo = false;
    // FIconPath is set from construction on, but the file exists only once an icon has been
    // loaded; an empty string reports that there is none.
    o.BrowserIcon = QFileInfo::exists(FIconPath) ? FIconPath : QString();
    o.ShellOS = ShellOSText();
    return o;
}

void TFrm_HtmlOptions::SaveOptions()
{
    TExportData *exp = GetAppOption()->ExportData();
    exp->IsHtmlShowControllerPanel = Chk_ShowControlPanel->isChecked();
    exp->IsHtmlShowIOSGuide = Chk_ShowiOSGuide->isChecked();
    exp->IsHtmlShowQRCode = Chk_ShowQRCode->isChecked();
    exp->IsHtmlShowInvitationInfo = Chk_ShowInvitationInfo->isChecked();
    // This text is what SetProjectPlatform looks up the next time it fills the list.
    exp->HtmlShellOS = Cmb_Shell->currentText();
    // The user's own file is remembered, not FIconPath, because that PNG disappears with the
    // frame.
    exp->HtmlBrowserIcon = FIconControl->property("SourcePath").toString();
    exp->HtmlBackgroundColor = ColorBtn_BackgroundColor->Color();
}

void TFrm_HtmlOptions::ChooseIcon()
{
    const QString filter = PictureFileFilter(MessageTable[msgExportHtmlIconFile]);
    const QString file = AskIconFile ? AskIconFile(this, filter)
                                     : ZvAskOpenFile(this, QString::fromLatin1(FdpImage), filter);
    // An empty name means the user cancelled; the current icon stays.
    if (file.isEmpty())
        return;
    // A file that cannot be the icon is said until the user closes the box, with the reason.
    if (const QString failure = LoadIcon(file); !failure.isEmpty())
        TAlert::Ok(failure);
}

QString TFrm_HtmlOptions::LoadIcon(const QString &AFileName)
{
    QImage picture;
    // Nothing of the frame has changed up to this point, nor does it until the PNG has been
    // written, so each early return leaves the current icon and its source in place.
    if (const QString failure = ReadPictureFile(AFileName, picture); !failure.isEmpty())
        return failure;
    MakeSquareBitmap(picture, IconSide);
    // The picture can be null after the squaring step even though it was read, and is then
    // reported as damaged.
    if (picture.isNull())
        return PictureDecodeFailure(TPictureDecode::Damaged, QFileInfo(AFileName).fileName());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write does not destroy the previous icon.
    QSaveFile out(FIconPath);
    // Cleared so that the code in the message cannot be left over from an earlier, unrelated call;
    // it stays 0 if the failure set none.
    errno = 0;
    // The order matters: the test stops at the first failure, so commit is reached only after the
    // whole picture has been encoded.
    if (!out.open(QIODevice::WriteOnly) || !picture.save(&out, "PNG") || !out.commit())
        return FormatMsg(msgFileWriteErrorCode, {QDir::toNativeSeparators(FIconPath), errno});
    // From here on the new file is the icon: its source is recorded for SaveOptions, and the plus
    // sign and any earlier failure text in the tooltip are removed.
    FIconControl->setProperty("SourcePath", AFileName);
    FIconControl->setText(QString());
    FIconControl->setToolTip(QString());
    FIconControl->setIcon(QIcon(QPixmap::fromImage(picture)));
    return QString();
}
