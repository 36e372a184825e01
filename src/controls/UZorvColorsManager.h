#pragma once

#include <foundation/UGlobalTypes.h>
#include <foundation/UZorvEnums.h>

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

/** An owning list of colour entries, as the document keeps its project favourites. */
using TColorValueList = std::vector<std::unique_ptr<TColorValue>>;

namespace ZvColorBoxEnums {
Q_NAMESPACE
/** Sections of a colour drop-down the user can expand: the hue and saturation
 *  field, the project favourites and the global favourites. */
enum TVaskColorBoxExpandMode { emAdvance, emFavorite, emGlobalFavorite };
Q_ENUM_NS(TVaskColorBoxExpandMode)
} // namespace ZvColorBoxEnums
using namespace ZvColorBoxEnums;
using TVaskColorBoxExpandModes = TEnumSet<TVaskColorBoxExpandMode>;

class TVaskComboColorBox;

/** The fill kind of that name; FtSolid for any other text. */
TColorFillKind ColorFillKindFromName(const QString &AName);
/** "GlobalColors.xml" in the config folder. */
QString GetGlobalColorsFileName();

/**
 * The colours every colour drop-down of the process shares: the recent
 * colours (most recent first), the global favourites (in the order of adding)
 * and the drop-down sections the user last expanded; plus which drop-down is
 * open, so that others can close it. The lists are handed to the colour boxes
 * by reference and changed by them; the store never limits or sorts them.
 */
class TZorvColorsManager
{
public:
    TZorvColorsManager() = default;
    ~TZorvColorsManager();
    TZorvColorsManager(const TZorvColorsManager &) = delete;
    TZorvColorsManager &operator=(const TZorvColorsManager &) = delete;

    TColorValueList &RecentColors() { return FRecentColors; }
    TColorValueList &FavoriteColors() { return FFavoriteColors; }
    TVaskColorBoxExpandModes ExpandModes() const { return FExpandModes; }
    void SetExpandModes(TVaskColorBoxExpandModes AModes) { FExpandModes = AModes; }

    /** Empties both lists and the set. */
    void Clear();
    /** Appends what "GlobalColors.xml" holds to the lists (nothing when it does not exist). */
    void Load();
    /** Writes the lists and the set to "GlobalColors.xml"; false when it could not
     *  (the old file is then kept and the reason logged). */
    bool Save();

    /** The same with an explicit file. A file that is not well-formed empties
     *  the lists and the set. */
    void LoadFromFile(const QString &AFileName);
    bool SaveToFile(const QString &AFileName);
    /** The document text Save writes (UTF-8, indented, no declaration). */
    QByteArray SaveToBytes() const;
    /** Reads a document text as Load does; false when it is not well-formed
     *  (the lists and the set are then empty). */
    bool LoadFromBytes(const QByteArray &AData);

    /** Closes the open drop-down, with its close notification. */
    void Close();
    TVaskComboColorBox *CurrentColorBox() const { return FCurrentColorBox; }
    void SetCurrentColorBox(TVaskComboColorBox *ABox) { FCurrentColorBox = ABox; }
    bool IsPopup() const { return FCurrentColorBox != nullptr; }

private:
    TColorValueList FRecentColors;
    TColorValueList FFavoriteColors;
    TVaskColorBoxExpandModes FExpandModes;
    TVaskComboColorBox *FCurrentColorBox = nullptr;
};

/** The shared store, created on first use. */
TZorvColorsManager *ColorsManager();
/** The shared store when it exists, without creating it. */
TZorvColorsManager *ColorsManagerIfExists();
/** Frees the shared store (the main window does so when it is destroyed);
 *  boxes destroyed later find no store. */
void FreeColorsManager();
