/*
 * Builds the message, link, text-entry, prompt-again and choice boxes and runs them with exec()
 * behind the alert interface. A display method creates its box, fills in texts and buttons, runs
 * it and, where there is an answer, hands it back as a TAlertResult, a string or an index.
 * Message, link and choice boxes live on the stack; input and prompt-again boxes sit in one static
 * slot per type and are read before they are freed. ShowAlert shares a file-wide close result with
 * CloseResult(). Setter order matters: the input box needs its line mode before its text.
 */
#include "UAlert.h"

#include "UEntryLimits.h"
#include "USysUtilsUi.h"
#include "VaskControls.h"

#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation_ui/ZvWidgetAlertDisplay.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Holds the current ShowAlert call's substitute for mrCancel and goes back to 0 when its box has
// ended. 0 means no substitute, so CloseResult() can be static and needs no display object.
int GCloseResult = 0;

// Falls back to the msgPrompt text for an empty title. Show() does not go through here, so its
// title is used exactly as given, even when empty.
QString OrPrompt(const QString &title)
{
    return title.isEmpty() ? MessageTable[msgPrompt] : title;
}

/** The small help picture of the prompt-again box: a ring with a question mark. */
QPixmap HelpIcon()
{
    QPixmap pm(16, 16);
    // A new QPixmap has undefined content, so it has to be cleared before anything is drawn on it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xEB, 0x68, 0x40), 1.4));
    // The ring is inset by 1 to leave room for the pen: half of 1.4 lies outside the ellipse, so
    // the stroke spans 0.3 to 15.7 and is not clipped by the 16 pixel picture.
    p.drawEllipse(QRectF(1, 1, 14, 14));
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
    return pm;
}

/** Input and prompt-again boxes are one at a time: a new call frees a leftover one. */
template <typename T>
std::unique_ptr<T> &Alive()
{
    // Being a static inside a template, this is a separate slot for each T, so an input box and a
    // prompt-again box never replace one another. The callers reset it once they have read the
    // answers.
    static std::unique_ptr<T> box;
    return box;
}

} // namespace

// ---- TFrm_ConfirmDlg -----------------------------------------------------------

TFrm_ConfirmDlg::TFrm_ConfirmDlg(QWidget *parent) : TFrm_Dialog(parent)
{
    auto *lay = new QVBoxLayout(ContentArea());
    lay->setContentsMargins(50, 20, 50, 0);
    Label1 = new QLabel(ContentArea());
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text is forced because a QLabel otherwise guesses the format, and a message containing
    // tags would be rendered instead of shown as written.
    Label1->setTextFormat(Qt::PlainText);
    lay->addWidget(Label1, 1);
    resize(500, 200);
    // These are placeholder texts. ShowAlert calls ConfigDlg again with the real ones before the
    // box is shown, so ConfigDlg has to stay repeatable on the same dialog.
    ConfigDlg(TDialogButtonTypes{BtYes, BtNo, BtCancel}, QStringLiteral("Information Text"),
              QStringLiteral("Confirm"));
}

void TFrm_ConfirmDlg::InitStringResource()
{
    setWindowTitle(MessageTable[msgConfirm]);
}

void TFrm_ConfirmDlg::ConfigDlg(TDialogButtonTypes AType, const QString &AText, const QString &ATitle)
{
    DoCreateInitia(AType, TDialogShortKeyTypes{StReturn, StEscape}, false);
    Label1->setText(AText);
    setWindowTitle(ATitle);
    SetTitle(ATitle);
}

// ---- TFrmAlert -----------------------------------------------------------------

