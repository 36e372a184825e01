/*
 * Builds the inspector's property table from a constant array of rows and answers lookups over it.
 * The first call that reaches Table() copies the rows into entries, indexes them by folded and by
 * exact name, fills in the texts of the current language and then subscribes to language changes.
 * From then on the lookups only read the list and the two hashes, whose pointers lead into a
 * single entry vector. Just the title and section texts change later, in FillTexts, which runs
 * from the constructor, the language listener and RefreshTexts.
 */
#include "UZorvPropConsts.h"

#include <foundation/UMessageTable.h>
#include <foundation/UMessageTableGeneration.h>
#include <foundation/UZorvLanguage.h>
#include <platform/ZvMessaging.h>

#include <QHash>

#include <optional>
#include <vector>

namespace {

// One row of source data. It holds message ids instead of texts, because FillTexts has to look the
// texts up again after each language change. The rows are initialised by position, so a field
// added or moved here must be matched in the array; swapping the two bools or the two floats would
// still compile.
struct TRow
{
    // Key of both hashes, so it has to differ from the other rows' names even when case is
    // ignored.
    const char *Name;
    // No value marks a row without a title of its own, such as "TextColor"; FillTexts then stores
    // an empty string.
    std::optional<TZorvMessageID> Title;
    // Not optional, unlike Title: each row belongs to a section, and rows with the same id end up
    // with the same section text.
    TZorvMessageID Category;
    // Class name kept as plain text. Nothing here checks it against real classes, so a misspelt
    // name compiles and is handed out as it stands.
    const char *Editor;
    bool State;
    // Independent of State: "Text" has a value per state but is not style-copied, while
    // "TabHeight" is the reverse.
    bool StyleCopy;
    // Zero in most rows. "X" carries 12 here and 92 in ItemSize, while "TextFontFamily" carries 0
    // and 96; both numbers reach the entry unchanged.
    float TitleWidth;
    float ItemSize;
};

// In the order the inspector shows its rows; the section runs interleave.
const TRow Rows[] = {
    {"Caption", msgPropTitleCaption, msgPropGroupIdBase, "TEdit", false, false, 0, 0},
    {"IsShow", msgPropTitleVisible, msgPropGroupIdBase, "TCheckBox", true, false, 0, 0},
    {"TooltipDirection", std::nullopt, msgPropGroupIdBase, "TIconEnumGroup", false, true, 0, 0},
    {"LinkEvent", msgTrigger, msgPropGroupIdBase, "TVaskComboBox", false, false, 0, 0},
    {"Animate", msgPropTitleAnimation, msgPropGroupIdBase, "TVaskComboBox", false, false, 0, 0},
    {"LinkAniDuration", msgPropTitleAnimateDuration, msgPropGroupIdBase, "TVaskSpinBox", false, false, 0, 0},
    {"LinkAniAutoDelay", msgPropTitleAnimateAutoDelay, msgPropGroupIdBase, "TVaskSpinBox", false, false, 0, 0},
    {"X", msgPropTitleX, msgPropGroupIdBase, "TVaskSpinBox", true, false, 12, 92},
    {"Y", msgPropTitleY, msgPropGroupIdBase, "TVaskSpinBox", true, false, 12, 92},
    {"Width", msgPropTitleWidth, msgPropGroupIdBase, "TVaskSpinBox", true, false, 12, 92},
    {"Height", msgPropTitleHeight, msgPropGroupIdBase, "TVaskSpinBox", true, false, 12, 92},
    {"IsAutoSize", msgPropTitleAutoSize, msgPropGroupIdBase, "TCheckBox", false, false, 0, 0},
    {"Color", msgPropTitleColor, msgPropGroupIdBase, "TVaskComboColorBox", true, true, 0, 0},
    {"Alpha100", msgPropTitleAlpha, msgPropGroupIdBase, "TVaskSpinBox", true, true, 0, 0},
    {"BorderVisible", msgPropTitleBorderVisible, msgPropGroupIdBorder, "TCheckBox", true, true, 0, 0},
    {"RectangleBorderMode", msgPropTitleShapeRectBorderMode, msgPropGroupIdBorder, "TRectangleBorderModeSelector", false, true, 0, 0},
    {"BorderColor", msgPropTitleBorderColor, msgPropGroupIdBorder, "TVaskComboColorBox", true, true, 0, 0},
    {"DashMode", msgDashMode, msgPropGroupIdBorder, "TVaskComboBox", true, true, 0, 0},
    {"Thickness", msgThickness, msgPropGroupIdBorder, "TVaskSpinBox", true, true, 0, 0},
    {"SelectedIndex", msgPropTitleSelectedIndex, msgPropGroupIdSelection, "TVaskComboBox", false, false, 0, 0},
    {"SelectedTextColor", msgPropTitleSelectedTextColor, msgPropGroupIdSelection, "TVaskComboColorBox", false, true, 0, 0},
    {"SelectedColor", msgPropTitleSelectedColor, msgPropGroupIdSelection, "TVaskComboColorBox", false, true, 0, 0},
    {"IconBorderMode", msgPropTitleStyle, msgPropGroupIdExpand, "TVaskComboBox", false, false, 0, 0},
    {"ShapeTypeEnum", std::nullopt, msgPropGroupIdExpand, "TIconEnumGroup", false, true, 0, 0},
    {"Style", msgPropTitleStyle, msgPropGroupIdExpand, "TVaskComboBox", false, true, 0, 0},
    {"IconSize", msgPropTitleIconSize, msgPropGroupIdExpand, "TVaskSpinBox", true, true, 0, 0},
    {"IconColor", msgPropTitleIconColor, msgPropGroupIdExpand, "TVaskComboColorBox", true, true, 0, 0},
    {"HoveredColor", msgPropTitleHoveredColor, msgPropGroupIdExpand, "TVaskComboColorBox", false, true, 0, 0},
    {"ShowHover", msgPropTitleShowHover, msgPropGroupIdExpand, "TCheckBox", false, true, 0, 0},
    {"Size", msgPropTitleSize, msgPropGroupIdExpand, "TVaskSpinBox", true, true, 0, 0},
    {"ShowText", msgPropTitleShowText, msgPropGroupIdExpand, "TCheckBox", true, true, 0, 0},
    {"TriangleDirection", msgPropTitleShapeTriangleDirection, msgPropGroupIdExpand, "TVaskComboBox", true, true, 0, 0},
    {"BackgroundColor", msgBackColor, msgPropGroupIdExpand, "TVaskComboColorBox", true, true, 0, 0},
    {"ForegroundColor", msgForeColor, msgPropGroupIdExpand, "TVaskComboColorBox", true, true, 0, 0},
    {"IsShowIndicator", msgPropTitleShowIndicator, msgPropGroupIdExpand, "TCheckBox", false, true, 0, 0},
    {"IndicatorType", msgPropTitleIndicatorType, msgPropGroupIdExpand, "TVaskComboBox", false, true, 0, 0},
    {"IndicatorColor", msgForeColor, msgPropGroupIdExpand, "TVaskComboColorBox", true, true, 0, 0},
    {"IndicatorDirection", msgPropTitleIndicatorDirection, msgPropGroupIdExpand, "TVaskComboBox", false, true, 0, 0},
    {"IndicatorPercentWidth", msgPropTitleIndicatorPercentWidth, msgPropGroupIdExpand, "TVaskSpinBox", false, true, 0, 0},
    {"IndicatorHeight", msgPropTitleIndicatorHeight, msgPropGroupIdExpand, "TVaskSpinBox", false, true, 0, 0},
    {"DividerPercentHeight", msgPropTitleDividerPercentHeight, msgPropGroupIdExpand, "TVaskSpinBox", true, true, 0, 0},
    {"DividerColor", msgPropTitleDividerColor, msgPropGroupIdExpand, "TVaskComboColorBox", true, true, 0, 0},
    {"Radius", msgRadius, msgPropGroupIdExpand, "TVaskSpinBox", true, true, 0, 0},
    {"RadiusIsPercent", msgPropTitleRadiusIsPercent, msgPropGroupIdExpand, "TCheckBox", false, true, 0, 0},
    {"IsCurved", msgPropTitleArrowIsCurved, msgPropGroupIdExpand, "TCheckBox", false, true, 0, 0},
    {"ArrowPointShowModes", msgPropTitleArrowShowPoint, msgPropGroupIdExpand, "TSetPropPanel", false, true, 0, 0},
    {"Text", msgPropTitleText, msgPropGroupIdText, "TEdit", true, false, 0, 0},
    {"MultilineText", msgPropTitleText, msgPropGroupIdText, "TButton", true, false, 0, 0},
    {"TextFontFamily", std::nullopt, msgPropGroupIdText, "TFontSelector", false, true, 0, 96},
    {"FontWeightStyle", std::nullopt, msgPropGroupIdText, "TVaskComboBox", false, true, 0, 78},
    {"TextSize", std::nullopt, msgPropGroupIdText, "TNumberComboEdit", true, true, 0, 52},
    {"StylesEnum", std::nullopt, msgPropGroupIdText, "TIconEnumGroup", false, true, 0, 80},
    {"TextHAlignEnum", std::nullopt, msgPropGroupIdText, "TIconEnumGroup", false, true, 0, 60},
    {"TextVAlignEnum", std::nullopt, msgPropGroupIdText, "TIconEnumGroup", false, true, 0, 60},
    {"TextColor", std::nullopt, msgPropGroupIdText, "TVaskComboColorBox", true, true, 0, 22},
    {"LineSpacingMultiple", msgPropTitleTextLineSpacingMultipe, msgPropGroupIdText, "TVaskSpinBox", false, true, 0, 0},
    {"IsAutoTextColor", msgPropTitleTextAutoColor, msgPropGroupIdText, "TCheckBox", false, false, 0, 0},
    {"IsTextPosCenter", msgPropTitleArrowTextPosCenter, msgPropGroupIdText, "TCheckBox", false, true, 0, 0},
    {"TextBackgroundColor", msgPropTitleArrowTextBackgroundColor, msgPropGroupIdText, "TVaskComboColorBox", false, true, 0, 0},
    {"TextBorderColor", msgPropTitleArrowTextShowBorder, msgPropGroupIdText, "TVaskComboColorBox", false, true, 0, 0},
    {"TextPadding", msgPropTitleTextPadding, msgPropGroupIdText, "TVaskSpinBox", false, true, 0, 0},
    {"TextWordWrap", msgPropTitleTextWordWrap, msgPropGroupIdText, "TCheckBox", false, true, 0, 0},
    {"IsInterlace", msgPropTitleInterlaced, msgPropGroupIdExpand, "TCheckBox", false, true, 0, 0},
    {"InterlaceColor", msgPropTitleInterlaceColor, msgPropGroupIdExpand, "TVaskComboColorBox", true, true, 0, 0},
    {"IsOpen", msgPropTitleIsOpen, msgPropGroupIdExpand, "TCheckBox", true, true, 0, 0},
    {"Enabled", msgPropTitleEnabled, msgPropGroupIdExpand, "TCheckBox", true, true, 0, 0},
    {"ShowVerticalScrollBar", msgPropTitleVertScrollBar, msgPropGroupIdExpand, "TCheckBox", false, true, 0, 0},
    {"VScrollProgress", msgPropTitleVertProgress, msgPropGroupIdExpand, "TVaskSpinBox", true, true, 0, 0},
    {"ShowHorizontalScrollBar", msgPropTitleHoriScrollBar, msgPropGroupIdExpand, "TCheckBox", false, true, 0, 0},
    {"HScrollProgress", msgPropTitleHoriProgress, msgPropGroupIdExpand, "TVaskSpinBox", true, true, 0, 0},
    {"Status", msgPropTitleStatus, msgPropGroupIdExpand, "TVaskComboBox", true, true, 0, 0},
    {"ButtonStatus", msgPropTitleStatus, msgPropGroupIdExpand, "TVaskComboBox", false, true, 0, 0},
    {"TabHeight", msgPropTitleTabHeight, msgPropGroupIdExpand, "TVaskSpinBox", false, true, 0, 0},
    {"IsShowHead", msgPropTitleShowHead, msgPropGroupIdExpand, "TCheckBox", false, true, 0, 0},
    {"TipDirection", msgPropTitleDirection, msgPropGroupIdExpand, "TVaskComboBox", false, true, 0, 0},
    {"CheckBoxStatus", msgPropTitleState, msgPropGroupIdExpand, "TVaskComboBox", true, true, 0, 0},
    {"Progress", msgPropTitleProgressValue, msgPropGroupIdExpand, "TVaskSpinBox", true, true, 0, 0},
    {"TrackColor", msgPropTitleProgressTrackColor, msgPropGroupIdExpand, "TVaskComboColorBox", false, true, 0, 0},
    {"BarStyle", msgPropTitleProgressStyle, msgPropGroupIdExpand, "TVaskComboBox", true, true, 0, 0},
    {"HCurlyDirection", msgPropTitleHCurlyDirection, msgPropGroupIdExpand, "TVaskComboBox", false, true, 0, 0},
    {"TabPosition", msgPropTitleTabPosition, msgPropGroupIdExpand, "TVaskComboBox", false, true, 0, 0},
    {"BtnSelection", msgPropTitleAlertButtonSelection, msgPropGroupIdExpand, "TVaskComboBox", false, true, 0, 0},
    {"IsFullScreen", msgPropTitleIphoneFullScreen, msgPropGroupIdExpand, "TCheckBox", true, true, 0, 0},
    {"Transparent", msgPropTitleTransparent, msgPropGroupIdExpand, "TCheckBox", true, true, 0, 0},
    {"PhoneStatus", msgPropTitlePhoneState, msgPropGroupIdExpand, "TIconEnumGroup", false, true, 0, 0},
    {"ShowBack", msgPropTitleActionBarShowBack, msgPropGroupIdExpand, "TCheckBox", false, true, 0, 0},
    {"ShowMenu", msgPropTitleActionBarShowMenu, msgPropGroupIdExpand, "TCheckBox", false, true, 0, 0},
    {"StrokeThickness", msgThickness, msgPropGroupIdExpand, "TVaskSpinBox", false, true, 0, 0},
    {"TextDirection", msgPropTitleTextDirection, msgPropGroupIdExpand, "TVaskComboBox", false, true, 0, 0},
    {"ItemHeight", msgPropTitleItemHeight, msgPropGroupIdExpand, "TVaskSpinBox", false, true, 0, 0},
    {"ShowMin", msgPropTitleShowMin, msgPropGroupIdExpand, "TCheckBox", false, true, 0, 0},
    {"ShowMax", msgPropTitleShowMax, msgPropGroupIdExpand, "TCheckBox", false, true, 0, 0},
    {"ShowClose", msgPropTitleShowClose, msgPropGroupIdExpand, "TCheckBox", false, true, 0, 0},
    {"ShowDrag", msgPropTitleShowDrag, msgPropGroupIdExpand, "TCheckBox", false, true, 0, 0},
    {"TopHeight", msgPropTitleTitleBarHeight, msgPropGroupIdExpand, "TVaskSpinBox", false, true, 0, 0},
    {"BottomHeight", msgPropTitleStatusBarHeight, msgPropGroupIdExpand, "TVaskSpinBox", false, true, 0, 0},
    {"ShowIcon", msgPropTitleShowIcon, msgPropGroupIdExpand, "TCheckBox", true, true, 0, 0},
    {"IsUnfolded", msgPropTitleUnfolded, msgPropGroupIdExpand, "TCheckBox", true, false, 0, 0},
    {"RotationAngle", msgPropTitleRotationAngle, msgPropGroupIdExpand, "TVaskComboBox", true, true, 0, 0},
    {"CanInput", msgPropTitleEnableInput, msgPropGroupIdExpand, "TCheckBox", false, true, 0, 0},
    {"RowCount", msgPropTitleMaxRowCount, msgPropGroupIdExpand, "TVaskSpinBox", false, true, 0, 0},
    {"FlipHorizontal", msgPropTitleFlipHorizontal, msgPropGroupIdExpand, "TCheckBox", true, true, 0, 0},
    {"FlipVertical", msgPropTitleFlipVertical, msgPropGroupIdExpand, "TCheckBox", true, true, 0, 0},
    {"ShowHLine", msgPropTitleShowHLine, msgPropGroupIdExpand, "TCheckBox", false, true, 0, 0},
    {"ShowVLine", msgPropTitleShowVLine, msgPropGroupIdExpand, "TCheckBox", false, true, 0, 0},
    {"FitMode", msgPropTitleFitMode, msgPropGroupIdExpand, "TVaskComboBox", false, true, 0, 0},
    {"ColumnCount", msgPropTitleColumnCount, msgPropGroupIdExpand, "TVaskSpinBox", false, true, 0, 0},
    {"ColumnGap", msgPropTitleColumnGap, msgPropGroupIdExpand, "TVaskSpinBox", false, true, 0, 0},
    {"RowGap", msgPropTitleRowGap, msgPropGroupIdExpand, "TVaskSpinBox", false, true, 0, 0},
    {"Gap", msgPropTitleGap, msgPropGroupIdExpand, "TVaskSpinBox", true, true, 0, 0},
    {"IsShowTabBar", msgPropTitleShowStickyNoteTabBar, msgPropGroupIdExpand, "TCheckBox", false, true, 0, 0},
    {"RadioDirection", msgPropTitleRadioDirection, msgPropGroupIdExpand, "TIconEnumGroup", false, true, 0, 0},
    {"ContentLayout", msgPropTitleContentLayout, msgPropGroupIdExpand, "TVaskComboBox", false, true, 0, 0},
    {"KeyboardType", msgPropTitleKeyboardType, msgPropGroupIdExpand, "TVaskComboBox", false, true, 0, 0},
    {"ShowAlarm", msgPropTitleShowAlarm, msgPropGroupIdExpand, "TCheckBox", true, true, 0, 0},
    {"AlarmColor", msgPropTitleAlarmColor, msgPropGroupIdExpand, "TVaskComboColorBox", true, true, 0, 0},
    {"AlarmText", msgPropTitleAlarmText, msgPropGroupIdExpand, "TEdit", true, false, 0, 0},
    {"IsShowBackground", msgShowBackground, msgPropGroupIdInteraction, "TCheckBox", false, true, 0, 0},
    {"IsBackgroundFade", msgPropTitlePopupBackgroundFade, msgPropGroupIdInteraction, "TCheckBox", false, true, 0, 0},
    {"PositionPolicy", msgPropTitlePopupPositionPolicy, msgPropGroupIdInteraction, "TVaskComboBox", false, false, 0, 0},
    {"PositionScreenMode", msgPropTitlePopupLocalModeWhenScreen, msgPropGroupIdInteraction, "TVaskComboBox", false, false, 0, 0},
    {"PositionComMode", msgPropTitlePopupLocalModeWhenSource, msgPropGroupIdInteraction, "TVaskComboBox", false, false, 0, 0},
    {"PositionMargin", msgPropTitlePopupPositionMargin, msgPropGroupIdInteraction, "TVaskSpinBox", false, false, 0, 0},
    {"AniType", msgPropTitleAniType, msgPropGroupIdInteraction, "TVaskComboBox", false, false, 0, 0},
    {"AniType_Mobile", msgPropTitleAniType, msgPropGroupIdInteraction, "TVaskComboBox", false, false, 0, 0},
    {"AniDuration", msgPropTitleAnimateDuration, msgPropGroupIdInteraction, "TVaskSpinBox", false, false, 0, 0},
    {"DelayBeforePopup", msgPropTitlePopupPopupDelay, msgPropGroupIdInteraction, "TVaskSpinBox", false, false, 0, 0},
    {"IsAutoPlay", msgPropTitlePopupAutoPlay, msgPropGroupIdInteraction, "TCheckBox", false, false, 0, 0},
    {"PlayInterval", msgPropTitlePlayInterval, msgPropGroupIdInteraction, "TVaskSpinBox", false, false, 0, 0},
    {"DrawerSlideDirection", msgPropTitleSlidingDrawerDirection, msgPropGroupIdInteraction, "TVaskComboBox", false, false, 0, 0},
    {"CloseByClickMode", msgPropTitlePopupCloseByClickMode, msgPropGroupIdInteraction, "TVaskComboBox", false, false, 0, 0},
    {"IsModalStatus", msgPropTitlePopupIsModal, msgPropGroupIdInteraction, "TCheckBox", false, false, 0, 0},
    {"CanHoriScroll", msgPropTitleCanHoriScroll, msgPropGroupIdInteraction, "TCheckBox", false, false, 0, 0},
    {"CanVertScroll", msgPropTitleCanVertScroll, msgPropGroupIdInteraction, "TCheckBox", false, false, 0, 0},
    {"ShowScrollBars", msgPropTitleShowScrollBars, msgPropGroupIdInteraction, "TCheckBox", false, false, 0, 0},
    {"IsCommentCom", msgPropTitleIsCommentCom, msgPropGroupIdDescription, "TCheckBox", false, false, 0, 0},
    {"RemarkText", msgPropTitleRemark, msgPropGroupIdDescription, "TButton", false, false, 0, 0},
    {"ExternalURL", msgPropTitleExternalUrl, msgPropGroupIdDescription, "TEdit", false, false, 0, 0},
    {"OnColor", msgPropTitleSwitchOnColor, msgPropGroupIdExpand, "TVaskComboColorBox", false, true, 0, 0},
    {"OffColor", msgPropTitleSwitchOffColor, msgPropGroupIdExpand, "TVaskComboColorBox", false, true, 0, 0},
    {"TabStyle", msgPropTitleTabStyle, msgPropGroupIdExpand, "TVaskComboBox", false, true, 0, 0},
    {"TabDirection", msgPropTitleTabDirection, msgPropGroupIdExpand, "TVaskComboBox", false, true, 0, 0},
    {"TabColor", msgPropTitleTabColor, msgPropGroupIdExpand, "TVaskComboColorBox", false, true, 0, 0},
    {"TabEdge", msgPropTitleTabEdge, msgPropGroupIdExpand, "TVaskSpinBox", false, true, 0, 0},
    {"PageContrlShape", msgPropTitleShapeType, msgPropGroupIdExpand, "TVaskComboBox", false, true, 0, 0},
    {"VTabDirection", msgPropTitleDirection, msgPropGroupIdExpand, "TVaskComboBox", false, true, 0, 0},
    {"HTabDirection", msgPropTitleDirection, msgPropGroupIdExpand, "TVaskComboBox", false, true, 0, 0},
    {"VCurlyDirection", msgPropTitleDirection, msgPropGroupIdExpand, "TVaskComboBox", false, true, 0, 0},
    {"ScreenDirection", msgPropTitleDirection, msgPropGroupIdExpand, "TIconEnumGroup", false, true, 0, 0},
    {"KeyBoardDirection", msgPropTitleDirection, msgPropGroupIdExpand, "TIconEnumGroup", false, true, 0, 0},
    {"PointyDirection", msgPropTitleDirection, msgPropGroupIdExpand, "TIconEnumGroup", false, true, 0, 0},
    {"ShowSeparator", msgPropTitleShowSeparator, msgPropGroupIdExpand, "TCheckBox", false, true, 0, 0},
    {"SeparatorColor", msgPropTitleSplitterColor, msgPropGroupIdExpand, "TVaskComboColorBox", false, true, 0, 0},
    {"NodeIconStyle", msgPropTitleIconStyle, msgPropGroupIdExpand, "TVaskComboBox", false, true, 0, 0},
    {"SliderShapeType", msgPropTitleSliderShapeType, msgPropGroupIdExpand, "TVaskComboBox", false, true, 0, 0},
    {"IconVisible", msgPropTitleIconVisible, msgPropGroupIdExpand, "TCheckBox", false, true, 0, 0},
    {"AxisVisible", msgPropTitleAxisVisible, msgPropGroupIdExpand, "TCheckBox", false, true, 0, 0},
    {"CheckBoxVisible", msgPropTitleCheckBoxVisible, msgPropGroupIdExpand, "TCheckBox", false, true, 0, 0},
    {"TreeLineVisible", msgPropTitleTreeLineVisible, msgPropGroupIdExpand, "TCheckBox", false, true, 0, 0},
    {"AvatarTypeEnum", msgPropTitleAvatarStyle, msgPropGroupIdExpand, "TIconEnumGroup", false, true, 0, 0},
    {"AvatarShapeStyle", msgPropTitleAvatarShapeStyle, msgPropGroupIdExpand, "TVaskComboBox", false, true, 0, 0},
    {"IconColorStyle", msgPropTitleIconColorStyle, msgPropGroupIdExpand, "TVaskComboBox", false, true, 0, 0},
    {"AvatarBorderColor", msgPropTitleAvatarBorderColor, msgPropGroupIdExpand, "TVaskComboColorBox", false, true, 0, 0},
    {"AvatarColor", msgPropTitleAvatarColor, msgPropGroupIdExpand, "TVaskComboColorBox", false, true, 0, 0},
    {"SliderColor", msgPropTitleSliderColor, msgPropGroupIdExpand, "TVaskComboColorBox", false, true, 0, 0},
    {"DataGridHeaderHeight", msgPropTitleDataGridHeaderHeight, msgPropGroupIdExpand, "TVaskSpinBox", false, true, 0, 0},
    {"HeaderColor", msgPropTitleHeaderColor, msgPropGroupIdExpand, "TVaskComboColorBox", false, true, 0, 0},
    {"HeaderTextColor", msgPropTitleHeaderTextColor, msgPropGroupIdExpand, "TVaskComboColorBox", false, true, 0, 0},
};

// Makes the key for lookups that ignore case. The same function must be applied when a key is
// stored and when it is sought, otherwise the two would not meet: "IsShow" and "ISSHOW" both
// become "isshow".
QString Fold(const QString &AName)
{
    // Names are ASCII; folding only A to Z keeps any other text apart.
    QString s = AName;
    // Looping by non-const reference detaches the copy from the shared string data, so the
    // caller's string keeps its case.
    for (QChar &c : s)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    // Other characters come through untouched, so the Kelvin sign (U+212A), which full Unicode
    // lowercasing turns into "k", does not match a name with a plain K.
    return s;
}

// Owns the entries and the views over them. The list, both hashes and the language listener hold
// addresses inside this object or its vector, so it must not be copied or moved once built.
struct TTable
{
    // Sole owner of the entries. It is sized once and must not grow or shrink afterwards, since a
    // reallocation would leave every pointer held by the list, the hashes and the panels dangling.
    std::vector<TPropMapEntry> Entries;
    // Entries in row order, so the entry at position i has Index i.
    QList<const TPropMapEntry *> Items;
    // Serves GetItem and, through it, GetIsSupportStyleCopy; its keys have passed through Fold.
    QHash<QString, const TPropMapEntry *> ByFolded;
    // Serves FindPropControlClassName, where case counts: "Caption" is found here and "caption" is
    // not.
    QHash<QString, const TPropMapEntry *> ByExact;
    int Subscription = 0;

