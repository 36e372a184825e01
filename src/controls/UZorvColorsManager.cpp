/*
 * Keeps the recent and favourite colours and the set of expanded colour box sections, and stores
 * them as XML in the configuration folder. Loading runs from file to bytes to the two lists and
 * the mode set; saving runs the same way back and replaces the file only after a complete write.
 * Reader and writer share element and attribute names, so a change to one needs the same change in
 * the other. One shared manager is created on demand and lives until it is freed explicitly.
 */
#include "UZorvColorsManager.h"

#include "ZorvColorboxs.h"

#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/ZvValueForms.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Null until ColorsManager first fills it, and null again after FreeColorsManager.
std::unique_ptr<TZorvColorsManager> &SharedManager()
{
    static std::unique_ptr<TZorvColorsManager> manager;
    return manager;
}

// Saving walks this list, so a mode missing here would never be written.
constexpr TVaskColorBoxExpandMode AllExpandModes[] = {emAdvance, emFavorite, emGlobalFavorite};

// Appends to AInto and keeps the entries already there. Any child element counts as an entry
// whatever its name; comments and text are skipped. Without a gradient child, the entry keeps the
// gradient a new TColorValue starts with.
void ReadList(pugi::xml_node AList, TColorValueList &AInto)
{
    for (pugi::xml_node item = AList.first_child(); item; item = item.next_sibling()) {
        if (item.type() != pugi::node_element)
            continue;
        auto entry = std::make_unique<TColorValue>();
        entry->Color = XmlStrToColorDef(XmlGetAttrStr(item, "color"), 0);
        entry->FillKind = ColorFillKindFromName(XmlGetAttrStr(item, "fillKind"));
        if (pugi::xml_node g = XmlFindChild(item, "gradient")) {
            entry->Gradient.Color = XmlStrToColorDef(XmlGetAttrStr(g, "startColor"), 0);
            entry->Gradient.Color1 = XmlStrToColorDef(XmlGetAttrStr(g, "endColor"), 0);
            entry->Gradient.ColorRatio = XmlGetAttrFloat(g, "startRatio", 0);
            entry->Gradient.ColorRatio1 = XmlGetAttrFloat(g, "endRatio", 0);
            entry->Gradient.Angle = XmlGetAttrInt(g, "angle", 0);
        }
        AInto.push_back(std::move(entry));
    }
}

void WriteList(pugi::xml_node ARoot, const char *AName, const TColorValueList &AList)
{
    pugi::xml_node list = ARoot.append_child(AName);
    for (const auto &entry : AList) {
        // Entries carry the same element name as their list, so recentColors holds recentColors
        // children. The gradient is written for solid fills too, which lets its settings survive a
        // save and load.
        pugi::xml_node item = list.append_child(AName);
        XmlSetAttrStr(item, "color", ColorToXmlStr(entry->Color));
        XmlSetAttrStr(item, "fillKind", EnumToName(entry->FillKind));
        pugi::xml_node g = item.append_child("gradient");
        XmlSetAttrStr(g, "startColor", ColorToXmlStr(entry->Gradient.Color));
        XmlSetAttrStr(g, "endColor", ColorToXmlStr(entry->Gradient.Color1));
        XmlSetAttrStr(g, "startRatio", FloatToStrInv(entry->Gradient.ColorRatio));
        XmlSetAttrStr(g, "endRatio", FloatToStrInv(entry->Gradient.ColorRatio1));
        XmlSetAttrInt(g, "angle", entry->Gradient.Angle);
    }
}

} // namespace

// The comparison is case-sensitive: "ftgradient" gives a solid fill. The name EnumToName writes
// has to match this spelling for gradients to come back.
TColorFillKind ColorFillKindFromName(const QString &AName)
{
    // Exact value names only; anything else is a solid fill.
    if (AName == QLatin1String("FtGradient"))
        return FtGradient;
    return FtSolid;
}

QString GetGlobalColorsFileName()
{
    return GetConfigDir() + QStringLiteral("/GlobalColors.xml");
}

TZorvColorsManager::~TZorvColorsManager()
{
    Clear();
}

// Empties the stored data only; the current colour box is left alone.
void TZorvColorsManager::Clear()
{
    FRecentColors.clear();
    FFavoriteColors.clear();
    FExpandModes = {};
}

void TZorvColorsManager::Load()
{
    LoadFromFile(GetGlobalColorsFileName());
}

