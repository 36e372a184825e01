/*
 * Wraps component XML that is already written out in one root element carrying the format version,
 * platform, page and project. Copied data and library data share the same layout and differ only
 * in the root name handed to Pack.
 */
#include "UComSheetPacker.h"

#include <foundation/ZvValueForms.h>

const QString CopySheetRootName = QStringLiteral("zorvanette_coms_sheet_EF393D76-9776-46DC-8480-5D1348813801");
const QString LibrarySheetRootName = QStringLiteral("ComponentLib");

QString TComSheetPacker::Pack(const QString &rootName, const ICopyHelperPageWorker &pageWorker,
                              const QStringList &comXmlList)
{
    // No components gives an empty string, not an empty root element.
    if (comXmlList.isEmpty())
        return QString();
    // The attribute values are value names and GUIDs: nothing to escape.
    QString text = QStringLiteral("<%1 version=\"%2\" minAllowVersion=\"%3\" platform=\"%4\" pageID=\"%5\" projectID=\"%6\">")
                       .arg(rootName, QStringLiteral("4.6"), QStringLiteral("4.6"),
                            EnumToName(pageWorker.ProjectPlatform()), pageWorker.CurrentPageID(),
                            pageWorker.CurrentProjectID());
    text += QStringLiteral("\r\n");
    // The pieces are joined verbatim, without separators or escaping, so each must already be
    // well-formed XML for the sheet to parse.
    for (const QString &xml : comXmlList)
        text += xml;
    text += QStringLiteral("</") + rootName + QStringLiteral(">");
    return text;
}

QString TComSheetPacker::PackCopyData(const ICopyHelperPageWorker &pageWorker, const QStringList &comXmlList) const
{
    return Pack(CopySheetRootName, pageWorker, comXmlList);
}

QString TComSheetPacker::PackLibraryData(const ICopyHelperPageWorker &pageWorker, const QStringList &comXmlList) const
{
    return Pack(LibrarySheetRootName, pageWorker, comXmlList);
}

TComSheetPacker &ComSheetPacker()
{
    static TComSheetPacker packer;
    return packer;
}