    // Runs once, from the static in Table(). The generation fields declared further down already
    // have their initial values when this body starts, so the call to FillTexts can rely on them.
    TTable()
    {
        const size_t n = sizeof(Rows) / sizeof(Rows[0]);
        // Full size is set before any address is taken. Appending entries one at a time could move
        // the earlier ones after their pointers had been stored.
        Entries.resize(n);
        for (size_t i = 0; i < n; ++i) {
            TPropMapEntry &e = Entries[i];
            const TRow &r = Rows[i];
            // Index is simply the row's position, so inserting a row in the middle of the array
            // raises the Index of each later entry by one.
            e.Index = qint32(i);
            // Makes a QString of its own from the literal; Latin-1 decoding is exact here because
            // the names are ASCII.
            e.Name = QString::fromLatin1(r.Name);
            e.IsSupportState = r.State;
            e.IsSupportStyleCopy = r.StyleCopy;
            e.PropControlClassName = QString::fromLatin1(r.Editor);
            e.TitleWidth = r.TitleWidth;
            e.PropItemSize = r.ItemSize;
            // The reference e names the element inside the vector, so the stored address outlives
            // this loop pass.
            Items.append(&e);
            // QHash::insert replaces the value of an existing key, so of two names differing only
            // in case the later row would be the one found. Unique names keep the lookup
            // unambiguous.
            ByFolded.insert(Fold(e.Name), &e);
            ByExact.insert(e.Name, &e);
        }
        // Called directly on this object and not through Table(), because the static is still
        // being initialised and entering its initialisation again is undefined behaviour. Filling
        // before subscribing also means the first caller gets texts without waiting for a language
        // message.
        FillTexts();
        // The program's one table follows the language for as long as it runs.
        Subscription = TMessageManager::DefaultManager().Subscribe<TLanguageChangedMessage>(
            [this](const void *, TLanguageChangedMessage &) { FillTexts(); });
    }

