/*
 * Implements shared value helpers: copying and comparing project settings, moving numeric
 * properties to and from variants, and mapping enumerations to Qt flags. A range travels as a bare
 * number, given out by ToValue and read back by ParseValue. The enumeration mappings fall back to
 * a default for values they do not list. The page-size check uses platform and orientation to
 * decide which dimensions to compare.
 */
#include "UZorvTypes.h"

#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/ZvValueForms.h>

#include <QMetaObject>

#include <optional>

bool IsPreviewApp = false;

TZorvProjectParams::TZorvProjectParams(TZorvPlatform APlatForm, QSizeF APageSize)
    : ZorvPlatform(APlatForm), ScreenOrientation(MoPortrait), PageShellSize(APageSize)
{
    // A default-built QSize is -1 by -1, so this explicit 0 by 0 compares unequal to it in
    // IsEqual.
    FDefaultPageSize = QSize(0, 0);
    FDefaultFontSize = 0;
    FBackgroundColor = 0;
}

// IsEqual can still be false afterwards, because it also compares the font family and mobile type
// left behind here.
void TZorvProjectParams::Assign(const TZorvProjectParams &Param)
{
    PageRatio = Param.PageRatio;
    ScreenOrientation = Param.ScreenOrientation;
    PageShellSize = Param.PageShellSize;
    ZorvPlatform = Param.ZorvPlatform;
    FDefaultPageSize = Param.FDefaultPageSize;
    FDefaultFontSize = Param.FDefaultFontSize;
    FBackgroundColor = Param.FBackgroundColor;
}

bool TZorvProjectParams::IsEqual(const TZorvProjectParams &AParam) const
{
    // Shell sizes are narrowed to float first, so a size read back from a single-precision file
    // still matches the double it came from.
    return ZorvPlatform == AParam.ZorvPlatform && ScreenOrientation == AParam.ScreenOrientation &&
           FBackgroundColor == AParam.FBackgroundColor && FDefaultFontSize == AParam.FDefaultFontSize &&
           FDefaultFontFamily == AParam.FDefaultFontFamily && FDefaultPageSize == AParam.FDefaultPageSize &&
           FMobileType == AParam.FMobileType && SameValueF(PageRatio, AParam.PageRatio) &&
           SameValueF(static_cast<float>(PageShellSize.width()), static_cast<float>(AParam.PageShellSize.width())) &&
           SameValueF(static_cast<float>(PageShellSize.height()), static_cast<float>(AParam.PageShellSize.height()));
}

// No parent is set, so the creator owns the object, as TRangeField does through its unique_ptr.
// The value is not checked against the bounds.
TRange::TRange(float AValue, float AMin, float AMax, float AFrequency)
    : QObject(nullptr), FMax(AMax), FMin(AMin), FFrequency(AFrequency), FValue(AValue)
{
}

void TRange::CopyFrom(const TRange *SourceRange)
{
    if (!SourceRange)
        return;
    CopyFromNewDatas(SourceRange->FValue, SourceRange->FMin, SourceRange->FMax, SourceRange->FFrequency);
}

void TRange::CopyFromNewDatas(float AValue, float AMin, float AMax, float AFrequency)
{
    FValue = AValue;
    FMin = AMin;
    FMax = AMax;
    FFrequency = AFrequency;
}

QVariant TRange::ToValue() const
{
    return QVariant(static_cast<double>(FValue));
}

void TRange::ParseValue(const QVariant &AValue)
{
    if (!AValue.isValid() || AValue.isNull())
        return;
    // A value no float holds is refused as text that is no number is.
    std::optional<float> v;
    if (AValue.typeId() == QMetaType::QString) {
        v = AsFiniteSingle(TryStrToFloatInv(AValue.toString()));
    } else {
        bool ok = false;
        const double d = AValue.toDouble(&ok);
        if (ok)
            v = AsFiniteSingle(d);
    }
    // Thrown before the assignment, so a refused input leaves the old value in place.
    if (!v)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(AValue.toString()));
    FValue = *v;
}

QString TRange::ToString() const
{
    RaiseUnknownError();
}

QString GetDemoProjectFileName()
{
    return GetDemoDir() + QStringLiteral("/Demo.zv");
}

Qt::PenStyle ToStrokeDash(TZorvStrokeDash ADash)
{
    switch (ADash) {
    case SdSolid: return Qt::SolidLine;
    case SdDash: return Qt::DashLine;
    case SdDot: return Qt::DotLine;
    case SdDashDot: return Qt::DashDotLine;
    case SdDashDotDot: return Qt::DashDotDotLine;
    }
    return Qt::SolidLine;
}

Qt::Alignment HoriAlignToTextAlign(THoriAlign AAlign)
{
    // Qt mirrors leading and trailing in right-to-left layouts, so HaLeft then means the right
    // edge.
    switch (AAlign) {
    case HaLeft: return Qt::AlignLeading;
    case HaCenter: return Qt::AlignHCenter;
    case HaRight: return Qt::AlignTrailing;
    }
    return Qt::AlignLeading;
}

Qt::Alignment VertAlignToTextAlign(TVertAlign AAlign)
{
    switch (AAlign) {
    case VaTop: return Qt::AlignTop;
    case VaMiddle: return Qt::AlignVCenter;
    case VaBottom: return Qt::AlignBottom;
    }
    return Qt::AlignTop;
}

bool SupportsMultilineText(const QObject *AControl)
{
    // Looks in the meta-object, so inherited properties count but ones added at run time with
    // setProperty do not; a null control gives false.
    return AControl && AControl->metaObject()->indexOfProperty("MultilineText") >= 0;
}

bool IsBuiltInIconFontName(const QString &AFamilyName)
{
    static const char *const names[] = {"hkFreeIcon",    "hkiconfontA", "hkFontAwesome", "hkFontCustom", "hkIcoFont",
                                        "hkIcoMoonFree", "HkIonicons",  "hkiconfontA",   "hkiconfontB"};
    // The whole name must match: HKICOFONT does, a longer name that merely starts with it does
    // not.
    for (const char *n : names)
        if (AFamilyName.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool IsCompatiblePageSize(const TZorvProjectParams &A, const TZorvProjectParams &B)
{
    if (A.IsMobilePlatform() != B.IsMobilePlatform())
        return false;
    // Both are non-mobile here, and a desktop A accepts B at any size.
    if (A.ZorvPlatform == MtDesktop)
        return true;
    const float aw = static_cast<float>(A.FDefaultPageSize.width());
    const float ah = static_cast<float>(A.FDefaultPageSize.height());
    const float bw = static_cast<float>(B.FDefaultPageSize.width());
    const float bh = static_cast<float>(B.FDefaultPageSize.height());
    // Turned pages compare crosswise: portrait 360 by 640 fits landscape 640 by 360, but two 360
    // by 640 pages with different orientations do not fit.
    if (A.IsMobilePlatform() && A.ScreenOrientation != B.ScreenOrientation)
        return SameValueF(aw, bh) && SameValueF(ah, bw);
    return SameValueF(aw, bw) && SameValueF(ah, bh);
}
