/*
 * Runs the modal prompt shown before a team project is synchronised: it collects a description
 * and, when the check found conflicts, the choice of whose version wins. ExecEnterpriseSyncDlg
 * drives it by setting the state, passing in the check result unless this is a first upload,
 * showing the dialog and reading the answer back from the widgets. FSyncCheckInfo is the shared
 * state: it fills the conflict list, decides whether the preview link shows and supplies the
 * address that link opens. Accepting goes through Btn_SyncClick, which asks for a typed
 * confirmation while there are conflicts.
 */
#include "FormEnterpriseSyncDlg.h"

#include <controls/UDialogRows.h>
#include <controls/VaskControls.h>
#include <controls/VaskListBox.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

/** A thin grey separator line. */
QFrame *MakeLine(QWidget *AParent, const char *AName)
{
    auto *line = new QFrame(AParent);
    line->setObjectName(QLatin1String(AName));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:#E0E0E0;border:none;"));
    return line;
}

/** The upload picture over the header: an arrow rising out of a cloud. */
QPixmap UploadPicture()
{
    QPixmap pix(96, 72);
    // A new pixmap has undefined contents, so it is cleared before anything is painted on it.
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath cloud;
    cloud.addEllipse(QRectF(8, 30, 36, 30));
    cloud.addEllipse(QRectF(26, 12, 44, 44));
    cloud.addEllipse(QRectF(54, 28, 34, 32));
    cloud.addRect(QRectF(24, 40, 48, 20));
    p.fillPath(cloud.simplified(), QColor(0xE8, 0xF1, 0xFB));
    p.setPen(QPen(QColor(0x41, 0x8B, 0xD6), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(48, 60), QPointF(48, 28));
    // The head's middle point (48, 28) is also the end of the shaft, so the two strokes meet in
    // one tip; move them together.
    p.drawPolyline(QPolygonF({QPointF(36, 40), QPointF(48, 28), QPointF(60, 40)}));
    return pix;
}

/** Leading and trailing blanks and control characters go. */
QString TrimComments(const QString &AText)
{
    // The kept text is the half-open range [first, last). For two blanks, "fix", a blank and a
    // line break (size 7), first stops at 2 and last at 5, so mid(2, 3) gives "fix". In an
    // all-blank text first reaches last, the second loop does not run and the result is empty.
    // Blanks and line breaks inside the text stay.
    qsizetype first = 0, last = AText.size();
    const auto blank = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    while (first < last && blank(AText[first]))
        ++first;
    while (last > first && blank(AText[last - 1]))
        --last;
    return AText.mid(first, last - first);
}

} // namespace

// The four builders append to the same vertical layout, so their order is the order on screen.
// ShowConflictArea needs Rect_Bottom from BuildComments and Lay_Conflict from BuildConflicts, and
// InitStringResource needs every label and button, so both come after the builders. The dialog
// starts in its plain form, without the conflict area.
TFrm_EnterpriseSyncDlg::TFrm_EnterpriseSyncDlg(QWidget *AParent)
    : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("FormEnterpriseSyncDlg"));
    QWidget *content = ContentArea();
    auto *root = new QVBoxLayout(content);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    Lay_Background = new QWidget(content);
    Lay_Background->setObjectName(QStringLiteral("Lay_Background"));
    root->addWidget(Lay_Background);
    auto *back = new QVBoxLayout(Lay_Background);
    back->setContentsMargins(30, 16, 30, 16);
    back->setSpacing(10);

    BuildHeader(back);
    BuildComments(back);
    BuildConflicts(back);
    BuildButtons(back);

    SetFormSize(600, PlainHeight);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, true);
    ShowConflictArea(false);
    InitStringResource();
    Memo_Comments->setFocus();
}

