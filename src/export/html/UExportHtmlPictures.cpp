#include "UExportHtmlPictures.h"

#include "UExportHtml.h"
#include "UZorvCache.h"
#include "UZorvCacheAdapter.h"

#include <components/UZorvGroup.h>
#include <document/UEnterpriseFileManager.h>
#include <document/UZorvDocument.h>
#include <document/UZorvInteractiveCommandFactory.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <document/ZipFileEx.h>
#include <editor/UCanvasWriteBack.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvShellFrame.h>
#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>
#include <foundation/ZvValueForms.h>
#include <interactions/UZorvInteractiveAni.h>
#include <interactions/UZorvInteractiveCmdParse.h>
#include <kinds/UZorvComImageCarousel.h>
#include <kinds/UZorvComImageSlider.h>
#include <kinds/UZorvComStackPanel.h>
#include <export/snapshots/UZorvPageworkerExportBitmapUtil.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {

/** Every component a command of the page aims at. */
QSet<QString> CommandTargets(TZorvGroupBase *ARoot)
{
    QSet<QString> out;
    std::function<void(TZorvGroupBase *)> walk = [&](TZorvGroupBase *g) {
        for (TZorvComponent *c : g->Items()) {
            for (TInteractiveEntry *entry : c->InteractiveEntries().Items()) {
                const TInteractiveData *data = entry->DataIfMade();
                if (!data)
                    continue;
                for (int e = 0; e < data->EventItems.Count(); ++e)
                    for (int b = 0; b < data->EventItems[e]->BehaviourItems.Count(); ++b) {
                        const auto &targets = data->EventItems[e]->BehaviourItems[b]->TargetItems;
                        for (int t = 0; t < targets.Count(); ++t)
                            out.insert(targets[t]->TargetID);
                    }
            }
            if (auto *cg = qobject_cast<TZorvGroupBase *>(c))
                walk(cg);
        }
    };
    walk(ARoot);
    return out;
}

TZorvComponent *ParentCom(const TZorvComponent *ACom)
{
    for (QGraphicsItem *i = ACom->parentItem(); i; i = i->parentItem())
        if (auto *c = qobject_cast<TZorvComponent *>(i->toGraphicsObject()))
            return c;
    return nullptr;
}

bool IsLinkSource(TZorvComponent *ACom)
{
    const TZorvLinks &links = ACom->Links();
    for (int i = 0; i < links.Count(); ++i)
        if (links.Items(i)->IsValidLink())
            return true;
    return false;
}

/** Whether the player handles the component on its own. */
bool IsEntry(TZorvComponent *ACom, const QSet<QString> &ATargets)
{
    if (IsLinkSource(ACom) || ACom->HasAvailableEntry() || ATargets.contains(ACom->ID()))
        return true;
    // A carousel or slider and its items: the player shows one item at a time, with the
    // indicators over them.
    if (qobject_cast<TZorvImageCarousel *>(ACom) || qobject_cast<TZorvImageSlider *>(ACom))
        return true;
    TZorvComponent *parent = ParentCom(ACom);
    // The pages of a stacked panel: the run time shows one at a time.
    return qobject_cast<TZorvStackPanel *>(parent) != nullptr || qobject_cast<TZorvImageCarousel *>(parent) != nullptr;
}

/** Every component a command of the page moves, resizes, scales or turns: it may come to lie anywhere. */
QSet<QString> MovedTargets(TZorvGroupBase *ARoot)
{
    static const QSet<QString> moving{QStringLiteral("Move"), QStringLiteral("Resize"), QStringLiteral("Scale"),
                                      QStringLiteral("Rotate")};
    QSet<QString> out;
    std::function<void(TZorvGroupBase *)> walk = [&](TZorvGroupBase *g) {
        for (TZorvComponent *c : g->Items()) {
            for (TInteractiveEntry *entry : c->InteractiveEntries().Items()) {
                const TInteractiveData *data = entry->DataIfMade();
                for (int e = 0; data && e < data->EventItems.Count(); ++e)
                    for (int b = 0; b < data->EventItems[e]->BehaviourItems.Count(); ++b) {
                        const auto &targets = data->EventItems[e]->BehaviourItems[b]->TargetItems;
                        for (int t = 0; t < targets.Count(); ++t)
                            for (int k = 0; k < targets[t]->CommandItems.Count(); ++k)
                                if (moving.contains(targets[t]->CommandItems[k]->CmdName))
                                    out.insert(targets[t]->TargetID);
                    }
            }
            if (auto *cg = qobject_cast<TZorvGroupBase *>(c))
                walk(cg);
        }
    };
    walk(ARoot);
    return out;
}

bool IsInside(const TZorvComponent *ACom, const TZorvComponent *AAncestor)
{
    for (QGraphicsItem *i = ACom->parentItem(); i; i = i->parentItem())
        if (i == AAncestor)
            return true;
    return false;
}

