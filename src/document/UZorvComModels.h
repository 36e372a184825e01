#pragma once

#include "UZorvTypes.h"

#include <foundation/ComSearchInterface.h>


#include <QColor>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TZorvComModelManager;

/** One picture of a kind, with the stretchable centre of its nine slices. */
class TZorvModelAssetData
{
public:
    TZorvModelAssetData(const QString &id, const QRectF &scale9, const QJsonObject &data)
        : ID(id), Scale9(scale9), Data(data) {}

    QString ID;      ///< the picture's file name
    QRectF Scale9;   ///< left, top, right, bottom of the centre, in picture pixels
    QJsonObject Data;

    /** The picture of the current style, shared under its file name by every kind that
     *  lists it; a null image when it is missing. A kind that shows it in another colour
     *  recolours its own copy. */
    QImage GetResourceBitmap() const;
};

/** One kind of the catalogue. */
class TZorvComModel
{
public:
    explicit TZorvComModel(const QJsonObject &data, TZorvComponentSkinType skin);

    const QJsonObject &Data() const { return FData; }
    const QString &TypeID() const { return FTypeID; }
    QString GetTypeID() const { return FTypeID; }
    const QList<std::shared_ptr<TZorvModelAssetData>> &ImageAssetData() const { return FImageAssetData; }
    const QImage &AssetBmp() const { return FAssetBmp; }
    const QImage &ThumbBmp() const { return FThumbBmp; }
    const QImage &ThumbBmp2x() const { return FThumbBmp2x; }
    QRectF L, T, R, B, LT, LB, RT, RB;
    TZorvPlatforms SupportPlatforms() const { return FSupportPlatforms; }
    /** A TZorvComsClassify value, or 255 for none. */
    int ComClassify() const { return FComClassify; }
    bool HasClassify() const { return FComClassify != 255; }

    /** The localised title ("msgComTitle" + the ID without brackets and blanks);
     *  raises "Display name is null." when there is no such message. */
    QString GetDisplayName() const;
    int GetMeasureWidthByPlatform(TZorvPlatform platform) const;
    int GetMeasureHeightByPlatform(TZorvPlatform platform) const;
    /** 12 when neither the platform nor the entry gives one. */
    int GetTextSizeByPlatform(TZorvPlatform platform) const;
    QRgb GetBackgroundColor() const;
    QRgb GetBorderColor() const;
    QRgb GetTextColor() const;
    QRgb GetInterlaceColor() const;
    double GetBackgroundAlpha() const;
    double GetBorderAlpha() const;
    /** 1 when absent or 0. */
    double GetTextAlpha() const;
    bool GetIsParseText() const;
    bool GetIsMultilineText() const;
    const QMarginsF &GetPadding() const { return FPadding; }
    QRectF GetScale9ContentRect() const;

    /** The message name of the title. */
    QString TitleMessageName() const;

private:
    friend class TZorvComModelManager;
    void LoadSkin();
    int PlatformInt(TZorvPlatform platform, const QString &key) const;

    QJsonObject FData;
    QString FTypeID;
    TZorvComponentSkinType FSkin;
    QList<std::shared_ptr<TZorvModelAssetData>> FImageAssetData;
    QImage FAssetBmp, FThumbBmp, FThumbBmp2x;
    bool FSkinLoaded = false;
    TZorvPlatforms FSupportPlatforms;
    int FComClassify = 255;
    QMarginsF FPadding;
    mutable std::optional<QString> FDisplayName;
};

/** What the catalogue needs of the language layer. By default titles come
 *  from the active message table, the language from the language manager and
 *  the pinyin initials from `GetPinyinInitials`; tests and tools may replace
 *  them (an empty set restores the default, an empty member keeps its default). */
struct TComModelTextServices
{
    /** The text of a message by its name ("msgComTitleButton"), nullopt when there is none. */
    std::function<std::optional<QString>(const QString &messageName)> MessageText;
    std::function<bool()> IsChineseUI;
    std::function<QString(const QString &)> PinyinInitials;
    /** The message's text in each built-in language (English, Simplified and Traditional
     *  Chinese), whatever language is active: a Chinese interface finds a kind by each. */
    std::function<QStringList(const QString &messageName)> BuiltInTexts;
};

