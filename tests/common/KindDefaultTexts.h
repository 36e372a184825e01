/*
 * Builds temporary replacements of entries in the global message table, so that a test gets fixed
 * default texts. Both functions pass their pairs of id and text to TScopedMessageTexts, which
 * copies the whole table, writes the texts over their ids and puts the copy back when destroyed.
 * Both sets can be held together, but the second saves a table that already contains the first, so
 * they must end in reverse order, as locals of one scope do.
 */
#pragma once

// The default texts of the choice, list and grid kinds as the English table
// has them: with them a new component of those kinds has several items, each
// with its own link and entry (without a language loaded they would have none).

#include "ScopedMessageTexts.h"

namespace zvtest {

// Keep the result in a named local for as long as the texts are needed: a discarded result is
// destroyed at the end of its statement, which puts the old table back at once.
inline TScopedMessageTexts ChoiceListKindTexts()
{
    // The type can be neither copied nor moved, so the object has to be built in the return
    // statement; returning a named local would not compile. In the site map text, \\r is a
    // backslash and an r, not a line break: split at CR LF, the text gives seven rows, the fifth
    // holding both About us and Company.
    return TScopedMessageTexts{
        {msgComDefaultTextRadioButtonGroup, QStringLiteral("RadioButton1\r\nRadioButton2\r\nRadioButton3")},
        {msgComDefaultTextCheckBoxGroup, QStringLiteral("[]Checkbox1\r\n[x]Checkbox2\r\n-[]Checkbox3-")},
        {msgComDefaultTextList, QStringLiteral("Item1\r\nItem2\r\nItem3\r\nItem4")},
        {msgComDefaultTextTableView,
         QStringLiteral("Folder1 ->\r\nFolder2 -p\r\nFolder3 -n\r\nFolder4 \r\nFolder5 -+\r\nFolder6 -f\r\nFolder7\r\n"
                        "Folder8 -r\r\nFolder9 -v")},
        {msgComDefaultTextMenu,
         QStringLiteral("New,Ctrl+N\r\nOpen,Ctrl+O\r\nSave As >\r\n---\r\no Item1\r\nItem2\r\n=\r\nx Toggle "
                        "Item\r\n-Disabled Item-\r\nClose")},
        {msgComDefaultTextMenuBar, QStringLiteral("File, Edit, View, Help")},
        {msgComDefaultTextDataGrid,
         QStringLiteral("Name ^, Age ^v, Date of Birth v\r\nJohn, 28, 1996-05-12, [x]\r\nMary, 35, 1989-11-03, "
                        "[x]\r\nPeter, :), 1992-02-20, [x]\r\nLucy, 41, 1983-07-08, [x]\r\nTom, 23, 2001-09-30, "
                        "[]\r\n{4,2R,4R,2C}")},
        {msgComDefaultTextButtonBar, QStringLiteral("Button1,Button2,Button3")},
        {msgComDefaultTextScopeBar, QStringLiteral("Label1, Label2, Label3")},
        {msgComDefaultTextSiteMap, QStringLiteral("Home\r\n- Product\r\n-- Product1\r\n--Product2\r\n- About "
                                                  "us\\rCompany\r\n- Support\r\n- Blog")},
        {msgComDefaultTextSiteMapErrorPrompt, QStringLiteral("Opps! The node configuration of sitemap is incorrect")},
        {msgComDefaultTextLinkBar, QStringLiteral("Home,Download, Contact us")},
        {msgComDefaultTextBreadCrumbs, QStringLiteral("Home,Software,Download,Zorvane")},
        {msgComDefaultTextTabBar, QStringLiteral("One, Two, Three, Four")},
        {msgComDefaultTextVerticaltab, QStringLiteral("Tab1,Tab2,Tab3,Tab4")},
        {msgComDefaultTextAndroidTabs, QStringLiteral("Item1,Item2,Item3,Item4")},
        {msgComDefaultTextAccordion,
         QStringLiteral("Item 1\r\nItem2 \r\n- Sub-Item2.1\r\n- Sub-Item2.2\r\nItem3\r\nItem4")},
        {msgComDefaultTextControlPopOver, QStringLiteral("Select,select all,paste")},
        {msgComDefaultTextAlert, QStringLiteral("Alert\r\nAre you sure you want to exit? \r\nNo,Yes")}};
}

/** The default data of the chart kinds and the form's rows, as the English table has them. */
inline TScopedMessageTexts ChartFormKindTexts()
{
    // In the line texts a row is five places and a colour, and - fills a place without a number:
    // in 20,70,-,60,100 the 60 stays fourth.
    return TScopedMessageTexts{
        {msgComDefaultTextVRect, QStringLiteral("40,orange\r\n70,cyan\r\n100,pink\r\n60,#FFCE55")},
        {msgComDefaultTextVRectIsSketch, QStringLiteral("40,gray\r\n70,lightgrey\r\n100,silver\r\n60,lightgrey")},
        {msgComDefaultTextPie, QStringLiteral(" 25,orange\r\n5,cyan\r\n30,pink\r\n40,#FFCE55")},
        {msgComDefaultTextPieIsSketch, QStringLiteral("25,gray\r\n5,lightgrey\r\n30,silver\r\n45,lightgrey")},
        {msgComDefaultTextLine, QStringLiteral("20,70,-,60,100,yellow\r\n40,45,80,50,60,cyan\r\n-,10,30,35,50,pink")},
        {msgComDefaultTextLineIsSketch,
         QStringLiteral("20,70,-,60,100,gray\r\n40,45,80,50,60,lightgrey\r\n-,10,30,35,50,lightgrey")},
        {msgComDefaultTextForm,
         QStringLiteral("Name,John Smith,50\r\nSex,male,female,(o)\r\nEducation, Junior college,v80\r\nAddress, "
                        "Colombia, United States\r\nHobbies, basketball, swimming and others, []\r\nIntroduction,=")}};
}

} // namespace zvtest