    // Value of MessageTableGeneration() at the last fill. It is only tested for equality, so what
    // matters is that the number differs after a new table is assigned.
    quint64 FilledGeneration = 0;
    // Needed next to the generation: that starts at 0 here, and if the message table also reported
    // 0 the first fill would be skipped and the texts would stay empty.
    bool Filled = false;

    // Rewrites the texts inside the existing entries. Pointers and hash keys stay valid because
    // names, flags and positions are not touched. If the generation goes from 4 to 5 and a panel
    // calls RefreshTexts first, that call refills and records 5, and the listener's later call
    // returns at once.
    void FillTexts()
    {
        // Every panel asks for the refill after a switch (it cannot know whether the
        // table's own subscriber ran first): one refill per assigned table.
        if (Filled && FilledGeneration == MessageTableGeneration())
            return;
        Filled = true;
        FilledGeneration = MessageTableGeneration();
        // Rows and Entries run in parallel: entry i was made from row i, which is how its message
        // ids are found again.
        for (size_t i = 0; i < Entries.size(); ++i) {
            // The optional is dereferenced only when it holds an id. Titles are not unique: "Text"
            // and "MultilineText" share one message, so an entry has to be identified by Name and
            // not by Title.
            Entries[i].Title = Rows[i].Title ? MessageTable[*Rows[i].Title] : QString();
            // Despite its name, CategoryID receives the translated section text, not the message
            // id. A copy of it kept from before a language change may therefore no longer equal
            // the entry's value.
            Entries[i].CategoryID = MessageTable[Rows[i].Category];
        }
    }
};

// Single way in to the table; each public method goes through it, so whichever is called first
// triggers the build.
TTable &Table()
{
    // A function-local static is constructed on the first call, and C++ guarantees one
    // construction even if several threads arrive together. Building it this late lets the
    // constructor read the message table as it is at first use, not during static start-up.
    static TTable table;
    return table;
}

} // namespace

