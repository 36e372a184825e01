// Style paste and the format painter over every kind: a component of each kind,
// its style given other values first, pasted onto components of varied kinds
// (one of its own among them), and components of every kind painted from a few
// varied sources. The paste is one undo step (none when nothing changes), undo
// and redo give back the saved page exactly, a reload keeps what the paste set,
// and a target's text, items, links, entries and place stay as they were. The
// format painter's click on the middle of a component of every kind paints it.

#include "ClipboardForTest.h"
#include "KindSweepSupport.h"
#include "PageWorkerFixture.h"
#include "PageXmlHelpers.h"
#include "KindDefaultTexts.h"
#include "ScopedMessageTexts.h"

#include <components/UZorvPopupPanel.h>
#include <editor/UStyleCopy.h>
#include <editor/UUndo.h>
#include <editor/UZorvLockLayers.h>
#include <editor/UZorvPageWorkerClipboard.h>

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <QApplication>
#include <QHash>
#include <QPointF>
#include <QTest>
#include <QWidget>

#include <cctype>
#include <string>
#include <vector>

namespace {

using pagexml::NodeXml;

/**
 * Varied targets every kind's style is pasted onto: a text kind, shapes, lines, a picture, an
 * icon, an avatar, a list, a cover flow, a repeater, a popup container and a group (most kinds
 * of the table are still the generic component, with the base's style values only).
 */
const char *const kTargets[] = {"Label", "Shape",  "Circle",    "Arrow",    "Line",       "Image",    "Icon",
                                "AvatarEx", "Tree", "CoverFlow", "Repeater", "PopupPanel", "__group__"};
/** Varied sources painted onto every kind. */
const char *const kSources[] = {"Button", "Shape", "Arrow", "Line", "Image", "Icon", "AvatarEx", "Tree", "CoverFlow",
                                "HoverPanel"};

using kindsweep::Shown;
using kindsweep::Diff;

/** The writable properties of the component a style paste carries over. */
QStringList StyleProps(const TZorvComponent *ACom)
{
    QStringList names;
    for (const QString &n : kindsweep::WritableProps(ACom))
        if (IsStyleCopyProperty(n))
            names << n;
    return names;
}

/** A value of a target that is not style but follows a style value the paste sets, and why. */
struct TFollower
{
    const char *TypeID; // null for every kind
    const char *Prop;
    const char *Reason;
};

const TFollower kFollowers[] = {
    {nullptr, "Alpha", "the opacity itself, which Alpha100 gives in percent: one value read two ways"},
    // A line's box is fitted to its curve, stroke and heads, and its control point follows
    // the curve flag: its ends on the page are compared instead (see Content).
    {"Arrow", "X", "a line's box follows its stroke and heads"},
    {"Arrow", "Y", "a line's box follows its stroke and heads"},
    {"Arrow", "Width", "a line's box follows its stroke and heads"},
    {"Arrow", "Height", "a line's box follows its stroke and heads"},
    {"Arrow", "CoordinateContent", "a line's points are kept in its box; the control point follows the curve flag"},
    {"Line", "X", "a line's box follows its stroke and heads"},
    {"Line", "Y", "a line's box follows its stroke and heads"},
    {"Line", "Width", "a line's box follows its stroke and heads"},
    {"Line", "Height", "a line's box follows its stroke and heads"},
    {"Line", "CoordinateContent", "a line's points are kept in its box; the control point follows the curve flag"},
    // A check box or radio button grows to hold its caption; a group's and a menu's rows give their height.
    {"CheckBox", "Width", "a check box grows to hold its caption in the pasted font"},
    {"CheckBox", "Height", "a check box grows to hold its caption in the pasted font"},
    {"RadioButton", "Width", "a radio button grows to hold its caption in the pasted font"},
    {"RadioButton", "Height", "a radio button grows to hold its caption in the pasted font"},
    {"CheckBoxGroup", "Height", "a group's rows are at least a line of the pasted font high"},
    {"RadioButtonGroup", "Height", "a group's rows are at least a line of the pasted font high"},
    {"Menu", "Height", "a menu is as high as its rows"},
    // A link bar and bread crumbs are as wide and high as their items in the pasted font.
    {"LinkBar", "Width", "a link bar sizes itself to its items in the pasted font"},
    {"LinkBar", "Height", "a link bar sizes itself to its items in the pasted font"},
    {"BreadCrumbs", "Width", "bread crumbs size themselves to their items in the pasted font"},
    {"BreadCrumbs", "Height", "bread crumbs size themselves to their items in the pasted font"},
    {"SiteMap", "Width", "a site map's columns and rows follow its node texts in the pasted font"},
    {"SiteMap", "Height", "a site map's columns and rows follow its node texts in the pasted font"},
    // A page control's dot count, gap and size are style: its width, its dots' links and their
    // entries follow them (an undo puts the very entries back, see the range kinds' tests).
    {"PageControlEx", "Width", "a page control is as wide as its dots"},
    {"PageControlEx", "LinkContent", "each dot carries a link: the pasted dot count, gap and size move and drop them"},
    {"PageControlEx", "(entries)", "each dot carries an entry: the pasted dot count, gap and size move and drop them (the first is compared without its area)"},
    {"IconButton", "Width", "an icon button's side is its pasted icon size"},
    {"IconButton", "Height", "an icon button's side is its pasted icon size"},
    {"AlarmIcon", "Width", "an alarm icon's side is its pasted tile size"},
    {"AlarmIcon", "Height", "an alarm icon's side is its pasted tile size"},
    {"IconButtonCommon", "Width", "an icon button's size follows its parts: the caption in the pasted font, the pasted icon size"},
    {"IconButtonCommon", "Height", "an icon button's size follows its parts: the caption in the pasted font, the pasted icon size"},
    {"IconLabel2", "Width", "an icon button's size follows its parts: the caption in the pasted font, the pasted icon size"},
    {"IconLabel2", "Height", "an icon button's size follows its parts: the caption in the pasted font, the pasted icon size"},
    {"IconButton2", "Width", "an icon button's size follows its parts: the caption in the pasted font, the pasted icon size"},
    {"IconButton2", "Height", "an icon button's size follows its parts: the caption in the pasted font, the pasted icon size"},
    {"AlarmIcon2", "Width", "an icon button's size follows its parts: the caption in the pasted font, the pasted icon size"},
    {"AlarmIcon2", "Height", "an icon button's size follows its parts: the caption in the pasted font, the pasted icon size"},
};

/** A style value a kind takes from a paste but does not keep over a reload, and why. */
const TFollower kNotKept[] = {
    {"Repeater", "Radius", "the panel base's corner radius: the repeater's element holds none (as in the value sweep)"},
    {"IconBar", "Radius", "the panel base's corner radius: the icon bar's element holds none (as in the value sweep)"},
    {"QuickToolbar", "Radius", "the panel base's corner radius: the quick toolbar's element holds none (as in the value sweep)"},
    {"CompositeComboBox", "Radius", "the panel base's corner radius: the combo box's element holds none (as in the value sweep)"},
};

bool IsFollower(const QString &AType, const QString &AProp)
{
    for (const TFollower &f : kFollowers)
        if ((!f.TypeID || AType == QLatin1String(f.TypeID)) && AProp == QLatin1String(f.Prop))
            return true;
    return false;
}

/** The writable properties of the component a style paste leaves alone. A text kind sized to its
 *  text follows the pasted text style with its size: that it is the measured one is checked instead
 *  (SizeNotAsMeasured), as a line's ends are for its box. */
QStringList OtherProps(const TZorvComponent *ACom)
{
    QStringList names;
    for (const QString &n : kindsweep::WritableProps(ACom))
        if (!IsStyleCopyProperty(n) && !IsFollower(ACom->TypeID(), n) &&
            !(kindsweep::SizeFollowsText(ACom) && kindsweep::IsSizeProp(n)))
            names << n;
    return names;
}

/** What a target holds besides its style: every other property, and its entries as stored. */
QHash<QString, QString> Content(TZorvComponent *ACom)
{
    QHash<QString, QString> values;
    for (const QString &n : OtherProps(ACom))
        values.insert(n, Shown(ACom->GetComponentPropValue(n)));
    pugi::xml_document doc;
    ACom->InteractiveEntries().ExportXml(doc.append_child("entries"), ACom->ID());
    if (IsFollower(ACom->TypeID(), QStringLiteral("(entries)"))) {
        // Entries that follow the style: the first one, which holds the interaction given, is kept
        // with its ID and events wherever its area goes.
        pugi::xml_node first = doc.first_child().first_child();
        first.child("area").remove_attribute("coords");
        values.insert(QStringLiteral("(first entry)"), NodeXml(first));
    } else {
        values.insert(QStringLiteral("(entries)"), NodeXml(doc.first_child()));
    }
    // A line's geometry: control|start|end|box place, the points in the box.
    const QStringList points = ACom->GetComponentPropValue(QStringLiteral("CoordinateContent")).toString().split(u'|');
    if (points.size() == 4) {
        auto point = [&](int i) {
            const QStringList xy = points[i].mid(1, points[i].size() - 2).split(u',');
            return QPointF(xy.value(0).toDouble(), xy.value(1).toDouble());
        };
        const QPointF start = point(1) + point(3), end = point(2) + point(3);
        values.insert(QStringLiteral("(ends on the page)"),
                      QStringLiteral("(%1, %2) (%3, %4)").arg(start.x()).arg(start.y()).arg(end.x()).arg(end.y()));
    }
    return values;
}

/** The target's style values, by name. */
QHash<QString, QString> Style(TZorvComponent *ACom)
{
    QHash<QString, QString> values;
    for (const QString &n : StyleProps(ACom))
        values.insert(n, Shown(ACom->GetComponentPropValue(n)));
    return values;
}

/** Names whose values differ between two readings, with both. */
QStringList Changed(const QHash<QString, QString> &ABefore, const QHash<QString, QString> &AAfter)
{
    QStringList out;
    for (auto it = ABefore.cbegin(); it != ABefore.cend(); ++it)
        if (AAfter.value(it.key()) != it.value())
            out << QStringLiteral("%1 %2 -> %3").arg(it.key(), it.value().left(80), AAfter.value(it.key()).left(80));
    out.sort();
    return out;
}

/** How the paste reaches the targets. */
enum class TPath {
    CopyAndPasteStyle, // copy with the source selected, paste the style onto the selected targets
    FormatPainter,     // the format painter's band over the targets
};

class KindStyle : public PageWorkerFixture
{
protected:
    KindStyle() : PageWorkerFixture(QSize(1000, 800)) {}

