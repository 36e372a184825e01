/*
 * Lets the user read and change a page's size, background, default font and remark, and copy
 * chosen values to all pages. The page's document is the source: loading fills the boxes from it,
 * and every edit is weighed against it again to decide whether the apply button is live. Applying
 * collects the boxes into one set of properties plus flags for the all-pages ticks, hands both to
 * the OnApply callback and then reloads from the page. A flag held down during loading keeps the
 * boxes' own change signals from counting as edits. The remark goes its own way, written to the
 * document as soon as its editor loses the focus.
 */
#include "FramePageProperty.h"

#include <controls/UEntryLimits.h>
#include <controls/USysUtilsUi.h>
#include <controls/VaskControls.h>
#include <controls/VaskSmallControls.h>
#include <controls/ZorvColorboxs.h>
#include <document/UZorvComModels.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>
#include <document/UZorvPagesDesktop.h>
#include <foundation/HalvikFonts.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvLanguage.h>
#include <foundation_ui/UZorvHints.h>
#include <foundation_ui/ZvTextsWhenShown.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>

namespace {

// Pixels, apart from the remark's limit in characters. A group holds a value row, a gap of 4 and
// the all-pages tick, 22 + 4 + 22 = 48, so GroupHeight must stay at least that when RowHeight
// grows.
constexpr int RowHeight = 22, GroupHeight = 50, GroupGap = 10, RemarkMaxLength = 5000;
constexpr quint32 LineColor = 0xFFB9B9B9;

// A missing page and a page without a document look the same to the callers: both give null, which
// each of them tests for.
TZorvPageDocument *DocOf(TZorvPage *APage)
{
    return APage ? APage->PageDocument() : nullptr;
}

// Decides both whether the size rows are laid out and whether their boxes and tick are enabled, so
// the two cannot disagree.
bool SizeEditable(TZorvPlatform APlatform)
{
    return APlatform == MtWeb || APlatform == MtDesktop || APlatform == MtCustom;
}

/** Trimmed of every character below code 33, as the placeholder rule reads a remark. */
bool IsBlank(const QString &AText)
{
    // Code 32 is the space, so spaces, tabs and line breaks are blank while a no-break space (160)
    // counts as text. An empty string is blank.
    for (QChar c : AText)
        if (c.unicode() > 32)
            return false;
    return true;
}

} // namespace

// The size for documents that state none of their own; PageFontSize falls back to it.
int DefaultPageFontSize(TZorvPlatform APlatform)
{
    return APlatform == MtMobile || APlatform == MtPad || APlatform == MtWeb ? 14 : 12;
}

// The widgets are built before ApplyTexts and LayoutContent, which touch nearly all of them
// without null checks. LayoutContent is called by hand at the end because Qt holds back the resize
// event of a widget that is not yet shown.
TFrame_PageProperty::TFrame_PageProperty(QWidget *AOwner) : QWidget(AOwner)
{
    resize(270, 500);
    FScroll = new QScrollArea(this);
    FScroll->setFrameShape(QFrame::NoFrame);
    FScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FContent = new QWidget;
    FScroll->setWidget(FContent);
    // Index 0 is the panel's heading, 1 to 4 name the value rows, 5 heads the remark and 6 is the
    // × between width and height. ApplyTexts and LayoutContent rely on these positions.
    for (QLabel *&l : FLabels)
        l = new QLabel(FContent);
    QFont bold = FLabels[0]->font();
    bold.setBold(true);
    FLabels[0]->setFont(bold);
    FLabels[5]->setFont(bold);

    BuildSizeSection();
    BuildBackgroundSection();
    BuildFontSections();
    // The centre box is never shown: it is cleared at every load, so it hands over False.
    Chk_Center = NewApplyBox(FContent);
    Chk_Center->hide();
    Btn_Apply = new QPushButton(FContent);
    Btn_Apply->resize(66, 26);
    connect(Btn_Apply, &QPushButton::clicked, this, [this] { Apply(); });
    BuildRemarkSection();

    ApplyTexts();
    // Out of sight while components are selected: a switch then gives it its texts when shown.
    FTexts = new TTextsWhenShown(this, [this] { ApplyTexts(); });
    // FTexts is made just before this, since the handler uses it as soon as a language message
    // arrives.
    FLanguageSubscription = TMessageSubscription(TMessageManager::DefaultManager().Subscribe<TLanguageChangedMessage>(
        [this](const void *, TLanguageChangedMessage &) { FTexts->Refresh(); }));
    RemarkEditing(false);
    SetApplyState(false);
    LayoutContent();
}