/** As the page starts: the editor shows every panel of a stacked panel, the run time the current one. */
bool StartsVisible(TZorvComponent *ACom)
{
    // A component hidden by design shows once a command shows it.
    if (!ACom->isVisible() || !ACom->IsShow())
        return false;
    if (auto *stack = qobject_cast<TZorvStackPanel *>(ParentCom(ACom))) {
        // The preview starts every slider on its first slide.
        const int shown = qobject_cast<TZorvImageSlider *>(stack) ? 0 : stack->GetItemIndex();
        return stack->GetPanelItems().indexOf(ACom) == shown;
    }
    return true;
}

/** Paint order over the whole page: depth first, each group's children by their z-order. */
QHash<const TZorvComponent *, int> PaintOrder(TZorvGroupBase *ARoot)
{
    QHash<const TZorvComponent *, int> out;
    int next = 0;
    std::function<void(TZorvGroupBase *)> walk = [&](TZorvGroupBase *g) {
        QList<TZorvComponent *> items = g->Items();
        std::stable_sort(items.begin(), items.end(),
                         [](const TZorvComponent *a, const TZorvComponent *b) { return a->ZOrder() < b->ZOrder(); });
        for (TZorvComponent *c : items) {
            out.insert(c, next++);
            if (auto *cg = qobject_cast<TZorvGroupBase *>(c))
                walk(cg);
        }
    };
    walk(ARoot);
    return out;
}

/** Where the component lies on the page, in page units. */
QRectF InPage(TZorvPageWorker &AWorker, TZorvComponent *ACom)
{
    QGraphicsItem *parent = ACom->parentItem();
    return parent ? parent->mapRectToItem(AWorker.Content(), ACom->GetValidBound()) : ACom->GetValidBound();
}

/**
 * Components painted over an entry where they overlap it, and over those in turn: the player
 * draws entries in layers over the page's picture, so each of these is an entry too and keeps its
 * place in the page's stacking. An entry a command moves may come under anything painted after it.
 * What the page hides at first and never shows stays out.
 */
QSet<QString> Covers(TZorvPageWorker &AWorker, const QSet<QString> &ATargets)
{
    const QSet<QString> moved = MovedTargets(AWorker.RootGroup());
    struct TLayer {
        TZorvComponent *Com;
        QRectF Rect;
        bool Anywhere;
    };
    QList<TLayer> layers;
    QSet<QString> out;
    std::function<void(TZorvGroupBase *, bool)> walk = [&](TZorvGroupBase *g, bool AMoving) {
        QList<TZorvComponent *> items = g->Items();
        std::stable_sort(items.begin(), items.end(),
                         [](const TZorvComponent *a, const TZorvComponent *b) { return a->ZOrder() < b->ZOrder(); });
        for (TZorvComponent *c : items) {
            bool entry = IsEntry(c, ATargets);
            if (!entry && (!c->isVisible() || !c->IsShow()))
                continue;
            const QRectF r = InPage(AWorker, c);
            if (!entry)
                for (const TLayer &l : std::as_const(layers))
                    if (!IsInside(c, l.Com) && (l.Anywhere || l.Rect.intersects(r))) {
                        entry = true;
                        out.insert(c->ID());
                        break;
                    }
            const bool moving = AMoving || moved.contains(c->ID());
            if (entry)
                layers.append({c, r, moving});
            if (auto *cg = qobject_cast<TZorvGroupBase *>(c))
                walk(cg, moving);
        }
    };
    walk(AWorker.RootGroup(), false);
    return out;
}

QByteArray Png(const QImage &AImage)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (AImage.isNull() || !AImage.save(&buffer, "PNG"))
        return QByteArray();
    return bytes;
}



/** A command whose end look the exporter paints, found again by its place after each reload. */
struct TLookCommand {
    QString Source;
    int Entry, Event, Target, Command;
    QString Key() const
    {
        return QStringLiteral("%1/%2/%3/%4/%5").arg(Source).arg(Entry).arg(Event).arg(Target).arg(Command);
    }
};

bool IsLookCommand(const QString &AName)
{
    return AName == QLatin1String("Set Color") || AName == QLatin1String("Set Text Color")
           || AName == QLatin1String("Set Text");
}

/** Colour, text-colour and text commands of the page's first behaviours, in the page's order. */
QList<TLookCommand> LookCommands(TZorvGroupBase *ARoot)
{
    QList<TLookCommand> out;
    std::function<void(TZorvGroupBase *)> walk = [&](TZorvGroupBase *g) {
        for (TZorvComponent *c : g->Items()) {
            const QList<TInteractiveEntry *> items = c->InteractiveEntries().Items();
            for (int i = 0; i < items.size(); ++i) {
                const TInteractiveData *data = items[i]->DataIfMade();
                for (int e = 0; data && e < data->EventItems.Count(); ++e) {
                    if (data->EventItems[e]->BehaviourItems.Count() == 0)
                        continue;
                    const auto &targets = data->EventItems[e]->BehaviourItems[0]->TargetItems;
                    for (int t = 0; t < targets.Count(); ++t)
                        for (int k = 0; k < targets[t]->CommandItems.Count(); ++k)
                            if (IsLookCommand(targets[t]->CommandItems[k]->CmdName))
                                out.append({c->ID(), i, e, t, k});
                }
            }
            if (auto *cg = qobject_cast<TZorvGroupBase *>(c))
                walk(cg);
        }
    };
    walk(ARoot);
    return out;
}