TFrmAlert::TFrmAlert(QWidget *parent) : TFrm_Dialog(parent)
{
    auto *lay = new QVBoxLayout(ContentArea());
    lay->setContentsMargins(50, 20, 50, 0);
    lay->setSpacing(8);
    Lab_Content = new QLabel(ContentArea());
    Lab_Content->setWordWrap(true);
    Lab_Content->setTextFormat(Qt::PlainText);
    Layout2 = new QWidget(ContentArea());
    auto *row = new QHBoxLayout(Layout2);
    row->setContentsMargins(0, 0, 0, 0);
    Text_Link = new TVasklabel(Layout2);
    Text_Link->setTextFormat(Qt::PlainText);
    Text_Link->SetIsLink(true);
    Text_Link->SetIsUnderLineAlways(true);
    row->addWidget(Text_Link);
    row->addStretch(1);
    lay->addWidget(Lab_Content);
    lay->addWidget(Layout2);
    lay->addStretch(1);
    // The handler reads FLinkURL at the moment of the click, so it can be connected here although
    // ConfigDlg sets the address later.
    connect(Text_Link, &TVasklabel::clicked, this, [this] { OpenURL(FLinkURL); });
    resize(500, 200);
}

void TFrmAlert::ConfigDlg(TDialogButtonTypes AType, const QString &AText, const QString &ATitle,
                          const QString &ALinkText, const QString &ALinkURL)
{
    SetTitle(ATitle);
    Lab_Content->setText(AText);
    // An empty link text hides the whole row, leaving just the message; the address is stored all
    // the same.
    Layout2->setVisible(!ALinkText.isEmpty());
    Text_Link->setText(ALinkText);
    Text_Link->SetFontNormalColor(0xFFD73300u);
    FLinkURL = ALinkURL;
    DoCreateInitia(AType, TDialogShortKeyTypes{StReturn, StEscape}, false);
    SetTitle(ATitle);
}

// ---- TFrm_Input ----------------------------------------------------------------

TFrm_Input::TFrm_Input(QWidget *parent) : TFrm_Dialog(parent)
{
    auto *lay = new QVBoxLayout(ContentArea());
    lay->setContentsMargins(20, 10, 20, 0);
    lay->setSpacing(8);
    Text1 = new QLabel(ContentArea());
    Text1->setTextFormat(Qt::PlainText);
    Text1->hide();
    Edit = new QLineEdit(ContentArea());
    Memo = new QPlainTextEdit(ContentArea());
    QFont f = Edit->font();
    f.setPixelSize(14);
    Edit->setFont(f);
    Memo->setFont(f);
    Edit->setFixedHeight(30);
    // Both fields start hidden, and SetIsMultiLine shows the one in use. A caller that leaves out
    // that call gets a box with no entry field.
    Edit->hide();
    Memo->hide();
    Memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // textChanged also fires for a text set by code, so SetText on the single line runs the check
    // as well. While no expected word is set, the check does nothing.
    connect(Edit, &QLineEdit::textChanged, this, [this] { EditChangeTracking(); });
    lay->addWidget(Text1);
    lay->addWidget(Edit);
    lay->addWidget(Memo, 1);
    lay->addStretch(0);
    resize(580, 410);
    DoCreateInitia(TDialogButtonTypes{BtOk, BtCancel}, TDialogShortKeyTypes{StReturn, StEscape}, false);
}

void TFrm_Input::InitStringResource()
{
    setWindowTitle(MessageTable[msgText]);
}

// Chooses which of the two fields the box works with. Text() and SetText() follow this flag, so it
// has to be set before the text: a text set earlier goes to the other field and is not carried
// over.
void TFrm_Input::SetIsMultiLine(bool Value)
{
    FIsMultiLine = Value;
    // Just the single-line box changes its height here; a caller wanting another height has to set
    // it after this call.
    if (!Value)
        SetFormHeight(240);
    Memo->setVisible(Value);
    Edit->setVisible(!Value);
    // Index 3 is the trailing stretch, after Text1, Edit and Memo. For a single line it takes the
    // spare height and keeps the field at the top; for several lines it gets 0, so the memo with
    // its stretch of 1 fills the box. Adding a widget before it would shift this index.
    if (auto *lay = static_cast<QVBoxLayout *>(ContentArea()->layout()))
        lay->setStretch(3, Value ? 0 : 1);
    (Value ? static_cast<QWidget *>(Memo) : Edit)->setFocus();
}

