#pragma once

#include "UZorvComBase.h"
#include "UZorvComInterface.h"

#include <document/UZorvTypes.h>
#include <foundation/HalvikFonts.h>

#include <QStringList>

#include <memory>

class QPainter;

/** Font styles as the inspector's icon group offers them (bold, italic, underline, strike-out). */
class TFontStylesEnum : public TIconEnum
{
    Q_OBJECT
    // The icon row offers one button per element of the set, in this order.
    Q_CLASSINFO("FontStyles", "TFontStyleElement")
    Q_PROPERTY(QString FontStyles READ FontStylesText WRITE SetFontStylesText)
public:
    /** The elements of the set as the stored text names them (the font styles, in their order). */
    enum TFontStyleElement { fsBold, fsItalic, fsUnderline, fsStrikeOut };
    Q_ENUM(TFontStyleElement)

    explicit TFontStylesEnum(QObject *AOwner = nullptr);
    const TFontStyles &FontStyles() const { return FFontStyles; }
    void SetFontStyles(const TFontStyles &AValue) { FFontStyles = AValue; }
    QString FontStylesText() const;
    void SetFontStylesText(const QString &AText);

private:
    TFontStyles FFontStyles;
};

/** Horizontal text alignment as an icon group. */
class TTextHAlignEnum : public TIconEnum
{
    Q_OBJECT
    Q_PROPERTY(ZvTypes::THoriAlign TextAlign READ TextAlign WRITE SetTextHAlign)
public:
    explicit TTextHAlignEnum(QObject *AOwner = nullptr);
    THoriAlign TextAlign() const { return FTextAlign; }
    void SetTextHAlign(THoriAlign AValue) { FTextAlign = AValue; }

private:
    THoriAlign FTextAlign = HaLeft;
};

/** Vertical text alignment as an icon group. */
class TTextVAlignEnum : public TIconEnum
{
    Q_OBJECT
    Q_PROPERTY(ZvTypes::TVertAlign TextVAlign READ TextVAlign WRITE SetTextVAlign)
public:
    explicit TTextVAlignEnum(QObject *AOwner = nullptr);
    TVertAlign TextVAlign() const { return FTextVAlign; }
    void SetTextVAlign(TVertAlign AValue) { FTextVAlign = AValue; }

private:
    TVertAlign FTextVAlign = VaTop;
};

/** The stored text form of font styles: "[fsBold,fsItalic]", "[]" when none. */
QString FontStylesToString(const TFontStyles &AStyles);
/** Reads that form; names are compared without regard to case, unknown ones are skipped. */
TFontStyles FontStylesFromString(const QString &AText);

/** Which way an item's text runs from its check or radio icon. */
enum class TItemTextDirection { tdRight, tdLeft };

/**
 * Base of every component kind that shows text: the text with its
 * typography, text items with one link and one interaction entry each, the
 * selected item, measuring, in-place typing and the "textSet" part of the
 * component's element. The kinds draw the text themselves with the canvas
 * font of ApplyCanvasFont.
 *
 * Kinds publish "Text" or "MultilineText" and "SelectedIndex" themselves;
 * the base publishes only the typography the inspector always lists.
 */