    kindsweep::TScopedFontCatalogue Fonts;
    // A tree's default text names its nodes: with it a new tree has several items, each with its entry.
    TScopedMessageTexts Texts{{msgComDefaultTextTree, QStringLiteral("[-]Folder\r\n.File1\r\n.File2")}};
    TScopedMessageTexts KindTexts = zvtest::ChoiceListKindTexts();
    TClipboardForTest Clipboard;

    QStringList Faults;

    /** The page's components as saved, byte for byte. */
    QString PageXml()
    {
        EXPECT_TRUE(Worker->SavePageComsData(false));
        return NodeXml(Page->PageDocument()->ControlsData());
    }
    int Steps() const { return Worker->UndoManager()->CurrentPage()->Header(); }

    /** A new component of the kind at the place; nil (and a fault) when it cannot be made. */
    TZorvComponent *Make(const QString &AType, QPointF APlace)
    {
        try {
            if (TZorvComponent *c = Worker->RootGroup()->CreateNewCom(AType, APlace, false, QString()))
                return c;
        } catch (const std::exception &e) {
            Faults << AType + QStringLiteral(": cannot be made: ") + QString::fromUtf8(e.what());
            return nullptr;
        }
        Faults << AType + QStringLiteral(": not made");
        return nullptr;
    }