QString TFrm_Input::Text() const
{
    return FIsMultiLine ? Memo->toPlainText() : Edit->text();
}

void TFrm_Input::SetText(const QString &Value)
{
    if (FIsMultiLine)
        Memo->setPlainText(Value);
    else
        Edit->setText(Value);
}

// Limits both fields, so the call does not depend on whether SetIsMultiLine has run yet.
void TFrm_Input::SetMaxLength(int AMaxLength)
{
    LimitTextLength(Edit, AMaxLength);
    LimitTextLength(Memo, AMaxLength);
}

QString TFrm_Input::LabelText() const
{
    return Text1->text();
}

void TFrm_Input::SetLabelText(const QString &Value)
{
    Text1->setText(Value);
    Text1->show();
    // The height is 20 pixels for the first line and 20 more for each carriage return: a text with
    // two of them gets 20 * 2 + 20 = 60. Line feeds are not counted.
    Text1->setFixedHeight(20 * int(Value.count(QLatin1Char('\r'))) + 20);
}

// Lets OK be pressed only while the single line equals the expected word, ignoring case: with
// "delete" expected, "DELETE" enables it and "delet" disables it again. An empty expected word
// leaves the button alone, which keeps OK usable in a plain input box.
void TFrm_Input::EditChangeTracking()
{
    // No trimming: " delete" must not confirm a delete.
    if (!FResultText.isEmpty())
        ButtonOK()->setEnabled(Edit->text().toLower() == FResultText.toLower());
}

// ---- TFrm_PromptAgain ----------------------------------------------------------

TFrm_PromptAgain::TFrm_PromptAgain(QWidget *parent) : TFrm_Dialog(parent)
{
    auto *lay = new QVBoxLayout(ContentArea());
    lay->setContentsMargins(36, 20, 50, 6);
    Text1 = new QLabel(ContentArea());
    Text1->setWordWrap(true);
    Text1->setTextFormat(Qt::PlainText);
    Text1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Lay_Help = new QWidget(ContentArea());
    auto *row = new QHBoxLayout(Lay_Help);
    row->setContentsMargins(0, 0, 0, 0);
    auto *icon = new QLabel(Lay_Help);
    icon->setPixmap(HelpIcon());
    icon->setFixedSize(16, 16);
    Lab_Help = new TVasklabel(Lay_Help);
    Lab_Help->setTextFormat(Qt::PlainText);
    Lab_Help->SetIsLink(true);
    Lab_Help->SetIsUnderLineAlways(true);
    Lab_Help->SetFontNormalColor(0xFFEB6840u);
    row->addWidget(icon);
    row->addWidget(Lab_Help);
    row->addStretch(1);
    Lay_Help->hide();
    lay->addWidget(Text1, 1);
    lay->addWidget(Lay_Help);
    connect(Lab_Help, &TVasklabel::clicked, this, [this] { OpenURL(FHelpUrl); });
    resize(520, 220);
}

void TFrm_PromptAgain::InitStringResource()
{
    setWindowTitle(MessageTable[msgPrompt]);
}

void TFrm_PromptAgain::ConfigDlg(TDialogButtonTypes AType)
{
    DoCreateInitia(AType, TDialogShortKeyTypes{StReturn, StEscape}, false);
    // The check box is a child of the bottom bar and is placed by that bar's height, so it is made
    // after the buttons are set up. The resize handler centres it again when the size changes.
    CreateCheckBox();
    SetFormWidth(520);
    SetFormHeight(220);
}

