/*
 * Builds the dialog that creates or edits a library, together with the base dialog and the warning
 * callout it shares with other name dialogs. A change to the name runs Validate, which sets the
 * confirm button and lets the callout show or hide itself under the edit. A click on the confirm
 * button or an accepted Enter key goes to the virtual Confirm of the derived dialog. For an
 * existing library SetUserLib keeps the starting texts, and Confirm compares against them to tell
 * a real change from none. A derived constructor has to lay out its fields and call AddButtonRow
 * before anything uses the buttons or the callout.
 */
#include "FormAddLibDlg.h"

#include <assets/UZorvUserLib.h>
#include <controls/UEntryLimits.h>
#include <controls/UGraphicsUtils.h>
#include <controls/USysUtilsUi.h>
#include <foundation/UMessageTable.h>
#include <foundation/USysUtils.h>
#include <foundation/UZorvAlert.h>
#include <foundation/ZvPictureFiles.h>

#include <QApplication>
#include <controls/UFileDialogs.h>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

bool IsAcceptableUserLibName(const QString &AName)
{
    // Blanks around the name do not count, so a name made of spaces alone is refused.
    const QString name = AName.trimmed();
    return !name.isEmpty() && IsValidFileName(name, true);
}

// ---- the callout --------------------------------------------------------------------------------

TUserLibNameCallout::TUserLibNameCallout(QWidget *AContent) : TCalloutPanel(AContent)
{
    setObjectName(QStringLiteral("Pop_Prompt"));
    SetCalloutPosition(cpTop);
    SetCalloutOffset(8);
    SetCalloutLength(6);
    SetCalloutWidth(12);
    SetRadius(0);
    SetFillColor(0xFFFACF4Eu);
    SetStrokeColor(0xFF725603u);
    FLabel = new QLabel(this);
    FLabel->setObjectName(QStringLiteral("Lbl_PopupContent"));
    // Plain text keeps characters such as the less-than sign in the message from being read as
    // markup.
    FLabel->setTextFormat(Qt::PlainText);
    FLabel->setStyleSheet(QStringLiteral("color:#403102;"));
    // Presses on the label pass through to the callout beneath it.
    FLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void TUserLibNameCallout::Follow(QLineEdit *AEdit)
{
    // No edit at all counts as nothing to warn about.
    if (!AEdit || IsValidFileName(AEdit->text(), true)) {
        hide();
        return;
    }
    FLabel->setText(MessageTable[msgUserLibNameErrorByFormatHint]);
    const int textWidth = FLabel->fontMetrics().horizontalAdvance(FLabel->text());
    const int textHeight = FLabel->fontMetrics().height();
    // The label sits 6 from the left and leaves 6 on the right, and 4 above and below it, under
    // the strip kept for the pointer. With a pointer length of 6 and a text 16 high, the callout
    // is 6 + 16 + 8 = 30 high and the label runs from 10 to 26.
    const int w = textWidth + 12;
    const int top = int(CalloutLength());
    resize(w, top + textHeight + 8);
    FLabel->setGeometry(6, top + 4, textWidth, textHeight);
    // Just below the edit, wherever its layout put it inside the content.
    move(AEdit->mapTo(parentWidget(), QPoint(0, AEdit->height())));
    show();
    // The callout overlaps the fields below the edit, so it has to stand in front of its siblings.
    raise();
}

void TUserLibNameCallout::showEvent(QShowEvent *AEvent)
{
    TCalloutPanel::showEvent(AEvent);
    // The flag pairs each installation with one removal, even when further show events reach a
    // callout that is already watching.
    if (!FWatching) {
        // The filter sits on the application because a press goes to the child control under the
        // mouse, and a filter on the dialog alone would not see it. It is in place only while the
        // callout is shown, so other times cost nothing.
        qApp->installEventFilter(this);
        FWatching = true;
    }
}

void TUserLibNameCallout::hideEvent(QHideEvent *AEvent)
{
    if (FWatching) {
        qApp->removeEventFilter(this);
        FWatching = false;
    }
    TCalloutPanel::hideEvent(AEvent);
}

bool TUserLibNameCallout::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // Any press in its dialog puts the callout away; typing brings it back while the name is wrong.
    if (AEvent->type() == QEvent::MouseButtonPress) {
        // Objects that are not widgets also pass through an application filter. The cast gives
        // null for them, and widgets of other windows fail the comparison.
        auto *w = qobject_cast<QWidget *>(AWatched);
        if (w && w->window() == window())
            hide();
    }
    // The press is only observed and still reaches the control it was meant for.
    return false;
}

// ---- the add-library dialog -----------------------------------------------------------------------

