#include "UZorvTextComponent.h"
#include "UZorvKeptXml.h"
#include "UZorvMeasureHold.h"

#include <controls/UAppRes.h>
#include <controls/UGraphicsUtils.h>
#include <document/UZorvComModels.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UColorUtils.h>
#include <foundation/USysUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QImage>
#include <QMetaEnum>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <exception>
#include <vector>

namespace {

const char *const kFontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
const TFontStyle kFontStyleValues[] = {TFontStyle::fsBold, TFontStyle::fsItalic, TFontStyle::fsUnderline,
                                       TFontStyle::fsStrikeOut};

void AddIcons(TIconEnum &AEnum, std::initializer_list<const char *> ANames)
{
    for (const char *n : ANames)
        AEnum.Icons().append(ResourceManager().GetPicRes(QString::fromLatin1(n)));
}

bool SameStyles(const TFontStyles &a, const TFontStyles &b)
{
    for (TFontStyle s : kFontStyleValues) {
        if (a.contains(s) != b.contains(s))
            return false;
    }
    return true;
}

void SetStyle(TFontStyles &AStyles, TFontStyle AStyle, bool AOn)
{
    AStyles.removeAll(AStyle);
    if (AOn)
        AStyles.append(AStyle);
}

// Enumeration value by exact name (any case); ADefault for a text that is no value name.
template <typename E>
E EnumFromNameOr(const QString &AName, E ADefault)
{
    // Found by the enumeration's name in the class's table: once, not at every read.
    static const QMetaEnum meta = QMetaEnum::fromType<E>();
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (AName.compare(QLatin1String(meta.key(i)), Qt::CaseInsensitive) == 0)
            return static_cast<E>(meta.value(i));
    }
    return ADefault;
}

// The same for a name as stored: the name exactly as written, as the program writes it, is found
// without making a string of it first.
template <typename E>
E EnumFromNameOr(const char *AName, E ADefault)
{
    static const QMetaEnum meta = QMetaEnum::fromType<E>();
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (std::strcmp(AName, meta.key(i)) == 0)
            return static_cast<E>(meta.value(i));
    }
    return EnumFromNameOr(QString::fromUtf8(AName), ADefault);
}

// A painter for measuring when the component has no painter of its own at hand:
// one per thread, as pages are also read and written on worker threads.
QImage &MeasureSurface()
{
    thread_local QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
    return img;
}

QColor ArgbColor(quint32 c)
{
    return QColor::fromRgba(c);
}

// The measuring held on this thread (TZorvMeasureHold): how many holds live,
// and the components that asked to measure meanwhile, in the order they asked.
struct TMeasureHoldState
{
    int Depth = 0;
    std::vector<TZorvTextComponent *> Pending;
    // TZorvMeasureCanvas: how many live, and the painter they keep open.
    int CanvasDepth = 0;
    QPainter *Canvas = nullptr;
};

TMeasureHoldState &MeasureHoldState()
{
    thread_local TMeasureHoldState state;
    return state;
}

// The font face a text is drawn in and, below, everything its measure depends on,
// compared by value: a read keeps the ones it ended on, and a write compares them
// with the text's current ones.
struct TFontFace
{
    QString Family, DisplayName, PostScript, StyleName;
    quint32 Weight = 0;
    bool IsBold = false, IsItalic = false;
    friend bool operator==(const TFontFace &, const TFontFace &) = default;
};

struct TMeasureValues
{
    TFontFace Face;
    int TextSize = 0;
    unsigned Styles = 0; // one bit per font style: the set, whatever the list's order
    float LineSpacingMultiple = 0;
    friend bool operator==(const TMeasureValues &, const TMeasureValues &) = default;
};

TFontFace FaceOf(const TZorvTextComponent &ACom)
{
    const TFontInfo &f = ACom.FontInfo();
    return {f.Family, f.DisplayName, f.PostScript, f.StyleName, f.Weight, f.IsBold, f.IsItalic};
}

TMeasureValues MeasureOf(const TZorvTextComponent &ACom)
{
    unsigned styles = 0;
    for (const TFontStyle s : ACom.TextFontStyles())
        styles |= 1u << unsigned(s);
    return {FaceOf(ACom), ACom.TextSize(), styles, ACom.LineSpacingMultiple()->Value()};
}

void NoteHeldMeasure(TZorvTextComponent *ACom)
{
    std::vector<TZorvTextComponent *> &pending = MeasureHoldState().Pending;
    if (std::find(pending.begin(), pending.end(), ACom) == pending.end())
        pending.push_back(ACom);
}

void ForgetHeldMeasure(TZorvTextComponent *ACom)
{
    std::vector<TZorvTextComponent *> &pending = MeasureHoldState().Pending;
    pending.erase(std::remove(pending.begin(), pending.end(), ACom), pending.end());
}

// The line spacing of a font does not depend on the component: the laid-out
// height of "YLj" is kept per font (the few fonts of a page), so that a page
// of text components lays it out once per font rather than at every measure.
double SampleTextHeight(const QFont &AFont)
{
    struct TEntry
    {
        QFont Font;
        double Height;
    };
    thread_local std::vector<TEntry> known;
    for (const TEntry &e : known)
        if (e.Font == AFont)
            return e.Height;
    const double h = QFontMetricsF(AFont).boundingRect(QStringLiteral("YLj")).height();
    constexpr size_t kKnownFonts = 16;
    if (known.size() >= kKnownFonts)
        known.erase(known.begin());
    known.push_back({AFont, h});
    return h;
}

