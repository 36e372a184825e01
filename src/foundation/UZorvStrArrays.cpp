/*
 * Pairs enumeration values with display texts and answers lookups by "TypeName.ValueName".
 * Registering only fills a process-wide list; the table that lookups read is built from that list
 * when LoadEnumTexts runs, which a language-changed message triggers. A generation counter, raised
 * on every registration change, tells the manager when its cached slot order no longer fits the
 * list. An enumeration therefore has to be registered, and the manager created, before the
 * language message that should fill its texts.
 */
#include "UZorvStrArrays.h"

#include "HalvikError.h"
#include "UMessageTable.h"
#include "UZorvEnums.h"
#include "UZorvLanguage.h"

#include <memory>

namespace {

// A function-local static is built on the first call, so a registration made during another
// library's start-up finds a constructed list whatever the initialization order.
QList<TEnumTextRegistration> &Registrations()
{
    static QList<TEnumTextRegistration> list;
    return list;
}

// Creating, testing and releasing the manager all work on this one pointer, handed out by
// reference so that it can be assigned and reset.
std::unique_ptr<TEnumStrManager> &Instance()
{
    static std::unique_ptr<TEnumStrManager> manager;
    return manager;
}

/** Counts the changes of the registrations: the manager's slots follow them. */
quint64 &RegistrationGeneration()
{
    // Starts at 0 while a new manager's FSlotsFor is the largest quint64, so the first load sees a
    // difference and builds its slots even if nothing was registered.
    static quint64 generation = 0;
    return generation;
}

// The scope is compared as well as the name, so enumerations of the same name in two classes are
// separate registrations.
bool SameEnum(const QMetaEnum &A, const QMetaEnum &B)
{
    return qstrcmp(A.scope(), B.scope()) == 0 && qstrcmp(A.enumName(), B.enumName()) == 0;
}

} // namespace

void RegisterEnumTexts(const QMetaEnum &AEnum, QList<TEnumText> ATexts)
{
    // Raised for a replacement too. The next load then looks its slots up again and gets the same
    // ones, because SlotOf finds the existing keys.
    ++RegistrationGeneration();
    for (TEnumTextRegistration &r : Registrations())
        if (SameEnum(r.Enum, AEnum)) {
            // Replacing in place keeps the enumeration's position in the list, and with it the
            // order in which LoadEnumTexts walks the values.
            r.Texts = std::move(ATexts);
            return;
        }
    Registrations().append({AEnum, std::move(ATexts)});
}

void UnregisterEnumTexts(const QMetaEnum &AEnum)
{
    // Removing an entry shifts every later value in the walk, so cached slots must not be reused.
    // A manager that already loaded the enumeration still answers with its last text, since
    // loading never removes keys.
    ++RegistrationGeneration();
    Registrations().removeIf([&](const TEnumTextRegistration &r) { return SameEnum(r.Enum, AEnum); });
}

const QList<TEnumTextRegistration> &EnumTextRegistrations()
{
    // This is the live list, not a copy: a later registration or removal can invalidate references
    // to its elements.
    return Registrations();
}

TEnumStrManager::TEnumStrManager()
{
    // Only room set aside in advance to avoid rehashing; more than 200 keys still fit.
    FSlotOfKey.reserve(200);
    FMessageID = TMessageManager::DefaultManager().Subscribe<TLanguageChangedMessage>(
        [this](const void *, TLanguageChangedMessage &) { LoadEnumTexts(); });
}

TEnumStrManager::~TEnumStrManager()
{
    // The subscribed handler captured this, so it must be gone before the object is, or the next
    // language message would call into freed memory.
    TMessageManager::DefaultManager().Unsubscribe(FMessageID);
}

QString TEnumStrManager::GetKey(const QMetaEnum &AEnum, int AIndex)
{
    // AIndex is the numeric value, not the position in the declaration. A value with no declared
    // name falls back to its number: if 99 is undeclared in THoriAlign, its key is
    // "THoriAlign.99".
    const char *name = AEnum.valueToKey(AIndex);
    return QString::fromLatin1(AEnum.enumName()) + QLatin1Char('.') +
           (name ? QString::fromLatin1(name) : QString::number(AIndex));
}

QString TEnumStrManager::GetEnumNameStr(const QMetaEnum &AEnum, int AIndex) const
{
    const QString key = GetKey(AEnum, AIndex);
    const auto it = FSlotOfKey.constFind(key);
    // Reached when the enumeration was not registered, when the value is undeclared, or when no
    // load has entered the key yet.
    if (it == FSlotOfKey.constEnd())
        throw EZvException(QStringLiteral("枚举类型: ") + key + QStringLiteral("未注册"));
    return FTexts.at(it.value());
}