    /** Every style property of the component the inspector writes takes another valid value, as the inspector puts it. */
    void GiveOtherStyle(TZorvComponent *ACom)
    {
        const QStringList props = StyleProps(ACom);
        // A family with several weight styles first, so that the weight style has another to take.
        if (props.contains(QStringLiteral("TextFontFamily"))) {
            const QString current = ACom->GetComponentPropValue(QStringLiteral("TextFontFamily")).toString();
            QString family;
            for (const QString &f : GetFontManager()->AvailableFamilies())
                if (TFontFamilyMember *m = GetFontManager()->FindFamilyMember(f);
                    m && m->WeightStyles().size() > 1 && (family.isEmpty() || f != current))
                    family = f;
            if (!family.isEmpty())
                kindsweep::AssignAsInspector(Worker.get(), ACom, QStringLiteral("TextFontFamily"), family);
        }
        for (const QString &n : props) {
            if (n == QLatin1String("TextFontFamily"))
                continue;
            const QVariant value = kindsweep::OtherValue(ACom, n);
            if (value.isValid())
                kindsweep::AssignAsInspector(Worker.get(), ACom, n, value);
        }
    }

    /** Gives the target content a paste must keep: an entry acting on another component. */
    static void GiveContent(TZorvComponent *ACom, const QString &AOtherID)
    {
        if (ACom->InteractiveEntries().Count() > 0)
            ACom->InteractiveEntries().Items(0)->CreateNewTarget(QStringLiteral("atClick"), AOtherID, true);
    }