/** The header: the picture, what to do and which project, and the line under them. */
void TFrm_EnterpriseSyncDlg::BuildHeader(QVBoxLayout *ABack)
{
    Lay_Top = new QWidget(Lay_Background);
    Lay_Top->setObjectName(QStringLiteral("Lay_Top"));
    auto *top = new QVBoxLayout(Lay_Top);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(6);
    Img_Upload = new QLabel(Lay_Top);
    Img_Upload->setObjectName(QStringLiteral("Img_Upload"));
    Img_Upload->setPixmap(UploadPicture());
    Img_Upload->setAlignment(Qt::AlignCenter);
    Txt_Sync = new QLabel(Lay_Top);
    Txt_Sync->setObjectName(QStringLiteral("Txt_Sync"));
    Txt_Sync->setAlignment(Qt::AlignCenter);
    Txt_Sync->setStyleSheet(QStringLiteral("font-size:15px;color:#333333;"));
    Txt_Project = new QLabel(Lay_Top);
    Txt_Project->setObjectName(QStringLiteral("Txt_Project"));
    Txt_Project->setAlignment(Qt::AlignCenter);
    // The project name is free text; as plain text, any markup in it is shown literally instead of
    // being rendered.
    Txt_Project->setTextFormat(Qt::PlainText);
    Txt_Project->setStyleSheet(QStringLiteral("color:#666666;"));
    top->addWidget(Img_Upload);
    top->addWidget(Txt_Sync);
    top->addWidget(Txt_Project);
    ABack->addWidget(Lay_Top);
    Rect_Top = MakeLine(Lay_Background, "Rect_Top");
    ABack->addWidget(Rect_Top);
}

/** The description with its placeholder laid over the memo, and the line under it. */
void TFrm_EnterpriseSyncDlg::BuildComments(QVBoxLayout *ABack)
{
    Lay_Comments = new QWidget(Lay_Background);
    Lay_Comments->setObjectName(QStringLiteral("Lay_Comments"));
    auto *comments = new QVBoxLayout(Lay_Comments);
    comments->setContentsMargins(0, 0, 0, 0);
    Memo_Comments = new QPlainTextEdit(Lay_Comments);
    Memo_Comments->setObjectName(QStringLiteral("Memo_Comments"));
    Memo_Comments->setFixedHeight(110);
    // Tab moves on to the next control instead of putting a tab character into the description.
    Memo_Comments->setTabChangesFocus(true);
    comments->addWidget(Memo_Comments);
    // As a child of the viewport the placeholder lies over the text area itself. It takes no part
    // in a layout, hence the fixed position here and the adjustSize call whenever its text is set.
    Txt_Comments = new QLabel(Memo_Comments->viewport());
    Txt_Comments->setObjectName(QStringLiteral("Txt_Comments"));
    Txt_Comments->setStyleSheet(QStringLiteral("color:silver;"));
    Txt_Comments->move(6, 4);
    // Clicks pass through the placeholder to the memo, so clicking on the hint still places the
    // cursor.
    Txt_Comments->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(Memo_Comments, &QPlainTextEdit::textChanged, this, [this] { Memo_CommentsChangeTracking(); });
    ABack->addWidget(Lay_Comments);

    Rect_Bottom = MakeLine(Lay_Background, "Rect_Bottom");
    ABack->addWidget(Rect_Bottom);
}

