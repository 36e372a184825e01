/*
 * Builds the catalogue of component kinds from JSON and supplies their pictures, titles, sizes,
 * colours and search texts. The order of calls matters: Init clears everything and fixes the skin,
 * then Load or LoadFromJson creates the models, makes their search records and filters them by
 * platform. A model loads its thumbnail when it is constructed and its larger skin picture when
 * GetModel first returns it. Pictures are found through an index of the built-in resources, and
 * some are kept in a process-wide cache that must be emptied when the skin changes. Titles and
 * pinyin initials come from a replaceable set of text services, so LoadQuickSearchEntry has to run
 * again after a language switch.
 */
#include "UZorvComModels.h"

#include "ZvLenientJson.h"

#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>
#include <foundation/USysUtils.h>
#include <foundation/UZorvLanguage.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QJsonArray>
#include <QMetaEnum>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

// Shared drawing glyphs for the whole process. They are null images until
// TZorvComModelManager::Init fills them, and Clear makes them null again.
QImage SeparatorGlyph, HRuleGlyph, CheckMarkGlyph, RectangleUpGlyph, DotGlyph, RoundRectangleGlyph, HLineGlyph,
    VLineGlyph;

namespace {

const QString kImageRoot = QStringLiteral(":/comimages");

// A picture path becomes a resource key the same way everywhere: separators,
// blanks and brackets turn into "_" and letter case does not count.
QString ResourceKey(QString path)
{
    // Only a .png or .svg ending is cut off, so a dot inside a name stays part of the key.
    // "Icons/My Pic.PNG" and "icons/my pic" lead to the same key.
    const QFileInfo fi(path);
    if (!fi.suffix().isEmpty() && (fi.suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0 ||
                                   fi.suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0))
        path.chop(fi.suffix().size() + 1);
    return ResourceKeyFromPath(path).toLower();
}

const QHash<QString, QString> &ImageIndex()
{
    // The resource tree is walked once, at the first look-up. If two files give the same key, such
    // as a .png and a .svg of one name, the one visited later replaces the other.
    static const QHash<QString, QString> index = [] {
        QHash<QString, QString> h;
        QDirIterator it(kImageRoot, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // The extra 1 skips the slash after the root, so the key starts with the first folder
            // below it.
            h.insert(ResourceKey(file.mid(kImageRoot.size() + 1)), file);
        }
        return h;
    }();
    return index;
}

// An SVG is drawn at its own default size, other formats are left to QImage. A file that cannot be
// read gives a null image, which callers test with isNull.
QImage Render(const QString &file)
{
    if (file.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(file);
        if (!renderer.isValid())
            return QImage();
        QImage img(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so it must be cleared before the SVG is drawn over
        // it.
        img.fill(Qt::transparent);
        QPainter painter(&img);
        renderer.render(&painter);
        return img;
    }
    return QImage(file);
}

// The process-wide picture cache of the component kinds, keyed by file name.
QHash<QString, QImage> &ResourceCache()
{
    static QHash<QString, QImage> cache;
    return cache;
}

// Gives the JSON key of the skin's asset list. Other skins get an empty string, which the callers
// take as having no assets.
QString StyleName(TZorvComponentSkinType skin)
{
    switch (skin) {
    case McSketch: return QStringLiteral("sketch");
    case McWireframe: return QStringLiteral("wireframe");
    default: return QString();
    }
}

// Unlike StyleName, this falls back to the wireframe folder for other skins, so every skin has a
// place to look for thumbnails. ComponentRoot does the same.
QString ThumbRoot(TZorvComponentSkinType skin)
{
    return skin == McSketch ? QStringLiteral("thumbs/sketch") : QStringLiteral("thumbs/wireframe");
}

QString ComponentRoot(TZorvComponentSkinType skin)
{
    return skin == McSketch ? QStringLiteral("components/sketch") : QStringLiteral("components/wireframe");
}

QString WithoutExtension(const QString &name)
{
    // Cuts at the last dot, so "a.b.png" becomes "a.b". A dot in first place does not count as the
    // start of an extension, and ".png" stays as it is.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

QJsonValue V(const QJsonObject &o, const char *key)
{
    return ZvJson::ValueCI(o, QLatin1String(key));
}

// Accepts JSON numbers only: 12.9 is cut to 12, while the string "12", a missing key and null give
// 0. Callers therefore cannot tell a missing number from a real 0.
int IntOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = V(o, key);
    return v.isDouble() ? int(v.toDouble()) : 0;
}

// Reads a colour written as hexadecimal text, so "FF8000" gives 0xFF8000. A missing or null entry
// gives the default, but unreadable text raises an error. So does a JSON number, because its
// toString is empty.
QRgb HexColor(const QJsonObject &o, const char *key, QRgb def)
{
    const QJsonValue v = V(o, key);
    if (v.isUndefined() || v.isNull())
        return def;
    bool ok = false;
    const uint n = v.toString().trimmed().toUInt(&ok, 16);
    if (!ok)
        RaiseError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
    return n;
}

// By default the titles come from the active language table and the
// language manager tells whether the interface is Chinese.
TComModelTextServices BuiltInServices()
{
    TComModelTextServices s;
    s.MessageText = [](const QString &messageName) -> std::optional<QString> {
        // Message names carry "msg" in front and the language table is keyed without it:
        // "msgComTitleButton" is looked up as "ComTitleButton". Other names give no text, which
        // differs from an empty text.
        if (!messageName.startsWith(QLatin1String("msg")))
            return std::nullopt;
        const auto id = MessageIDFromKey(messageName.mid(3));
        if (!id)
            return std::nullopt;
        return MessageTable[*id];
    };
    s.IsChineseUI = [] { return LanguageManager().CurrentLocale() == mslChinese; };
    s.PinyinInitials = [](const QString &text) { return GetPinyinInitials(text); };
    s.BuiltInTexts = [](const QString &messageName) -> QStringList {
        if (!messageName.startsWith(QLatin1String("msg")))
            return {};
        const auto id = MessageIDFromKey(messageName.mid(3));
        return id ? BuiltInMessageTexts(*id) : QStringList();
    };
    return s;
}

// One set of services for the process, starting with the built-in ones. SetTextServices assigns
// into the same object, so a reference obtained earlier sees the new services.
TComModelTextServices &Services()
{
    static TComModelTextServices services = BuiltInServices();
    return services;
}

QRectF Slice(double l, double t, double w, double h) { return QRectF(l, t, w, h); }

} // namespace

// Finds a picture by its normalised path and renders it anew at each call; callers that want to
// reuse it keep it themselves. An unknown path gives a null image and no error.
QImage LoadComImage(const QString &path)
{
    const QString file = ImageIndex().value(ResourceKey(path));
    return file.isEmpty() ? QImage() : Render(file);
}

// ---------------------------------------------------------------- asset data

QImage TZorvModelAssetData::GetResourceBitmap() const
{
    auto &cache = ResourceCache();
    // The key is the asset ID without the skin, so one ID stands for the picture of the current
    // skin.
    auto it = cache.constFind(ID);
    if (it != cache.cend())
        return *it;
    const QImage img = LoadComImage(ComModelManager().GetComponentAssetRoot() + QLatin1Char('/') + WithoutExtension(ID));
    // A null image is stored too, so a missing picture is searched for once and not at every
    // paint.
    cache.insert(ID, img);
    return img;
}

// ---------------------------------------------------------------- one entry

TZorvComModel::TZorvComModel(const QJsonObject &data, TZorvComponentSkinType skin) : FData(data), FSkin(skin)
{
    // The ID is the key for the thumbnail, the title and GetModel, so an entry without one is
    // refused. An exception from this constructor ends LoadFromJson, which then returns false.
    FTypeID = V(data, "ID").toString();
    if (FTypeID.isEmpty())
        RaiseError(QStringLiteral("Component model without ID."));

    const QString thumb = ThumbRoot(skin) + QLatin1Char('/') + FTypeID.toLower();
    FThumbBmp = LoadComImage(thumb);
    if (FThumbBmp.isNull())
        RaiseError(QStringLiteral("Missing thumbnail: ") + thumb);
    // The double-size thumbnail is looked for only if the entry announces it, and then a missing
    // file is an error just as for the normal one.
    if (V(data, "use-2x").toBool()) {
        FThumbBmp2x = LoadComImage(thumb + QStringLiteral("_2x"));
        if (FThumbBmp2x.isNull())
            RaiseError(QStringLiteral("Missing thumbnail: ") + thumb + QStringLiteral("_2x"));
    }

    const QString style = StyleName(skin);
    if (!style.isEmpty()) {
        // Reads the asset list of the current skin; entries without a source are skipped. The four
        // numbers are edges, so left 4 and right 10 make a rectangle 6 wide.
        for (const QJsonValue &a : V(data, style.toLatin1().constData()).toArray()) {
            const QJsonObject o = a.toObject();
            const QString source = V(o, "source").toString();
            if (source.isEmpty())
                continue;
            FImageAssetData << std::make_shared<TZorvModelAssetData>(
                source, QRectF(QPointF(IntOf(o, "left"), IntOf(o, "top")), QPointF(IntOf(o, "right"), IntOf(o, "bottom"))),
                o);
        }
    }

    for (const QJsonValue &p : V(data, "platform").toArray()) {
        const QString owner = V(p.toObject(), "owner").toString();
        // "all" sets the six platforms and ends the loop, so later entries do not matter.
        if (owner == QLatin1String("all")) {
            FSupportPlatforms = TZorvPlatforms{MtMobile, MtPad, MtWeb, MtDesktop, MtBlank, MtCustom};
            break;
        }
        const QMetaEnum meta = QMetaEnum::fromType<TZorvPlatform>();
        bool ok = false;
        const int value = meta.keyToValue(owner.toLatin1().constData(), &ok);
        // Owners that are not names of the enumeration are ignored. A kind that ends up with no
        // platform stays in the full list, but SetPlatforms will not select it.
        if (ok)
            FSupportPlatforms.Include(static_cast<TZorvPlatform>(value));
    }

    const QString classify = V(V(data, "classify").toObject(), "owner").toString();
    bool ok = false;
    const int value = QMetaEnum::fromType<TZorvComsClassify>().keyToValue(classify.toLatin1().constData(), &ok);
    // 255 stands for a missing or unknown class. Such an entry is still accepted.
    FComClassify = ok && !classify.isEmpty() ? value : 255;

    FPadding = QMarginsF(IntOf(data, "paddingLeft"), IntOf(data, "paddingTop"), IntOf(data, "paddingRight"),
                         IntOf(data, "paddingBottom"));
}

// Loads the large picture and cuts it into the eight border pieces of a nine-part image. GetModel
// calls it on demand, so loading the catalogue reads thumbnails only.
void TZorvComModel::LoadSkin()
{
    if (FSkinLoaded)
        return;
    // Set before the work begins, so a kind without a picture is not tried again at each look-up.
    FSkinLoaded = true;
    const QString style = StyleName(FSkin);
    if (style.isEmpty())
        return;
    const QJsonArray list = V(FData, style.toLatin1().constData()).toArray();
    if (list.isEmpty())
        return;
    // Only the first entry of the list describes the background; the constructor keeps the others
    // as separate assets.
    const QJsonObject first = list.first().toObject();
    const QString bg = V(first, "bg").toString();
    if (bg.isEmpty())
        return;
    FAssetBmp = LoadComImage(ComponentRoot(FSkin) + QLatin1Char('/') + WithoutExtension(bg));
    const double cl = IntOf(first, "left"), ct = IntOf(first, "top"), cr = IntOf(first, "right"),
                 cb = IntOf(first, "bottom");
    // Without a picture, or with a middle part of no width or height, the pieces are left as they
    // were.
    if (FAssetBmp.isNull() || cr - cl == 0 || cb - ct == 0)
        return;
    const double w = FAssetBmp.width(), h = FAssetBmp.height();
    // The edges cl, ct, cr and cb cut the picture into three columns and three rows. For a picture
    // of 30 by 20 with left 10, top 5, right 20 and bottom 15, T starts at 10,0 and is 10 by 5,
    // and RB starts at 20,15 and is 10 by 5. The middle part is not stored; GetScale9ContentRect
    // returns it.
    LT = Slice(0, 0, cl, ct);
    T = Slice(cl, 0, cr - cl, ct);
    RT = Slice(cr, 0, w - cr, ct);
    L = Slice(0, ct, cl, cb - ct);
    R = Slice(cr, ct, w - cr, cb - ct);
    LB = Slice(0, cb, cl, h - cb);
    B = Slice(cl, cb, cr - cl, h - cb);
    RB = Slice(cr, cb, w - cr, h - cb);
}

// Brackets and blanks are dropped because the message names do not contain them: "Button (Round)"
// gives "msgComTitleButtonRound".
QString TZorvComModel::TitleMessageName() const
{
    QString id = FTypeID;
    id.remove(QLatin1Char('(')).remove(QLatin1Char(')')).remove(QLatin1Char(' '));
    return QStringLiteral("msgComTitle") + id;
}

QString TZorvComModel::GetDisplayName() const
{
    // Read from the language table every time: after a language switch the catalogue and
    // the components' names are in the new language at once. The last text read stands in
    // should the table lose the name.
    std::optional<QString> text;
    if (Services().MessageText)
        text = Services().MessageText(TitleMessageName());
    if (text)
        FDisplayName = *text;
    // Reached without a text only if the title has not once been read. LoadQuickSearchEntry
    // catches this error and falls back to the type ID; other callers have to expect it.
    if (!FDisplayName)
        RaiseError(QStringLiteral("Display name is null."));
    return *FDisplayName;
}

// Looks for the number in the platform's own section first and then at the top level of the entry.
// A 0 in the section counts as not given: with mobile width 0 and general width 80 the result is
// 80. Phone and pad share the "mobile" section, and platforms without a section go straight to the
// general value.
int TZorvComModel::PlatformInt(TZorvPlatform platform, const QString &key) const
{
    const char *name = nullptr;
    switch (platform) {
    case MtMobile:
    case MtPad: name = "mobile"; break;
    case MtWeb: name = "web"; break;
    case MtDesktop: name = "desktop"; break;
    case MtBlank: name = "blank"; break;
    default: break;
    }
    const QByteArray k = key.toLatin1();
    if (name) {
        const int v = IntOf(V(FData, name).toObject(), k.constData());
        if (v != 0)
            return v;
    }
    return IntOf(FData, k.constData());
}

int TZorvComModel::GetMeasureWidthByPlatform(TZorvPlatform platform) const
{
    return PlatformInt(platform, QStringLiteral("measureWidth"));
}

int TZorvComModel::GetMeasureHeightByPlatform(TZorvPlatform platform) const
{
    return PlatformInt(platform, QStringLiteral("measureHeight"));
}

int TZorvComModel::GetTextSizeByPlatform(TZorvPlatform platform) const
{
    const int v = PlatformInt(platform, QStringLiteral("textSize"));
    // Neither place gives a size, so 12 is used, which keeps text from being laid out at size 0.
    return v == 0 ? 12 : v;
}

// The default is white here and 0 in the three getters below. Opacity is a separate number in the
// entry, read by the alpha getters.
QRgb TZorvComModel::GetBackgroundColor() const { return HexColor(FData, "backgroundColor", 0xFFFFFF); }
QRgb TZorvComModel::GetBorderColor() const { return HexColor(FData, "borderColor", 0); }
QRgb TZorvComModel::GetTextColor() const { return HexColor(FData, "textColor", 0); }
QRgb TZorvComModel::GetInterlaceColor() const { return HexColor(FData, "interlaceColor", 0); }
double TZorvComModel::GetBackgroundAlpha() const { return V(FData, "backgroundAlpha").toDouble(0); }
double TZorvComModel::GetBorderAlpha() const { return V(FData, "borderAlpha").toDouble(0); }

double TZorvComModel::GetTextAlpha() const
{
    const double a = V(FData, "textAlpha").toDouble(0);
    // A missing or zero alpha counts as fully opaque for text, while background and border take 0
    // as it stands.
    return a == 0 ? 1 : a;
}

bool TZorvComModel::GetIsParseText() const { return V(FData, "isParseText").toBool(false); }
bool TZorvComModel::GetIsMultilineText() const { return V(FData, "isMultilineText").toBool(false); }

// Works from the JSON alone, so it can be called before LoadSkin. It reads the same first entry
// and the same edges as LoadSkin, and the two must agree for the border pieces to fit around this
// rectangle.
QRectF TZorvComModel::GetScale9ContentRect() const
{
    const QString style = StyleName(FSkin);
    if (style.isEmpty())
        return QRectF();
    const QJsonArray list = V(FData, style.toLatin1().constData()).toArray();
    if (list.isEmpty())
        return QRectF();
    const QJsonObject first = list.first().toObject();
    if (V(first, "bg").toString().isEmpty())
        return QRectF();
    return QRectF(QPointF(IntOf(first, "left"), IntOf(first, "top")), QPointF(IntOf(first, "right"), IntOf(first, "bottom")));
}

// ---------------------------------------------------------------- the manager

void TZorvComModelManager::SetTextServices(TComModelTextServices services)
{
    // The message text decides: without it the whole set goes back to the built-in services and
    // the other members passed in are dropped.
    if (!services.MessageText) {
        Services() = BuiltInServices();
        return;
    }
    // A member left empty keeps its built-in behaviour.
    const TComModelTextServices builtIn = BuiltInServices();
    if (!services.IsChineseUI)
        services.IsChineseUI = builtIn.IsChineseUI;
    if (!services.PinyinInitials)
        services.PinyinInitials = builtIn.PinyinInitials;
    if (!services.BuiltInTexts)
        services.BuiltInTexts = builtIn.BuiltInTexts;
    // Titles follow the new services at once, since they are read at each call. Search texts
    // already made stay until LoadQuickSearchEntry runs again.
    Services() = std::move(services);
}

const TComModelTextServices &TZorvComModelManager::TextServices()
{
    return Services();
}

// Prepares the manager for a skin but loads no models; Load has to follow. Models take over the
// skin when they are created, so a change of skin means going through Init and Load again.
void TZorvComModelManager::Init(TZorvComponentSkinType skinType)
{
    Clear();
    // Must be set before GetCommonAssetRoot is called, because the folder depends on it.
    FComponentSkinType = skinType;
    const QString root = GetCommonAssetRoot();
    // The two arrays belong together by position, so a new glyph needs an entry at the same place
    // in both, a higher loop limit and a line in Clear.
    QImage *glyphs[] = {&SeparatorGlyph, &HRuleGlyph, &CheckMarkGlyph, &RectangleUpGlyph,
                        &DotGlyph, &RoundRectangleGlyph, &HLineGlyph, &VLineGlyph};
    const char *names[] = {"separator", "HRule", "CheckMark", "RectangleUp", "Dot", "roundRectangle", "HLine_1", "VLine_1"};
    for (int i = 0; i < 8; ++i)
        *glyphs[i] = LoadComImage(root + QLatin1Char('/') + QLatin1String(names[i]));
}

void TZorvComModelManager::Clear()
{
    for (QImage *g : {&SeparatorGlyph, &HRuleGlyph, &CheckMarkGlyph, &RectangleUpGlyph, &DotGlyph,
                      &RoundRectangleGlyph, &HLineGlyph, &VLineGlyph})
        *g = QImage();
    ResourceCache().clear(); // pictures of the previous style must not be reused
    // The history, the search records and the filtered list point to models that FAllModels owns,
    // so they are emptied before the models are deleted. Model pointers handed out earlier are
    // invalid after this.
    FHistoryModels.clear();
    qDeleteAll(FSearchData);
    FSearchData.clear();
    FModels.clear();
    qDeleteAll(FAllModels);
    FAllModels.clear();
}

bool TZorvComModelManager::Load()
{
    QFile f(QStringLiteral(":/comdata/COMSMODEL.json"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return LoadFromJson(f.readAll());
}

// Adds to the models already present, so a fresh catalogue needs Init first. A wrong structure, or
// an exception from a single entry, is reported as false without further detail.
bool TZorvComModelManager::LoadFromJson(const QByteArray &json)
{
    try {
        const QJsonDocument doc = ZvJson::ParseLenient(json);
        if (!doc.isObject())
            return false;
        const QJsonValue models = ZvJson::ValueCI(doc.object(), QStringLiteral("comModels"));
        if (!models.isArray())
            return false;
        AddModels(models.toArray());
        // This and the next call walk the complete model list, so they come after AddModels. The
        // platform passed on is the one last chosen, so a reload keeps the selection.
        LoadQuickSearchEntry();
        SetPlatforms(FPlatforms);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void TZorvComModelManager::AddModels(const QJsonArray &models)
{
    for (const QJsonValue &m : models) {
        if (!m.isObject())
            RaiseError(QStringLiteral("Component model is not an object."));
        FAllModels << new TZorvComModel(m.toObject(), FComponentSkinType);
    }
}

// Rebuilds the filtered list that GetItem counts in, so an index taken before this call may mean
// another kind afterwards. The models themselves are neither created nor deleted.
void TZorvComModelManager::SetPlatforms(TZorvPlatform platform)
{
    FPlatforms = platform;
    FModels.clear();
    for (TZorvComModel *m : FAllModels)
        if (m->SupportPlatforms().Contains(platform))
            FModels << m;
}

// Compares the type ID exactly, letter case included, and returns null for an unknown one. The
// model stays the manager's property and has its skin loaded by the time it is returned.
TZorvComModel *TZorvComModelManager::GetModel(const QString &typeID)
{
    // Not detached: a list without models would allocate one at every look-up.
    for (TZorvComModel *m : std::as_const(FAllModels)) {
        if (m->TypeID() == typeID) {
            m->LoadSkin();
            return m;
        }
    }
    return nullptr;
}

void TZorvComModelManager::AddHistory(const QString &id)
{
    for (TZorvComModel *m : FAllModels)
        if (m->TypeID() == id)
            return AddHistory(m);
}

void TZorvComModelManager::AddHistory(TZorvComModel *model)
{
    // Foreign or deleted pointers are turned away, so the history holds only models of this
    // catalogue.
    if (!model || !FAllModels.contains(model))
        return;
    if (!FHistoryModels.isEmpty() && FHistoryModels.first() == model)
        return;
    // Moving a model to the front means removing it first, or it would be listed twice. The list
    // holds at most 12: with 12 entries a new model pushes out the last, while one already listed
    // leaves 11 after removal and nothing is dropped.
    FHistoryModels.removeAll(model);
    if (FHistoryModels.size() > 11)
        FHistoryModels.removeLast();
    FHistoryModels.prepend(model);
}

namespace {

/** The record the manager makes: it also keeps the kind's own search words, which do not
 *  change with the language (a switch reloads every record), and the match texts it made
 *  for each form of the interface with the title they were made from.
 *
 *  Under a Chinese interface a kind is found by its names in the other built-in languages
 *  too (its English name, the other Chinese form and that form's initials), as the icons
 *  are. Those take reading every built-in language table, so they join the match text when
 *  it is first read, at the first search, not when the catalogue loads at start-up. */
class TKeptSearchData : public TComModelSearchData
{
public:
    using TComModelSearchData::TComModelSearchData;
    // Both getters complete the text before returning it, so it does not matter which one a search
    // calls first.
    QString GetMatchContent() const override
    {
        AddBuiltInNames();
        return MatchContent;
    }
    const QString &GetLowerMatchContent() const override
    {
        AddBuiltInNames();
        return LowerMatchContent;
    }

    // Empty until the JSON has been read, so a kind whose search words are empty text is not
    // looked up again.
    std::optional<QString> SearchText;
    QString MadeFromTitle[2]; // per form: each language has its own title
    std::optional<std::pair<QString, QString>> Made[2]; // [chinese]: match text, lower case
    /** Set while the match text of the Chinese form lacks the other names: the title and its
     *  initials, which those names are not repeated as. */
    std::optional<std::pair<QString, QString>> NamesPendingFor;
    std::optional<std::pair<QString, QString>> MadePending[2]; // NamesPendingFor of Made

private:
    void AddBuiltInNames() const;
    // The title in every built-in language, each with its pinyin initials.
    mutable std::optional<QList<std::pair<QString, QString>>> FBuiltInNames;
};

// Adds the names in the other languages to the match text, once per pending title. Without a
// pending title it returns at once, which is the case outside the Chinese form and on later reads.
void TKeptSearchData::AddBuiltInNames() const
{
    if (!NamesPendingFor)
        return;
    // The record is the manager's own (made with new), read through the constant interface
    // the search box holds; completing its text changes nothing a reader could tell apart.
    auto *self = const_cast<TKeptSearchData *>(this);
    // A copy, not a reference, because the next line destroys the pair it is taken from.
    const auto [title, initials] = *NamesPendingFor;
    self->NamesPendingFor.reset();
    // The names do not depend on the current language, so they are gathered once and kept for the
    // life of the record.
    if (!FBuiltInNames) {
        FBuiltInNames.emplace();
        const TComModelTextServices &services = Services();
        const QStringList names = services.BuiltInTexts ? services.BuiltInTexts(Model->TitleMessageName()) : QStringList();
        for (const QString &name : names) {
            // A name counts as Latin if every character is below 128. Its own text is then stored
            // in place of the initials, and the loop below recognises this and adds it once.
            bool latin = true;
            for (const QChar c : name)
                latin = latin && c.unicode() < 128;
            // A Latin name has no initials of its own.
            FBuiltInNames->append({name, latin || !services.PinyinInitials ? name : services.PinyinInitials(name)});
        }
    }
    QString match = MatchContent;
    for (const auto &[name, nameInitials] : *FBuiltInNames) {
        // Avoids repeating what the text already contains. If the title has the initials "an", a
        // name equal to the title adds nothing, "Button" adds itself once, and another form that
        // also has the initials "an" adds its name alone.
        if (name == title)
            continue;
        match += QLatin1Char(',') + name;
        if (nameInitials != name && nameInitials != initials)
            match += QLatin1Char(',') + nameInitials;
    }
    if (match != MatchContent) {
        self->MatchContent = match;
        self->LowerMatchContent = SearchLowerCase(match);
    }
    // The completed text replaces the stored one of the Chinese form, and nothing is pending for
    // it now. Switching away and back then restores the full text without repeating this work.
    self->Made[1] = std::make_pair(MatchContent, LowerMatchContent);
    self->MadePending[1].reset();
}

} // namespace

// Gives each classified model a search record for the current interface language. The text is
// either restored from an earlier visit to this language form, newly made from the title, or
// reduced to the type ID if no title can be had.
void TZorvComModelManager::LoadQuickSearchEntry()
{
    // The entries are kept and given their new texts: a language switch reloads them all.
    const bool chinese = Services().IsChineseUI && Services().IsChineseUI();
    for (TZorvComModel *m : FAllModels) {
        if (!m->HasClassify())
            continue;
        // A reference into the hash, which creates a null entry for a new model and is filled just
        // below. The hash must not gain other entries while it is in use.
        TComModelSearchData *&record = FSearchData[m];
        if (!record)
            record = new TKeptSearchData(m, QString());
        auto *data = static_cast<TKeptSearchData *>(record);
        // Cleared first, so that a record switched away from the Chinese form does not get the
        // extra names added to its new text.
        data->NamesPendingFor.reset();
        QString match;
        bool titled = false;
        try {
            const QString title = m->GetDisplayName();
            // Switching back and forth gives the same texts again: only a new title makes new ones.
            if (title != data->MadeFromTitle[chinese]) {
                // A new title makes the stored text of this form useless, so it is dropped. The
                // other form keeps its own.
                data->MadeFromTitle[chinese] = title;
                data->Made[chinese].reset();
                data->MadePending[chinese].reset();
            }
            // The same title as last time: both texts are taken over together with the note
            // whether the other names are still to be added.
            if (const auto &made = data->Made[chinese]) {
                data->MatchContent = made->first;
                data->LowerMatchContent = made->second;
                data->NamesPendingFor = data->MadePending[chinese];
                continue;
            }
            if (chinese) {
                const QString initials = Services().PinyinInitials ? Services().PinyinInitials(title) : QString();
                match = m->TypeID() + QLatin1Char(',') + initials;
                // Initials starting with "d" are also entered with "t" in front. A kind "Tab" with
                // the initials "dk" gets a text beginning with "Tab,dk,tk", followed by the title
                // and its search words.
                if (initials.startsWith(QLatin1Char('d'), Qt::CaseInsensitive))
                    match += QStringLiteral(",t") + initials.mid(1);
                if (!data->SearchText)
                    data->SearchText = V(m->Data(), "searchText").toString();
                match += QLatin1Char(',') + title + QLatin1Char(',') + *data->SearchText;
                // Leaves the names in other languages for the first search; AddBuiltInNames picks
                // them up from here.
                data->NamesPendingFor = std::make_pair(title, initials);
            } else {
                match = title;
            }
            titled = true;
        } catch (const std::exception &) {
            // Without the language tables the type ID still finds the kind.
            match = m->TypeID();
        }
        if (data->MatchContent != match) {
            data->MatchContent = match;
            data->LowerMatchContent = SearchLowerCase(match);
        }
        // The text made from the type ID is not stored, so the next call tries to read the title
        // again.
        if (titled) {
            data->Made[chinese] = std::make_pair(data->MatchContent, data->LowerMatchContent);
            data->MadePending[chinese] = data->NamesPendingFor;
        }
    }
}

// The index counts within the models of the current platform. The result is null for an index out
// of range and for a model without a class, which has no search record. The record stays the
// manager's property.
TComModelSearchData *TZorvComModelManager::GetItem(int index) const
{
    if (index < 0 || index >= FModels.size())
        return nullptr;
    return FSearchData.value(FModels.at(index), nullptr);
}

QString TZorvComModelManager::FontFamily() const
{
    const bool chinese = Services().IsChineseUI && Services().IsChineseUI();
    // Segoe Print is a handwriting font without Chinese characters, so a Chinese interface uses
    // the system font in the other skins too.
    if (FComponentSkinType != McWireframe && !chinese)
        return QStringLiteral("Segoe Print");
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QRgb TZorvComModelManager::DefaultSelectedColor() const
{
    return FComponentSkinType == McSketch ? 0xFFCCCCCC : 0xFF41C7DB;
}

QString TZorvComModelManager::GetComponentAssetRoot() const { return ComponentRoot(FComponentSkinType); }
QString TZorvComModelManager::GetThumbAssetRoot() const { return ThumbRoot(FComponentSkinType); }

QString TZorvComModelManager::GetCommonAssetRoot() const
{
    return ComponentRoot(FComponentSkinType) + QStringLiteral("/commons");
}

// The key alone decides whether a picture is reused: a second call with the same key and another
// path returns the first picture. The asset IDs of GetResourceBitmap live in the same cache, so a
// key should not equal an ID that means another picture.
QImage TZorvComModelManager::LoadAssetBitmap(const QString &key, const QString &path) const
{
    auto &cache = ResourceCache();
    auto it = cache.constFind(key);
    if (it != cache.cend())
        return *it;
    const QImage img = LoadComImage(WithoutExtension(path));
    cache.insert(key, img);
    return img;
}

TZorvComModelManager &ComModelManager()
{
    // The picture cache is made before the catalogue, so that it is destroyed
    // after it: the catalogue empties the cache when it goes at the program's end.
    ResourceCache();
    static TZorvComModelManager manager;
    return manager;
}