void TFrm_PromptAgain::CreateCheckBox()
{
    // Removes the box of an earlier ConfigDlg call, so that repeated calls do not stack check
    // boxes in the bar; on the first call the pointer is null and delete does nothing.
    delete FCheckBox;
    FCheckBox = new TVaskCheckBox(BottomBar());
    FCheckBox->SetText(MessageTable[msgDontPromptAgain]);
    FCheckBox->SetIsAutoSize(true);
    FCheckBox->setChecked(false);
    // Connected after the initial setChecked, so setting up the box leaves IsPromptAgain as the
    // caller set it. From then on a tick gives false and removing the tick gives true.
    connect(FCheckBox, &QCheckBox::toggled, this, [this](bool ticked) { IsPromptAgain = !ticked; });
    FCheckBox->move(0, (BottomBar()->height() - FCheckBox->height()) / 2);
    FCheckBox->show();
}

void TFrm_PromptAgain::resizeEvent(QResizeEvent *e)
{
    TFrm_Dialog::resizeEvent(e);
    // A resize can arrive before ConfigDlg has made the check box. Afterwards it is kept at the
    // left edge and centred in height: a 20 pixel box in a 50 pixel bar sits at 15.
    if (FCheckBox)
        FCheckBox->move(0, (BottomBar()->height() - FCheckBox->height()) / 2);
}

void TFrm_PromptAgain::SetHelpText(const QString &Value)
{
    FHelpText = Value;
    Lab_Help->setText(Value);
    // Without a help text the icon and the link disappear together, even if an address is set.
    Lay_Help->setVisible(!Value.isEmpty());
}

// ---- TFrm_ChoiceDlg ------------------------------------------------------------

TFrm_ChoiceDlg::TFrm_ChoiceDlg(QWidget *parent) : TFrm_Dialog(parent)
{
    setObjectName(QStringLiteral("TFrm_ChoiceDlg"));
    auto *lay = new QVBoxLayout(ContentArea());
    lay->setContentsMargins(40, 20, 40, 16);
    lay->setSpacing(16);
    Label1 = new QLabel(ContentArea());
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setTextFormat(Qt::PlainText);
    Lay_Choices = new QWidget(ContentArea());
    Lay_Choices->setObjectName(QStringLiteral("Lay_Choices"));
    auto *row = new QHBoxLayout(Lay_Choices);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // This stretch and the one ConfigDlg adds after the last button keep the row of buttons
    // centred.
    row->addStretch(1);
    lay->addWidget(Label1, 1);
    lay->addWidget(Lay_Choices);
}

// Meant to be called once per dialog: it appends to the row and to Buttons without clearing them,
// so a second call would add another set with the same object names.
void TFrm_ChoiceDlg::ConfigDlg(const QString &AText, const QString &ATitle, const QStringList &AButtons)
{
    Label1->setText(AText);
    auto *row = static_cast<QHBoxLayout *>(Lay_Choices->layout());
    for (int i = 0; i < AButtons.size(); ++i) {
        auto *b = new QPushButton(AButtons[i], Lay_Choices);
        b->setObjectName(QStringLiteral("Btn_Choice%1").arg(i));
        // Every answer here replaces or drops something: Return presses none of them.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumHeight(30);
        // The index is captured by value, since the loop variable is gone by the time of a click.
        // FChosen is set before done() ends the box, so Chosen() is ready when exec() returns; any
        // other way out leaves it at -1.
        connect(b, &QPushButton::clicked, this, [this, i] {
            FChosen = i;
            done(mrOk);
        });
        row->addWidget(b);
        Buttons << b;
    }
    row->addStretch(1);
    // The empty set asks for no standard buttons, as the answers are the ones made above, and
    // Escape is the one shortcut requested.
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, true);
    // As wide as the buttons need, and never narrower than a message box.
    const int width = qMax(520, Lay_Choices->sizeHint().width() + 80);
    // The 80 is the layout's left and right margin of 40 each. A button row 600 wide gives a box
    // of 680 and a label of 600; a row of 300 gives 380, which is raised to 520, with a label of
    // 440. The height is then measured for that same label width, so the wrapped text fits, with
    // 130 added for the rest and 200 as the minimum.
    Label1->setMinimumWidth(width - 80);
    SetFormSize(width, qMax(200, Label1->heightForWidth(width - 80) + 130));
    setWindowTitle(ATitle);
    SetTitle(ATitle);
}

