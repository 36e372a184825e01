#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <vector>

class IComDataUpdateServices;

/**
 * The page format upgrade chain. Page and master-page XML and component
 * sheets written by older versions are brought to the current page format,
 * "4.6", by one converter per older format version, run in order of version.
 * Versions compare ordinally (code unit by code unit), never by locale, so
 * the same file upgrades the same way on every machine.
 */

/** The current page format. */
inline constexpr char kPageFormatVersion[] = "4.6";

/** Root attribute a converter sets when it wrote a picture outside the page:
 *  such a page must be loaded and saved once so the picture joins the project. */
inline constexpr char kPageUpdateFlag[] = "___page__update__flag__";

/** What a converter works on: the root of the page, the page's platform
 *  ordinal (-1 for none) and the outside services. */
struct TPageUpgradeContext
{
    pugi::xml_node Root;
    int Platform = -1;
    IComDataUpdateServices *Services = nullptr;

    /** Every `control` element below a node, in document order. Consecutive
     *  steps share one walk of the page, whether they start at the root or at
     *  one of its children; a step that adds or removes controls calls
     *  ForgetControls. */
    std::vector<pugi::xml_node> ControlsBelow(pugi::xml_node node) const;
    void ForgetControls() const;

    /** Other elements several steps look for, below a node in document order.
     *  The walk that finds the controls finds them too; this list holds until
     *  a step adds, removes or moves elements, after which the chain calls
     *  ForgetElements. */
    enum TElementKind : unsigned char { ekLinks, ekIcon, ekControlProperties, ekText };
    std::vector<pugi::xml_node> ElementsBelow(pugi::xml_node node, TElementKind kind) const;
    void ForgetElements() const;

    /** One walk of the page: what it found, in document order, and which part
     *  of that lies below each child of the root. */
    struct TWalk
    {
        struct TSlice
        {
            pugi::xml_node Child;
            size_t Begin = 0;
            size_t End = 0;
        };
        pugi::xml_node For;
        std::vector<pugi::xml_node> Nodes;
        std::vector<unsigned char> Kinds;
        std::vector<TSlice> Slices;
    };

private:
    std::vector<pugi::xml_node> Select(pugi::xml_node node, int kind, bool &valid) const;
    /** One walk finds controls and the other elements; each list has its own
     *  validity, and a new walk renews both. */
    mutable TWalk m_walk;
    mutable bool m_controlsValid = false;
    mutable bool m_elementsValid = false;
};

/** One step of the chain: the format version it converts and its converter,
 *  which receives either the controls node or the root (`OnRoot`). */
struct TPageUpgradeStep
{
    const char *Version;
    bool OnRoot;
    void (*Run)(pugi::xml_node node, const TPageUpgradeContext &ctx);
    /** The step changes attributes and texts only, never which elements exist
     *  or where: lists of elements taken before it still hold after it. */
    bool KeepsElements = false;
};

/** How upgraded files are parsed: comments, declarations and processing
 *  instructions are kept so the file changes only where a step changes it. */
inline constexpr unsigned kUpgradeParseFlags = pugi::parse_default | pugi::parse_comments
                                               | pugi::parse_declaration | pugi::parse_pi;

/** Indented UTF-8 without signature. A declaration read from the file stays,
 *  but it must not claim another encoding than the bytes written. */
QByteArray SaveUpgradedXml(pugi::xml_document &doc);

/** The steps in the order they run. */
const std::vector<TPageUpgradeStep> &PageUpgradeSteps();

/** The node most steps work on: the root's `controls` child, or the root
 *  itself for old pages that kept their controls directly under it. */
pugi::xml_node PageControlsNode(pugi::xml_node root);

/** Ordinal of a platform value name (letter case ignored), -1 when unknown. */
int PlatformOrdinalFromName(const QString &name);

/** The versions of the steps that AVersion runs, in order. */
QStringList PageUpgradeStepsFor(const QString &AVersion);

/** Runs every step whose version is not below AVersion; nothing when AVersion
 *  is exactly the current format. Uses ComDataUpdateServices() when no
 *  services are given. */
void UpgradePageXml(const QString &AVersion, pugi::xml_node ARoot, int APlatform,
                    IComDataUpdateServices *services = nullptr);

/** Parses one page file, runs the chain, stamps "4.6" as its version and
 *  minimum version, and returns it as UTF-8 without signature (indented within XmlIndentMaxDepth).
 *  AChanged tells whether a converter wrote a picture outside the page.
 *  Text that is not well-formed XML, or that has no root element, raises
 *  EHalvikError. */
QByteArray UpgradePageStream(const QByteArray &AStream, bool &AChanged,
                             IComDataUpdateServices *services = nullptr);

/** Upgrades the XML text of a component sheet, deciding by AMode whether the
 *  chain runs (0: a version is present; 1 and 3: always; 4: both version and
 *  platform are present; others: never). The version attributes are left as
 *  they were. Text that is not well-formed XML gives an empty AResult. */
void UpgradeComDataXml(const QString &AXml, int AMode, QString &AResult,
                       IComDataUpdateServices *services = nullptr);

/* The converters, named after the format version they convert. */
void Convert_2_1_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx);
void Convert_2_2_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx);
void Convert_2_3_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx);
void Convert_2_4_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx);
void Convert_2_5_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx);
void Convert_2_6_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx);
void Convert_2_7_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx);
void Convert_2_8_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx);
void Convert_2_9_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx);
void Convert_3_0_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx);
void Convert_3_1_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx);
void Convert_3_2_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx);
void Convert_3_3_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx);
void Convert_3_4_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx);
void Convert_3_5_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx);
void Convert_3_6_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx);
void Convert_3_7_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx);
void Convert_3_8_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx);
void Convert_4_0_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx);
void Convert_4_1_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx);
void Convert_4_2_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx);
void Convert_4_3_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx);
void Convert_4_4_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx);
void Convert_4_5_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx);