namespace {

QLabel *FieldLabel(QWidget *AParent, const char *AName)
{
    auto *l = new QLabel(AParent);
    l->setObjectName(QString::fromLatin1(AName));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Default for OnPickThumbFile; an empty result means that no file was picked.
QString PickPicture(QWidget *AParent)
{
    return ZvAskOpenFile(AParent, QString::fromLatin1(FdpImage), PictureFileFilter(MessageTable[msgImage]));
}

} // namespace

TUserLibNameDialog::TUserLibNameDialog(QWidget *AOwner) : TFrm_Dialog(AOwner) {}

void TUserLibNameDialog::AddButtonRow(QBoxLayout *ARoot)
{
    QWidget *content = ContentArea();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Btn_Cancel = new QPushButton(content);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Yes = new QPushButton(content);
    Btn_Yes->setObjectName(QStringLiteral("Btn_Yes"));
    Btn_Yes->setStyleSheet(QStringLiteral("QPushButton { background: #EB4D3D; color: white; padding: 4px 16px; }"
                                          "QPushButton:disabled { background: #F5A69E; }"));
    // Nothing has been checked yet, so confirming stays blocked until the derived dialog runs its
    // first Validate.
    Btn_Yes->setEnabled(false);
    buttons->addWidget(Btn_Cancel);
    buttons->addWidget(Btn_Yes);
    ARoot->addLayout(buttons);
    Pop_Prompt = new TUserLibNameCallout(content);
    // The call is resolved when the button is clicked, so the Confirm of the finished derived
    // dialog runs.
    connect(Btn_Yes, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TUserLibNameDialog::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    if (Pop_Prompt)
        Pop_Prompt->raise();
}

void TUserLibNameDialog::keyPressEvent(QKeyEvent *AEvent)
{
    // Reached when the focused control leaves Enter alone (the edits do; the description takes it).
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        // With the button disabled Enter is still accepted below and does nothing, so it does not
        // travel on to the base dialog.
        if (Btn_Yes && Btn_Yes->isEnabled())
            Confirm();
        AEvent->accept();
        return;
    }
    TFrm_Dialog::keyPressEvent(AEvent);
}

TFrm_AddLibDlg::TFrm_AddLibDlg(QWidget *AOwner) : TUserLibNameDialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_AddLibDlg"));
    // Callers can replace this function after construction, for example to answer without a file
    // dialog.
    OnPickThumbFile = PickPicture;
    QWidget *content = ContentArea();
    auto *root = new QVBoxLayout(content);
    root->setContentsMargins(30, 20, 30, 16);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    grid->setColumnMinimumWidth(0, 80);
    root->addLayout(grid, 1);

    Lab_Name = FieldLabel(content, "Lab_Name");
    Edt_Name = new QLineEdit(content);
    Edt_Name->setObjectName(QStringLiteral("Edt_Name"));
    LimitTextLength(Edt_Name, UserLibNameMaxLength);
    grid->addWidget(Lab_Name, 0, 0);
    grid->addWidget(Edt_Name, 0, 1);

    Lab_Description = FieldLabel(content, "Lab_Description");
    Lab_Description->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Memo_Description = new QPlainTextEdit(content);
    Memo_Description->setObjectName(QStringLiteral("Memo_Description"));
    Memo_Description->setFixedHeight(70);
    // Tab moves on to the next control instead of putting a tab character into the description.
    Memo_Description->setTabChangesFocus(true);
    grid->addWidget(Lab_Description, 1, 0);
    grid->addWidget(Memo_Description, 1, 1);

    Lab_Thumb = FieldLabel(content, "Lab_Thumb");
    Lab_Thumb->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Rect_Thumb = new QWidget(content);
    Rect_Thumb->setObjectName(QStringLiteral("Rect_Thumb"));
    Rect_Thumb->setFixedSize(80, 80);
    Rect_Thumb->setStyleSheet(QStringLiteral("#Rect_Thumb { background: #FFFFFF; border: 1px solid #999999; }"));
    auto *thumbLay = new QHBoxLayout(Rect_Thumb);
    thumbLay->setContentsMargins(4, 4, 4, 4);
    Img_Thumb = new QToolButton(Rect_Thumb);
    Img_Thumb->setObjectName(QStringLiteral("Img_Thumb"));
    Img_Thumb->setAutoRaise(true);
    Img_Thumb->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    Img_Thumb->setCursor(Qt::PointingHandCursor);
    // The frame is 80 wide and its layout keeps 4 free on each side, which leaves 80 - 8 = 72 for
    // the icon.
    Img_Thumb->setIconSize(Rect_Thumb->size() - QSize(8, 8));
    Img_Thumb->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Holds the path of a picked thumbnail file and is what ThumbFile returns. It stays empty
    // until PickThumb succeeds.
    Img_Thumb->setProperty("TagString", QString());
    thumbLay->addWidget(Img_Thumb);
    grid->addWidget(Lab_Thumb, 2, 0);
    grid->addWidget(Rect_Thumb, 2, 1, Qt::AlignLeft | Qt::AlignTop);

    AddButtonRow(root);