/** A number box typed into without arrows: each keystroke re-weighs the apply button. */
QSpinBox *TFrame_PageProperty::NewSpin(QWidget *AParent, int AStep)
{
    auto *s = new TVaskIntSpinBox(AParent);
    s->setButtonSymbols(QAbstractSpinBox::NoButtons);
    s->setSingleStep(AStep);
    s->setKeyboardTracking(true);
    // textEdited fires for the user's typing only, not for setValue, so loading a page does not
    // pass through Typed.
    connect(s->findChild<QLineEdit *>(), &QLineEdit::textEdited, this, [this, s](const QString &AText) { Typed(s, AText); });
    return s;
}

/** The box that says whether a value goes to every page. */
QCheckBox *TFrame_PageProperty::NewApplyBox(QWidget *AParent)
{
    auto *c = new QCheckBox(AParent);
    // Ticking is a change in itself: it makes the apply button live even when the value equals the
    // page's own.
    connect(c, &QCheckBox::toggled, this, [this] { CheckApply(); });
    return c;
}

/** The button that puts a value back to the program's default. */
TVaskSpeedButton *TFrame_PageProperty::NewRestoreButton(QWidget *AParent)
{
    auto *b = new TVaskSpeedButton(AParent);
    b->SetBitmapSize(16);
    b->SetBorderVisible(false);
    b->SetArrowVisible(false);
    b->SetBitmap(LoadBitmapFromResourceKey(QStringLiteral("rotation")));
    return b;
}

void TFrame_PageProperty::BuildSizeSection()
{
    Lyt_PageSize = new QWidget(FContent);
    Spn_Width = NewSpin(Lyt_PageSize, 50);
    Spn_Width->setObjectName(QStringLiteral("Spn_Width"));
    Spn_Height = NewSpin(Lyt_PageSize, 50);
    Spn_Height->setObjectName(QStringLiteral("Spn_Height"));
    Chk_ApplySize = NewApplyBox(Lyt_PageSize);
}

void TFrame_PageProperty::BuildBackgroundSection()
{
    Lyt_BG = new QWidget(FContent);
    Cbx_Background = new TVaskComboColorBox(Lyt_BG);
    Cbx_Background->SetIsUseGradient(false);
    Cbx_Background->SetShowPicker(false);
    Cbx_Background->ShowRecentColors = false;
    Cbx_Background->ShowFavoriteolors = false;
    Cbx_Background->OnChanged = [this](QObject *) { CheckApply(); };
    Btn_RestoreBG = NewRestoreButton(Lyt_BG);
    Chk_ApplyBG = NewApplyBox(Lyt_BG);
    // Restoring only changes the box; the page gets the white when Apply runs, and the button goes
    // live only if the page differs from it or something else has changed.
    connect(Btn_RestoreBG, &TVaskSpeedButton::clicked, this, [this] {
        Cbx_Background->SetColor(0xFFFFFFFF);
        CheckApply();
    });
}

/** The font size and the font family, each with its restore button and apply box. */
void TFrame_PageProperty::BuildFontSections()
{
    Lyt_FontSize = new QWidget(FContent);
    Spn_FontSize = NewSpin(Lyt_FontSize, 2);
    Spn_FontSize->setObjectName(QStringLiteral("Spn_FontSize"));
    Spn_FontSize->setRange(8, 300);
    Btn_RestoreFontSize = NewRestoreButton(Lyt_FontSize);
    Chk_ApplyFontSize = NewApplyBox(Lyt_FontSize);
    Lay_Family = new QWidget(FContent);
    Cbx_FontFamily = new TVaskComboBox(Lay_Family);
    Cbx_FontFamily->setMaxVisibleItems(20);
    // The list is read once, when the panel is made. A family missing from it is handled by
    // ShowFamily.
    Cbx_FontFamily->addItems(GetAvailableFontFamilies(GetFontManager()));
    connect(Cbx_FontFamily, &QComboBox::currentIndexChanged, this, [this] { CheckApply(); });
    Btn_RestoreFamily = NewRestoreButton(Lay_Family);
    Chk_ApplyFamily = NewApplyBox(Lay_Family);
    connect(Btn_RestoreFontSize, &TVaskSpeedButton::clicked, this, [this] {
        const TZorvPageDocument *d = DocOf(FPage);
        // Relies on the declaration order of TZorvPlatform: platforms after MtWeb get 12, the
        // others 14, as does a panel without a document.
        Spn_FontSize->setValue(d && d->ZorvPlatform() > MtWeb ? 12 : 14);
        CheckApply();
    });
    connect(Btn_RestoreFamily, &TVaskSpeedButton::clicked, this, [this] {
        ShowFamily(ComModelManager().FontFamily());
        CheckApply();
    });
}