/** The command and its target on the page as loaded now. */
std::pair<TInteractiveCommand *, TZorvComponent *> FindLook(TZorvRootGroup *ARoot, const TLookCommand &ALook)
{
    TZorvComponent *source = ARoot->GetComByID(ALook.Source, true);
    if (!source)
        return {};
    const QList<TInteractiveEntry *> items = source->InteractiveEntries().Items();
    const TInteractiveData *data = ALook.Entry < items.size() ? items[ALook.Entry]->DataIfMade() : nullptr;
    if (!data || ALook.Event >= data->EventItems.Count() || data->EventItems[ALook.Event]->BehaviourItems.Count() == 0)
        return {};
    const auto &targets = data->EventItems[ALook.Event]->BehaviourItems[0]->TargetItems;
    if (ALook.Target >= targets.Count() || ALook.Command >= targets[ALook.Target]->CommandItems.Count())
        return {};
    TInteractiveTarget *target = targets[ALook.Target];
    return {target->CommandItems[ALook.Command], ARoot->GetComByID(target->TargetID, true)};
}

/** Takes the command to its end on the target with the run time's own player; false when that
 *  player changes nothing (an animated text, an unknown command). */
bool PlayToEnd(TInteractiveCommand *ACommand, TZorvComponent *ATarget)
{
    const TInteractiveCmdParserClass cls = GetInteractiveCommandParserClass(ACommand->CmdName);
    if (!cls.Create)
        return false;
    std::unique_ptr<TZorvInteractiveCmdParser> parser = cls.Create();
    parser->Command = ACommand;
    parser->TargetCom = ATarget;
    TZvAniPlans anis;
    parser->ParseCommand(anis);
    if (parser->IsNeedAniWork()) {
        if (anis.isEmpty())
            return false;
        if (parser->AniBeginProc)
            parser->AniBeginProc();
        for (const TZvAniPlan &a : std::as_const(anis))
            WriteAniProp(a.Target, a.Property, a.StopFloat);
        if (parser->AniEndProc)
            parser->AniEndProc();
        return true;
    }
    if (!parser->DirectProc)
        return false;
    parser->DirectProc();
    return true;
}

/** The entry's picture as the cache paints it: without the entries inside it. */
QImage SnapEntry(TZorvComponent *ACom, int AScale, const QSet<QString> &AEntryIDs)
{
    QList<TZorvComponent *> hidden;
    if (auto *g = qobject_cast<TZorvGroupBase *>(ACom)) {
        std::function<void(TZorvGroupBase *)> walk = [&](TZorvGroupBase *AGroup) {
            for (TZorvComponent *c : AGroup->Items()) {
                if (AEntryIDs.contains(c->ID()) && c->isVisible()) {
                    c->setVisible(false);
                    hidden << c;
                } else if (auto *cg = qobject_cast<TZorvGroupBase *>(c)) {
                    walk(cg);
                }
            }
        };
        walk(g);
    }
    const QImage img = TExportBitmapUtil::SnapBitmap(ACom, AScale);
    for (TZorvComponent *c : hidden)
        c->setVisible(true);
    return img;
}

/** The cache's selector for the length of one page. */
class TSelectorScope
{
public:
    explicit TSelectorScope(TComCacheSelector ASelector) : FOld(SetComCacheSelector(std::move(ASelector))) {}
    ~TSelectorScope() { SetComCacheSelector(std::move(FOld)); }

private:
    TComCacheSelector FOld;
};

/** The PNG file the cache wrote, as it is; encoded from the picture when the file is gone. */
QByteArray CachedPng(const QString &AFile, const std::function<QImage()> &APicture)
{
    QFile f(AFile);
    if (!AFile.isEmpty() && f.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = f.readAll();
        if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
            return bytes;
    }
    return Png(APicture());
}

double Round2(double A) { return std::round(A * 100.0) / 100.0; }

QJsonObject Bounds(QJsonObject AObject, const QRectF &R)
{
    AObject.insert(QStringLiteral("x"), Round2(R.x()));
    AObject.insert(QStringLiteral("y"), Round2(R.y()));
    AObject.insert(QStringLiteral("w"), Round2(R.width()));
    AObject.insert(QStringLiteral("h"), Round2(R.height()));
    return AObject;
}

[[noreturn]] void PaintFailed() { throw EHalvikError(MessageTable[msgExportFail]); }

/** The device the settings name: "iPhone" and "iPad" (iOS), "Android" and "Tablet" (Android), as
 *  the export dialog offers them for phones and tablets; none for anything else. */