// Whether the class publishes the property: asked for the same few names of the
// same few classes for every text component a page builds, so the answers are
// kept per class and name (the names are the callers' literals).
bool PublishesProperty(const QMetaObject *AMeta, const char *AName)
{
    struct TKnown
    {
        const QMetaObject *Meta;
        const char *Name;
        bool Published;
    };
    thread_local std::vector<TKnown> known;
    for (const TKnown &k : known)
        if (k.Meta == AMeta && k.Name == AName)
            return k.Published;
    const bool published = AMeta->indexOfProperty(AName) >= 0;
    constexpr size_t kKnownAnswers = 64;
    if (known.size() >= kKnownAnswers)
        known.erase(known.begin());
    known.push_back({AMeta, AName, published});
    return published;
}

} // namespace

/** The font element and the line spacing as a text's last read found them, with
 *  the face and the measure that read ended on. Both are derived (an empty family
 *  names this machine's font, the spacing is measured on it): while the face, or
 *  the measure, stays as read they are written back as found, so a page read and
 *  written back unchanged stays as stored. */
struct TZorvTextComponent::TReadFontValues
{
    TMeasureValues Measure; // its Face: the face the read ended on
    bool HasFont = false;
    /** The font element's attributes in their order, each name and value ended by a 0. */
    QByteArray FontAttrs;
    bool HasLineSpacing = false;
    QByteArray LineSpacing;
};

// ---------------------------------------------------------------------------
// holding the measuring while a page is read

TZorvMeasureHold::TZorvMeasureHold() : FUncaught(std::uncaught_exceptions())
{
    ++MeasureHoldState().Depth;
}

TZorvMeasureHold::~TZorvMeasureHold()
{
    TMeasureHoldState &state = MeasureHoldState();
    if (--state.Depth > 0)
        return;
    std::vector<TZorvTextComponent *> pending;
    pending.swap(state.Pending);
    // On the way out of a failed read the components keep their pending flag.
    if (std::uncaught_exceptions() > FUncaught)
        return;
    for (TZorvTextComponent *c : pending) {
        try {
            c->SetIsNeedMeasureSize(true);
        } catch (const std::exception &) {
            // Left pending: measured before it is first drawn.
        }
    }
}

TZorvMeasureCanvas::TZorvMeasureCanvas()
{
    TMeasureHoldState &state = MeasureHoldState();
    if (state.CanvasDepth++ == 0)
        state.Canvas = new QPainter(&MeasureSurface());
}

TZorvMeasureCanvas::~TZorvMeasureCanvas()
{
    TMeasureHoldState &state = MeasureHoldState();
    if (--state.CanvasDepth == 0) {
        delete state.Canvas;
        state.Canvas = nullptr;
    }
}

// ---------------------------------------------------------------------------
// icon groups and the font-style text form

static_assert(int(TFontStylesEnum::fsStrikeOut) == int(TFontStyle::fsStrikeOut) &&
              int(TFontStylesEnum::fsBold) == int(TFontStyle::fsBold));

TFontStylesEnum::TFontStylesEnum(QObject *AOwner) : TIconEnum(AOwner)
{
    AddIcons(*this, {"bold_d", "italics_d", "underLine_d", "deleteLine_d"});
}

QString TFontStylesEnum::FontStylesText() const
{
    return FontStylesToString(FFontStyles);
}

void TFontStylesEnum::SetFontStylesText(const QString &AText)
{
    FFontStyles = FontStylesFromString(AText);
}

TTextHAlignEnum::TTextHAlignEnum(QObject *AOwner) : TIconEnum(AOwner)
{
    AddIcons(*this, {"textAlignLeft_d", "textalignCenter_d", "textAlignRight_d"});
}

TTextVAlignEnum::TTextVAlignEnum(QObject *AOwner) : TIconEnum(AOwner)
{
    AddIcons(*this, {"textAlignTop_d", "textalignMiddle_d", "textAlignBottom_d"});
}

QString FontStylesToString(const TFontStyles &AStyles)
{
    QStringList names;
    for (int i = 0; i < 4; ++i) {
        if (AStyles.contains(kFontStyleValues[i]))
            names << QLatin1String(kFontStyleNames[i]);
    }
    return QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
}