/** The page's remark: read-only until a click, with a grey placeholder while empty. */
void TFrame_PageProperty::BuildRemarkSection()
{
    FRemarkBox = new QWidget(FContent);
    FRemarkBox->setObjectName(QStringLiteral("RemarkBox"));
    Memo_Remark = new QPlainTextEdit(FRemarkBox);
    Memo_Remark->setObjectName(QStringLiteral("Memo_Remark"));
    Memo_Remark->setReadOnly(true);
    Memo_Remark->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo_Remark->setFrameShape(QFrame::NoFrame);
    // Both objects are watched because a QPlainTextEdit receives mouse presses on its viewport but
    // focus changes on itself.
    Memo_Remark->viewport()->installEventFilter(this);
    Memo_Remark->installEventFilter(this);
    Lab_RemarkPlaceholder = new QLabel(FRemarkBox);
    // The label lies over the editor, so it must let presses through or a click on the placeholder
    // would not start editing.
    Lab_RemarkPlaceholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    Lab_RemarkPlaceholder->setStyleSheet(QStringLiteral("color: #A0A0A0;"));
    // Typing stops at the limit and says so; a longer stored remark is shown whole and never cut.
    LimitTextLength(Memo_Remark, RemarkMaxLength);
    connect(Memo_Remark, &QPlainTextEdit::textChanged, this, [this] {
        Lab_RemarkPlaceholder->setVisible(IsBlank(Memo_Remark->toPlainText()) && Memo_Remark->isReadOnly());
    });
}

TFrame_PageProperty::~TFrame_PageProperty() = default;

// Sets captions and hints only, so a language switch leaves typed values and ticks as they are.
void TFrame_PageProperty::ApplyTexts()
{
    FLabels[0]->setText(MessageTable[msgPagePropertyStyle]);
    FLabels[1]->setText(MessageTable[msgPagePropertySize]);
    FLabels[2]->setText(MessageTable[msgPagePropertyBackground]);
    FLabels[3]->setText(MessageTable[msgPagePropertyFontSize]);
    FLabels[4]->setText(MessageTable[msgPagePropertyFontFamily]);
    FLabels[5]->setText(MessageTable[msgPagePropertyRemark]);
    FLabels[6]->setText(QStringLiteral("×"));
    for (QCheckBox *c : {Chk_ApplySize, Chk_ApplyBG, Chk_ApplyFontSize, Chk_ApplyFamily})
        c->setText(MessageTable[msgPagePropertyApplyAllPages]);
    Chk_Center->setText(MessageTable[msgPagePropertyCenterThemeInPreview]);
    Btn_Apply->setText(MessageTable[msgApply]);
    Lab_RemarkPlaceholder->setText(MessageTable[msgPagePropertyClickHereEdit]);
    GetHintManager()->SetHint(Btn_RestoreBG, MessageTable[msgPagePropertyRevertDefaultColor]);
    GetHintManager()->SetHint(Btn_RestoreFontSize, MessageTable[msgPagePropertyRevertDefaultFontSize]);
    GetHintManager()->SetHint(Btn_RestoreFamily, MessageTable[msgPagePropertyRevertDefaultFontFamily]);
}