std::optional<TShellOS> ShellOf(const QString &AName)
{
    const QString name = AName.trimmed().toLower();
    if (name.contains(QLatin1String("android")) || name.contains(QLatin1String("tablet")))
        return SoAndroid;
    if (name.contains(QLatin1String("iphone")) || name.contains(QLatin1String("ipad")) ||
        name.contains(QLatin1String("ios")))
        return SoIOS;
    return std::nullopt;
}

/** The frame AWorker's shell paints around its current page, as the preview shows it, written to
 *  AFile at the pages' scale; its description (the picture and the page's rectangle in it, in
 *  picture pixels), empty when the platform has no frame or nothing was painted. The editor's
 *  shell stays as the editor shows it. */
QJsonObject AddFramePicture(TZipFileEx &APackage, TZorvShellFrame &AFrame, TShellOS AShellOS, const QString &AFile,
                            int AScale)
{
    TShellPadding padding;
    QRectF content;
    const QImage picture = AFrame.GetCurrentPageBorderBitmap(AShellOS, SmNormal, padding, float(AScale), &content);
    const QByteArray png = Png(picture);
    if (png.isEmpty())
        return {};
    APackage.Add(png, AFile, zcStored);
    // The page's own rectangle in the frame (whole pixels, as the frame paints its screen), in picture pixels.
    const QRectF screen(content.topLeft() * AScale, content.size() * AScale);
    return QJsonObject{{QStringLiteral("picture"), AFile}, {QStringLiteral("screen"), Bounds(QJsonObject(), screen)}};
}

/** "render/shell.js", which the player asks for whenever the settings name a shell: the device's
 *  picture ("render/shell.png", described in "render/shell.json") when the project's platform has
 *  a device and the settings name one, else a script that says there is none (a desktop page's
 *  window comes with the page). The editor's shell is given back afterwards. */
void AddShellPicture(TZipFileEx &APackage, TZorvPageWorker &AWorker, const QString &AShellOS, int AScale)
{
    auto *frame = dynamic_cast<TZorvShellFrame *>(AWorker.ShellFrame());
    const std::optional<TShellOS> os = ShellOf(AShellOS);
    QJsonObject json;
    if (frame && os && IsShellDevicePlatform(frame->ProjectPlatform()))
        json = AddFramePicture(APackage, *frame, *os, QStringLiteral("render/shell.png"), AScale);
    if (json.isEmpty()) {
        APackage.Add(ShellRenderScript(QByteArray()), QStringLiteral("render/shell.js"));
        return;
    }
    // The picture is painted at the pages' scale: the player draws both at one size.
    json.insert(QStringLiteral("scale"), AScale);
    const QByteArray text = QJsonDocument(json).toJson(QJsonDocument::Compact);
    APackage.Add(text, QStringLiteral("render/shell.json"));
    APackage.Add(ShellRenderScript(text), QStringLiteral("render/shell.js"));
}

/** A desktop page's window, painted at the page's size with its title, as "frame.png" beside its
 *  entries' pictures; its description for the page's, empty for every other platform. */
QJsonObject AddWindowPicture(TZipFileEx &APackage, TZorvPageWorker &AWorker, const QString &AFile, int AScale)
{
    auto *frame = dynamic_cast<TZorvShellFrame *>(AWorker.ShellFrame());
    if (!frame || frame->ProjectPlatform() != MtDesktop)
        return {};
    return AddFramePicture(APackage, *frame, frame->ShellOS(), AFile, AScale);
}

/** A picture of ASize page units at AScale, transparent, painted by APaint in page units. */
QImage PaintedPicture(QSizeF ASize, int AScale, const std::function<void(QPainter &)> &APaint)
{
    const QSize px(int(std::ceil(ASize.width() * AScale)), int(std::ceil(ASize.height() * AScale)));
    if (px.isEmpty())
        return QImage();
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.scale(AScale, AScale);
    APaint(p);
    p.end();
    return img;
}

/** A component that shows one of its items at a time with an indicator over them, as its preview plays it. */
struct TSwitcher
{
    /** "carousel" or "slider": how the indicator takes the pointer. */
    QString Kind;
    QStringList Items;
    int Index = -1;
    bool AutoPlay = false;
    int Interval = 3000;
    int AniType = 0;
    int AniDuration = 200;
    /** Whether the preview shows an indicator (and takes the pointer with it). */
    bool Indicator = false;
    QList<QRectF> Dots;
    QRectF Back, Next;
    /** Paints the indicator with item AShown current (-1: none) and the arrows asked for. */
    std::function<void(QPainter &, int AShown, bool ABack, bool ANext)> Paint;
};

/**
 * What the player needs to play a carousel or slider as the preview does: its items' entries in
 * order, the one shown first, automatic play, the switch, and what the preview's indicator paints
 * (one picture of the indicator per item shown, each arrow on its own, at the component's size),
 * with the rectangles a press on them is taken by. Without an indicator the preview takes no
 * press of its own: only the automatic play then.
 */