/** Quick-search record of one catalogue entry. */
class TComModelSearchData : public ISearchData
{
public:
    TComModelSearchData(TZorvComModel *model, const QString &match)
        : Model(model), MatchContent(match), LowerMatchContent(SearchLowerCase(match)) {}
    QString GetKey() const override { return Model->TypeID(); }
    QString GetDisplayName() const override { return Model->GetDisplayName(); }
    QImage GetBitmap() const override { return Model->ThumbBmp(); }
    QString GetMatchContent() const override { return MatchContent; }
    const QString &GetLowerMatchContent() const override { return LowerMatchContent; }

    TZorvComModel *Model;
    QString MatchContent;
    QString LowerMatchContent;
};

/**
 * The catalogue of every component kind, read once from the built-in
 * resource: titles, platforms, panel groups, sizes, colours and pictures of
 * both drawing styles.
 */
class TZorvComModelManager : public ISearchDataAdapter
{
public:
    TZorvComModelManager() = default;
    ~TZorvComModelManager() { Clear(); }

    /** Clears, stores the style and loads its eight shared glyphs. */
    void Init(TZorvComponentSkinType skinType);
    /** Reads the built-in catalogue; false on any failure (entries made so far stay). */
    bool Load();
    /** Reads a catalogue given as JSON text (tests, tools). */
    bool LoadFromJson(const QByteArray &json);
    void Clear();

    TZorvComponentSkinType ComponentSkinType() const { return FComponentSkinType; }
    TZorvPlatform Platforms() const { return FPlatforms; }
    void SetPlatforms(TZorvPlatform platform);

    const QList<TZorvComModel *> &AllModels() const { return FAllModels; }
    const QList<TZorvComModel *> &Models() const { return FModels; }
    const QList<TZorvComModel *> &HistoryModels() const { return FHistoryModels; }

    /** The first entry of the ID (case-sensitive), its skin picture loaded; nullptr when none. */
    TZorvComModel *GetModel(const QString &typeID);
    void AddHistory(const QString &id);
    void AddHistory(TZorvComModel *model);
    void LoadQuickSearchEntry();
    const QHash<TZorvComModel *, TComModelSearchData *> &SearchData() const { return FSearchData; }

    // ISearchDataAdapter
    int GetCount() const override { return int(FModels.size()); }
    TComModelSearchData *GetItem(int index) const override;

    /** "Segoe Print" for the sketch style outside a Chinese interface, else the system's font. */
    QString FontFamily() const;
    QRgb DefaultSelectedColor() const;

    QString GetComponentAssetRoot() const;
    QString GetThumbAssetRoot() const;
    QString GetCommonAssetRoot() const;
    /** The picture registered under @p key, else the picture at @p path loaded and registered. */
    QImage LoadAssetBitmap(const QString &key, const QString &path) const;

    static void SetTextServices(TComModelTextServices services);
    static const TComModelTextServices &TextServices();

private:
    void AddModels(const QJsonArray &models);

    QList<TZorvComModel *> FAllModels;
    QList<TZorvComModel *> FModels;
    QList<TZorvComModel *> FHistoryModels;
    QHash<TZorvComModel *, TComModelSearchData *> FSearchData;
    TZorvComponentSkinType FComponentSkinType = McNone;
    TZorvPlatform FPlatforms = MtMobile;
};

TZorvComModelManager &ComModelManager();

/** The shared glyphs of the current style, drawn by the component kinds. */
extern QImage SeparatorGlyph, HRuleGlyph, CheckMarkGlyph, RectangleUpGlyph, DotGlyph, RoundRectangleGlyph, HLineGlyph,
    VLineGlyph;

/** A catalogue picture by its path ("thumbs/sketch/button", "components/wireframe/Icon");
 *  a null image when it does not exist or cannot be decoded. */
QImage LoadComImage(const QString &path);