// Stacks everything from the top with a running y. At 270 × 500 the width is 270 - 18 = 252; the
// heading ends at 30, four groups of 60 bring y to 270, the button to 308, and the remark ends at
// 466, so the content is 490 high. Where the size group is hidden, all below it moves up by 60.
void TFrame_PageProperty::LayoutContent()
{
    const int w = std::max(200, width() - 6 - 12);
    const int label = 75;
    int y = 0;
    FLabels[0]->setGeometry(0, y, w, RowHeight);
    y += RowHeight + 8;
    auto group = [&](QWidget *AGroup, QLabel *ALabel, QCheckBox *AApply, bool AShown) {
        AGroup->setGeometry(0, y, w, AShown ? GroupHeight : 0);
        AGroup->setVisible(AShown);
        if (ALabel) {
            // The labels start out in the content widget and move into their group at the first
            // layout. Qt hides a widget when its parent changes, hence the show() below.
            ALabel->setParent(AGroup);
            ALabel->setGeometry(0, 0, label, RowHeight);
            ALabel->show();
        }
        AApply->setGeometry(label, RowHeight + 4, w - label, RowHeight);
        y += AShown ? GroupHeight + GroupGap : 0;
    };
    const TZorvPageDocument *d = DocOf(FPage);
    group(Lyt_PageSize, FLabels[1], Chk_ApplySize, !d || SizeEditable(d->ZorvPlatform()));
    Spn_Width->setGeometry(label, 0, 80, RowHeight);
    FLabels[6]->setParent(Lyt_PageSize);
    FLabels[6]->setGeometry(label + 82, 0, 12, RowHeight);
    FLabels[6]->show();
    Spn_Height->setGeometry(label + 96, 0, 80, RowHeight);
    group(Lyt_BG, FLabels[2], Chk_ApplyBG, true);
    Cbx_Background->setGeometry(label, 0, 44, RowHeight);
    Btn_RestoreBG->setGeometry(label + 50, 0, RowHeight, RowHeight);
    group(Lyt_FontSize, FLabels[3], Chk_ApplyFontSize, true);
    Spn_FontSize->setGeometry(label, 0, 80, RowHeight);
    Btn_RestoreFontSize->setGeometry(label + 86, 0, RowHeight, RowHeight);
    group(Lay_Family, FLabels[4], Chk_ApplyFamily, true);
    Cbx_FontFamily->setGeometry(label, 0, std::max(80, w - label - 30), RowHeight);
    Btn_RestoreFamily->setGeometry(Cbx_FontFamily->geometry().right() + 6, 0, RowHeight, RowHeight);
    Btn_Apply->move(w - Btn_Apply->width(), y);
    y += Btn_Apply->height() + 12;
    FLabels[5]->setGeometry(0, y, w, RowHeight);
    y += RowHeight + 6;
    FRemarkBox->setGeometry(0, y, w, 120);
    Memo_Remark->setGeometry(1, 1, w - 2, 118);
    Lab_RemarkPlaceholder->setGeometry(6, 4, w - 12, RowHeight);
    y += 120 + 10;
    // At least the panel's height less 10; taller content makes the vertical scroll bar appear.
    FContent->resize(w, std::max(height() - 10, y));
}

void TFrame_PageProperty::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    FScroll->setGeometry(rect());
    LayoutContent();
}

// A size of zero or less in the document means none is stated, and the platform's default stands
// in.
int TFrame_PageProperty::PageFontSize() const
{
    const TZorvPageDocument *d = DocOf(FPage);
    if (!d)
        return 14;
    return d->FontSize() > 0 ? d->FontSize() : DefaultPageFontSize(d->ZorvPlatform());
}

// A family of nothing but white space counts as not stated and yields the shared default.
QString TFrame_PageProperty::PageFontFamily() const
{
    const TZorvPageDocument *d = DocOf(FPage);
    const QString family = d ? d->FontFamily().trimmed() : QString();
    return family.isEmpty() ? ComModelManager().FontFamily() : family;
}

QSize TFrame_PageProperty::PageSize() const
{
    const TZorvPageDocument *d = DocOf(FPage);
    if (!d)
        return QSize();
    // A page just made states no size until it is first written back; the canvas shows it
    // at the project's default size meanwhile, and so do the rows.
    const QSize stated = d->PageSize();
    // Both sides must be stated: 1200 × 0 gives the whole default size, not 1200 with a default
    // height.
    return stated.width() > 0 && stated.height() > 0 ? stated : d->DefaultPageSize();
}

void TFrame_PageProperty::ShowFamily(const QString &AFamily)
{
    // findText compares exactly and with case, so "arial" does not find "Arial".
    const int index = Cbx_FontFamily->findText(AFamily);
    // A family this machine lacks (a page made elsewhere, a project default) selects
    // nothing, yet the box still names it, greyed, instead of showing blank.
    Cbx_FontFamily->setPlaceholderText(index < 0 ? AFamily : QString());
    Cbx_FontFamily->setCurrentIndex(index);
}