// Folds the argument the way the stored keys were folded, so "caption" and "CAPTION" both give the
// "Caption" entry. The pointer belongs to the table: callers may keep it but must not delete it.
const TPropMapEntry *TPropMap::GetItem(const QString &APropName)
{
    // The explicit nullptr is what an unknown or empty name returns, so callers have to test the
    // result.
    return Table().ByFolded.value(Fold(APropName), nullptr);
}

// Skips Fold and uses the exact hash, so a name that GetItem accepts can still fail here: "color"
// yields an empty string, "Color" yields "TVaskComboColorBox".
QString TPropMap::FindPropControlClassName(const QString &PropName)
{
    const TPropMapEntry *e = Table().ByExact.value(PropName, nullptr);
    return e ? e->PropControlClassName : QString();
}

// Goes through GetItem and so ignores case: "color" gives true, "caption" gives false because its
// row has the flag off.
bool TPropMap::GetIsSupportStyleCopy(const QString &APropName)
{
    const TPropMapEntry *e = GetItem(APropName);
    // The pointer is tested first, so an unknown name gives false instead of a null dereference.
    return e && e->IsSupportStyleCopy;
}

// QList::first requires a non-empty list, which holds as long as the row array has entries; at
// present this is "Caption".
const TPropMapEntry *TPropMap::GetFirstItem()
{
    return Table().Items.first();
}

// Returns the table's own list by reference, without a copy. The list is filled only in the
// constructor, so a language change alters the texts behind the pointers but not the order or the
// length.
const QList<const TPropMapEntry *> &TPropMap::GetItems()
{
    return Table().Items;
}

// May be called at any time and repeatedly, since the generation check in FillTexts makes extra
// calls cheap. If it is the first use of the table, the constructor has already filled the texts
// and the call below finds nothing to do.
void TPropMap::RefreshTexts()
{
    Table().FillTexts();
}
