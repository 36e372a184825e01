/*
 * Defines the shared enumerations, a small bit set over them and a record for a project's last
 * opened page. Each enumeration in the namespace is registered with Qt's meta-object system, which
 * makes its value names available as text at run time. TEnumSet turns a value's number into a bit
 * position, so the order of an enumeration fixes the meaning of its set masks as well as its
 * numbers.
 */
#pragma once

#include <QObject>
#include <QString>

#include <initializer_list>

/**
 * The enumerations shared by the document, the editor, the components, the
 * inspector, the preview, the shell and the options file. Their value names
 * are the names stored in page XML and settings (read with EnumFromName,
 * written with EnumToName), so neither names nor order may change.
 *
 * They live in the foundation layer because the options file stores several
 * of them; the document's shared types (document/UZorvTypes.h) build on them.
 */
namespace ZvTypes {
// Gives the namespace its own meta-object, which the Q_ENUM_NS registrations below attach to. A
// new enumeration needs its own registration line, or its names cannot be looked up.
Q_NAMESPACE

enum TTreeIconStyle { isSquare, isArrow };
Q_ENUM_NS(TTreeIconStyle)
enum TMultiComAdjustBoundMode { csmPerCom, csmWhole };
Q_ENUM_NS(TMultiComAdjustBoundMode)
enum TAssetSortType { stSortByName, stSortByDate };
Q_ENUM_NS(TAssetSortType)
enum TZorvComAssistActionKind {
    // Used as a set in TZorvComAssistActionKinds, with asList as bit 0 up to asRight as bit 15:
    // asList with asCrop gives 1 + 8 = 9. A value inserted in the middle would shift the bits
    // after it.
    asList, asPlay, asAdd, asCrop, asBreak, asImg, asMultiImage, asColor,
    asRotation, asHFlip, asVFlip, asDelete, asUp, asDown, asLeft, asRight
};
Q_ENUM_NS(TZorvComAssistActionKind)
enum TProjectTreeScope { esSelNodes, esWhole };
Q_ENUM_NS(TProjectTreeScope)
enum TPopupPanelCloseByClickMode { cmNone, cmClickOutSizeArea, cmClickAllArea };
Q_ENUM_NS(TPopupPanelCloseByClickMode)
enum TPopupPanelCloseByKeyMode { kmEsc, kmEnter };
// Has no "none" value because it is used as a set: an empty set means no key, and both keys
// together give 3.
Q_ENUM_NS(TPopupPanelCloseByKeyMode)
enum TPopupPanelPositionPolicy { ppFree, ppScreenFix, ppSourceCom };
Q_ENUM_NS(TPopupPanelPositionPolicy)
enum TPopupPositoinScreenMode { psTop, psCenter, psBottom };
Q_ENUM_NS(TPopupPositoinScreenMode)
enum TPopupPositoinComMode { pcTop, pcBottom, pcLeft, pcRight };
Q_ENUM_NS(TPopupPositoinComMode)
enum TDrawerSlideDirecton { sdLeft, sdRight };
Q_ENUM_NS(TDrawerSlideDirecton)
enum TShellOS { SoIOS, SoAndroid };
Q_ENUM_NS(TShellOS)
enum TShellDrawMode { SmNormal, SmWireframe, SmNone };
Q_ENUM_NS(TShellDrawMode)
enum TPreviewZoomMode { PzNoScale, PzFit, PzMiddle, PzSmall };
Q_ENUM_NS(TPreviewZoomMode)
enum TModeGroupEditMode { emNormal, emCreateDeleteChildDeny, emDeleteLastChildDeny, emReadonly };
Q_ENUM_NS(TModeGroupEditMode)
enum TBitmapType { BtPNG, BtJPG };
Q_ENUM_NS(TBitmapType)
enum TZorvProjectSourceFrom { FmLocal, FmWeb };
Q_ENUM_NS(TZorvProjectSourceFrom)
enum TZorvComPropPanelType { PtProperty, PtInteraction };
Q_ENUM_NS(TZorvComPropPanelType)
enum TZorvInteractionType { itPageLink, itComInteraction };
Q_ENUM_NS(TZorvInteractionType)
enum TZorvComponentSkinType { McNone, McSketch, McWireframe };
Q_ENUM_NS(TZorvComponentSkinType)
enum TZorvRulerMode { rmPixel, rmPercent };
Q_ENUM_NS(TZorvRulerMode)
enum TZorvPlatform { MtMobile, MtPad, MtWeb, MtDesktop, MtBlank, MtCustom };
// TZorvPlatforms combines these as bits 0 to 5, so a set of all six has the mask 63.
Q_ENUM_NS(TZorvPlatform)
enum TZorvLinkAnimateType {
    AmNone, AmPushLeft, AmPushRight, AmPushUp, AmPushDown, AmSlideLeft, AmSlideRight, AmSlideUp, AmSlideDown,
    AmFade, AmIris
};
Q_ENUM_NS(TZorvLinkAnimateType)
enum TZorvMobileType { mmtNone, mmtAndroid, mmtIOS, mmtPad, mmtTablet };
Q_ENUM_NS(TZorvMobileType)
enum TZorvComStatus { MfEnabled, MfSelected, MfDisabled, MfSelectedAndDisabled };
// The order makes the numbers read as two flags: 1 is selected, 2 is disabled and 3 is both.
Q_ENUM_NS(TZorvComStatus)
enum TZorvComStatus1 { CsEnabled, CsInFocus, CsDisabled };
Q_ENUM_NS(TZorvComStatus1)
enum TZorvComStatus2 { MsEnabled, MsDisabled };
Q_ENUM_NS(TZorvComStatus2)
enum THoriDirection { HdLeft, HdRight };
Q_ENUM_NS(THoriDirection)
enum TVertDirection { VdTop, VdBottom };
Q_ENUM_NS(TVertDirection)
enum THoriAlign { HaLeft, HaCenter, HaRight };
Q_ENUM_NS(THoriAlign)
enum TVertAlign { VaTop, VaMiddle, VaBottom };
Q_ENUM_NS(TVertAlign)
enum TButtonStatus { BsNormal, BsSelected, BsFocused };
Q_ENUM_NS(TButtonStatus)
enum TZorvStrokeDash { SdSolid, SdDash, SdDot, SdDashDot, SdDashDotDot };
Q_ENUM_NS(TZorvStrokeDash)
enum TImageFilter { MfNone, MfPencil, MfSketch, MfMono };
// TZorvComStatus uses the Mf prefix too, and both start at 0, so MfNone and MfEnabled are the same
// number in different types. Unscoped names share the namespace, so a new value must differ from
// those of every other unscoped enumeration here.
Q_ENUM_NS(TImageFilter)
enum TZorvYesAndNo { MBNone, MBYes, MBNo };
// Three states, with MBNone as 0, MBYes as 1 and MBNo as 2. Compare with the names: used as a
// plain condition, MBNo would count as true.
Q_ENUM_NS(TZorvYesAndNo)
enum TZorvComsClassify { McBasic, McInteractive, McExtention, McLayout, McMobile, McStatic, McChart, McComment };
Q_ENUM_NS(TZorvComsClassify)
enum TZorvScreenOrientation { MoPortrait, MoLandscape };
Q_ENUM_NS(TZorvScreenOrientation)
// Scoped: the plain names "vertical"/"horizontal" would clash program-wide.
enum class TInternalLayout { vertical, horizontal };
Q_ENUM_NS(TInternalLayout)
enum TStackPanelAniType { spaNone, spaPush, spaSlide, spaFade };
Q_ENUM_NS(TStackPanelAniType)
enum TImageFitMode { fmFit, fmFill, fmStretch, fmTile, fmCenter };
Q_ENUM_NS(TImageFitMode)
enum TZorvContentLayout { clRelatively, clAbsolute };
Q_ENUM_NS(TZorvContentLayout)
enum TZorvTextDirection { tdLeft, tdRight };
Q_ENUM_NS(TZorvTextDirection)
enum TZorvKeyboardType { ktNumber, ktLetter, ktGridNine };
Q_ENUM_NS(TZorvKeyboardType)
enum TImageCarouselFitMode { fmAutoFit, fmStretchFit };
Q_ENUM_NS(TImageCarouselFitMode)
enum TZorvPageControlShape { stRound, stSquare };
Q_ENUM_NS(TZorvPageControlShape)
enum THoriTabBarTabStyle { csSquare, csLean };
Q_ENUM_NS(THoriTabBarTabStyle)
// Scoped: "User", "Person", ... are too general to be program-wide names.
enum class TZorvAvatarStyle { Contact, Person, User, Profile, Doctor, Secret };
// Scoped values need the type name in front and do not convert to int by themselves, unlike those
// of the unscoped enumerations around them.
Q_ENUM_NS(TZorvAvatarStyle)
enum TZorvAvatarShapeStyle { asRect, asCircle };
Q_ENUM_NS(TZorvAvatarShapeStyle)
enum TZorvAvatarColorStyle { asNormal, asBlack, asGray };
Q_ENUM_NS(TZorvAvatarColorStyle)
enum TFreezeState { FsInvisible, FsLightVisible, FsVisible };
Q_ENUM_NS(TFreezeState)
enum TGroupType { GtGroup, GtUnGroup, GtEditGroup, GtUnEditGroup, GtMaster, GtUnMaster };
Q_ENUM_NS(TGroupType)
enum TLockType { LtLock, LtUnLock };
Q_ENUM_NS(TLockType)
enum TZorvProjectType { ptPersonalProject, ptTeamProject };
Q_ENUM_NS(TZorvProjectType)
enum TProxyType { PtNone, PtHttpProxy, PtSocksProxy };
Q_ENUM_NS(TProxyType)
enum TLibsExpandState { esNormal, esMin, esMax };
Q_ENUM_NS(TLibsExpandState)
// Directions and alignments of the drawing helpers and size modes.
enum TDirection { SmHori, SmVert };
Q_ENUM_NS(TDirection)
enum TPosDirection { DtLeft, DtRight, DtUp, DtDown };
Q_ENUM_NS(TPosDirection)
enum TAroundDirection { AdLeftTop, AdTop, AdRightTop, AdRight, AdRightBottom, AdBottom, AdLeftBottom, AdLeft };
// Runs clockwise from the top left corner, so opposite positions are four apart: AdTop is 1 and
// AdBottom is 5.
Q_ENUM_NS(TAroundDirection)
enum TAlign { AlLeft, AlCenter, AlRight, AlTop, AlMiddle, AlBottom };
// Holds both axes in one list. The horizontal values match THoriAlign in number, but the vertical
// ones start at 3 where TVertAlign starts at 0, so a cast between those two picks the wrong value.
Q_ENUM_NS(TAlign)
enum TPhoneType { PtAllWhite, PtTopOnly, PtTopAndBottom, PtAllBlack };
Q_ENUM_NS(TPhoneType)

} // namespace ZvTypes

