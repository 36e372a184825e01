#pragma once

#include <controls/UDialogForm.h>

#include <QByteArray>
#include <QList>
#include <QString>

class QTableWidget;

struct TKeyValuePair
{
    QString Name;
    QString Value;
};

enum TShortLanguageType { sltZH, sltTW, sltEN };
/** Only the Windows entries are read; the Mac ones of the table are left alone. */
enum TShortLocaleType { sltWIN, sltMAC };

/** "Chinese" and "ChineseTraditional" have their own names; any other language the English ones. */
TShortLanguageType ShortLanguageTypeOf(const QString &ALanguageKey);

/**
 * The entries of a shortcut table (root "shortcut", one "item" per entry with
 * "win" / language / "name" and "value") in the given language, in order. An
 * item without "win" or without the language is left out; a table that cannot
 * be read gives no entries.
 */
QList<TKeyValuePair> ReadShortCutTable(const QByteArray &AXml, TShortLanguageType ALanguage);

/** The built-in table, ":/short_cut". */
QByteArray BuiltInShortCutTable();

/**
 * The read-only list of the program's keyboard shortcuts in the interface
 * language: what, then which keys. The list comes from the built-in table,
 * not from the actions.
 */
class TFrm_ShortCuts : public TFrm_Dialog
{
    Q_OBJECT
public:
    /** AXml replaces the built-in table (tests); ALanguageKey the interface language. */
    explicit TFrm_ShortCuts(QWidget *AParent = nullptr, const QByteArray &AXml = QByteArray(),
                            const QString &ALanguageKey = QString());

    const QList<TKeyValuePair> &ShortLists() const { return FShortLists; }
    TShortLanguageType LanguageType() const { return FLanguageType; }
    TShortLocaleType LocaleType() const { return FLocaleType; }

    QTableWidget *StringGrid1 = nullptr;

protected:
    void InitStringResource() override {}
    void showEvent(QShowEvent *AEvent) override;

private:
    void LoadShortCuts(const QByteArray &AXml);

    QList<TKeyValuePair> FShortLists;
    TShortLanguageType FLanguageType = sltEN;
    TShortLocaleType FLocaleType = sltWIN;
};