TFontStyles FontStylesFromString(const QString &AText)
{
    QString t = AText.trimmed();
    if (t.startsWith(QLatin1Char('[')))
        t.remove(0, 1);
    if (t.endsWith(QLatin1Char(']')))
        t.chop(1);
    TFontStyles result;
    for (const QString &part : t.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        for (int i = 0; i < 4; ++i) {
            if (part.trimmed().compare(QLatin1String(kFontStyleNames[i]), Qt::CaseInsensitive) == 0 &&
                !result.contains(kFontStyleValues[i]))
                result.append(kFontStyleValues[i]);
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// construction

TZorvTextComponent::TZorvTextComponent(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                       const QString &AComTypeID, TZorvComContext AContext)
    : TZorvComponent(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    FLineSpacingValue = 0;
    FIsInputingWhenPreview = false;
    // The base constructor ran its own defaults; the text's follow here.
    LoadTextModelDefaults();

    CountOfSetText = 0;
    FUseDefaultTextSize = true;
    FTextWordWrap = true;
    FTextSize = int(GetDefaultTextSize());
    FTextFontStyles.clear();
    if (const int pageSize = PageFontSize(); pageSize != 0)
        FTextSize = pageSize;
    QString family = PageFontFamily();
    if (family.isEmpty())
        family = ComModelManager().FontFamily();

    FTextItemsList.clear();
    SetMultilineText(FText);

    // The property panel's style and alignment objects (with their pictures) are made
    // when first asked for: a page's components mostly never are.
    FSelectedColor = ComModelManager().DefaultSelectedColor();
    FIsNeedMeasureSize = true;
    FCanInputTextWhenPreview = false;
    FInputRect = QRectF();

    LoadFontFamily(family);
    // The text commands join the supported list through InitInteractiveCmdsSupported.
}

TZorvTextComponent::~TZorvTextComponent()
{
    if (!MeasureHoldState().Pending.empty())
        ForgetHeldMeasure(this);
}

void TZorvTextComponent::LoadTextModelDefaults()
{
    const TZorvComModel *model = Model();
    if (!model) {
        FText = TypeID();
        return;
    }
    FTextColor = ColorToAlphaColor(model->GetTextColor(), model->GetTextAlpha());
    FIsParseText = model->GetIsParseText();
    const auto &services = TZorvComModelManager::TextServices();
    const bool chinese = services.IsChineseUI && services.IsChineseUI();
    FText = chinese ? GetDisplayName() : TypeID();
}

int TZorvTextComponent::PageFontSize() const
{
    const IPageWorker *w = GetPageWorker();
    return w ? w->PageFontSize() : 0;
}

QString TZorvTextComponent::PageFontFamily() const
{
    const IPageWorker *w = GetPageWorker();
    return w ? w->PageFontFamily() : QString();
}

void TZorvTextComponent::NotifyIfPublished(const char *APropName)
{
    if (!PublishesProperty(metaObject(), APropName))
        return;
    if (IPageWorker *w = GetPageWorker())
        w->NotifyPropertiesChange(this, {QString::fromLatin1(APropName)}, false);
}

// ---------------------------------------------------------------------------
// text

void TZorvTextComponent::ApplyDefaultText()
{
    FText = TypeID();
}

void TZorvTextComponent::SetMultilineText(const QString &AValue)
{
    if (!AValue.isEmpty())
        FText = AValue;
    else if (CountOfSetText == 0)
        ApplyDefaultText();
    else
        ApplyEmptyText();
    DoSetText(AValue);
    SetIsNeedMeasureSize(true);
    NotifyIfPublished("SelectedIndex");
    if (CountOfSetText == 0)
        CountOfSetText = 1;
}

void TZorvTextComponent::UpdateTextItems(int AMode, bool IsRemoveExtra)
{
    const int oldCount = int(FTextItemsList.size());
    FTextItemsList.clear();
    SplitText(FTextItemsList, AMode, FText);
    const int count = int(FTextItemsList.size());
    for (int i = 0; i < count; ++i) {
        TZorvLink *link = i < Links().Count() ? Links().Items(i) : ____AddLink(QString(), nullptr);
        link->Title = FTextItemsList[i];
        TInteractiveEntry *entry =
            i < InteractiveEntries().Count() ? InteractiveEntries().Items(i) : ____AddEntry(nullptr);
        entry->Title = FTextItemsList[i];
    }
    if (IsRemoveExtra && oldCount > 0) {
        while (Links().Count() > count)
            Links().Delete(Links().Count() - 1);
        while (InteractiveEntries().Count() > count)
            InteractiveEntries().Delete(InteractiveEntries().Count() - 1);
    }
    if (FSelectedIndex >= count)
        FSelectedIndex = count - 1;
    if (LastInteractiveRec.EntryIndex > count - 1) {
        const QString type = LastInteractiveRec.Event ? LastInteractiveRec.Event->EventType : QStringLiteral("atClick");
        LastInteractiveRec.Clear();
        if (InteractiveEntries().Count() > 0) {
            if (TInteractiveData *data = InteractiveEntries().Items(0)->Data())
                LastInteractiveRec.Event = data->GetEvent(type);
        }
    }
}

void TZorvTextComponent::RemoveEmptyLines(QString &AText)
{
    QStringList lines;
    SplitText(lines, 0, AText);
    lines.removeAll(QString());
    AText = lines.join(QStringLiteral("\r\n"));
}

bool TZorvTextComponent::IsBlankText(const QString &AText)
{
    // Line breaks and the ideographic space are blanks too: a text is blank when
    // nothing but blanks is left, found at its first other character.
    return std::all_of(AText.cbegin(), AText.cend(), [](QChar c) { return c.isSpace() || c == QChar(0x3000); });
}

float TZorvTextComponent::LineSpacingFor(double ATextHeight, float AMultiple)
{
    return float(std::nearbyint(ATextHeight * double(AMultiple)));
}

void TZorvTextComponent::DrawLaidOutText(QPainter &ACanvas, const QRectF &ARect, const QString &AText,
                                         THoriAlign AHorz, TVertAlign AVert, bool AWordWrap, double ALineHeight)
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

// ---------------------------------------------------------------------------
// typography

void TZorvTextComponent::SetTextColor(quint32 AValue)
{
    FTextColor = AValue;
    DoSetTextColor(AValue);
    Repaint();
}

void TZorvTextComponent::SetTextSize(int AValue)
{
    FTextSize = AValue;
    DoSetTextSize(AValue);
    SetIsNeedMeasureSize(true);
}

void TZorvTextComponent::SetTextFontFamily(const QString &AValue)
{
    if (AValue == FFontInfo.Family)
        return;
    LoadFontFamily(AValue);
    SetIsNeedMeasureSize(true);
    Repaint();
}

void TZorvTextComponent::LoadFontFamily(const QString &AFamily)
{
    TFontManager *fonts = GetFontManager();
    TFontFamilyMember *member = fonts->FindFamilyMember(AFamily);
    if (!member) {
        QString fallback = PageFontFamily();
        if (fallback.isEmpty())
            fallback = ComModelManager().FontFamily();
        member = fonts->FindFamilyMember(fallback);
        if (!member) {
            // Neither is installed here: the page keeps the family it asked for,
            // so saving it on this machine does not lose the designer's choice.
            // Changed from another family, nothing of that family's face stays
            // (a read clears the family first and keeps the face it read).
            FFamilyMembers = nullptr;
            if (!FFontInfo.Family.isEmpty())
                FFontInfo = TFontInfo();
            FFontInfo.Family = AFamily.isEmpty() ? fallback : AFamily;
        }
    }
    if (member) {
        FFamilyMembers = member;
        if (TFontInfo *def = member->Default())
            FFontInfo.Assign(def);
        else
            FFontInfo.Family = member->Family();
    }
    NotifyIfPublished("FontWeightStyle");
    SyncStylesFromFontInfo();
}

void TZorvTextComponent::SyncStylesFromFontInfo()
{
    TFontStyles styles = FTextFontStyles;
    SetStyle(styles, TFontStyle::fsBold, FFontInfo.IsBold);
    SetStyle(styles, TFontStyle::fsItalic, FFontInfo.IsItalic);
    SetTextFontStyles(styles);
}

QStringList TZorvTextComponent::FontWeightStyleList() const
{
    return FFamilyMembers ? FFamilyMembers->WeightStyles() : QStringList();
}

void TZorvTextComponent::SetTextFontStyles(const TFontStyles &AValue)
{
    if (SameStyles(AValue, FTextFontStyles))
        return;
    FTextFontStyles = AValue;
    if (FTextFontStylesEnum)
        FTextFontStylesEnum->SetFontStyles(AValue);
    if (FFamilyMembers) {
        if (TFontInfo *info = FFamilyMembers->GetFontInfoByStyle(AValue))
            FFontInfo.Assign(info);
        NotifyIfPublished("FontWeightStyle");
    }
    if (!FIsPropFontStylesChange)
        NotifyIfPublished("StylesEnum");
    SetIsNeedMeasureSize(true);
    Repaint();
}

TFontStylesEnum *TZorvTextComponent::StylesEnum()
{
    if (!FTextFontStylesEnum)
        FTextFontStylesEnum = std::make_unique<TFontStylesEnum>();
    FTextFontStylesEnum->SetFontStyles(FTextFontStyles);
    return FTextFontStylesEnum.get();
}

void TZorvTextComponent::SetStylesEnum(TFontStylesEnum *AValue)
{
    if (!AValue)
        return;
    const TFontStyles styles = AValue->FontStyles();
    FIsPropFontStylesChange = true;
    try {
        SetTextFontStyles(styles);
    } catch (...) {
        FIsPropFontStylesChange = false;
        throw;
    }
    FIsPropFontStylesChange = false;
}

void TZorvTextComponent::SetFontWeightStyle(const QString &AValue)
{
    if (AValue.isEmpty() || AValue == FFontInfo.StyleName || !FFamilyMembers)
        return;
    if (TFontInfo *info = FFamilyMembers->GetFontInfoByWeightStyle(AValue))
        FFontInfo.Assign(info);
    SyncStylesFromFontInfo();
    Repaint();
}

void TZorvTextComponent::SetTextHAlign(THoriAlign AValue)
{
    if (AValue == FTextHAlign)
        return;
    FTextHAlign = AValue;
    if (FTextHAlignEnum)
        FTextHAlignEnum->SetTextHAlign(AValue);
    DoSetTextHAlign(AValue);
    SetIsNeedMeasureSize(true);
}

void TZorvTextComponent::SetTextVAlign(TVertAlign AValue)
{
    if (AValue == FTextVAlign)
        return;
    FTextVAlign = AValue;
    if (FTextVAlignEnum)
        FTextVAlignEnum->SetTextVAlign(AValue);
    DoSetTextVAlign(AValue);
    SetIsNeedMeasureSize(true);
}

TTextHAlignEnum *TZorvTextComponent::TextHAlignEnum()
{
    if (!FTextHAlignEnum)
        FTextHAlignEnum = std::make_unique<TTextHAlignEnum>();
    FTextHAlignEnum->SetTextHAlign(FTextHAlign);
    return FTextHAlignEnum.get();
}

void TZorvTextComponent::SetTextHAlignEnum(TTextHAlignEnum *AValue)
{
    if (AValue)
        SetTextHAlign(AValue->TextAlign());
}

TTextVAlignEnum *TZorvTextComponent::TextVAlignEnum()
{
    if (!FTextVAlignEnum)
        FTextVAlignEnum = std::make_unique<TTextVAlignEnum>();
    FTextVAlignEnum->SetTextVAlign(FTextVAlign);
    return FTextVAlignEnum.get();
}

void TZorvTextComponent::SetTextVAlignEnum(TTextVAlignEnum *AValue)
{
    if (AValue)
        SetTextVAlign(AValue->TextVAlign());
}

void TZorvTextComponent::SetTextWordWrap(bool AValue)
{
    FTextWordWrap = AValue;
    DoSetTextWordWrap(AValue);
}

void TZorvTextComponent::SetLineSpacingMultiple(const TRange *AValue)
{
    if (!AValue || AValue->Value() == FLineSpacingMultiple.Value())
        return;
    FLineSpacingMultiple.CopyFrom(AValue);
    DoSetLineSpacingMultiple();
    SetIsNeedMeasureSize(true);
    Repaint();
}

void TZorvTextComponent::SetTextPadding(int AValue)
{
    FTextPadding = AValue;
    Repaint();
}

void TZorvTextComponent::SetIsInputingWhenPreview(bool AValue)
{
    FIsInputingWhenPreview = AValue;
    Repaint();
}

void TZorvTextComponent::SetSelectedIndex(int AValue)
{
    const int count = int(FTextItemsList.size());
    if (AValue >= count)
        AValue = count - 1;
    FSelectedIndex = AValue;
    if (AValue >= 0)
        DoSetSelectedIndex(AValue);
}

void TZorvTextComponent::SetSelectedColor(quint32 AValue)
{
    FSelectedColor = AValue;
    DoSetSelectedColor(AValue);
    Repaint();
}

void TZorvTextComponent::DoPreviewSelectItem(int AIndex)
{
    TZorvComponent::DoPreviewSelectItem(AIndex);
    SetSelectedIndex(AIndex);
}

// ---------------------------------------------------------------------------
// measuring and the canvas font

void TZorvTextComponent::SetIsNeedMeasureSize(bool AValue)
{
    FIsNeedMeasureSize = AValue;
    if (AValue && MeasureHoldState().Depth > 0) {
        NoteHeldMeasure(this);
        return;
    }
    if (AValue) {
        MeasureSize();
        FIsNeedMeasureSize = !scene(); // without a canvas the next drawing measures first
    }
}

void TZorvTextComponent::MeasureSize()
{
    if (!scene())
        return;
    if (QPainter *open = MeasureHoldState().Canvas) {
        // Only measured on: every measure sets the font and pen it measures with first,
        // so the painter's state is not saved and restored around each.
        ApplyCanvasFont(open);
        MeasureOn(*open);
    } else {
        QPainter p(&MeasureSurface());
        ApplyCanvasFont(&p);
        MeasureOn(p);
    }
    Repaint();
}

void TZorvTextComponent::MeasureOn(QPainter &ACanvas)
{
    const QSizeF before(Width(), Height());
    DoMeasureSize(ACanvas);
    if (IsAutoSize() && QSizeF(Width(), Height()) != before)
        if (IPageWorker *w = GetPageWorker())
            w->NotifyComMeasured(this);
}

void TZorvTextComponent::MeasureSizeNow()
{
    if (!MeasureHoldState().Pending.empty())
        ForgetHeldMeasure(this);
    FIsNeedMeasureSize = true;
    MeasureSize();
    FIsNeedMeasureSize = !scene(); // without a canvas the next drawing measures first
}

void TZorvTextComponent::DropHeldMeasure()
{
    if (!MeasureHoldState().Pending.empty())
        ForgetHeldMeasure(this);
    FIsNeedMeasureSize = !scene(); // as after a measure: without a canvas the next drawing measures first
}

QFont TZorvTextComponent::CanvasFont() const
{
    QFont f(FFontInfo.Family);
    f.setPixelSize(std::max(1, FTextSize));
    if (FFontInfo.Weight > 0)
        f.setWeight(QFont::Weight(std::clamp<int>(int(FFontInfo.Weight), 1, 1000)));
    if (FTextFontStyles.contains(TFontStyle::fsBold) && f.weight() < QFont::Bold)
        f.setWeight(QFont::Bold);
    f.setItalic(FTextFontStyles.contains(TFontStyle::fsItalic));
    f.setUnderline(FTextFontStyles.contains(TFontStyle::fsUnderline));
    f.setStrikeOut(FTextFontStyles.contains(TFontStyle::fsStrikeOut));
    return f;
}

void TZorvTextComponent::ApplyCanvasFont(QPainter *ACanvas)
{
    if (!ACanvas)
        return;
    ACanvas->setFont(CanvasFont());
    ACanvas->setPen(ArgbColor(FTextColor));
    FLineSpacingValue = LineSpacingFor(SampleTextHeight(ACanvas->font()), FLineSpacingMultiple.Value());
}

void TZorvTextComponent::DoSetIsAutoSize(bool AValue)
{
    TZorvComponent::DoSetIsAutoSize(AValue);
    SetIsNeedMeasureSize(true);
}

void TZorvTextComponent::PrepareDraw(QPainter &ACanvas)
{
    if (FIsNeedMeasureSize) {
        FIsNeedMeasureSize = false;
        ApplyCanvasFont(&ACanvas);
        MeasureOn(ACanvas);
    }
    TZorvComponent::PrepareDraw(ACanvas);
}

void TZorvTextComponent::UpdateDefaultLinkArea()
{
    if (!FIsParseText)
        TZorvComponent::UpdateDefaultLinkArea();
}

void TZorvTextComponent::InitInteractiveCmdsSupported()
{
    TZorvComponent::InitInteractiveCmdsSupported();
    SupportCmd(TSupportedCmd::SetText, FText);
    SupportCmd(TSupportedCmd::SetTextColor, FTextColor);
}

void TZorvTextComponent::UpdateInspectorPropsEnabled()
{
    TZorvComponent::UpdateInspectorPropsEnabled();
    SetPropEnableOnInspector(QStringLiteral("LineSpacingMultiple"), SupportsMultilineText(this));
}

// ---------------------------------------------------------------------------
// in-place typing

bool TZorvTextComponent::IsMultilineText() const
{
    return SupportsMultilineText(this);
}

QString TZorvTextComponent::GetTextPropName() const
{
    return SupportsMultilineText(this) ? QStringLiteral("MultilineText") : QStringLiteral("Text");
}

// ---------------------------------------------------------------------------
// item drawing

quint32 TZorvTextComponent::GetDisableColor(quint32 AColor)
{
    return (AColor & 0x00FFFFFFu) | 0x66000000u;
}

void TZorvTextComponent::_DoDrawRadioIcon(QPainter &ACanvas, const QRectF &ARect, quint32 AColor, bool IsChecked,
                                          double AOpacity, bool IsSketch)
{
    const double t = IsSketch ? 2 : 1;
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.setOpacity(AOpacity);
    ACanvas.setPen(Qt::NoPen);
    ACanvas.setBrush(Qt::white);
    ACanvas.drawEllipse(ARect);
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.setPen(QPen(ArgbColor(AColor), t));
    ACanvas.drawEllipse(ARect.adjusted(t / 2, t / 2, -t / 2, -t / 2));
    if (IsChecked) {
        const double dx = ARect.width() / 4, dy = ARect.height() / 4;
        ACanvas.setPen(Qt::NoPen);
        ACanvas.setBrush(ArgbColor(AColor));
        ACanvas.drawEllipse(ARect.adjusted(dx, dy, -dx, -dy));
    }
    ACanvas.restore();
}

void TZorvTextComponent::_DoDrawCheckBoxIcon(QPainter &ACanvas, const QRectF &ARect, quint32 AColor, bool IsChecked,
                                             double AOpacity, bool IsSketch)
{
    const bool wide = ARect.width() > 20;
    const double t = (wide || IsSketch) ? 2 : 1;
    ACanvas.save();
    ACanvas.setOpacity(AOpacity);
    ACanvas.fillRect(ARect, Qt::white);
    QRectF r = ARect.adjusted(t / 2, t / 2, -t / 2, -t / 2);
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.setPen(QPen(ArgbColor(AColor), t, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    ACanvas.drawRect(r);
    if (IsChecked) {
        const double dx = r.width() * 0.1, dy = r.height() * 0.1;
        r.adjust(dx, dy, -dx, -dy);
        const double tick = wide ? t : 1;
        ACanvas.setRenderHint(QPainter::Antialiasing, true);
        ACanvas.setPen(QPen(ArgbColor(AColor), tick, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        const QPointF a(r.left(), r.top() + 0.54 * r.height());
        const QPointF b(r.left() + 0.4 * r.width(), r.top() + 0.85 * r.height());
        const QPointF c(r.right(), r.top() + 0.1 * r.height());
        ACanvas.drawLine(a, b);
        ACanvas.drawLine(b, c);
    }
    ACanvas.restore();
}

namespace {

// The icon and text rectangles of a check or radio item (the icon's top is
// given by the caller's rounding rule).
void ItemRects(const QRectF &ARect, float S, float AGap, TItemTextDirection ADir, double AIconTop, QRectF &AIcon,
               QRectF &AText)
{
    const double W = ARect.width(), H = ARect.height();
    if (ADir == TItemTextDirection::tdRight) {
        AIcon = QRectF(0, AIconTop, S, S);
        AText = QRectF(S + AGap, 0, W - S - AGap, H);
    } else {
        AIcon = QRectF(W - S, AIconTop, S, S);
        AText = QRectF(0, 0, W - S - AGap, H);
    }
    AIcon.translate(ARect.topLeft());
    AText.translate(ARect.topLeft());
}

void DrawItemText(QPainter &ACanvas, TZorvTextComponent *AText, const QRectF &ARect, const QString &AItemText,
                  quint32 AColor, THoriAlign AHAlign, double AOpacity)
{
    ACanvas.save();
    ACanvas.setOpacity(AOpacity);
    ACanvas.setPen(ArgbColor(AColor));
    ACanvas.drawText(ARect, int(HoriAlignToTextAlign(AHAlign) | Qt::AlignVCenter | Qt::TextSingleLine), AItemText);
    ACanvas.restore();
    (void)AText;
}

bool IsDisabledStatus(TZorvComStatus2 AStatus)
{
    return AStatus == MsDisabled;
}

} // namespace

void TZorvTextComponent::_DrawRadioButton(QPainter &ACanvas, TZorvTextComponent *AText, const QRectF &ARect,
                                          float ASize, bool IsChecked, quint32 ATextColor, THoriAlign AHAlign,
                                          TItemTextDirection ADirection, const QString &AItemText, quint32 AColor,
                                          TZorvComStatus2 AStatus, float AGap)
{
    const bool disabled = IsDisabledStatus(AStatus);
    const quint32 iconColor = disabled ? GetDisableColor(AColor) : AColor;
    AText->ApplyCanvasFont(&ACanvas);
    QRectF icon, text;
    ItemRects(ARect, ASize, AGap, ADirection, (ARect.height() - ASize) / 2, icon, text);
    RoundRectF(icon);
    const double opacity = AText->effectiveOpacity();
    _DoDrawRadioIcon(ACanvas, icon, iconColor, IsChecked, opacity, AText->IsSketchSkin());
    DrawItemText(ACanvas, AText, text, AItemText, disabled ? GetDisableColor(ATextColor) : ATextColor, AHAlign,
                 opacity);
}

void TZorvTextComponent::_DrawCheckBox(QPainter &ACanvas, TZorvTextComponent *AText, const QRectF &ARect, float ASize,
                                       bool IsChecked, quint32 ATextColor, THoriAlign AHAlign,
                                       TItemTextDirection ADirection, const QString &AItemText, quint32 AColor,
                                       TZorvComStatus2 AStatus, float AGap)
{
    const bool disabled = IsDisabledStatus(AStatus);
    const quint32 iconColor = disabled ? GetDisableColor(AColor) : AColor;
    AText->ApplyCanvasFont(&ACanvas);
    QRectF icon, text;
    ItemRects(ARect, ASize, AGap, ADirection, std::trunc((ARect.height() - ASize) / 2), icon, text);
    const double opacity = AText->effectiveOpacity();
    _DoDrawCheckBoxIcon(ACanvas, icon, iconColor, IsChecked, opacity, AText->IsSketchSkin());
    DrawItemText(ACanvas, AText, text, AItemText, disabled ? GetDisableColor(ATextColor) : ATextColor, AHAlign,
                 opacity);
}

// ---------------------------------------------------------------------------
// XML

void TZorvTextComponent::PropertyToXML(pugi::xml_node ANode)
{
    TZorvComponent::PropertyToXML(ANode);
    pugi::xml_node props = ANode.child("controlProperties");
    if (!props)
        props = ANode.append_child("controlProperties");
    pugi::xml_node textSet = props.child("textSet");
    if (!textSet)
        textSet = props.append_child("textSet");
    pugi::xml_node font = textSet.child("font");
    if (!font)
        font = textSet.append_child("font");
    XmlSetAttrStr(font, "family", URLEncodeSafe(FFontInfo.Family));
    XmlSetAttrStr(font, "displayName", URLEncodeSafe(FFontInfo.DisplayName));
    XmlSetAttrStr(font, "postScript", URLEncodeSafe(FFontInfo.PostScript));
    XmlSetAttrStr(font, "weightStyle", URLEncodeSafe(FFontInfo.StyleName));
    XmlSetAttrInt(font, "weight", qint32(FFontInfo.Weight));
    XmlSetAttrBool(font, "isBold", FFontInfo.IsBold);
    XmlSetAttrBool(font, "isItalic", FFontInfo.IsItalic);
    if (!FText.isEmpty())
        XmlSetChildStr(textSet, "text", URLEncodeSafe(FText));
    XmlSetAttrStr(textSet, "textColor", ColorToXmlStr(FTextColor));
    XmlSetAttrInt(textSet, "textSize", FTextSize);
    XmlSetAttrFloat(textSet, "lineSpacingMultiple", FLineSpacingMultiple.Value());
    XmlSetAttrStr(textSet, "textAlign", EnumToName(FTextHAlign));
    XmlSetAttrStr(textSet, "textVAlign", EnumToName(FTextVAlign));
    XmlSetAttrBool(textSet, "textWordWrap", FTextWordWrap);
    XmlSetAttrInt(textSet, "lineSpacing", TruncToInt(FLineSpacingValue));
    XmlSetAttrStr(textSet, "textStyles", FontStylesToString(FTextFontStyles));
    XmlSetAttrBool(textSet, "useDefaultTextSize", FUseDefaultTextSize);
    XmlSetChildInt(props, "selectedIndex", FSelectedIndex);
    XmlSetChildStr(props, "selectedColor", ColorToXmlStr(FSelectedColor));
    XmlSetChildInt(props, "textPadding", FTextPadding);
    const TReadFontValues *read = FReadFont.get();
    if (!read)
        return;
    const TMeasureValues now = MeasureOf(*this);
    if (!read->HasFont && read->Measure.Face == now.Face) {
        // Read without a font (older pages leave it out), the text names no face: the
        // face drawn here is this machine's, not the page's.
        XmlRemoveNode(font);
    } else if (read->HasFont && read->Measure.Face == now.Face) {
        while (font.first_attribute())
            font.remove_attribute(font.first_attribute());
        for (const char *p = read->FontAttrs.constData(), *end = p + read->FontAttrs.size(); p < end;) {
            const char *name = p;
            const char *value = name + std::strlen(name) + 1;
            font.append_attribute(name).set_value(value);
            p = value + std::strlen(value) + 1;
        }
    }
    if (read->HasLineSpacing && read->Measure == now)
        textSet.attribute("lineSpacing").set_value(read->LineSpacing.constData());
}

const TZorvXmlReadNames &TZorvTextComponent::TextXmlReadNames()
{
    static const TZorvXmlReadNames names(
        &BaseXmlReadNames(), {.PropertiesChildren = {"textSet", "selectedIndex", "selectedColor", "textPadding"}});
    return names;
}

void TZorvTextComponent::XMLToProperty(pugi::xml_node ANode)
{
    TZorvComponent::XMLToProperty(ANode);
    FReadFont.reset();
    pugi::xml_node props = ANode.child("controlProperties");
    if (!props) {
        // No font stored: the face is the one a new text takes here, written as none.
        FReadFont = std::make_unique<TReadFontValues>();
        FReadFont->Measure = MeasureOf(*this);
        // The kind's own defaults stay, but the selection still names an item
        // (or none), as a stored index read below would: otherwise the index
        // written next reads back as another one.
        SetSelectedIndex(FSelectedIndex);
        return;
    }
    // Each element's attributes and children are gathered in one pass, then
    // read in the order the setters below have always been called in.
    enum { PcTextSet, PcSelectedIndex, PcSelectedColor, PcTextPadding, PcCount };
    static const TXmlNameSet propChildren{"textSet", "selectedIndex", "selectedColor", "textPadding"};
    pugi::xml_node pc[PcCount];
    if (XmlCollectChildren(props, propChildren, pc))
        pc[PcTextSet] = props.child("textSet"); // a processing instruction of that name comes first for child()
    // Missing parts read as the defaults: reading never changes the element.
    const pugi::xml_node textSet = pc[PcTextSet];
    enum { TcText, TcFont, TcCount };
    static const TXmlNameSet textSetChildren{"text", "font"};
    pugi::xml_node tc[TcCount];
    if (XmlCollectChildren(textSet, textSetChildren, tc))
        tc[TcFont] = textSet.child("font");
    const pugi::xml_node font = tc[TcFont];
    enum { TaTextSize, TaTextStyles, TaTextColor, TaTextAlign, TaTextVAlign, TaTextWordWrap, TaLineSpacingMultiple,
           TaUseDefaultTextSize, TaCount };
    static const TXmlNameSet textSetAttrs{"textSize", "textStyles", "textColor", "textAlign", "textVAlign",
                                          "textWordWrap", "lineSpacingMultiple", "useDefaultTextSize"};
    pugi::xml_attribute ta[TaCount];
    XmlCollectAttrs(textSet, textSetAttrs, ta);
    enum { FaWeight, FaIsBold, FaIsItalic, FaFamily, FaDisplayName, FaPostScript, FaWeightStyle, FaCount };
    static const TXmlNameSet fontAttrs{"weight", "isBold", "isItalic", "family", "displayName", "postScript",
                                       "weightStyle"};
    pugi::xml_attribute fa[FaCount];
    XmlCollectAttrs(font, fontAttrs, fa);

    SetMultilineText(URLDecodeSafe(XmlTextStr(tc[TcText])));
    SetTextSize(XmlAttrInt(ta[TaTextSize], 12));
    const QString family = URLDecodeSafe(XmlAttrStr(fa[FaFamily]));
    if (family.isEmpty()) {
        // No family (a "textSet" or "font" left out, or an empty name) names no face:
        // the text takes the page's font the way setting an empty family does, so an
        // undo that puts the empty family back ends on the same font as this read.
        FFontInfo = TFontInfo();
        LoadFontFamily(family);
        SetIsNeedMeasureSize(true);
    } else {
        FFontInfo.Weight = quint32(std::max(0, XmlAttrInt(fa[FaWeight], 0)));
        FFontInfo.IsBold = XmlAttrBool(fa[FaIsBold], false);
        FFontInfo.IsItalic = XmlAttrBool(fa[FaIsItalic], false);
        FFontInfo.DisplayName = URLDecodeSafe(XmlAttrStr(fa[FaDisplayName]));
        FFontInfo.PostScript = URLDecodeSafe(XmlAttrStr(fa[FaPostScript]));
        // Clearing the name makes the family setter look the family up again.
        FFontInfo.Family.clear();
        SetTextFontFamily(family);
    }
    SetFontWeightStyle(URLDecodeSafe(XmlAttrStr(fa[FaWeightStyle])));
    SetTextFontStyles(FontStylesFromString(XmlAttrStr(ta[TaTextStyles], QStringLiteral("[]"))));
    SetTextColor(XmlUtf8ToColorDef(ta[TaTextColor].value(), 0xFF000000u));
    SetTextHAlign(EnumFromNameOr<THoriAlign>(ta[TaTextAlign].value(), HaLeft));
    SetTextVAlign(EnumFromNameOr<TVertAlign>(ta[TaTextVAlign].value(), VaMiddle));
    SetTextWordWrap(XmlAttrBool(ta[TaTextWordWrap], true));
    FLineSpacingMultiple.SetValue(XmlAttrFloat(ta[TaLineSpacingMultiple], 1));
    SetUseDefaultTextSize(XmlAttrBool(ta[TaUseDefaultTextSize], true));
    SetSelectedIndex(XmlTextInt(pc[PcSelectedIndex], 0));
    const pugi::xml_node selectedColor = pc[PcSelectedColor];
    SetSelectedColor(XmlUtf8ToColorDef(selectedColor ? selectedColor.text().get() : "",
                                       ComModelManager().DefaultSelectedColor()));
    FTextPadding = XmlTextInt(pc[PcTextPadding], 0);

    auto read = std::make_unique<TReadFontValues>();
    read->Measure = MeasureOf(*this);
    read->HasFont = bool(font);
    for (pugi::xml_attribute a = font.first_attribute(); a; a = a.next_attribute()) {
        read->FontAttrs.append(a.name()).append('\0');
        read->FontAttrs.append(a.value()).append('\0');
    }
    if (const pugi::xml_attribute spacing = textSet.attribute("lineSpacing")) {
        read->HasLineSpacing = true;
        read->LineSpacing = QByteArray(spacing.value());
    }
    FReadFont = std::move(read);
}