/** The conflicts, the question and the two choices. */
void TFrm_EnterpriseSyncDlg::BuildConflicts(QVBoxLayout *ABack)
{
    Lay_Conflict = new QWidget(Lay_Background);
    Lay_Conflict->setObjectName(QStringLiteral("Lay_Conflict"));
    auto *conflict = new QVBoxLayout(Lay_Conflict);
    conflict->setContentsMargins(0, 0, 0, 0);
    conflict->setSpacing(6);
    QHBoxLayout *preview = nullptr;
    Lay_Preview = DialogRows::Named(DialogRows::Line(Lay_Conflict, preview), "Lay_Preview");
    Txt_Conflict = new QLabel(Lay_Preview);
    Txt_Conflict->setObjectName(QStringLiteral("Txt_Conflict"));
    Lab_Preview = new TVasklabel(Lay_Preview);
    Lab_Preview->setObjectName(QStringLiteral("Lab_Preview"));
    Lab_Preview->SetIsUnderLine(true);
    Lab_Preview->setStyleSheet(QStringLiteral("color:#D73300;"));
    Lab_Preview->setCursor(Qt::PointingHandCursor);
    // Stays hidden until SetSyncCheckInfo receives a share address.
    Lab_Preview->hide();
    connect(Lab_Preview, &TVasklabel::clicked, this, [this] { Lab_PreviewClick(); });
    DialogRows::Fill(preview, {Txt_Conflict, nullptr, Lab_Preview});
    conflict->addWidget(Lay_Preview);
    Lst_Conflict = new TVaskListBox(Lay_Conflict);
    Lst_Conflict->setObjectName(QStringLiteral("Lst_Conflict"));
    Lst_Conflict->setSelectionMode(QAbstractItemView::NoSelection);
    Lst_Conflict->setWordWrap(true);
    Lst_Conflict->setStyleSheet(QStringLiteral("QListWidget{border:1px solid #E0E0E0;}"
                                               "QListWidget::item{padding:4px;color:#D73300;}"));
    conflict->addWidget(Lst_Conflict, 1);
    QHBoxLayout *bottom = nullptr;
    Lay_Bottom = DialogRows::Named(DialogRows::Line(Lay_Conflict, bottom), "Lay_Bottom");
    Txt_SolveConflict = new QLabel(Lay_Bottom);
    Txt_SolveConflict->setObjectName(QStringLiteral("Txt_SolveConflict"));
    Radio_Mine = new TVaskRadioButton(Lay_Bottom);
    Radio_Mine->setObjectName(QStringLiteral("Radio_Mine"));
    Radio_Mine->SetGroupName(QStringLiteral("Conflict"));
    Radio_Theris = new TVaskRadioButton(Lay_Bottom);
    Radio_Theris->setObjectName(QStringLiteral("Radio_Theris"));
    Radio_Theris->SetGroupName(QStringLiteral("Conflict"));
    // One choice is ticked from the start, so IsUseMine has a definite answer even if the user
    // never touches the radio buttons or never sees them.
    Radio_Mine->SetIsChecked(true);
    bottom->addWidget(Txt_SolveConflict);
    bottom->addStretch(1);
    bottom->addWidget(Radio_Mine);
    bottom->addSpacing(16);
    bottom->addWidget(Radio_Theris);
    conflict->addWidget(Lay_Bottom);
    ABack->addWidget(Lay_Conflict, 1);
    // With Lay_Conflict hidden, this spacer takes the spare height; with it visible, the stretch
    // factor of 1 gives that height to the conflict area.
    ABack->addStretch(0);
}

/** Cancel and Sync, side by side in the middle. */
void TFrm_EnterpriseSyncDlg::BuildButtons(QVBoxLayout *ABack)
{
    QHBoxLayout *buttons = nullptr;
    Lay_Button = DialogRows::Named(DialogRows::Line(Lay_Background, buttons, {QMargins(0, 6, 0, 0)}), "Lay_Button");
    Btn_Cancel = new QPushButton(Lay_Button);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    // Push buttons in a Qt dialog are auto-default, so Enter could trigger one; with this off on
    // both buttons, Enter does not start or cancel the sync that way.
    Btn_Cancel->setAutoDefault(false);
    Btn_Cancel->setFixedSize(100, 32);
    Btn_Sync = new QPushButton(Lay_Button);
    Btn_Sync->setObjectName(QStringLiteral("Btn_Sync"));
    Btn_Sync->setAutoDefault(false);
    Btn_Sync->setFixedSize(100, 32);
    Btn_Sync->setStyleSheet(QStringLiteral("QPushButton{background:#E8483B;color:white;border:none;border-radius:3px;}"
                                           "QPushButton:hover{background:#D73300;}"));
    buttons->addStretch(1);
    buttons->addWidget(Btn_Cancel);
    buttons->addSpacing(12);
    buttons->addWidget(Btn_Sync);
    buttons->addStretch(1);
    ABack->addWidget(Lay_Button);
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Btn_Sync, &QPushButton::clicked, this, [this] { Btn_SyncClick(); });
}