// ---- TControlsAlertDisplay -----------------------------------------------------

int TControlsAlertDisplay::CloseResult()
{
    return GCloseResult;
}

// Common path of the plain message boxes. A width or height of 0 keeps the dialog's own size on
// that side, so 600 and 0 change the width alone. ACloseResult is what the caller gets in place of
// mrCancel.
TAlertResult TControlsAlertDisplay::ShowAlert(TDialogButtonTypes AType, const QString &AText, const QString &ATitle,
                                              int AWidth, int AHeight, int ACloseResult)
{
    GCloseResult = ACloseResult;
    // Over the program's window even when none of its windows is active: a box without one
    // would stand alone, wherever the window system puts it.
    TFrm_ConfirmDlg dlg(MessageOwnerForm());
    if (AWidth != 0)
        dlg.resize(AWidth, dlg.height());
    if (AHeight != 0)
        dlg.resize(dlg.width(), AHeight);
    dlg.ConfigDlg(AType, AText, ATitle);
    int result = dlg.exec();
    // Closing a box that has no Cancel button must still give an answer its caller knows: YesNo
    // passes mrNo, so mrCancel comes back as mrNo, and Ok passes mrOk. Show passes 0, so there
    // mrCancel is returned unchanged.
    if (result == mrCancel && GCloseResult != 0)
        result = GCloseResult;
    GCloseResult = 0;
    return TAlertResult(result);
}

TAlertResult TControlsAlertDisplay::Ok(const QString &AText, const QString &ATitle, int AWidth, int AHeight)
{
    return ShowAlert(TDialogButtonTypes{BtOk}, AText, OrPrompt(ATitle), AWidth, AHeight, mrOk);
}

TAlertResult TControlsAlertDisplay::OkCanel(const QString &AText, const QString &ATitle)
{
    return ShowAlert(TDialogButtonTypes{BtOk, BtCancel}, AText, OrPrompt(ATitle), 0, 0, mrCancel);
}

TAlertResult TControlsAlertDisplay::YesNo(const QString &AText, const QString &ATitle, int AWidth, int AHeight)
{
    return ShowAlert(TDialogButtonTypes{BtYes, BtNo}, AText, OrPrompt(ATitle), AWidth, AHeight, mrNo);
}

TAlertResult TControlsAlertDisplay::YesNoCanel(const QString &AText, const QString &ATitle)
{
    return ShowAlert(TDialogButtonTypes{BtYes, BtNo, BtCancel}, AText, OrPrompt(ATitle), 0, 0, mrCancel);
}

// The caller picks the buttons freely here, so no substitute is assumed and the result may be
// mrCancel even if Cancel was not among them.
TAlertResult TControlsAlertDisplay::Show(TDialogButtonTypes AButtons, const QString &AText, const QString &ATitle)
{
    return ShowAlert(AButtons, AText, ATitle, 0, 0, 0);
}

// Returns the position in AButtons of the button pressed, or -1 when the box ended without one.
// The result of exec() is not needed, because Chosen() tells both cases apart.
int TControlsAlertDisplay::Choose(const QString &AText, const QString &ATitle, const QStringList &AButtons)
{
    TFrm_ChoiceDlg dlg(MessageOwnerForm());
    dlg.ConfigDlg(AText, OrPrompt(ATitle), AButtons);
    dlg.exec();
    return dlg.Chosen();
}

void TControlsAlertDisplay::ShowLanguageStringError(const QString &ACaption, const QString &AHeading,
                                                    const QString &AText)
{
    // The language table itself is broken here: the window takes no texts from it.
    TFrmLanguageStringError dlg;
    dlg.SetTexts(ACaption, AHeading, AText);
    dlg.exec();
}

