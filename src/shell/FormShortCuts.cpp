/*
 * Fills a read-only two-column grid with shortcut names and keys taken from an XML table. The
 * constructor settles the language first, since LoadShortCuts reads FLanguageType to pick the
 * entries, then loads either the caller's table or the built-in one. Column widths wait for
 * showEvent, when the grid has its laid-out size.
 */
#include "FormShortCuts.h"

#include <foundation/UMessageTable.h>
#include <foundation/UZorvLanguage.h>
#include <foundation/ZvValueForms.h>

#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include <pugixml.hpp>

TShortLanguageType ShortLanguageTypeOf(const QString &ALanguageKey)
{
    if (ALanguageKey == QLatin1String("Chinese"))
        return sltZH;
    if (ALanguageKey == QLatin1String("ChineseTraditional"))
        return sltTW;
    return sltEN;
}

QList<TKeyValuePair> ReadShortCutTable(const QByteArray &AXml, TShortLanguageType ALanguage)
{
    QList<TKeyValuePair> list;
    pugi::xml_document doc;
    // A damaged table shows an empty list rather than stopping the dialog.
    if (AXml.isEmpty() || !doc.load_buffer(AXml.constData(), size_t(AXml.size())))
        return list;
    const char *language = ALanguage == sltZH ? "zhCN" : ALanguage == sltTW ? "zhTW" : "enUS";
    for (pugi::xml_node item : doc.child("shortcut").children()) {
        // children() also returns nodes such as stray text; the element's own name is not checked.
        if (item.type() != pugi::node_element)
            continue;
        // In pugixml, child() on an empty node gives another empty node, so a missing "win" and a
        // missing language both end in the one test below.
        const pugi::xml_node entry = item.child("win").child(language);
        if (!entry)
            continue;
        // A missing name or value reads as an empty text, so the row stays with a blank cell.
        list.append({QString::fromUtf8(entry.child("name").text().get()),
                     QString::fromUtf8(entry.child("value").text().get())});
    }
    return list;
}

QByteArray BuiltInShortCutTable()
{
    QFile f(QStringLiteral(":/short_cut"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TFrm_ShortCuts::TFrm_ShortCuts(QWidget *AParent, const QByteArray &AXml, const QString &ALanguageKey)
    : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_ShortCuts"));
    const QScreen *screen = AParent && AParent->screen() ? AParent->screen() : QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->size().height() : 800;
    // Three quarters of the screen height: 1080 gives 810, and the fallback of 800 gives 600.
    SetFormSize(640, RoundHalfEvenToInt(screenHeight * 0.75));
    SetTitle(QStringLiteral("Zorvane ") + MessageTable[msgShortcut]);
    auto *lay = new QVBoxLayout(ContentArea());
    lay->setContentsMargins(12, 8, 12, 0);
    StringGrid1 = new QTableWidget(ContentArea());
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setColumnCount(2);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    StringGrid1->setFocusPolicy(Qt::NoFocus);
    StringGrid1->setAlternatingRowColors(true);
    // Column lines only: no row lines.
    StringGrid1->setShowGrid(false);
    StringGrid1->setStyleSheet(QStringLiteral("QTableWidget { border: 1px solid #D9D9D9; alternate-background-color: #F5F5F5; }"
                                              "QTableWidget::item { border-right: 1px solid #E3E3E3; padding-left: 6px; }"));
    lay->addWidget(StringGrid1);
    DoCreateInitia(TDialogButtonTypes{BtOk}, TDialogShortKeyTypes{StReturn, StEscape}, false);
    // Must come before LoadShortCuts, which would otherwise read the table in the default English.
    FLanguageType = ShortLanguageTypeOf(ALanguageKey.isNull() ? LanguageManager().CurrentLanguageID().LangKey : ALanguageKey);
    LoadShortCuts(AXml.isNull() ? BuiltInShortCutTable() : AXml);
}

void TFrm_ShortCuts::LoadShortCuts(const QByteArray &AXml)
{
    FShortLists = ReadShortCutTable(AXml, FLanguageType);
    // The rows must exist before the loop, because setItem does nothing for a row outside the
    // table. The grid owns the items it is given.
    StringGrid1->setRowCount(int(FShortLists.size()));
    for (int i = 0; i < FShortLists.size(); ++i) {
        StringGrid1->setItem(i, 0, new QTableWidgetItem(FShortLists[i].Name));
        StringGrid1->setItem(i, 1, new QTableWidgetItem(FShortLists[i].Value));
    }
}

void TFrm_ShortCuts::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    const int nameWidth = StringGrid1->width() / 2;
    StringGrid1->setColumnWidth(0, nameWidth);
    // Measured on the viewport, so the frame and a scroll bar are already taken off. A grid 600
    // wide with a viewport of 598 gives columns of 300 and 278, with 20 px spare.
    StringGrid1->setColumnWidth(1, StringGrid1->viewport()->width() - nameWidth - 20);
}