QJsonObject SwitcherDescription(TZipFileEx &APackage, TZorvComponent *ACom, const TSwitcher &S, const QString &ADir,
                                int AScale, const QJsonObject &AEntry)
{
    const QRectF box = ACom->mapRectToParent(ACom->LocalRect());
    const QRectF bound = ACom->GetValidBound();
    // The component's own rectangle inside its entry's box.
    const QRectF own(box.topLeft() - bound.topLeft(), box.size());
    QJsonObject out{{QStringLiteral("kind"), S.Kind},
                    {QStringLiteral("items"), QJsonArray::fromStringList(S.Items)},
                    {QStringLiteral("index"), S.Index},
                    {QStringLiteral("autoPlay"), S.AutoPlay},
                    {QStringLiteral("interval"), S.Interval},
                    {QStringLiteral("aniType"), S.AniType},
                    {QStringLiteral("aniDuration"), S.AniDuration}};
    if (!S.Indicator || S.Items.isEmpty())
        return out;
    const QString base = ADir + AEntry[QStringLiteral("id")].toString() + QStringLiteral("/indicators/");
    const auto add = [&](const QString &AName, const std::function<void(QPainter &)> &APaint) -> QString {
        const QByteArray png = Png(PaintedPicture(own.size(), AScale, APaint));
        if (png.isEmpty())
            return QString();
        const QString file = base + AName + QStringLiteral(".png");
        APackage.Add(png, file, zcStored);
        return file;
    };
    QJsonArray pictures, dots;
    for (int k = 0; k < S.Items.size(); ++k) {
        pictures.append(add(QString::number(k), [&](QPainter &p) { S.Paint(p, k, false, false); }));
        dots.append(Bounds(QJsonObject(), S.Dots.value(k)));
    }
    QJsonObject indicator{{QStringLiteral("box"), Bounds(QJsonObject(), own)},
                          {QStringLiteral("pictures"), pictures},
                          {QStringLiteral("dots"), dots}};
    const auto arrow = [&](const QString &AName, const QRectF &ARect, bool ABack) {
        if (ARect.isEmpty())
            return;
        QJsonObject a = Bounds(QJsonObject(), ARect);
        a.insert(QStringLiteral("picture"), add(AName, [&](QPainter &p) { S.Paint(p, -1, ABack, !ABack); }));
        indicator.insert(AName, a);
    };
    arrow(QStringLiteral("back"), S.Back, true);
    arrow(QStringLiteral("next"), S.Next, false);
    out.insert(QStringLiteral("indicator"), indicator);
    return out;
}

/** The carousel's or slider's description; empty for any other component. */
std::optional<TSwitcher> SwitcherOf(TZorvComponent *ACom)
{
    TSwitcher s;
    if (auto *carousel = qobject_cast<TZorvImageCarousel *>(ACom)) {
        const QList<TZorvImageBackground *> images = carousel->Images();
        for (TZorvImageBackground *i : images)
            s.Items << i->ID();
        s.Kind = QStringLiteral("carousel");
        s.Index = images.isEmpty() ? -1 : std::clamp(carousel->SelectedIndex(), 0, int(images.size()) - 1);
        s.AutoPlay = carousel->IsAutoPlay();
        s.Interval = TruncToInt(carousel->PlayIntervalValue());
        s.AniType = int(carousel->AniType());
        s.AniDuration = carousel->AniDuration();
        // The preview's layer is made only for a carousel that shows its indicators.
        s.Indicator = carousel->IsShowIndicator();
        const TCarouselIndicatorGeometry g = carousel->IndicatorGeometry();
        s.Dots = g.Dots;
        s.Back = g.Back;
        s.Next = g.Next;
        s.Paint = [carousel](QPainter &p, int AShown, bool ABack, bool ANext) {
            carousel->PaintIndicators(p, AShown, ABack, ANext);
        };
        return s;
    }
    if (auto *slider = qobject_cast<TZorvImageSlider *>(ACom)) {
        const QList<TZorvComponent *> slides = slider->GetPanelItems();
        for (TZorvComponent *c : slides)
            s.Items << c->ID();
        s.Kind = QStringLiteral("slider");
        // The preview starts every slider on its first slide.
        s.Index = slides.isEmpty() ? -1 : 0;
        s.AutoPlay = slider->IsAutoPlay();
        s.Interval = int(std::lround(slider->PlayIntervalValue()));
        s.AniType = int(slider->AniType());
        // The switch the slider builds takes the run time's own duration.
        s.AniDuration = 200;
        s.Indicator = true;
        const int n = int(slides.size());
        const TSliderIndicatorGeometry g = slider->IndicatorGeometry(n);
        s.Dots = g.Dots;
        s.Back = g.Back;
        s.Next = g.Next;
        s.Paint = [slider, n](QPainter &p, int AShown, bool ABack, bool ANext) {
            slider->PaintIndicator(p, n, AShown, ABack, ANext);
        };
        return s;
    }
    return std::nullopt;
}

} // namespace