    /** Saves the page and reads it back, as the user meets it on opening it. */
    bool Reload()
    {
        return Worker->SavePageComsData(true) && Worker->LoadPage(Page, false, false);
    }

    /** The kinds of the page's components by ID, to name a target in a message. */
    QString KindOf(const QString &AID) const
    {
        TZorvComponent *c = Com(AID);
        return c ? c->TypeID() : AID;
    }

    /** The elements of two saved pages that differ, by the kind of their component. */
    QString ElementDiffs(const QString &ABefore, const QString &AAfter, const QStringList &AIDs) const
    {
        pugi::xml_document b, a;
        b.load_string(ABefore.toUtf8().constData());
        a.load_string(AAfter.toUtf8().constData());
        QStringList out;
        for (const QString &id : AIDs) {
            const std::string query = "//control[@controlID='" + id.toStdString() + "']";
            const QString eb = NodeXml(b.select_node(query.c_str()).node());
            const QString ea = NodeXml(a.select_node(query.c_str()).node());
            if (eb != ea)
                out << KindOf(id) + Diff(eb, ea);
        }
        return out.isEmpty() ? QStringLiteral(" (outside the components' elements)") + Diff(ABefore, AAfter)
                             : QStringLiteral("\n  ") + out.join(QStringLiteral("\n  "));
    }