qsizetype TEnumStrManager::SlotOf(const QString &AKey)
{
    auto it = FSlotOfKey.constFind(AKey);
    if (it == FSlotOfKey.constEnd()) {
        // The new slot is the list size before the append, which keeps hash and list in step: with
        // 3 texts held, the key gets slot 3 and the list grows to 4.
        it = FSlotOfKey.insert(AKey, FTexts.size());
        FTexts.append(QString());
    }
    return it.value();
}

void TEnumStrManager::LoadEnumTexts()
{
    // Texts pair with the values in declared order; a value past the list, or with an
    // empty text, keeps none, which is reported once the enumeration's values are all
    // entered. The values' slots are found by key the first time only (and again after
    // the registrations changed); a key stays once entered.
    const bool known = FSlotsFor == RegistrationGeneration();
    // A load that raised halfway leaves a partial FSlots; clearing here lets the next one start
    // again from the first value.
    if (!known)
        FSlots.clear();
    // Runs on across all registrations as the index into FSlots: if the first enumeration has 8
    // values, the first value of the second is at FSlots[8].
    qsizetype value = 0;
    for (const TEnumTextRegistration &r : Registrations()) {
        int missing = -1;
        for (int i = 0; i < r.Enum.keyCount(); ++i, ++value) {
            // value(i) turns the position into the numeric value that GetKey expects; the two
            // differ when an enumeration does not count up from 0.
            if (!known)
                FSlots.append(SlotOf(GetKey(r.Enum, r.Enum.value(i))));
            // The test is whether the optional holds an ID, so a message ID whose number is 0
            // still counts as a message.
            const QString text =
                i < r.Texts.size() ? (r.Texts[i].ID ? MessageTable[*r.Texts[i].ID] : r.Texts[i].Fixed) : QString();
            // Only the first gap is remembered for the error text; the loop goes on so the
            // enumeration's other values still get their texts.
            if (text.isEmpty() && missing < 0)
                missing = i;
            FTexts[FSlots[value]] = text;
        }
        // Raising ends the whole load, so the registrations after this one keep the texts they had
        // before.
        if (missing >= 0)
            throw EZvException(QStringLiteral("Key: ") + GetKey(r.Enum, r.Enum.value(missing)) +
                               QStringLiteral(" not set data values."));
    }
    // Set last, so the slots count as known only after a complete walk.
    FSlotsFor = RegistrationGeneration();
}

TEnumStrManager &EnumStrManager()
{
    // A manager created here starts empty and waits for the next language message, or for a direct
    // LoadEnumTexts call.
    if (!Instance())
        Instance() = std::make_unique<TEnumStrManager>();
    return *Instance();
}

bool HasEnumStrManager()
{
    return Instance() != nullptr;
}

void ReleaseEnumStrManager()
{
    // The registrations stay, so a manager created afterwards can be loaded from them again.
    Instance().reset();
}

QString GetEnumNameStrOf(const QMetaEnum &AEnum, int AIndex)
{
    return EnumStrManager().GetEnumNameStr(AEnum, AIndex);
}