// Setting the same page again does nothing, so values typed but not yet applied survive it.
// RefreshPageSize has no such test and always reloads, dropping them.
void TFrame_PageProperty::SetPage(TZorvPage *AValue)
{
    if (AValue == FPage)
        return;
    FPage = AValue;
    LoadFromPage();
}

void TFrame_PageProperty::RefreshPageSize(TZorvPage *APage)
{
    FPage = APage;
    LoadFromPage();
}

// Without a document the boxes keep what they showed; CheckApply then refuses, so those values
// cannot be applied to anything.
void TFrame_PageProperty::LoadFromPage()
{
    TZorvPageDocument *d = DocOf(FPage);
    if (!d)
        return;
    // Unticking the boxes and selecting a family emit signals that lead to CheckApply; while this
    // is false it treats none of them as an edit.
    FIsCanResponseChanged = false;
    for (QCheckBox *c : {Chk_ApplySize, Chk_ApplyBG, Chk_ApplyFontSize, Chk_ApplyFamily, Chk_Center})
        c->setChecked(false);
    const TZorvPlatform platform = d->ZorvPlatform();
    // The ranges come before the values because a spin box clamps setValue to its current range:
    // 4000 would be cut to 3000 if the last page's web range still held for a desktop page.
    switch (platform) {
    case MtWeb:
        Spn_Width->setRange(500, 3000);
        Spn_Height->setRange(200, 6000);
        break;
    case MtDesktop:
        Spn_Width->setRange(200, 6000);
        Spn_Height->setRange(200, 6000);
        break;
    case MtCustom:
        Spn_Width->setRange(100, 6000);
        Spn_Height->setRange(50, 6000);
        break;
    default:
        Spn_Width->setMaximum(6000);
        Spn_Height->setMaximum(6000);
        break;
    }
    const QSize size = PageSize();
    Spn_Width->setValue(size.width());
    Spn_Height->setValue(size.height());
    Cbx_Background->SetColor(d->BackgroundColor());
    Spn_FontSize->setValue(PageFontSize());
    const bool sizeEditable = SizeEditable(platform);
    Spn_Width->setEnabled(sizeEditable);
    Spn_Height->setEnabled(sizeEditable);
    Chk_ApplySize->setEnabled(sizeEditable);
    ShowFamily(PageFontFamily());
    const QString remark = d->Remark();
    Memo_Remark->setPlainText(remark);
    Lab_RemarkPlaceholder->setVisible(IsBlank(remark));
    // The new page's platform may show or hide the size group, which shifts all the rows below it.
    LayoutContent();
    FIsCanResponseChanged = true;
    SetApplyState(false);
}

void TFrame_PageProperty::SetApplyState(bool AEnabled)
{
    Btn_Apply->setEnabled(AEnabled);
    Btn_Apply->setProperty("zvStyle", AEnabled ? QStringLiteral("ButtonRedstyle") : QString());
    Btn_Apply->setStyleSheet(AEnabled ? QStringLiteral("QPushButton { background: #E5484D; color: white; border: none; "
                                                       "border-radius: 3px; }")
                                      : QString());
}

// Judges the raw text, since a half-typed number may not be the box's value yet. On a web page
// 1200 wide, typing "12" is below the minimum of 500, yet it differs from 1200 and lights the
// button. Text without a digit leaves the button alone; a number equal to the page's goes to
// CheckApply, as another box may still differ.
void TFrame_PageProperty::Typed(QSpinBox *ABox, const QString &AText)
{
    TZorvPageDocument *d = DocOf(FPage);
    if (!d || !std::any_of(AText.begin(), AText.end(), [](QChar c) { return c.isDigit(); }))
        return;
    bool ok = false;
    const int typed = AText.toInt(&ok);
    const int current = ABox == Spn_FontSize ? PageFontSize()
                        : ABox == Spn_Width  ? PageSize().width()
                                             : PageSize().height();
    if (ok && typed != current)
        SetApplyState(FIsCanResponseChanged);
    else
        CheckApply();
}