void TFrm_EnterpriseSyncDlg::InitStringResource()
{
    // Btn_Sync is the last widget the builders create, so once it is set all the others used below
    // exist too. A call before that point does nothing.
    if (!Btn_Sync)
        return;
    SetTitle(MessageTable[msgEnterpriseSyncTitle]);
    Txt_Sync->setText(MessageTable[msgEnterpriseSyncClickSyncToContinue]);
    Txt_Conflict->setText(MessageTable[msgEnterpriseSyncPagesHavaConflictHint]);
    Txt_SolveConflict->setText(MessageTable[msgEnterpriseSyncHowToSolveConflictHint]);
    Radio_Mine->setText(MessageTable[msgEnterpriseSyncConflictUseMine]);
    Radio_Theris->setText(MessageTable[msgEnterpriseSyncConflictUseTheirs]);
    Txt_Comments->setText(MessageTable[msgEnterpriseSyncInputComments]);
    Txt_Comments->adjustSize();
    Btn_Sync->setText(MessageTable[msgEnterpriseSync]);
    Btn_Cancel->setText(MessageTable[msgCancel]);
    Lab_Preview->setText(MessageTable[msgEnterpriseSyncViewLastestVersion]);
    // Formats the project line again from the stored name, so its wording follows the current
    // message table as well.
    SetProjectName(FProjectName);
}

int TFrm_EnterpriseSyncDlg::ClientHeight() const
{
    const QMargins m = BoxMargins();
    return height() - m.top() - m.bottom();
}

void TFrm_EnterpriseSyncDlg::ShowConflictArea(bool AVisible)
{
    // The conflict area, the line above it and the form height change together; toggling only one
    // would leave a gap or squeeze the contents.
    Lay_Conflict->setVisible(AVisible);
    Rect_Bottom->setVisible(AVisible);
    SetFormHeight(AVisible ? ConflictHeight : PlainHeight);
}

// ssCheck leaves the layout as it is. The switch has no default label: each known state returns,
// and any other value falls through to the error below.
void TFrm_EnterpriseSyncDlg::SetSyncState(TEnterpriseSyncState AState)
{
    FSyncState = AState;
    switch (AState) {
    case ssPush:
        ShowConflictArea(false);
        return;
    case ssCheck:
        return;
    case ssSync:
        ShowConflictArea(true);
        return;
    }
    RaiseError(QStringLiteral("FormEnterpriseSyncDlg state missed"));
}

// Overrides the layout that SetSyncState chose, so it has to be called after it: ssSync opens the
// conflict area, and a check without conflicts closes it again here. Without conflicts the list is
// not refilled.
void TFrm_EnterpriseSyncDlg::SetSyncCheckInfo(const TSyncCheckInfo &AInfo)
{
    FSyncCheckInfo = AInfo;
    const bool conflict = HasConflict();
    ShowConflictArea(conflict);
    if (conflict)
        FillConflictList();
    // The link sits inside Lay_Conflict, so it is seen only when there is both an address and a
    // visible conflict area.
    Lab_Preview->setVisible(!FSyncCheckInfo.ShareURL.isEmpty());
}

// Two page messages and one master message give three rows: the page ones at 0 and 1, the master
// one at 2.
void TFrm_EnterpriseSyncDlg::FillConflictList()
{
    // Page conflicts first, then master conflicts, each in the order the check gave.
    QList<QListWidgetItem *> rows;
    for (const QStringList *texts : {&FSyncCheckInfo.PageConflictInfo.ServerMessage,
                                     &FSyncCheckInfo.MasterConflictInfo.ServerMessage})
        for (const QString &text : *texts) {
            auto *row = new QListWidgetItem(text);
            row->setData(Qt::UserRole, text);
            row->setToolTip(text);
            rows << row;
        }
    Lst_Conflict->ReplaceItems(rows);
}