void TControlsAlertDisplay::OkWithLink(const QString &AText, const QString &ALinkText, const QString &ALinkURL,
                                       const QString &ATitle)
{
    TFrmAlert dlg(MessageOwnerForm());
    dlg.ConfigDlg(TDialogButtonTypes{BtOk}, AText, OrPrompt(ATitle), ALinkText, ALinkURL);
    dlg.exec();
}

QString TControlsAlertDisplay::InputText(bool AIsMultiLine, const QString &AText, const QString &ALabelText,
                                         const QString &ACaption, int AMaxLength, TAlertResult &AResult)
{
    auto &box = Alive<TFrm_Input>();
    box = std::make_unique<TFrm_Input>(MessageOwnerForm());
    // A limit of 0 or less means the default one. It is set before the text, so the fields are
    // already limited when the starting text goes in.
    box->SetMaxLength(AMaxLength > 0 ? AMaxLength : TAlert::InputMaxLength);
    box->SetTitle(MessageTable[msgPleaseInput]);
    // Has to come before SetText, which writes to the field this call selects.
    box->SetIsMultiLine(AIsMultiLine);
    box->SetText(AText);
    if (!ALabelText.isEmpty()) {
        box->SetLabelText(ALabelText);
        box->resize(box->width(), 300);
    }
    if (!ACaption.isEmpty())
        box->SetTitle(ACaption);
    // The box stays alive in its slot after exec(), so the text can still be read; it is copied
    // out before reset() destroys the fields.
    AResult = TAlertResult(box->exec());
    // The text whatever ended the box: callers check the result.
    const QString text = box->Text();
    box.reset();
    return text;
}

QString TControlsAlertDisplay::InputTextToMatch(const QString &AText, const QString &ALabelText,
                                                const QString &AResultText, const QString &ACaption,
                                                TAlertResult &AResult)
{
    auto &box = Alive<TFrm_Input>();
    box = std::make_unique<TFrm_Input>(MessageOwnerForm());
    box->SetMaxLength(TAlert::InputMaxLength);
    box->SetIsMultiLine(false);
    box->SetText(AText);
    box->SetLabelText(ALabelText);
    // Set after SetIsMultiLine(false), which would otherwise put the height back to 240.
    box->SetFormHeight(230);
    box->SetResultText(AResultText);
    // The starting text went in before the expected word was known, so nothing has been compared
    // yet. OK starts disabled, and the next change of the text decides.
    box->ButtonOK()->setEnabled(false);
    box->SetTitle(ACaption.isEmpty() ? MessageTable[msgPrompt] : ACaption);
    AResult = TAlertResult(box->exec());
    // Unlike InputText, this returns the text just for arOk; any other ending gives an empty
    // string.
    const QString text = AResult == arOk ? box->Text() : QString();
    box.reset();
    return text;
}

TAlertResult TControlsAlertDisplay::PromptAgain(TDialogButtonTypes AButtons, const QString &AText,
                                                bool &APromptAgain, const QString &AHelpText,
                                                const QString &AHelpURL, const QString &ATitle)
{
    auto &box = Alive<TFrm_PromptAgain>();
    box = std::make_unique<TFrm_PromptAgain>(MessageOwnerForm());
    box->Text1->setText(AText);
    box->SetHelpText(AHelpText);
    box->SetHelpUrl(AHelpURL);
    // Set before ConfigDlg, which creates the check box unticked and does not change the flag. If
    // the user never touches the box, the caller gets its own value back.
    box->IsPromptAgain = APromptAgain;
    box->ConfigDlg(AButtons);
    box->SetTitle(OrPrompt(ATitle));
    const TAlertResult result = TAlertResult(box->exec());
    // Written back whatever button ended the box, so a tick counts even when the answer was
    // Cancel; a caller that wants otherwise has to look at the result first.
    APromptAgain = box->IsPromptAgain;
    box.reset();
    return result;
}