// Sets the button and returns the same answer. The remark is not compared, since it is stored
// without Apply.
bool TFrame_PageProperty::CheckApply()
{
    TZorvPageDocument *d = DocOf(FPage);
    if (!FIsCanResponseChanged || !d) {
        SetApplyState(false);
        return false;
    }
    const QSize size = PageSize();
    // A family index of -1 is skipped: the box then only names a family this machine lacks, and
    // its empty current text would always look like a change. The size tick counts only while
    // enabled.
    const bool changed =
        Spn_Width->value() != size.width() || Spn_Height->value() != size.height() ||
        d->BackgroundColor() != Cbx_Background->Color() || Spn_FontSize->value() != PageFontSize() ||
        (Cbx_FontFamily->currentIndex() >= 0 && Cbx_FontFamily->currentText() != PageFontFamily()) ||
        (d->ZorvPlatform() == MtWeb && Chk_Center->isChecked()) || Chk_ApplyBG->isChecked() ||
        Chk_ApplyFontSize->isChecked() || Chk_ApplyFamily->isChecked() ||
        (Chk_ApplySize->isChecked() && Chk_ApplySize->isEnabled());
    SetApplyState(changed);
    return changed;
}

// CheckApply runs again because Typed may have lit the button for a number the box did not accept.
void TFrame_PageProperty::Apply()
{
    if (!OnApply || !CheckApply())
        return;
    TPageProperties option;
    option.BackgroundColor = Cbx_Background->Color();
    option.PageSize = QSize(Spn_Width->value(), Spn_Height->value());
    option.Font.setPointSize(Spn_FontSize->value());
    // With no family selected an empty name is handed over, and the all-pages flag below stays off
    // even if ticked.
    option.Font.setFamily(Cbx_FontFamily->currentIndex() >= 0 ? Cbx_FontFamily->currentText() : QString());
    option.Remark = Memo_Remark->toPlainText();
    option.IsCenterThemeWithPreview = Chk_Center->isChecked();
    TApplyRec rec;
    rec.ApplyBackground = Chk_ApplyBG->isChecked();
    rec.ApplyFontSize = Chk_ApplyFontSize->isChecked();
    rec.ApplyPageSize = Chk_ApplySize->isChecked();
    rec.ApplyFontFamily = Chk_ApplyFamily->isChecked() && Cbx_FontFamily->currentIndex() >= 0;
    OnApply(option, rec, true);
    // Shows what the page now holds and clears the ticks, so a second press does not spread the
    // same values again.
    LoadFromPage();
    CheckApply();
}

void TFrame_PageProperty::RemarkEditing(bool AEditing)
{
    Memo_Remark->setReadOnly(!AEditing);
    FRemarkBox->setStyleSheet(QStringLiteral("#RemarkBox { background: white; border: 1px solid #B9B9B9; }"));
    Lab_RemarkPlaceholder->setVisible(!AEditing && IsBlank(Memo_Remark->toPlainText()));
    // The focus is needed for typing and also for ending it: editing stops on the editor's
    // FocusOut.
    if (AEditing)
        Memo_Remark->setFocus();
}

// Events are only observed and still go on to the editor, so the press that unlocks the remark
// also places the cursor.
bool TFrame_PageProperty::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if ((AWatched == Memo_Remark->viewport() || AWatched == Memo_Remark) && AEvent->type() == QEvent::MouseButtonPress &&
        Memo_Remark->isReadOnly()) {
        RemarkEditing(true);
    } else if (AWatched == Memo_Remark && AEvent->type() == QEvent::FocusOut && !Memo_Remark->isReadOnly()) {
        RemarkEditing(false);
        // The remark is stored at once, without Apply, and only when it changed.
        TZorvPageDocument *d = DocOf(FPage);
        // A document implies a page, so FPage needs no test of its own here.
        if (d && Memo_Remark->toPlainText() != d->Remark()) {
            d->SetRemark(Memo_Remark->toPlainText());
            FPage->SetIsModified(true);
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TFrame_PageProperty::mousePressEvent(QMouseEvent *AEvent)
{
    // A press on the background ends the typing in a box (it validates on leaving);
    // a press on the Apply button's place then applies what was typed.
    setFocus();
    CheckApply();
    // The button's geometry is in the content's coordinates, so the point is mapped there, which
    // also accounts for scrolling.
    if (Btn_Apply->isEnabled() && Btn_Apply->geometry().contains(FContent->mapFrom(this, AEvent->position().toPoint())))
        Apply();
    QWidget::mousePressEvent(AEvent);
}
