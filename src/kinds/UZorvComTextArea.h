#pragma once

#include "UZorvComTextKinds.h"

#include <document/UZorvAutoFiller.h>

/**
 * The text area ("TextArea"): a block of several lines in an optional box
 * with an optional vertical scroll bar. The text shows without its markup,
 * laid out with wrapping, alignment and line spacing.
 */
class TZorvTextArea : public TZorvTextKind, public ITextAutoFill
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(TRange *VScrollProgress READ VScrollProgress WRITE SetVScrollProgressRange)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(TTextVAlignEnum *TextVAlignEnum READ TextVAlignEnum WRITE SetTextVAlignEnum)
    Q_PROPERTY(TRange *LineSpacingMultiple READ LineSpacingMultiple WRITE SetLineSpacingMultipleRange)
    Q_PROPERTY(bool TextWordWrap READ TextWordwrap WRITE SetTextWordWrap)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
public:
    TZorvTextArea(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                  TZorvComContext AContext = {});

    void SetVScrollProgressRange(TRange *ARange) { SetVScrollProgress(ARange); }
    void SetLineSpacingMultipleRange(TRange *ARange) { SetLineSpacingMultiple(ARange); }
    /** The text as shown: without its markup. */
    QString PlainText() const;
    /** Where the text is laid out, in local coordinates. */
    QRectF TextRect() const;

    void AutoFill() override;
    void ClearFill() override;

protected:
    void DrawContent(QPainter *APainter) override;
    void ApplyDefaultText() override;
    void ApplyEmptyText() override { AssignTextField(QString()); }
    void DoSetBorderVisible(bool AValue) override;
    void UpdateInspectorPropsEnabled() override;

private:
    float StrokeWidth() const { return IsSketchSkin() ? 2 : 1; }
};

void ZvRegisterTextAreaKind();
