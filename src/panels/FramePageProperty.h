#pragma once

#include <document/UZorvTypes.h>
#include <platform/ZvMessaging.h>

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class TVaskComboBox;
class TVaskComboColorBox;
class TVaskSpeedButton;
class TZorvPage;
class TTextsWhenShown;

/**
 * The open page's own properties when nothing is selected: size, background,
 * default font size and font, each with "Apply to all pages", handed to the
 * owner's apply event; and the page remark, which the frame stores itself when
 * the remark box loses the focus.
 */
class TFrame_PageProperty : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame_PageProperty(QWidget *AOwner = nullptr);
    ~TFrame_PageProperty() override;

    TZorvPage *Page() const { return FPage; }
    /** Loads the controls from a page other than the one shown. */
    void SetPage(TZorvPage *AValue);
    /** Loads the controls from the page again (its size changed elsewhere). */
    void RefreshPageSize(TZorvPage *APage);
    TApplyPagePropertiesEvent OnApply;

    /** Whether something differs from the page or an apply-to-all box is ticked; sets the button. */
    bool CheckApply();
    void Apply();

    QWidget *Lyt_PageSize, *Lyt_BG, *Lyt_FontSize, *Lay_Family;
    QSpinBox *Spn_Width, *Spn_Height, *Spn_FontSize;
    TVaskComboColorBox *Cbx_Background;
    TVaskComboBox *Cbx_FontFamily;
    TVaskSpeedButton *Btn_RestoreBG, *Btn_RestoreFontSize, *Btn_RestoreFamily;
    QCheckBox *Chk_ApplySize, *Chk_ApplyBG, *Chk_ApplyFontSize, *Chk_ApplyFamily, *Chk_Center;
    QPushButton *Btn_Apply;
    QPlainTextEdit *Memo_Remark;
    QLabel *Lab_RemarkPlaceholder;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;

private:
    QSpinBox *NewSpin(QWidget *AParent, int AStep);
    QCheckBox *NewApplyBox(QWidget *AParent);
    static TVaskSpeedButton *NewRestoreButton(QWidget *AParent);
    void BuildSizeSection();
    void BuildBackgroundSection();
    void BuildFontSections();
    void BuildRemarkSection();
    void LoadFromPage();
    void ApplyTexts();
    void Typed(QSpinBox *ABox, const QString &AText);
    void SetApplyState(bool AEnabled);
    void RemarkEditing(bool AEditing);
    void LayoutContent();
    int PageFontSize() const;
    QString PageFontFamily() const;
    /** Selects the family in the list, or names it in the empty box when the list lacks it. */
    void ShowFamily(const QString &AFamily);
    /** The size the page is shown at. */
    QSize PageSize() const;

    QPointer<TZorvPage> FPage;
    bool FIsCanResponseChanged = false;
    QScrollArea *FScroll;
    QWidget *FContent;
    QLabel *FLabels[7];
    QWidget *FRemarkBox;
    TMessageSubscription FLanguageSubscription;
    TTextsWhenShown *FTexts = nullptr;
};

/** The platform default font size of a page: 14 for phone, pad and web pages, 12 for the others. */
int DefaultPageFontSize(TZorvPlatform APlatform);
