#pragma once

#include <foundation/UXmlNodeHelper.h>

#include <QVarLengthArray>

#include <pugixml.hpp>

#include <initializer_list>
#include <memory>

/**
 * The parts of a component's "control" element a kind reads: attributes and
 * children of the element itself, of its "controlProperties" and attributes of
 * "basic". A kind that reads only part of what its element stores (its class
 * is not built yet, or not all of it) declares these names; everything else of
 * the element is kept as it was read and written back with the component
 * (TZorvKeptXml).
 *
 * A kind lists only its own names and names the set of the class it builds
 * on, which lists that class's names: the component base's set is
 * TZorvComponent::BaseXmlReadNames(). Every name a kind reads must be listed:
 * a node read but not listed is kept as well and comes back after the kind
 * stops writing it (an emptied value would return).
 */
class TZorvXmlReadNames
{
public:
    /** The levels of the element names are listed for. */
    enum TLevel { LvControl, LvProperties, LvBasic, LvCount };
    struct TNames
    {
        std::initializer_list<const char *> ControlAttributes = {}, ControlChildren = {}, PropertiesAttributes = {},
                                            PropertiesChildren = {}, BasicAttributes = {};
    };
    /** At most 64 names per list; ABase (nullptr: none) reads the rest. */
    TZorvXmlReadNames(const TZorvXmlReadNames *ABase, const TNames &AOwn);
    TZorvXmlReadNames(const TZorvXmlReadNames &) = delete;
    TZorvXmlReadNames &operator=(const TZorvXmlReadNames &) = delete;

    bool ReadsAttribute(TLevel ALevel, const char *AName) const;
    /** The child's number among the level's read children (unique along the
     *  chain of sets); -1 when the kind does not read it. */
    int ChildIndex(TLevel ALevel, const char *AName) const;

private:
    const TZorvXmlReadNames *FBase;
    TXmlNameSet FAttributes[LvCount];
    TXmlNameSet FChildren[LvCount];
    int FChildOffset[LvCount] = {}; // how many children the chain below reads
    // The whole chain's names in one set per level (a component reads every element
    // through its kind's chain: one lookup per name instead of one per class), with
    // each merged child's number along the chain; a level of too many names is looked
    // up class by class.
    TXmlNameSet FChainAttributes[LvCount];
    TXmlNameSet FChainChildren[LvCount];
    qint16 FChainChildIndex[LvCount][TXmlNameSet::kMax] = {};
    bool FChainAttributesMerged[LvCount] = {};
    bool FChainChildrenMerged[LvCount] = {};
};

/**
 * What a component keeps of the element it read and does not read itself:
 * the attributes and children (elements and text; comments and processing
 * instructions hold no value) named in no TZorvXmlReadNames, as the element's
 * parsed nodes, never interpreted. Written back unchanged: attributes after
 * the component's own (one the component writes itself wins), children at
 * their stored places among the children the component writes, which take
 * the stored order too.
 *
 * The nodes live in a document shared by the components of one thread (a
 * document of their own would cost each a memory page), and leave it with
 * the record. Components live on the thread that made them.
 */
class TZorvKeptXml
{
public:
    ~TZorvKeptXml();
    TZorvKeptXml(const TZorvKeptXml &) = delete;
    TZorvKeptXml &operator=(const TZorvKeptXml &) = delete;

    /** What of AElement ANames does not read; nullptr when that is nothing. */
    static std::unique_ptr<TZorvKeptXml> Take(pugi::xml_node AElement, const TZorvXmlReadNames &ANames);
    /** Adds the kept nodes to AElement, which holds what the component wrote. */
    void WriteInto(pugi::xml_node AElement, const TZorvXmlReadNames &ANames) const;
    /** How many attributes and children are kept, over all levels. */
    int Count() const;

private:
    struct TStore;
    TZorvKeptXml() = default;
    static constexpr qint16 kKept = -1;
    // Children stored at a level, in their order: the number of a read child, or kKept.
    using TOrder = QVarLengthArray<qint16, 16>;
    void WriteLevel(pugi::xml_node AWritten, TZorvXmlReadNames::TLevel ALevel, const TZorvXmlReadNames &ANames) const;

    std::shared_ptr<TStore> FStore;
    pugi::xml_node FHolder;
    // One element per level inside the holder: its attributes and children are the kept ones.
    pugi::xml_node FLevel[TZorvXmlReadNames::LvCount];
    TOrder FOrder[TZorvXmlReadNames::LvCount];
};