// Each list must follow the declaration order of its enumeration, since texts are paired by
// position. A value inserted in the middle of an enumeration needs its text at the same place
// here; a list that is too short makes LoadEnumTexts raise.
void RegisterFoundationEnumTexts()
{
    using namespace ZvTypes;
    RegisterEnumTexts<TZorvComsClassify>({msgBasic, msgInteraction, msgExtention, msgLayout, msgMobile, msgStatic,
                                          msgChart, msgComment});
    RegisterEnumTexts<TAssetSortType>({msgSortByName, msgSortByTime});
    RegisterEnumTexts<TZorvLinkAnimateType>({msgLinkAniNone, msgLinkAniPushLeft, msgLinkAniPushRight, msgLinkAniPushUp,
                                             msgLinkAniPushDown, msgLinkAniSlideLeft, msgLinkAniSlideRight,
                                             msgLinkAniSlideUp, msgLinkAniSlideDown, msgLinkAniFade, msgLinkAniIris});
    RegisterEnumTexts<TZorvPlatform>({msgNewProjectMobile, msgNewProjectTabletpc, msgNewProjectWeb, msgNewProjectDesktop,
                                      msgNewProjectWhiteBoard, msgNewProjectCustom});
    RegisterEnumTexts<TShellDrawMode>({msgPreviewPhoneTypeSimulation, msgPreviewPhoneTypeWireframe, msgNone});
    RegisterEnumTexts<TPreviewZoomMode>({msgPreviewZoomModeOriginalSize, msgPreviewZoomModeAdjustScreen,
                                         msgPreviewZoomModeMiddle, msgPreviewZoomModeSmall});
    RegisterEnumTexts<TZorvComStatus>({msgPropEnable, msgPropSelected, msgPropDisable, msgPropSelectedAndDisable});
    RegisterEnumTexts<TZorvComStatus1>({msgPropEnable, msgPropInfoucs, msgPropDisable});
    RegisterEnumTexts<TZorvComStatus2>({msgPropEnable, msgPropDisable});
    // Messages may be shared: THoriDirection and THoriAlign both use msgLeft and msgRight, and the
    // type name in the key keeps their entries apart.
    RegisterEnumTexts<THoriDirection>({msgLeft, msgRight});
    RegisterEnumTexts<TVertDirection>({msgTop, msgBottom});
    RegisterEnumTexts<THoriAlign>({msgLeft, msgMiddle, msgRight});
    RegisterEnumTexts<TVertAlign>({msgTop, msgMiddle, msgBottom});
    RegisterEnumTexts<TZorvStrokeDash>({msgPropStrokeDashSolid, msgPropStrokeDashDash, msgPropStrokeDashDot,
                                        msgPropStrokeDashDashDot, msgPropStrokeDashDashDotDot});
    RegisterEnumTexts<TImageFilter>({msgNone, msgPropFilterPencilStroke, msgPropFilterPaperSketch,
                                     msgPropFilterMonochrome});
    RegisterEnumTexts<TZorvTextDirection>({msgPropIconLabelTextLeft, msgPropIconLabelTextRight});
    RegisterEnumTexts<TButtonStatus>({msgPropButtonStatusNormal, msgPropButtonStatusSelected,
                                      msgPropButtonStatusFocused});
    RegisterEnumTexts<TInternalLayout>({msgVertical, msgHorizontal});
    RegisterEnumTexts<TPopupPanelCloseByClickMode>({msgNone, msgPropPopupCloseModeClickOut,
                                                    msgPropPopupCloseModeClickAnyWhere});
    RegisterEnumTexts<TPopupPanelCloseByKeyMode>({msgPropPopupCloseModeKeyEsc, msgPropPopupCloseModeKeyEnter});
    RegisterEnumTexts<TDrawerSlideDirecton>({msgComDrawerSlideDirectionLeft, msgComDrawerSlideDirectionRight});
    RegisterEnumTexts<TStackPanelAniType>({msgNone, msgComStackPanelSliderAniPush, msgComStackPanelSliderAniSlide,
                                           msgComStackPanelSliderAniFade});
    RegisterEnumTexts<TImageFitMode>({msgComImageFitModeFit, msgComImageFitModeFill, msgComImageFitModeStretch,
                                      msgComImageFitModeTile, msgComImageFitModeCenter});
    RegisterEnumTexts<TImageCarouselFitMode>({msgComImageAutoFit, msgComImageFitModeStretch});
    RegisterEnumTexts<TZorvKeyboardType>({msgComSymbolKeyboard, msgComLetterKeyboard, msgComNumberKeyboard});
    RegisterEnumTexts<TZorvContentLayout>({msgComContentPanelLayoutRelatively, msgComContentPanelLayoutAbsolute});
    RegisterEnumTexts<TPopupPanelPositionPolicy>({msgComPopupPanelPostionPolicyFree,
                                                  msgComPopupPanelPositionPolicyRelativeToScreen,
                                                  msgComPopupPanelPositionPolicyRelativeToSource});
    RegisterEnumTexts<TPopupPositoinScreenMode>({msgComPopupPanelPositionScreenTop,
                                                 msgComPopupPanelPositionScreenCenter,
                                                 msgComPopupPanelPositionScreenBottom});
    RegisterEnumTexts<TPopupPositoinComMode>({msgComPopupPanelPositionComTop, msgComPopupPanelPositionComBottom,
                                              msgComPopupPanelPositionComLeft, msgComPopupPanelPositionComRight});
    RegisterEnumTexts<TZorvPageControlShape>({msgPropPageControlShapeRound, msgPropPageControlShapeSquare});
    RegisterEnumTexts<THoriTabBarTabStyle>({msgPropTabBarSquareStyle, msgPropTabBarLeanStyle});
    // The tab bar's direction: horizontal first, vertical second.
    RegisterEnumTexts<TDirection>({msgPropTabBarHoriDirection, msgPropTabBarVertDirection});
    RegisterEnumTexts<TTreeIconStyle>({msgPropTreeNodeIconSquare, msgPropTreeNodeIconArrow});
    RegisterEnumTexts<TZorvAvatarColorStyle>({msgPropAvatarColorStyleasNormal, msgPropAvatarColorStyleasBlack,
                                              msgPropAvatarColorStyleasGray});
    // The avatar pictures are named the same in every language.
    RegisterEnumTexts<TZorvAvatarStyle>({"Contact", "Person", "User", "Profile", "Doctor", "Secret"});
    RegisterEnumTexts<TZorvAvatarShapeStyle>({msgPropAvatarShapStyleasRect, msgPropAvatarShapStyleasCircle});
}