bool TZorvColorsManager::Save()
{
    return SaveToFile(GetGlobalColorsFileName());
}

bool TZorvColorsManager::LoadFromBytes(const QByteArray &AData)
{
    pugi::xml_document doc;
    // Data that cannot be parsed empties the manager, so a false result means no colours and no
    // modes. Each section is optional, and a parsed document without any of them still returns
    // true.
    if (!XmlLoadFromBytes(doc, AData)) {
        Clear();
        return false;
    }
    pugi::xml_node root = doc.document_element();
    if (pugi::xml_node list = XmlFindChild(root, "recentColors"))
        ReadList(list, FRecentColors);
    if (pugi::xml_node list = XmlFindChild(root, "favoriteColors"))
        ReadList(list, FFavoriteColors);
    if (pugi::xml_node modes = XmlFindChild(root, "expandModes")) {
        const QMetaEnum meta = QMetaEnum::fromType<TVaskColorBoxExpandMode>();
        for (pugi::xml_node m = modes.first_child(); m; m = m.next_sibling()) {
            if (m.type() != pugi::node_element)
                continue;
            bool ok = false;
            // Trimming drops whitespace around the name in the XML. For an unknown name keyToValue
            // returns -1 and clears ok, so the entry is skipped instead of putting an invalid
            // value into the set.
            const int v = meta.keyToValue(XmlNodeText(m).trimmed().toLatin1().constData(), &ok);
            if (ok)
                FExpandModes.Include(static_cast<TVaskColorBoxExpandMode>(v));
        }
    }
    return true;
}

void TZorvColorsManager::LoadFromFile(const QString &AFileName)
{
    QFile file(AFileName);
    // A missing file, as on a first run, leaves the current contents untouched, whereas a file
    // that exists but cannot be opened clears them.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        Clear();
        return;
    }
    LoadFromBytes(file.readAll());
}

QByteArray TZorvColorsManager::SaveToBytes() const
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Zorvane");
    XmlSetAttrStr(root, "version", QStringLiteral("1.0"));
    WriteList(root, "recentColors", FRecentColors);
    WriteList(root, "favoriteColors", FFavoriteColors);
    pugi::xml_node modes = root.append_child("expandModes");
    // Modes go out in the order of AllExpandModes, whatever order they were switched on.
    for (TVaskColorBoxExpandMode m : AllExpandModes)
        if (FExpandModes.Contains(m))
            XmlSetNodeText(modes.append_child("expandMode"), EnumToName(m));
    return XmlSaveToBytes(doc, true, false);
}

bool TZorvColorsManager::SaveToFile(const QString &AFileName)
{
    // Written beside the old file and swapped in only when complete: a failed
    // save keeps the user's lists of the last run instead of losing them.
    try {
        // The bytes are built before the file is opened, so an exception here leaves the disk
        // untouched.
        const QByteArray data = SaveToBytes();
        ForceDirectoriesEx(QFileInfo(AFileName).absolutePath());
        QSaveFile file(AFileName);
        // The order matters: the commit is reached only after a full write, and a short write
        // counts as failure. A QSaveFile destroyed without a commit discards its temporary file.
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !CommitSaveFile(file)) {
            WriteLog(QStringLiteral("The colour lists could not be saved to %1: %2").arg(AFileName, file.errorString()));
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("The colour lists could not be saved to %1: %2")
                     .arg(AFileName, QString::fromUtf8(e.what())));
        return false;
    }
}

void TZorvColorsManager::Close()
{
    // Does nothing when no colour box is current; the colour lists stay loaded.
    if (FCurrentColorBox)
        FCurrentColorBox->Close(true);
}

// Creates the manager on first use, without calling Load here. The pointer stays owned by the
// shared holder and is valid until FreeColorsManager; a call after that creates a new manager.
TZorvColorsManager *ColorsManager()
{
    auto &m = SharedManager();
    if (!m)
        m = std::make_unique<TZorvColorsManager>();
    return m.get();
}

// For callers that must not bring a manager into being, for example during shutdown; they have to
// check for null.
TZorvColorsManager *ColorsManagerIfExists()
{
    return SharedManager().get();
}

// Does not save, so Save must come first if changes are to be kept. Pointers obtained earlier
// become invalid; calling it without a manager does nothing.
void FreeColorsManager()
{
    SharedManager().reset();
}
