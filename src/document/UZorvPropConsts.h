#pragma once

#include "UZorvTypes.h"

#include <QList>
#include <QString>

/**
 * The inspector's vocabulary: one ordered table of every component property
 * the inspector can show (title, section, editor class, widths, whether it
 * takes a value per state and whether the format painter copies it).
 *
 * The entries are made once, on first use, and live as long as the program:
 * rows and panels hold them by pointer. Titles and section texts are the
 * active language's; every language change rewrites them in place, so a
 * holder sees the new texts. A text the active table lacks stays empty.
 */
class TPropMap
{
public:
    TPropMap() = delete;

    /** The first entry whose name equals @p APropName ignoring ASCII case; nil when none. */
    static const TPropMapEntry *GetItem(const QString &APropName);
    /** The editor class of the entry named exactly @p PropName (case counts); empty when none. */
    static QString FindPropControlClassName(const QString &PropName);
    /** Whether the format painter copies @p APropName (ignoring case); false for an unknown name. */
    static bool GetIsSupportStyleCopy(const QString &APropName);
    /** The entry at position 0. */
    static const TPropMapEntry *GetFirstItem();
    /** Every entry in table order (Index 0 upwards). */
    static const QList<const TPropMapEntry *> &GetItems();
    /** Takes the titles and section texts again from the active language table
     *  (the language-change listener calls it). */
    static void RefreshTexts();
};
