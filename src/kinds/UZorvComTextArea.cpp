#include "UZorvComTextArea.h"

#include "UZorvKindRegistry.h"
#include "UZorvKindSupport.h"

#include <components/UZorvTextMarkup.h>
#include <controls/UGraphicsUtils.h>
#include <foundation/UMessageTable.h>

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

// The lines of the text laid out in ARect: wrapped at the width when asked,
// each line ALineHeight apart (the font's own spacing when 0), aligned as given.
void DrawLaidOutText(QPainter &ACanvas, const QRectF &ARect, const QString &AText, THoriAlign AHorz,
                     TVertAlign AVert, bool AWordWrap, double ALineHeight)
{
    if (AText.isEmpty() || ARect.width() <= 0 || ARect.height() <= 0)
        return;
    const QFont font = ACanvas.font();
    const QFontMetricsF fm(font);
    const double step = ALineHeight > 0 ? ALineHeight : fm.lineSpacing();
    QTextOption option;
    option.setWrapMode(AWordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setAlignment(AHorz == HaCenter ? Qt::AlignHCenter : AHorz == HaRight ? Qt::AlignRight : Qt::AlignLeft);
    QString text = AText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    struct TLine
    {
        std::unique_ptr<QTextLayout> Layout;
    };
    std::vector<TLine> paragraphs;
    int lineCount = 0;
    for (const QString &para : text.split(QLatin1Char('\n'))) {
        auto layout = std::make_unique<QTextLayout>(para, font);
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(ARect.width());
            line.setPosition(QPointF(0, lineCount * step));
            ++lineCount;
        }
        layout->endLayout();
        paragraphs.push_back({std::move(layout)});
    }
    const double total = lineCount * step;
    double top = ARect.top();
    if (AVert == VaMiddle)
        top += (ARect.height() - total) / 2;
    else if (AVert == VaBottom)
        top += ARect.height() - total;
    ACanvas.save();
    ACanvas.setClipRect(ARect, Qt::IntersectClip);
    for (const TLine &p : paragraphs)
        p.Layout->draw(&ACanvas, QPointF(ARect.left(), top));
    ACanvas.restore();
}

} // namespace

TZorvTextArea::TZorvTextArea(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                             const QString &AComTypeID, IPageWorker *AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    ApplyDefaultText();
    SetColor(0x00FFFFFF);
    SetBorderColor(0xFF666666);
    SetSize(QSizeF(240, IsWebPlatform() ? 74 : 66));
    AutoFill();
    SetBorderVisible(false);
}

void TZorvTextArea::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextTextArea]);
}

void TZorvTextArea::AutoFill()
{
    SetMultilineText(TZorvAutoFillTexter::MakeText());
}

void TZorvTextArea::ClearFill()
{
    SetMultilineText(QString());
}

QString TZorvTextArea::PlainText() const
{
    return MarkupToPlainText(Text());
}

QRectF TZorvTextArea::TextRect() const
{
    const float t = BorderVisible() ? StrokeWidth() : 0;
    return LocalRect().adjusted(t, t, -(t + (ShowVerticalScrollBar() ? 14 : 0)),
                                -(t + (ShowHorizontalScrollBar() ? 14 : 0)));
}

void TZorvTextArea::DoSetBorderVisible(bool AValue)
{
    SetIsActualBorderVisible(AValue);
    TZorvTextKind::DoSetBorderVisible(AValue);
    if (!AValue)
        SetShowVerticalScrollBar(false);
    UpdateInspectorPropsEnabled();
    Repaint();
}

void TZorvTextArea::UpdateInspectorPropsEnabled()
{
    TZorvTextKind::UpdateInspectorPropsEnabled();
    SetPropEnableOnInspector(QStringLiteral("ShowVerticalScrollBar"), BorderVisible());
    SetPropEnableOnInspector(QStringLiteral("VScrollProgress"), ShowVerticalScrollBar() && BorderVisible());
}

void TZorvTextArea::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    c.save();
    const QRectF box = BorderVisible() ? GetSkinContentRect() : LocalRect();
    FillRoundRectWithBorder(c, box, BorderColor(), 0, 1, GetColor(), BorderVisible(), IsSketchSkin());
    ApplyCanvasFont(&c);
    DrawLaidOutText(c, TextRect(), PlainText(), TextHAlign(), TextVAlign(), TextWordwrap(), LineSpacingValue());
    c.restore();
}

void ZvRegisterTextAreaKind()
{
    RegisterKindClass<TZorvTextArea>("TextArea");
}
