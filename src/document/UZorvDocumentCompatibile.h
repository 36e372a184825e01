#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <document/UZorvPageInterface.h>
#include <foundation/UZorvEnums.h>

#include <functional>

class IComDataUpdateServices;

/**
 * Upgrades of old project containers: the project index ("Main.zvk") is
 * brought to the layout of index version "2.4", the old icon attributes of
 * page files are cleaned, and every page file runs the page format chain.
 */

/** The kind of document being opened; it decides which index steps apply. */
enum TDocumentType { dtNormal, dtBackup, dtFragment };

/** Progress of long document work: (phase, total, index). */
using TDocumentUpdateProgressCallback = std::function<void(int, int, int)>;

/** The current project index version. */
inline constexpr char kIndexFormatVersion[] = "2.4";

/** The value whose name equals AName ignoring letter case; a missing, empty
 *  or unknown name, or a number, gives AmNone. */
TZorvLinkAnimateType StrToLinkAnimateType(const QString &AName);

/** Brings an index XML of an older version to the layout of "2.4" in place.
 *  Some steps also change container entries. The version attributes are left
 *  for the document to stamp. Failures raise: EHalvikError for damaged
 *  entries, EConvertError for a malformed page size. */
void UpgradeIndexXml(pugi::xml_document &AXmlDocument, TDocumentType ADocumentType,
                     TDocumentOpenMode AOpenMode, const QString &AWithoutExtensionFilename,
                     IDocumentStrategy &AStrategy);

/** The versions of the index steps that an index of AIndexVersion runs for
 *  a document of that type, in order. */
QStringList IndexUpgradeStepsFor(const QString &AIndexVersion, TDocumentType ADocumentType);

/** Runs one index step by its version on an index whose params exist; used by
 *  UpgradeIndexXml and by tests. Returns false for an unknown step. */
bool RunIndexUpgradeStep(const QString &AStep, pugi::xml_document &AXmlDocument, TDocumentOpenMode AOpenMode,
                         const QString &AWithoutExtensionFilename, IDocumentStrategy &AStrategy,
                         const QString &APageVersion);

/** The icon-attribute clean-up of every ".zbx" entry of a container. */
void CleanOldPageIconData(IDocumentStrategy &AStrategy);

/** The icon-attribute clean-up of one page file; returns the cleaned file as
 *  indented UTF-8. Text that is not well-formed XML raises EHalvikError. */
QByteArray CleanOldPageIconDataStream(const QByteArray &AStream);

/** Runs the page upgrade over every ".zbx" entry of the container and
 *  rewrites each one. Returns the IDs (entry names without folder and
 *  extension) of the pages that have to be loaded and saved again because a
 *  converter wrote a picture for them. Progress is reported as phase 0 before
 *  each entry and once more at the end. A page that fails stops the upgrade
 *  with an EHalvikError naming the entry. */
QStringList UpgradeAllPageData(IDocumentStrategy *AStrategy, const TDocumentUpdateProgressCallback &AProgress,
                               IComDataUpdateServices *services = nullptr);