    /**
     * A page holding the source of the kind, its style given other values, and a
     * new component of each target kind (for the painter also two inside a group
     * and one inside a popup panel's content),
     * each with an entry: saved and read back, then the source's style pasted onto
     * all targets the way APath says. Every fault found is added to Faults, named
     * by the source's and the target's kind.
     */
    void PasteOnto(const QString &ASourceType, const QStringList &ATargetTypes, TPath APath)
    {
        LoadWith(QString());
        TZorvComponent *source = Make(ASourceType, QPointF(20, 20));
        if (!source)
            return;
        const QString sourceID = source->ID();
        GiveOtherStyle(source);
        QStringList ids;
        for (int i = 0; i < ATargetTypes.size(); ++i) {
            const QPointF place(40 + (i % 12) * 80, 180 + (i / 12) * 60);
            if (TZorvComponent *t = Make(ATargetTypes[i], place))
                ids << t->ID();
        }
        // The painter reaches into the group the user works in: two targets inside a group,
        // found again by their group path when the step is undone and redone.
        if (APath == TPath::FormatPainter) {
            TZorvComponent *a = Make(QStringLiteral("Label"), QPointF(40, 120));
            TZorvComponent *b = Make(QStringLiteral("Tree"), QPointF(140, 120));
            if (a && b) {
                const QStringList inside{a->ID(), b->ID()};
                Select(inside);
                if (Worker->Group(false))
                    ids << inside;
                else
                    Faults << QStringLiteral("no group made for the targets inside one");
            }
            // And one inside a popup panel's content.
            if (auto *popup = qobject_cast<TZorvPopupPanelBase *>(Make(QStringLiteral("PopupPanel"), QPointF(700, 100))))
                if (auto *content = qobject_cast<TZorvGroup *>(popup->Content()))
                    if (TZorvComponent *c = content->CreateNewCom(QStringLiteral("Shape"), QPointF(10, 10), false, QString()))
                        ids << c->ID();
        }
        for (const QString &id : ids)
            GiveContent(Com(id), sourceID);
        if (!Reload()) {
            Faults << ASourceType + QStringLiteral(": the page does not read back");
            return;
        }
        source = Com(sourceID);
        QList<TZorvComponent *> targets;
        for (const QString &id : ids)
            if (TZorvComponent *t = Com(id))
                targets << t;
            else
                Faults << ASourceType + QStringLiteral(": a target is gone on reading the page back");
        if (!source || targets.size() != ids.size())
            return;

        QHash<QString, QHash<QString, QString>> content, style;
        for (TZorvComponent *t : targets) {
            content.insert(t->ID(), Content(t));
            style.insert(t->ID(), Style(t));
        }
        const QHash<QString, QString> sourceStyle = Style(source);
        const QString before = PageXml();
        Worker->UndoManager()->Clear();
        const int steps = Steps();

        Paste(source, targets, APath);

        const QString after = PageXml();
        const QString from = ASourceType + QStringLiteral(" onto ");
        if (Steps() != steps + (after == before ? 0 : 1))
            Faults << from + QStringLiteral("all: %1 undo steps for a paste that %2")
                                 .arg(Steps() - steps)
                                 .arg(after == before ? QStringLiteral("changes nothing")
                                                      : QStringLiteral("changes the page"));
        if (source != Com(sourceID) || Style(source) != sourceStyle)
            Faults << from + QStringLiteral("all: the source changed: ") + Changed(sourceStyle, Style(source)).join(u';');
        QHash<QString, QHash<QString, QString>> taken;
        for (TZorvComponent *t : targets) {
            const QString what = from + t->TypeID() + QStringLiteral(": ");
            for (const QString &c : Changed(content[t->ID()], Content(t)))
                Faults << what + QStringLiteral("pasted: its own value changed: ") + c;
            if (const QString m = kindsweep::SizeNotAsMeasured(t); !m.isEmpty())
                Faults << what + QStringLiteral("pasted: ") + m;
            taken.insert(t->ID(), Style(t));
            // A component of the source's kind takes every style value the source has.
            if (t->TypeID() == ASourceType)
                for (const QString &c : Changed(sourceStyle, taken[t->ID()]))
                    Faults << what + QStringLiteral("pasted: not the source's value: ") + c;
        }

        if (Steps() == steps + 1) {
            for (int round = 1; round <= 2; ++round) {
                Worker->UndoManager()->Undo();
                if (const QString s = PageXml(); s != before)
                    Faults << from + QStringLiteral("all: undo %1: the page differs").arg(round) +
                                  ElementDiffs(before, s, ids);
                for (TZorvComponent *t : targets)
                    for (const QString &c : Changed(style[t->ID()], Style(t)))
                        Faults << from + t->TypeID() + QStringLiteral(": undo %1: reads ").arg(round) + c;
                Worker->UndoManager()->Redo();
                if (const QString s = PageXml(); s != after)
                    Faults << from + QStringLiteral("all: redo %1: the page differs").arg(round) +
                                  ElementDiffs(after, s, ids);
                for (TZorvComponent *t : targets)
                    for (const QString &c : Changed(taken[t->ID()], Style(t)))
                        Faults << from + t->TypeID() + QStringLiteral(": redo %1: reads ").arg(round) + c;
            }
        }

        // The same paste again finds nothing to change.
        const int stepsAfter = Steps();
        Paste(source, targets, APath);
        if (Steps() != stepsAfter)
            Faults << from + QStringLiteral("all: pasted again: %1 more undo steps").arg(Steps() - stepsAfter);
        if (const QString s = PageXml(); s != after)
            Faults << from + QStringLiteral("all: pasted again: the page differs") + ElementDiffs(after, s, ids);

        if (!Reload()) {
            Faults << from + QStringLiteral("all: the page does not read back after the paste");
            return;
        }
        for (const QString &id : ids) {
            TZorvComponent *t = Com(id);
            if (!t) {
                Faults << from + QStringLiteral("a target is gone after a reload");
                continue;
            }
            const QString what = from + t->TypeID() + QStringLiteral(": reloaded: ");
            QHash<QString, QString> kept = taken[id];
            for (const TFollower &f : kNotKept)
                if (t->TypeID() == QLatin1String(f.TypeID))
                    kept.remove(QString::fromLatin1(f.Prop));
            for (const QString &c : Changed(kept, Style(t)))
                Faults << what + QStringLiteral("reads ") + c;
            for (const QString &c : Changed(content[id], Content(t)))
                Faults << what + QStringLiteral("its own value changed: ") + c;
            if (const QString m = kindsweep::SizeNotAsMeasured(t); !m.isEmpty())
                Faults << what + m;
        }
        if (const QString s = PageXml(); s != after)
            Faults << from + QStringLiteral("all: saved after a reload, the page differs") + ElementDiffs(after, s, ids);
    }