class TZorvTextComponent : public TZorvComponent, public IComTextInputer
{
    Q_OBJECT
    Q_PROPERTY(TFontStylesEnum *StylesEnum READ StylesEnum WRITE SetStylesEnum)
    Q_PROPERTY(quint32 TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(int TextSize READ TextSize WRITE SetTextSize)
    Q_PROPERTY(QString TextFontFamily READ TextFontFamily WRITE SetTextFontFamily)
    Q_PROPERTY(QString FontWeightStyle READ FontWeightStyle WRITE SetFontWeightStyle)

public:
    TZorvTextComponent(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                       TZorvComContext AContext = {});
    ~TZorvTextComponent() override;

    // --- text -----------------------------------------------------------
    const QString &Text() const { return FText; }
    void SetText(const QString &AValue) override { SetMultilineText(AValue); }
    const QString &MultiLineText() const { return FText; }
    /** An empty text gives the default text the first time, the kind's empty text later. */
    void SetMultilineText(const QString &AValue);
    const QStringList &Items() const { return FTextItemsList; }
    void SetItems(const QStringList &AValue) { FTextItemsList = AValue; }
    bool IsParseText() const { return FIsParseText; }

    // --- typography -----------------------------------------------------
    quint32 TextColor() const { return FTextColor; }
    void SetTextColor(quint32 AValue);
    int TextSize() const { return FTextSize; }
    void SetTextSize(int AValue);
    QString TextFontFamily() const { return FFontInfo.Family; }
    void SetTextFontFamily(const QString &AValue);
    QString FontWeightStyle() const { return FFontInfo.StyleName; }
    void SetFontWeightStyle(const QString &AValue);
    int FontWeight() const { return int(FFontInfo.Weight); }
    /** The style names of the current family; empty without a known family. */
    QStringList FontWeightStyleList() const;
    const TFontInfo &FontInfo() const { return FFontInfo; }
    const TFontStyles &TextFontStyles() const { return FTextFontStyles; }
    void SetTextFontStyles(const TFontStyles &AValue);
    TFontStylesEnum *StylesEnum();
    void SetStylesEnum(TFontStylesEnum *AValue);
    THoriAlign TextHAlign() const { return FTextHAlign; }
    void SetTextHAlign(THoriAlign AValue);
    TVertAlign TextVAlign() const { return FTextVAlign; }
    void SetTextVAlign(TVertAlign AValue);
    TTextHAlignEnum *TextHAlignEnum();
    void SetTextHAlignEnum(TTextHAlignEnum *AValue);
    TTextVAlignEnum *TextVAlignEnum();
    void SetTextVAlignEnum(TTextVAlignEnum *AValue);
    bool TextWordwrap() const { return FTextWordWrap; }
    void SetTextWordWrap(bool AValue);
    TRange *LineSpacingMultiple() const { return FLineSpacingMultiple.Object(); }
    void SetLineSpacingMultiple(const TRange *AValue);
    float LineSpacingValue() const { return FLineSpacingValue; }
    int TextPadding() const { return FTextPadding; }
    void SetTextPadding(int AValue);
    bool UseDefaultTextSize() const { return FUseDefaultTextSize; }
    void SetUseDefaultTextSize(bool AValue) { FUseDefaultTextSize = AValue; }

    // --- items ----------------------------------------------------------
    int SelectedIndex() const { return FSelectedIndex; }
    /** At or past the item count: the last item (-1 without items). */
    void SetSelectedIndex(int AValue);
    quint32 SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(quint32 AValue);
    /** Splits the text into items (mode 0 by line, mode 1 at commas), one link
     *  and one entry per item titled with its text; with IsRemoveExtra the
     *  links and entries past the items go. */
    void UpdateTextItems(int AMode, bool IsRemoveExtra);

    // --- preview input --------------------------------------------------
    bool CanInputTextWhenPreview() const { return FCanInputTextWhenPreview; }
    void SetCanInputTextWhenPreview(bool AValue) { FCanInputTextWhenPreview = AValue; }
    bool IsInputingWhenPreview() const { return FIsInputingWhenPreview; }
    void SetIsInputingWhenPreview(bool AValue);
    const QRectF &InputRect() const { return FInputRect; }
    QPointF TextInputPos() const { return GetTextInputPos(); }

    // --- measuring and canvas font ----------------------------------------
    bool IsNeedMeasureSize() const { return FIsNeedMeasureSize; }
    /** True measures at once (when a canvas is available) and clears the flag. */
    void SetIsNeedMeasureSize(bool AValue);
    /** With a canvas: ApplyCanvasFont, DoMeasureSize, repaint; without one the
     *  pending flag makes the next drawing measure first. */
    void MeasureSize();
    /** Canvas font, pen colour and LineSpacingValue; nothing without a canvas. */
    virtual void ApplyCanvasFont(QPainter *ACanvas);
    /** The font ApplyCanvasFont sets. */
    QFont CanvasFont() const;

    // --- IComTextInputer ---------------------------------------------------
    bool IsMultilineText() const override;
    QPointF GetTextInputPos() const override { return DoGetTextInputPos(); }
    QString GetText() const override { return FText; }
    QString GetTextPropName() const override;
    bool IsIgnoreTextInput() const override { return DoIsIgnoreTextInput(); }
    bool CanInputTextAt(float, float) const override { return true; }

    // --- text utilities ---------------------------------------------------
    static void RemoveEmptyLines(QString &AText);
    static bool IsBlankText(const QString &AText);
    /** Round(text height × multiple), halves to even. */
    static float LineSpacingFor(double ATextHeight, float AMultiple);
    /** The lines of AText laid out in ARect with the canvas font: wrapped at the width when asked,
     *  each line ALineHeight apart (the font's own spacing when 0), aligned as given, clipped to ARect. */
    static void DrawLaidOutText(QPainter &ACanvas, const QRectF &ARect, const QString &AText, THoriAlign AHorz,
                                TVertAlign AVert, bool AWordWrap, double ALineHeight);

    // --- item drawing ---------------------------------------------------
    static quint32 GetDisableColor(quint32 AColor);
    static void _DoDrawRadioIcon(QPainter &ACanvas, const QRectF &ARect, quint32 AColor, bool IsChecked,
                                 double AOpacity, bool IsSketch);
    static void _DoDrawCheckBoxIcon(QPainter &ACanvas, const QRectF &ARect, quint32 AColor, bool IsChecked,
                                    double AOpacity, bool IsSketch);
    static void _DrawRadioButton(QPainter &ACanvas, TZorvTextComponent *AText, const QRectF &ARect, float ASize,
                                 bool IsChecked, quint32 ATextColor, THoriAlign AHAlign, TItemTextDirection ADirection,
                                 const QString &AItemText, quint32 AColor, TZorvComStatus2 AStatus, float AGap);
    static void _DrawCheckBox(QPainter &ACanvas, TZorvTextComponent *AText, const QRectF &ARect, float ASize,
                              bool IsChecked, quint32 ATextColor, THoriAlign AHAlign, TItemTextDirection ADirection,
                              const QString &AItemText, quint32 AColor, TZorvComStatus2 AStatus, float AGap);

    // --- XML ------------------------------------------------------------
    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    /** What the text base reads of its element, the set a text kind's own set builds on. */
    static const TZorvXmlReadNames &TextXmlReadNames();

    void DoPreviewSelectItem(int AIndex) override;

protected:
    virtual bool DoIsIgnoreTextInput() const { return false; }
    virtual void DoSetTextWordWrap(bool) {}
    /** Auto-sizing kinds fit their size to the measured text here (the canvas font is set). */
    virtual void DoMeasureSize(QPainter &) {}
    /** Measures; an auto-sized component that changed size tells the page worker. */
    void MeasureOn(QPainter &ACanvas);
    virtual void DoSetText(const QString &) {}
    virtual void DoSetTextColor(quint32) {}
    virtual void DoSetTextSize(int) {}
    virtual void DoSetTextHAlign(THoriAlign) {}
    virtual void DoSetTextVAlign(TVertAlign) {}
    virtual void DoSetSelectedIndex(int) {}
    /** Text := the type ID. */
    virtual void ApplyDefaultText();
    /** The default text in the base; buttons leave the text empty. */
    virtual void ApplyEmptyText() { ApplyDefaultText(); }
    virtual QPointF DoGetTextInputPos() const { return QPointF(0, 0); }
    virtual void DoSetLineSpacingMultiple() {}
    virtual void DoSetSelectedColor(quint32) {}

    void DoSetIsAutoSize(bool AValue) override;
    void PrepareDraw(QPainter &ACanvas) override;
    void UpdateDefaultLinkArea() override;
    void InitInteractiveCmdsSupported() override;
    void UpdateInspectorPropsEnabled() override;
    /** Sets the text field without the setter's side effects (kinds' default texts). */
    void AssignTextField(const QString &AValue) { FText = AValue; }
    /** Sets the selected index as given, without the clamp to the items: for
     *  kinds that never have items and only carry the stored value along. */
    void AssignSelectedIndexField(int AValue) { FSelectedIndex = AValue; }
    void SetInputRect(const QRectF &AValue) { FInputRect = AValue; }
    /** Measures at once, even while a TZorvMeasureHold lives, and takes back the
     *  measure the hold noted for this component: for a kind whose reading ends
     *  with a measure under rules of its own (keeping its stored size), which the
     *  hold's measure after the element would otherwise run again without them. */
    void MeasureSizeNow();
    /** Takes back the measure a TZorvMeasureHold noted for this component and leaves none
     *  pending: for a kind whose reading keeps its stored size and has nothing to lay out. */
    void DropHeldMeasure();

private:
    void LoadTextModelDefaults();
    void LoadFontFamily(const QString &AFamily);
    void SyncStylesFromFontInfo();
    void NotifyIfPublished(const char *APropName);
    QString PageFontFamily() const;
    int PageFontSize() const;

    bool FIsParseText = false;
    std::unique_ptr<TFontStylesEnum> FTextFontStylesEnum;
    std::unique_ptr<TTextHAlignEnum> FTextHAlignEnum;
    std::unique_ptr<TTextVAlignEnum> FTextVAlignEnum;
    TRangeField FLineSpacingMultiple{1, 1, 10, 0.1f};
    float FLineSpacingValue = 0;
    int CountOfSetText = 0;
    bool FIsNeedMeasureSize = true;
    bool FTextWordWrap = true;
    TFontInfo FFontInfo;
    TFontFamilyMember *FFamilyMembers = nullptr;
    bool FIsPropFontStylesChange = false;
    TFontStyles FTextFontStyles;
    bool FUseDefaultTextSize = true;
    bool FCanInputTextWhenPreview = false;
    bool FIsInputingWhenPreview = false;
    quint32 FTextColor = 0xFF000000;
    QString FText;
    QRectF FInputRect;
    QStringList FTextItemsList;
    int FTextPadding = 0;
    THoriAlign FTextHAlign = HaLeft;
    TVertAlign FTextVAlign = VaTop;
    int FSelectedIndex = 0;
    quint32 FSelectedColor = 0xFFCCCCCC;
    int FTextSize = 12;
    /** The font element and line spacing as the last read found them; none for a
     *  text not read from an element. */
    struct TReadFontValues;
    std::unique_ptr<TReadFontValues> FReadFont;
};