QByteArray ScriptSafeJson(const QByteArray &AJson)
{
    QByteArray out;
    out.reserve(AJson.size());
    for (qsizetype i = 0; i < AJson.size(); ++i) {
        const char c = AJson[i];
        if (c == '<') {
            out += "\\u003c";
        } else if (c == '\xE2' && i + 2 < AJson.size() && AJson[i + 1] == '\x80'
                   && (AJson[i + 2] == '\xA8' || AJson[i + 2] == '\xA9')) {
            out += AJson[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray PageRenderScript(const QString &APageID, const QByteArray &AJson)
{
    // The key as a JSON string: the ID's own quoting, without the array around it.
    const QByteArray key = QJsonDocument(QJsonArray{APageID}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
    return "(window.zvRender = window.zvRender || {})[" + ScriptSafeJson(key) + "] = " + ScriptSafeJson(AJson)
           + ";\n";
}

QByteArray ShellRenderScript(const QByteArray &AJson)
{
    return "window.zvShell = " + (AJson.isEmpty() ? QByteArray("null") : ScriptSafeJson(AJson)) + ";\n";
}

QByteArray StartRenderScript(const QString &APageID, const QByteArray &APageScript)
{
    const QByteArray id = APageID.isEmpty()
                              ? QByteArray("null")
                              : QJsonDocument(QJsonArray{APageID}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
    return "window.zvStart = " + ScriptSafeJson(id) + ";\n" + APageScript;
}

QByteArray AddHtmlPictures(TZipFileEx &APackage, TZorvPageWorker &AWorker, TProjectManager *APM,
                           const QList<THtmlPicturePage> &APages, const TExportHtmlParams &AParams,
                           QStringList &ASkippedCommands, const QString &AStartPage)
{
    QByteArray startScript;
    TZorvCacheManager &cache = AParams.Cache ? *AParams.Cache : ZorvCacheManager();
    // Without an adapter the cache renders nothing: lend it one on this editor for the export.
    const bool lent = !cache.CacheAdapter();
    if (lent)
        cache.SetCacheAdapter(std::make_shared<TZorvCacheAdapter>(&AWorker, APM));
    struct TGiveBack {
        TZorvCacheManager &Cache;
        bool Lent;
        ~TGiveBack()
        {
            if (Lent)
                Cache.SetCacheAdapter(nullptr);
        }
    } giveBack{cache, lent};
    // The page the user had open comes back, also after a failure.
    struct TReopen {
        TZorvPageWorker &Worker;
        TProjectManager *PM;
        QPointer<TZorvPage> Page;
        ~TReopen()
        {
            if (Page)
                OpenPageOnEditor(Worker, PM, Page);
        }
    } reopen{AWorker, APM, AWorker.CurrentPage()};

    const int scale = AParams.PictureScale >= 2 ? 2 : 1;
    // Every page is painted as read from its document, the open one too: the components of its
    // master instances then have the IDs the embedded documents give them (a page not read again
    // since an instance was made there still has the instance's first IDs). The open page's edits
    // are written back first, so reading it again loses nothing.
    SavePageIfEdited(AWorker, true);
    for (const THtmlPicturePage &p : APages) {
        // The ID names files under "render/", beside the shell's and the start's own.
        const QString &id = p.ID;
        TZorvPage *page = APM->Document()->FindPageByID(p.SourceID);
        if (!page || !IsSafeFileNamePart(id) || id == QLatin1String("shell") || id == QLatin1String("start"))
            continue;
        const bool wasOpen = AWorker.CurrentPage() == page;
        if (!OpenPageOnEditor(AWorker, APM, page) || (wasOpen && !AWorker.LoadPage(page, false, false)))
            PaintFailed();
        const QSet<QString> targets = CommandTargets(AWorker.RootGroup());
        const QSet<QString> covers = Covers(AWorker, targets);
        std::unique_ptr<TZorvPageCache> entry;
        {
            TSelectorScope scope(
                [&targets, &covers](TZorvComponent *c) { return IsEntry(c, targets) || covers.contains(c->ID()); });
            TZorvPageCacheQueryParameter q(page->ID());
            q.FKey = page->RandomCode();
            q.FScale = scale;
            q.FIsExportHtml = true;
            q.FIncludeComData = true;
            q.FOnlyContent = true;
            q.FIncludeComment = AParams.HtmlOptions.RunCfg.DisplayMarkupCom;
            q.FIncludeOverBoundsCom = true;
            entry = cache.FindPageCache(q, true);
        }
        if (!entry || !OpenPageOnEditor(AWorker, APM, page))
            PaintFailed();
        TZorvPageCache &cached = *entry;
        const QByteArray picture = CachedPng(cached.PictureFile(), [&cached] { return cached.GetBitmap(); });
        if (picture.isEmpty())
            PaintFailed();
        const QString dir = QStringLiteral("render/");
        // Pictures are compressed already: stored, not deflated again.
        APackage.Add(picture, dir + id + QStringLiteral(".png"), zcStored);

        const QPointF offset = entry->FBitmapOffsetRelativeContent;
        QSet<QString> entryIDs;
        for (const auto &ce : entry->FComCacheItems)
            entryIDs.insert(ce->FComID);

        // Looks set by commands: the run time's player takes each command to its end on the page,
        // the target is snapped, and the page is loaded again from the document. Bounds are the
        // entry's own, moved and resized as the look moved and resized it. A target whose colour,
        // text colour and text are set by commands of more than one of those kinds gets a picture
        // for every mix of them too: a text and its colour set together both show.
        QHash<QString, QJsonArray> looks;
        int lookCount = 0;
        // Paints the target with the commands (each the last of its kind) played to their ends;
        // the page is loaded again afterwards. False when a command changes nothing it can paint.
        const auto paintLook = [&](const QList<TLookCommand> &AMix, QJsonObject &ALook) -> bool {
            QImage picture;
            QRectF before, after;
            bool played = true;
            {
                // Played and painted as the preview plays and draws it.
                const TExportPreviewScope preview(AWorker, true);
                TZorvComponent *target = nullptr;
                for (const TLookCommand &look : AMix) {
                    auto [command, com] = FindLook(AWorker.RootGroup(), look);
                    if (!command || !com || !entryIDs.contains(com->ID()) || (target && com != target)) {
                        played = false;
                        break;
                    }
                    if (!target)
                        before = InPage(AWorker, com);
                    target = com;
                    if (!PlayToEnd(command, com)) {
                        played = false;
                        break;
                    }
                }
                if (played && target) {
                    after = InPage(AWorker, target);
                    picture = SnapEntry(target, scale, entryIDs);
                }
            }
            if (!AWorker.LoadPage(page, false, false))
                PaintFailed();
            const QByteArray png = Png(picture);
            if (!played || png.isEmpty())
                return false;
            const QString file = dir + id + QStringLiteral("/looks/") + QString::number(lookCount++) + QStringLiteral(".png");
            APackage.Add(png, file, zcStored);
            ALook = QJsonObject{{QStringLiteral("command"), AMix.last().Key()},
                                {QStringLiteral("picture"), file},
                                {QStringLiteral("dx"), after.x() - before.x()},
                                {QStringLiteral("dy"), after.y() - before.y()},
                                {QStringLiteral("w"), after.width()},
                                {QStringLiteral("h"), after.height()}};
            return true;
        };
        // Each command alone; per target, the kinds it is set by and the commands of each kind.
        struct TTargetLooks {
            QStringList Kinds;
            QHash<QString, QList<TLookCommand>> ByKind;
        };
        QHash<QString, TTargetLooks> byTarget;
        QStringList targetOrder;
        for (const TLookCommand &look : LookCommands(AWorker.RootGroup())) {
            auto [command, target] = FindLook(AWorker.RootGroup(), look);
            const QString name = command ? command->CmdName : QString();
            const QString targetID = target ? target->ID() : QString();
            QJsonObject one;
            if (!command || !target || !entryIDs.contains(targetID) || !paintLook({look}, one)) {
                ASkippedCommands << QStringLiteral("%1 (%2)").arg(name, look.Key());
                continue;
            }
            looks[targetID].append(one);
            if (!byTarget.contains(targetID))
                targetOrder << targetID;
            TTargetLooks &t = byTarget[targetID];
            if (!t.ByKind.contains(name))
                t.Kinds << name;
            t.ByKind[name] << look;
        }
        // The mixes: every choice of at most one command per kind, two kinds or more. A target set
        // by very many commands keeps one look per command (the last command's look then shows).
        constexpr int MaxMixes = 64;
        for (const QString &targetID : std::as_const(targetOrder)) {
            const TTargetLooks &t = byTarget[targetID];
            QJsonArray &list = looks[targetID];
            const auto stateOf = [&t](const QList<TLookCommand> &AMix, const QStringList &AKinds) {
                QJsonObject state;
                for (const QString &kind : t.Kinds)
                    state.insert(kind, QString());
                for (int i = 0; i < AMix.size(); ++i)
                    state.insert(AKinds[i], AMix[i].Key());
                return state;
            };
            // The single looks name their state too.
            for (qsizetype i = 0; i < list.size(); ++i) {
                QJsonObject l = list[i].toObject();
                for (const QString &kind : t.Kinds)
                    for (const TLookCommand &c : t.ByKind[kind])
                        if (c.Key() == l[QStringLiteral("command")].toString())
                            l.insert(QStringLiteral("state"), stateOf({c}, {kind}));
                list[i] = l;
            }
            qint64 mixes = 1;
            for (const QString &kind : t.Kinds)
                mixes *= t.ByKind[kind].size() + 1;
            if (t.Kinds.size() < 2 || mixes - 1 > MaxMixes)
                continue;
            // Counting through the mixes: digit k is 0 for "kind k as the page starts", else the command.
            for (qint64 n = 1; n < mixes; ++n) {
                QList<TLookCommand> mix;
                QStringList kinds;
                qint64 rest = n;
                for (const QString &kind : t.Kinds) {
                    const qsizetype count = t.ByKind[kind].size() + 1;
                    const qsizetype digit = rest % count;
                    rest /= count;
                    if (digit > 0) {
                        mix << t.ByKind[kind][digit - 1];
                        kinds << kind;
                    }
                }
                if (mix.size() < 2)
                    continue;
                QJsonObject look;
                if (!paintLook(mix, look))
                    continue;
                look.insert(QStringLiteral("state"), stateOf(mix, kinds));
                list.append(look);
            }
        }

        auto *root = AWorker.RootGroup();
        const QHash<const TZorvComponent *, int> order = PaintOrder(root);
        QJsonArray entries;
        for (const auto &ce : entry->FComCacheItems) {
            TZorvComponent *com = root->GetComByID(ce->FComID, true);
            QString parent;
            for (TZorvComponent *p = com ? ParentCom(com) : nullptr; p; p = ParentCom(p))
                if (entryIDs.contains(p->ID())) {
                    parent = p->ID();
                    break;
                }
            const QString file = dir + id + QLatin1Char('/') + ce->FComID + QStringLiteral(".png");
            TZorvComCache &cc = *ce;
            const QString comFile =
                cc.FComBmpID.isEmpty() ? QString() : QFileInfo(cached.PictureFile()).dir().filePath(cc.FComBmpID);
            QByteArray png = CachedPng(comFile, [&cc] { return cc.GetSnapBitmap(); });
            if (png.isEmpty()) {
                // Nothing painted (an empty hotspot, a hidden panel page): a clear picture keeps its place.
                const QSize px = (ce->FBoundsRect.size() * scale).toSize().expandedTo(QSize(1, 1));
                QImage clear(px, QImage::Format_ARGB32_Premultiplied);
                clear.fill(Qt::transparent);
                png = Png(clear);
            }
            QJsonObject e;
            e.insert(QStringLiteral("id"), ce->FComID);
            e.insert(QStringLiteral("parent"), parent);
            e = Bounds(e, ce->FBoundsRect.translated(offset));
            e.insert(QStringLiteral("z"), com ? order.value(com) : ce->FZOrder);
            e.insert(QStringLiteral("visible"), com ? StartsVisible(com) : true);
            // How the entry shows before the player has read the page's document.
            e.insert(QStringLiteral("opacity"), com ? double(com->AlphaValue()) : 1.0);
            e.insert(QStringLiteral("comment"), com && com->IsCommentCom());
            e.insert(QStringLiteral("picture"), file);
            QJsonArray entryLooks;
            for (const QJsonValue &v : looks.value(ce->FComID)) {
                const QJsonObject l = v.toObject();
                QJsonObject out{{QStringLiteral("command"), l[QStringLiteral("command")]},
                                {QStringLiteral("picture"), l[QStringLiteral("picture")]}};
                if (l.contains(QStringLiteral("state")))
                    out.insert(QStringLiteral("state"), l[QStringLiteral("state")]);
                const QRectF r(e[QStringLiteral("x")].toDouble() + l[QStringLiteral("dx")].toDouble(),
                               e[QStringLiteral("y")].toDouble() + l[QStringLiteral("dy")].toDouble(),
                               l[QStringLiteral("w")].toDouble(), l[QStringLiteral("h")].toDouble());
                entryLooks.append(Bounds(out, r));
            }
            e.insert(QStringLiteral("looks"), entryLooks);
            if (const std::optional<TSwitcher> switcher = com ? SwitcherOf(com) : std::nullopt)
                e.insert(QStringLiteral("carousel"),
                         SwitcherDescription(APackage, com, *switcher, dir + id + QLatin1Char('/'), scale, e));
            APackage.Add(png, file, zcStored);
            entries.append(e);
        }
        const QSizeF size = page->PageDocument()->PageSize();
        QJsonObject json;
        json.insert(QStringLiteral("version"), 1);
        json.insert(QStringLiteral("page"), id);
        json.insert(QStringLiteral("width"), size.width());
        json.insert(QStringLiteral("height"), size.height());
        json.insert(QStringLiteral("scale"), scale);
        json.insert(QStringLiteral("offset"), QJsonObject{{QStringLiteral("x"), Round2(-offset.x() * scale)},
                                                          {QStringLiteral("y"), Round2(-offset.y() * scale)}});
        json.insert(QStringLiteral("picture"), dir + id + QStringLiteral(".png"));
        json.insert(QStringLiteral("entries"), entries);
        // Drawn once the page's looks are painted: the editor shows the page as loaded again.
        const QJsonObject window = AddWindowPicture(APackage, AWorker, dir + id + QStringLiteral("/frame.png"), scale);
        if (!window.isEmpty())
            json.insert(QStringLiteral("frame"), window);
        const QByteArray text = QJsonDocument(json).toJson(QJsonDocument::Compact);
        APackage.Add(text, dir + id + QStringLiteral(".json"));
        const QByteArray script = PageRenderScript(id, text);
        APackage.Add(script, dir + id + QStringLiteral(".js"));
        if (id == AStartPage)
            startScript = script;
    }
    AddShellPicture(APackage, AWorker, AParams.HtmlOptions.RunCfg.ShellOS, scale);
    return startScript;
}