    void Paste(TZorvComponent *ASource, const QList<TZorvComponent *> &ATargets, TPath APath)
    {
        switch (APath) {
        case TPath::CopyAndPasteStyle: {
            Select({ASource->ID()});
            if (!Worker->CopyComToClipboard())
                Faults << ASource->TypeID() + QStringLiteral(": cannot be copied");
            QStringList ids;
            for (TZorvComponent *t : ATargets)
                ids << t->ID();
            Select(ids);
            Worker->PasteComStyleFromCurrent();
            break;
        }
        case TPath::FormatPainter: {
            QWidget layer;
            TPageWorkerFormatPainterHost host(*Worker, &layer);
            host.CopyComStyle(ASource, ATargets);
            break;
        }
        }
    }

    void ExpectNoFaults(int AAtLeastTargets)
    {
        EXPECT_TRUE(Faults.isEmpty()) << Faults.size() << "\n" << Faults.join(u'\n').toStdString();
        EXPECT_GE(Worker->RootGroup()->ItemCount(), AAtLeastTargets + 1) << "the source and its targets";
    }
};

std::string TestName(const ::testing::TestParamInfo<std::string> &AInfo)
{
    std::string name;
    for (char ch : AInfo.param)
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

std::vector<std::string> Kinds()
{
    std::vector<std::string> out;
    for (const QString &k : kindsweep::PageKinds())
        out.push_back(k.toStdString());
    return out;
}

// ---- every kind as the source, onto varied targets and one of its own kind ----------------------

class KindStyleFrom : public KindStyle, public ::testing::WithParamInterface<std::string>
{
};

TEST_P(KindStyleFrom, PastedOntoVariedTargetsUndoesExactlyAndKeepsTheirContent)
{
    QStringList targets;
    for (const char *t : kTargets)
        targets << QString::fromLatin1(t);
    targets << QString::fromStdString(GetParam());
    // Every kind onto every kind takes some 15 seconds: by hand only.
    if (qEnvironmentVariableIntValue("ZV_KINDSTYLE_ALL_PAIRS") == 1)
        targets = kindsweep::PageKinds();
    PasteOnto(QString::fromStdString(GetParam()), targets, TPath::CopyAndPasteStyle);
    ExpectNoFaults(int(targets.size()));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, KindStyleFrom, ::testing::ValuesIn(Kinds()), TestName);

// ---- every kind as the target, painted from varied sources ---------------------------------------

class KindStyleOnto : public KindStyle, public ::testing::WithParamInterface<std::string>
{
};

TEST_P(KindStyleOnto, EveryKindPaintedUndoesExactlyAndKeepsItsContent)
{
    const QStringList targets = kindsweep::PageKinds();
    PasteOnto(QString::fromStdString(GetParam()), targets, TPath::FormatPainter);
    ExpectNoFaults(int(targets.size()));
}

INSTANTIATE_TEST_SUITE_P(FixedSources, KindStyleOnto,
                         ::testing::ValuesIn(std::vector<std::string>(std::begin(kSources), std::end(kSources))),
                         TestName);

} // namespace

// ---- the format painter's click on the middle of a component of every kind -----------------------

namespace {

/** Kinds a click on the middle of does not paint, and why (the band reaches them). */
const TFollower kNotPaintedByClick[] = {
    {"Border", "", "a panel's frame layer: the top-most lookup passes over it, a click goes through to what lies below"},
};

bool IsNotPaintedByClick(const QString &AType)
{
    for (const TFollower &f : kNotPaintedByClick)
        if (AType == QLatin1String(f.TypeID))
            return true;
    return false;
}

class KindStyleClick : public KindStyle
{
};

TEST_F(KindStyleClick, AClickOnTheMiddleOfEveryKindPaintsItInOneStep)
{
    QWidget window;
    window.resize(1200, 900);
    Worker->setParent(&window);
    Worker->move(50, 40);
    Worker->show();
    auto *layer = new TFormatPainterLayer(&window);
    layer->resize(window.size());
    TPageWorkerFormatPainterHost host(*Worker, layer);
    layer->SetPageWorker(&host);
    window.show();
    QApplication::processEvents();

    int painted = 0;
    for (const QString &type : kindsweep::PageKinds()) {
        LoadWith(QString());
        TZorvComponent *source = Make(QStringLiteral("Shape"), QPointF(20, 20));
        TZorvComponent *target = Make(type, QPointF(300, 200));
        if (!source || !target)
            continue;
        GiveOtherStyle(source);
        const QString sourceID = source->ID(), targetID = target->ID();
        if (!Reload())
            continue;
        source = Com(sourceID);
        target = Com(targetID);
        const QHash<QString, QString> before = Style(target);
        const QString page = PageXml();
        Worker->UndoManager()->Clear();
        const int steps = Steps();
        Select({sourceID});
        // Its box is in its group's coordinates.
        const QPointF middle =
            target->mapToItem(Worker->Content(), target->mapFromParent(target->GetValidBound().center()));
        const QPoint atView = Worker->mapFromScene(Worker->Content()->mapToScene(middle));
        const QPoint atLayer = layer->mapFromGlobal(Worker->viewport()->mapToGlobal(atView));
        TZorvComponent *hit = host.TopMostComAt(host.LayerToContent(atLayer));
        layer->SetIsOpen(true);
        QTest::mouseClick(layer, Qt::LeftButton, {}, atLayer);
        layer->SetIsOpen(false);
        const bool changed = PageXml() != page;
        if (Steps() != steps + (changed ? 1 : 0))
            Faults << type + QStringLiteral(": %1 steps for a click").arg(Steps() - steps);
        if (IsNotPaintedByClick(type)) {
            if (changed)
                Faults << type + QStringLiteral(": a click painted it, out of the exceptions table");
        } else if (Style(target) == before)
            Faults << type + QStringLiteral(": a click on its middle did not paint it (under the click: %1)")
                                 .arg(hit ? hit->TypeID() + QLatin1Char(' ') + hit->ID() : QStringLiteral("nothing"));
        else
            ++painted;
    }
    delete layer;
    Worker->setParent(nullptr);
    EXPECT_TRUE(Faults.isEmpty()) << Faults.size() << " of " << kindsweep::PageKinds().size() << "\n"
                                  << Faults.join(u'\n').toStdString();
    EXPECT_EQ(painted, int(kindsweep::PageKinds().size() - std::size(kNotPaintedByClick)));
}

} // namespace