void TFrm_EnterpriseSyncDlg::SetProjectName(const QString &AName)
{
    FProjectName = AName;
    Txt_Project->setText(FormatMsg(msgEnterpriseSyncCurrentProject, {AName}));
}

// Trims only the returned copy; the memo keeps what the user typed.
QString TFrm_EnterpriseSyncDlg::GetSyncComments() const
{
    return TrimComments(Memo_Comments->toPlainText());
}

bool TFrm_EnterpriseSyncDlg::IsUseMine() const
{
    return Radio_Mine->IsChecked();
}

void TFrm_EnterpriseSyncDlg::Memo_CommentsChangeTracking()
{
    // The memo keeps at most MaxCommentLength characters, as typed or pasted.
    const QString text = Memo_Comments->toPlainText();
    if (text.size() > MaxCommentLength) {
        // setPlainText would emit textChanged and enter this handler again, so the memo's signals
        // are blocked until the end of this block.
        QSignalBlocker block(Memo_Comments);
        Memo_Comments->setPlainText(text.left(MaxCommentLength));
        // Replacing the text puts the cursor at the start; it goes back to the end so that typing
        // continues there.
        Memo_Comments->moveCursor(QTextCursor::End);
    }
    // Tests the trimmed text, so a memo holding only blanks or line breaks still shows the
    // placeholder.
    Txt_Comments->setVisible(GetSyncComments().isEmpty());
}

// Without conflicts the dialog is accepted at once. With them, the user must type the word for the
// ticked choice, "mine" or "theirs"; these words are fixed and do not come from the message table.
// Case is ignored, so "Mine" passes for "mine", while "theirs" does not. A cancelled prompt or a
// wrong word leaves the dialog open with its contents intact.
void TFrm_EnterpriseSyncDlg::Btn_SyncClick()
{
    if (!HasConflict())
        return done(mrOk);
    const bool mine = IsUseMine();
    const QString word = mine ? QStringLiteral("mine") : QStringLiteral("theirs");
    const QString typed = TAlert::InputTextToMatch(
        QString(), MessageTable[mine ? msgEnterpriseSyncConflictMineHint : msgEnterpriseSyncConflictTheirHint], word,
        MessageTable[msgPrompt]);
    if (TAlert::LastResult() == arOk && typed.toLower() == word)
        done(mrOk);
}

void TFrm_EnterpriseSyncDlg::Lab_PreviewClick()
{
    // Repeats the test behind the link's visibility, so an empty address never reaches OpenURL.
    if (!FSyncCheckInfo.ShareURL.isEmpty())
        OpenURL(FSyncCheckInfo.ShareURL);
}

TTeamSyncDialogAnswer ExecEnterpriseSyncDlg(QWidget *AParent, TEnterpriseSyncState AState,
                                            const TSyncCheckInfo &ACheck, const QString &ATitle)
{
    TFrm_EnterpriseSyncDlg dialog(AParent);
    dialog.SetSyncState(AState);
    // A first upload has nothing to resolve: whatever a check said, only the description.
    if (AState != ssPush)
        dialog.SetSyncCheckInfo(ACheck);
    dialog.SetProjectName(ATitle);
    TTeamSyncDialogAnswer answer;
    answer.Accepted = dialog.exec() == mrOk;
    // Description and UseMine are filled in after a cancel too, so a caller has to look at
    // Accepted first. UseMine is likewise set when no conflict was shown, and then just reflects
    // the preset radio button.
    answer.Description = dialog.GetSyncComments();
    answer.UseMine = dialog.IsUseMine();
    return answer;
}
