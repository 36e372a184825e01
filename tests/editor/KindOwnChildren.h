/*
 * Holds a fixed table from a component kind's type ID to the names of the child elements that kind
 * adds, and a lookup that hands one kind's names out as Qt strings. The table is built on the
 * first call and is read-only afterwards, so calls may come in any order and share no changing
 * state. A lookup turns the Qt type ID into a standard string, searches the table by exact text
 * and copies the names found into a new list. Both functions are inline, so several test sources
 * can include the header and still share one table.
 */
#pragma once

// The children each kind's element stores beyond the component base's, by
// type ID, as the kinds' element descriptions name them; an empty list for a
// kind that stores none of its own (or only its text).

#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

namespace kindchildren {

// Returns a reference to the shared table, not a copy, so iterators from separate calls belong to
// the same map and can be compared with each other. Code that must tell a kind listed with no
// children from a kind missing altogether has to search here: "Label" is found with an empty
// vector, while an unlisted ID gives end(). ChildrenOf answers both with an empty list.
inline const std::map<std::string, std::vector<const char *>> &OwnChildren()
{
    // Keys are compared character by character, with case, spaces and brackets counting:
    // "HorizontalScrollBar" and "VerticalScrollbar" differ in their B, and "Top ActionBar" needs
    // its space. Spelling in the lists matters just as much, since "Border" carries "thinkness"
    // and "thickness" as two separate names. Each type ID may stand here once only; a map built
    // from a list keeps one entry per key and drops a repeated one without any message. The
    // vectors hold bare pointers, which stay valid because they point at string literals.
    static const std::map<std::string, std::vector<const char *>> table = {
    {"Accordion", {"itemHeight", "separatorColor", "showSeparator"}},
    {"AlarmIcon", {"URL", "size", "buttonStyle", "iconDirection", "iconColor", "rotationAngle", "FlipHorizontal", "FlipVertical"}},
    {"AlarmIcon2", {"AlarmColor", "AlarmText", "textDirection", "iconSize", "showText", "showAlarm"}},
    {"Alert", {"selection", "textVAlign"}},
    {"Android", {"direction", "isTransparent", "fullScreen"}},
    {"Avatar(Mobile)", {}},
    {"BarChart", {}},
    {"BarChartEx", {"axisvisible", "borderStyle"}},
    {"BigTitle", {}},
    {"Border", {"thinkness", "dashMode", "thickness"}},
    {"BottomField", {"btn1", "btn2", "btn3", "btn4"}},
    {"BreadCrumbs", {"gap"}},
    {"BrowserWindow", {}},
    {"Button", {"radius", "radiusIsPercent", "buttonStatus", "thickness", "isAutoTextColor"}},
    {"ButtonBar", {"thickness", "radius", "radiusIsPercent", "showHover", "hoveredColor", "selectedTextColor"}},
    {"Calendar", {}},
    {"CallOut", {"isShowTabBar", "tipCornerDirection"}},
    {"CheckBox", {"state", "textDirection", "gap", "size"}},
    {"CheckBoxGroup", {"textDirection", "rowGap", "columnGap", "columnCount", "size", "itemHeight"}},
    {"CircleProgressBar", {"value", "thickness", "indicatorColor", "trackColor"}},
    {"ColumnChart", {}},
    {"ColumnChartEx", {"axisvisible", "borderStyle"}},
    {"ComboBox", {"state", "unfolded", "baseHeight"}},
    {"CompositeComboBox", {"rowCount", "canInput", "baseHeight"}},
    {"Connector", {"thinkness", "dashMode", "thickness"}},
    {"ContentPanel", {"selectedIndex", "aniType", "playInterval", "contentLayout", "canHoriScroll", "canVertScroll", "showScrollBars"}},
    {"Contexual ActionBar", {"showMenu", "showBack", "iconColor"}},
    {"Control PopOver", {}},
    {"DataGrid", {"showVLine", "showHLine", "showHeader", "interlaceColor", "itemHeight", "isInterlace", "separatorColor", "headerHeight", "headerColor", "headerTextColor", "columnRatio"}},
    {"DateTimePicker", {}},
    {"EditToolbar", {}},
    {"Form", {"gap"}},
    {"FormattingToolbar", {}},
    {"Graffiti", {"pointList", "strokeThickness"}},
    {"GroupBox", {"direction"}},
    {"HCurly", {"direction"}},
    {"HelpButton", {"URL", "size", "buttonStyle", "iconDirection", "iconColor", "rotationAngle", "FlipHorizontal", "FlipVertical"}},
    {"HorizontalScrollBar", {"Progress", "IndicatorColor"}},
    {"HotSpot", {}},
    {"HRule", {}},
    {"HSlider", {"progress", "sliderColor", "trackColor", "sliderShapeType", "state"}},
    {"HSplitter", {}},
    {"Icon", {"rotationAngle", "icon", "URL", "FlipHorizontal", "FlipVertical"}},
    {"IconBar", {"btn1", "btn2", "btn3", "btn4"}},
    {"IconButton", {"URL", "size", "buttonStyle", "iconDirection", "iconColor", "rotationAngle", "FlipHorizontal", "FlipVertical"}},
    {"IconButton2", {"AlarmColor", "AlarmText", "textDirection", "iconSize", "showText", "showAlarm"}},
    {"IconButtonCommon", {"AlarmColor", "AlarmText", "textDirection", "iconSize", "showText", "showAlarm"}},
    {"IconLabel", {"URL", "size", "buttonStyle", "iconDirection", "iconColor", "rotationAngle", "FlipHorizontal", "FlipVertical"}},
    {"IconLabel2", {"AlarmColor", "AlarmText", "textDirection", "iconSize", "showText", "showAlarm"}},
    {"ImageBackground", {"URL", "playInterval", "isAutoPlay", "indicatorDirection", "indicatorType", "indicatorColor", "isShowIndicator", "fitMode"}},
    {"ImageCarousel", {"URL", "playInterval", "isAutoPlay", "indicatorDirection", "indicatorType", "indicatorColor", "isShowIndicator", "fitMode"}},
    {"ImageSlider", {"aniType", "playInterval", "indicatorType", "indicatorDirection", "animate", "isAutoPlay"}},
    {"IPad", {"direction", "phoneType", "isTransparent", "fullScreen"}},
    {"IPad2", {"direction", "isTransparent", "fullScreen"}},
    {"IPhone", {"direction", "phoneType", "isTransparent", "fullScreen"}},
    {"IPhone2", {"direction", "isTransparent", "fullScreen"}},
    {"Keyboard", {"measureWidth", "measureHeight", "landscapeWidth", "landscapeHeight", "direction", "keyboardType"}},
    {"Label", {}},
    {"LabelTextInput", {"showIcon", "state", "textDirection"}},
    {"LineChart", {}},
    {"LineChartEx", {"axisvisible", "borderStyle"}},
    {"Link", {}},
    {"LinkBar", {"gap"}},
    {"List", {"itemHeight", "isInterlace", "interlaceColor", "separatorColor", "showSeparator", "borderStyle", "iconSize", "iconColor"}},
    {"Map", {}},
    {"Media_Control", {}},
    {"Menu", {"itemHeight", "separatorColor"}},
    {"MenuBar", {"itemHeight", "separatorColor"}},
    {"ModalScreen", {}},
    {"NavigationBar", {"ForegroundColor", "IsAutoTextColor"}},
    {"NumericStepper", {}},
    {"PageControl", {"gap", "size", "columnCount", "selectedIndex", "shapeType", "selectedColor", "color", "borderVisible"}},
    {"PageControlEx", {"gap", "size", "columnCount", "selectedIndex", "shapeType", "selectedColor", "color", "borderVisible"}},
    {"Panel", {"thinkness", "dashMode", "thickness"}},
    {"Phone", {"direction", "phoneType", "isTransparent", "fullScreen"}},
    {"PieChart", {}},
    {"PieChartEx", {"axisvisible", "borderStyle"}},
    {"PointyButton", {}},
    {"ProgressBar", {"Progress", "IndicatorColor"}},
    {"QRCode", {}},
    {"QuickContact", {}},
    {"QuickToolbar", {}},
    {"RadioButton", {"state", "textDirection", "gap", "size"}},
    {"RadioButtonGroup", {"textDirection", "rowGap", "columnGap", "columnCount", "size", "itemHeight"}},
    {"RedX", {}},
    {"ScopeBar", {"thickness", "radius", "radiusIsPercent", "showHover", "hoveredColor", "selectedTextColor"}},
    {"ScratchOut", {}},
    {"ScrollArea", {}},
    {"ScrollView", {"canHoriScroll", "canVertScroll", "showScrollBars", "isClipArea"}},
    {"ScrollViewContentPanel", {"canHoriScroll", "canVertScroll", "showScrollBars", "isClipArea"}},
    {"ScrollViewPort", {}},
    {"Search", {"showIcon", "state", "textDirection"}},
    {"Shape", {"shapeBorderType", "triangleType", "dashMode", "rectangleBorderLeftVisible", "rectangleBorderRightVisible", "rectangleBorderTopVisible", "rectangleBorderBottomVisible", "radius", "radiusIsPercent", "thickness", "borderType"}},
    {"SiteMap", {}},
    {"Slider", {"progress", "sliderColor", "trackColor", "sliderShapeType", "state"}},
    {"Spinner", {}},
    {"StackPanel", {"aniType"}},
    {"StatusBar(Android)", {"ForegroundColor", "IsAutoTextColor"}},
    {"StatusBar(IOS)", {"ForegroundColor", "IsAutoTextColor"}},
    {"StickyNote", {"isShowTabBar", "tipCornerDirection"}},
    {"Subtitle", {}},
    {"Switch", {"isOpen", "onColor", "offColor"}},
    {"SwitchIOS", {"isOpen", "onColor", "offColor"}},
    {"Tab", {"direction", "tabPosition", "tabStyle", "radius", "tabColor", "tabEdge", "tabHeight"}},
    {"TabletPC", {"direction", "phoneType", "isTransparent", "fullScreen"}},
    {"TabletPC2", {"direction", "isTransparent", "fullScreen"}},
    {"TableView", {"itemHeight", "isInterlace", "interlaceColor", "separatorColor", "showSeparator", "borderStyle", "iconSize", "iconColor"}},
    {"Tabs", {"thickness", "indicatorPercentWidth", "indicatorHeight", "dividerPercentHeight", "dividerColor", "selectedTextColor"}},
    {"TextArea", {}},
    {"TextField", {"showIcon", "state", "textDirection"}},
    {"TextInput", {"showIcon", "state", "textDirection"}},
    {"TimePicker", {}},
    {"TimePicker2", {}},
    {"TitleWindow", {"showMin", "showMax", "showClose", "showDrag", "topHeight", "bottomHeight"}},
    {"ToolTip", {"isShowTabBar", "tipCornerDirection"}},
    {"Top ActionBar", {"showMenu", "showBack", "iconColor"}},
    {"TopField", {"btn1", "btn2", "btn3", "btn4"}},
    {"VCurly", {"direction"}},
    {"VerticalScrollbar", {"Progress", "IndicatorColor"}},
    {"VerticalTabBar", {"direction", "tabHeight", "tabDirection", "tabEdge", "radius", "tabColor"}},
    {"VideoPlayer", {}},
    {"VolumeSlider", {"progress"}},
    {"VRule", {}},
    {"VSlider", {"progress", "sliderColor", "trackColor", "sliderShapeType", "state"}},
    {"VSplitter", {}},
    {"Webcam", {}},
    };
    // The reference stays good after the return because the table is static; a plain local map
    // would be destroyed here and leave callers with a dangling reference.
    return table;
}

/** The kind's own children; empty when it names none. */
inline QStringList ChildrenOf(const QString &ATypeID)
{
    // Stays empty unless the search below succeeds, so an unknown type ID gives an empty list
    // rather than an error. A misspelt ID therefore looks just like a kind without children of its
    // own.
    QStringList out;
    // The keys are standard strings, so the Qt ID is converted to UTF-8 first; for plain ASCII IDs
    // such as these the bytes match exactly. The map is const, which rules out operator[], and
    // find neither adds an entry nor throws when the ID is absent.
    const auto it = OwnChildren().find(ATypeID.toStdString());
    // The end test must come before it->second is read, as dereferencing end() is undefined. An
    // entry with an empty vector passes the test and simply runs the loop zero times. Names are
    // decoded as Latin-1, which is exact for ASCII; a name with other characters, stored as UTF-8,
    // would come out garbled.
    if (it != OwnChildren().end())
        for (const char *n : it->second)
            out << QString::fromLatin1(n);
    // The names keep the table's order, neither sorted nor stripped of repeats: "Search" gives
    // showIcon, state, textDirection. The list belongs to the caller, so changing it leaves the
    // table untouched.
    return out;
}

} // namespace kindchildren