    SetFormSize(600, 330);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, false);
    InitStringResource();
    // Starts with the default picture. ShowThumb leaves the modified flag alone, so this does not
    // count as a change by the user.
    ShowThumb(LoadBitmapFromResourceKey(QStringLiteral("userlib_thumb")));

    connect(Edt_Name, &QLineEdit::textChanged, this, [this] { Validate(); });
    LimitTextLength(Memo_Description, DescriptionMaxLength);
    connect(Img_Thumb, &QToolButton::clicked, this, [this] { PickThumb(); });
}

void TFrm_AddLibDlg::InitStringResource()
{
    TFrm_Dialog::InitStringResource();
    if (!Lab_Name) // the base asks while it sets up, before the controls exist
        return;
    SetTitle(MessageTable[msgUserLibCreateLib]);
    Lab_Name->setText(MessageTable[msgUserLibLibName]);
    Lab_Description->setText(MessageTable[msgUserLibLibDescription]);
    Lab_Thumb->setText(MessageTable[msgUserLibLibThumb]);
    Btn_Yes->setText(MessageTable[msgUserLibLibCreate]);
    Btn_Cancel->setText(MessageTable[msgCancel]);
}

void TFrm_AddLibDlg::SetUserLib(TZorvUserLibAsset *ALib)
{
    FUserLib = ALib;
    // Without a library the dialog stays as the constructor left it, ready to create a new one.
    if (!ALib)
        return;
    const QString thumb = ALib->ThumbFile();
    if (!thumb.isEmpty() && QFileInfo(thumb).isFile()) {
        QImage img;
        // ReadPictureFile reports a failure as text, so an empty result means the picture was
        // read. In the other cases the default thumbnail stays.
        if (ReadPictureFile(thumb, img).isEmpty())
            ShowThumb(img);
    }
    // The starting texts are trimmed because GetLibName and GetLibDescription trim too. A stored
    // name with a space at its end would otherwise look changed when the user has touched nothing.
    FLibName = ALib->Info().Name.trimmed();
    FLibDescription = ALib->Info().Description.trimmed();
    Edt_Name->setText(FLibName);
    Memo_Description->setPlainText(FLibDescription);
    // Setting a text equal to the one already in the edit sends no signal, so the check is also
    // run directly.
    Validate();
}

QString TFrm_AddLibDlg::GetLibName() const
{
    return Edt_Name->text().trimmed();
}

QString TFrm_AddLibDlg::GetLibDescription() const
{
    return Memo_Description->toPlainText().trimmed();
}

QString TFrm_AddLibDlg::ThumbFile() const
{
    return Img_Thumb->property("TagString").toString();
}

void TFrm_AddLibDlg::Validate()
{
    Btn_Yes->setEnabled(IsAcceptableUserLibName(Edt_Name->text()));
    Pop_Prompt->Follow(Edt_Name);
}

void TFrm_AddLibDlg::Confirm()
{
    Validate();
    if (!Btn_Yes->isEnabled())
        return;
    Pop_Prompt->hide();
    // Pressing OK on an unchanged library is the same as cancelling: nothing is written.
    const bool changed = GetLibName() != FLibName || GetLibDescription() != FLibDescription || FIsThumbMotified;
    // For a new library the starting name is empty, so an accepted name always differs from it and
    // gives mrOk.
    done(changed ? mrOk : mrCancel);
}

void TFrm_AddLibDlg::PickThumb()
{
    // An unset function is treated like a cancelled choice.
    const QString file = OnPickThumbFile ? OnPickThumbFile(this) : QString();
    activateWindow();
    if (file.isEmpty())
        return;
    QImage img;
    // A file that cannot be the thumbnail leaves the one shown, and the box says why.
    if (const QString failure = ReadPictureFile(file, img); !failure.isEmpty()) {
        TAlert::Ok(failure);
        return;
    }
    // The picture is reduced before it is shown, so ThumbBitmap returns the reduced one while
    // ThumbFile names the file as picked.
    MakeSquareBitmap(img, ThumbMaxSide);
    ShowThumb(img);
    // Path and flag are set only after the picture has been read, so a failed pick leaves an
    // earlier successful one in force.
    Img_Thumb->setProperty("TagString", file);
    FIsThumbMotified = true;
}

// Keeps FThumb and the button's icon on the same picture; a null image clears the icon.
void TFrm_AddLibDlg::ShowThumb(const QImage &AImage)
{
    FThumb = AImage;
    Img_Thumb->setIcon(AImage.isNull() ? QIcon() : QIcon(QPixmap::fromImage(AImage)));
}

void TFrm_AddLibDlg::showEvent(QShowEvent *AEvent)
{
    TUserLibNameDialog::showEvent(AEvent);
    // The name is selected as a whole so that typing replaces it at once.
    Edt_Name->setFocus();
    Edt_Name->selectAll();
}