// The value names are the design's plain identifiers; keep them usable unqualified.
using namespace ZvTypes;

/** A set of values of an enumeration with at most 64 values. */
template <typename E>
class TEnumSet
{
public:
    constexpr TEnumSet() = default;
    // Repeated values do no harm, since each only sets its bit again. {BtOk, BtCancel} gives 4 + 8
    // = 12.
    constexpr TEnumSet(std::initializer_list<E> values)
    {
        for (E v : values)
            Include(v);
    }
    constexpr void Include(E v) { FBits |= Bit(v); }
    // Clears just this value's bit; excluding a value that is not in the set changes nothing.
    constexpr void Exclude(E v) { FBits &= ~Bit(v); }
    constexpr bool Contains(E v) const { return (FBits & Bit(v)) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr quint64 Bits() const { return FBits; }
    // Takes the mask as it is, without checking that each bit belongs to a value of E. An unknown
    // bit stays in the set and makes it unequal to one without it. FromBits(12) as a
    // TDialogButtonTypes holds BtOk and BtCancel.
    static constexpr TEnumSet FromBits(quint64 bits) { TEnumSet r; r.FBits = bits; return r; }
    constexpr bool operator==(const TEnumSet &o) const { return FBits == o.FBits; }
    // Union, difference and intersection, each as a new set. With {BtYes, BtNo} = 3 and {BtNo,
    // BtOk} = 6, + gives 7, - gives 1 and * gives 2.
    constexpr TEnumSet operator+(const TEnumSet &o) const { TEnumSet r; r.FBits = FBits | o.FBits; return r; }
    constexpr TEnumSet operator-(const TEnumSet &o) const { TEnumSet r; r.FBits = FBits & ~o.FBits; return r; }
    constexpr TEnumSet operator*(const TEnumSet &o) const { TEnumSet r; r.FBits = FBits & o.FBits; return r; }

private:
    // The 1 is widened to 64 bits before the shift, as a plain int would run out of bits for
    // values from 32 up. The value must lie in 0 to 63, because a larger or negative shift is
    // undefined. The explicit cast lets scoped enumerations work too.
    static constexpr quint64 Bit(E v) { return quint64(1) << static_cast<int>(v); }
    quint64 FBits = 0;
};

using TZorvComAssistActionKinds = TEnumSet<TZorvComAssistActionKind>;
using TPopupPanelCloseByKeyModes = TEnumSet<TPopupPanelCloseByKeyMode>;
using TZorvInteractionTypeSet = TEnumSet<TZorvInteractionType>;
using TZorvPlatforms = TEnumSet<TZorvPlatform>;

/** The last page opened in a project (remembered in the options file). A
 *  value type, so the options' list of them needs no owner. */
struct TProjectLastOpenPageBean
{
    // Gives the struct Qt properties without a QObject base, so it can still be copied. The macro
    // leaves the access level private, which is why "public:" has to follow.
    Q_GADGET
    Q_PROPERTY(QString ProjectID MEMBER ProjectID)
    Q_PROPERTY(QString PageID MEMBER PageID)
public:
    QString ProjectID;
    QString PageID;
    // Both IDs must match, so two records of one project with different pages are unequal. To find
    // a project's entry, compare ProjectID alone.
    bool operator==(const TProjectLastOpenPageBean &o) const { return ProjectID == o.ProjectID && PageID == o.PageID; }
};
