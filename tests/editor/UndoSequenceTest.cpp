// Long mixed sequences of editing steps, undone and redone against the page
// as saved after every step. Each command has its own round trip elsewhere;
// here the commands meet: a nudge after a z-order change after a grouping, a
// deletion of something an earlier step changed, a property step inside an
// entered group, more steps than the history keeps, a new step after undo.
#include "KindSweepSupport.h"
#include "PageWorkerFixture.h"
#include "PageXmlHelpers.h"

#include <editor/UGroupSelection.h>
#include <editor/UCropFrameGeometry.h>
#include <editor/UImageCropBreak.h>
#include <editor/UPageArrange.h>
#include <editor/UZorvMasterCommands.h>
#include <editor/UZorvMultiPanelCmd.h>
#include <editor/UUndo.h>
#include <editor/UUndoCommands.h>
#include <editor/UZorvSelectFrame.h>

#include <components/UZorvComFactory.h>
#include <components/UZorvComImage.h>
#include <components/UZorvGroup.h>
#include <components/UZorvGroupExts.h>
#include <components/UZorvMaster.h>
#include <components/UZorvPopupPanel.h>
#include <components/UZorvRepeater.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvComXmlHelpers.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvLinksData.h>
#include <document/UZorvTypes.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvaneOptions.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <functional>

namespace {

using pagexml::Control;
using pagexml::NodeXml;
using pagexml::SizedControl;

/** A small deterministic generator (the same numbers with every library). */
class TRandom
{
public:
    explicit TRandom(uint64_t ASeed) : FState(ASeed * 0x9E3779B97F4A7C15ull + 1) {}
    /** 0 .. AN - 1. */
    int Below(int AN)
    {
        FState ^= FState << 13;
        FState ^= FState >> 7;
        FState ^= FState << 17;
        return AN <= 0 ? 0 : int(FState % uint64_t(AN));
    }

private:
    uint64_t FState;
};

/** Where two texts part, with some of each around it (with ZV_UNDO_DUMP=DIR both texts go there, indented). */
QString FirstDifference(const QString &AExpected, const QString &AActual)
{
    if (const QString dir = qEnvironmentVariable("ZV_UNDO_DUMP"); !dir.isEmpty())
        for (const auto &[name, text] : {std::pair{"expected", AExpected}, std::pair{"actual", AActual}}) {
            pugi::xml_document d;
            const QByteArray b = text.toUtf8();
            d.load_buffer(b.constData(), size_t(b.size()));
            d.save_file(QStringLiteral("%1/%2.xml").arg(dir, QLatin1String(name)).toUtf8().constData(), "  ");
        }
    qsizetype i = 0;
    while (i < AExpected.size() && i < AActual.size() && AExpected[i] == AActual[i])
        ++i;
    const qsizetype from = std::max<qsizetype>(0, i - 120);
    return QStringLiteral("at %1\n  expected: ...%2\n  actual:   ...%3")
        .arg(i)
        .arg(AExpected.mid(from, 300), AActual.mid(from, 300));
}

class UndoSequenceTest : public PageWorkerFixture
{
protected:
    UndoSequenceTest() : PageWorkerFixture(QSize(1000, 800)) {}

    void SetUp() override
    {
        PageWorkerFixture::SetUp();
        Other = Doc->AddPage(Doc->MainModule(), QStringLiteral("Q"));
        // Cropped and broken pictures are written below the temporary folder.
        SetTempBaseDir(Dir.path());
        Picture = Dir.filePath(QStringLiteral("picture.png"));
        QImage img(80, 60, QImage::Format_ARGB32);
        img.fill(QColor(Qt::red));
        ASSERT_TRUE(img.save(Picture, "PNG"));
        OldPromptUpdateMaster = GetAppOption()->IsPromptUpdateMaster;
        // Copy and paste go through the clipboard: what it held is put back after.
        if (const QMimeData *held = QGuiApplication::clipboard()->mimeData()) {
            Clipboard = std::make_unique<QMimeData>();
            for (const QString &f : held->formats())
                Clipboard->setData(f, held->data(f));
        }
    }
    void TearDown() override
    {
        PageWorkerFixture::TearDown();
        SetTempBaseDir(QString());
        GetAppOption()->IsPromptUpdateMaster = OldPromptUpdateMaster;
        if (Clipboard && !Clipboard->formats().isEmpty())
            QGuiApplication::clipboard()->setMimeData(Clipboard.release());
        else
            QGuiApplication::clipboard()->clear();
    }

    /** A dozen components of four kinds, a group holding a nested group, a link and an entry. */
    void LoadFixture()
    {
        const QString link = QStringLiteral(
            R"(<control controlID="B1" controlTypeID="Button" zOrder="0" x="20" y="20" w="80" h="30"><controlProperties>)"
            R"(<links><link targetPageID="%1" linkType="ltPageLink"><area ID="L1" coords="0,0,80,30"/></link></links>)"
            R"(<interactiveData><entry title="E"><area ID="N1" coords="0,0,80,30"/></entry></interactiveData>)"
            R"(</controlProperties></control>)")
                                 .arg(Page->ID());
        const QString inner = Control("H1", "Shape", 0, 0, 0) + Control("H2", "Button", 1, 50, 10);
        const QString group = Control("G1", "Label", 0, 0, 0) + Control("G2", "Shape", 1, 60, 0) +
                              SizedControl("H", "__group__", 2, 0, 40, 100, 50, inner) +
                              Control("G3", "Image", 3, 120, 40);
        // A repeater of two cells and a container of two stacked panels.
        auto cell = [](const QString &AID, int AZ, int AX) {
            return SizedControl(AID, "RepeaterChildItem", AZ, AX, 0, 100, 40,
                                SizedControl(AID + "B", "Button", 0, 0, 0, 100, 40) +
                                    SizedControl(AID + "L", "Label", 1, 10, 5, 30, 10));
        };
        const QString repeater = SizedControl("R", "Repeater", 8, 40, 420, 240, 60, cell("C0", 0, 0) + cell("C1", 1, 120));
        const QString panels =
            SizedControl("P", "__group__", 9, 560, 420, 140, 90,
                         SizedControl("P1", "__group__", 0, 0, 0, 140, 90,
                                      Control("P1B", "Button", 0, 0, 0) + Control("P1L", "Label", 1, 20, 50)) +
                             SizedControl("P2", "__group__", 1, 0, 0, 140, 90,
                                          Control("P2S", "Shape", 0, 0, 0) + Control("P2L", "Label", 1, 30, 40)));
        LoadWith(link + Control("L1", "Label", 1, 140, 20) + Control("S1", "Shape", 2, 260, 20) +
                 Control("I1", "Image", 3, 380, 20) + SizedControl("G", "__group__", 4, 40, 200, 200, 120, group) +
                 Control("B2", "Button", 5, 400, 200) + Control("L2", "Label", 6, 500, 260) +
                 Control("S2", "Arrow", 7, 600, 300) + (Wide ? repeater + panels : QString()));
        // I1 and G3 show a picture, so they can be cropped and broken.
        for (const char *id : {"I1", "G3"})
            if (auto *img = qobject_cast<TZorvImage *>(Worker->RootGroup()->GetComByID(QString::fromLatin1(id), true)))
                img->SetURL(Picture);
        // For a sweep by hand (ZV_UNDO_RICH): a master instance of B2 and L2 and a popup panel
        // from the start, read back from the page (so the instance can be edited in place).
        if (Wide && qEnvironmentVariableIsSet("ZV_UNDO_RICH")) {
            TZorvRootGroup *root = Worker->RootGroup();
            root->SelNone(false);
            root->AddComToSelItems(root->GetComByID(QStringLiteral("B2"), false));
            root->AddComToSelItems(root->GetComByID(QStringLiteral("L2"), false));
            ASSERT_NE(MasterSelection(*Worker, false), nullptr);
            ASSERT_NE(root->CreateNewCom(QStringLiteral("PopupPanel"), QPointF(700, 40), false, QString()), nullptr);
            ASSERT_TRUE(Worker->LoadPage(Other, false, true));
            ASSERT_TRUE(Worker->LoadPage(Page, false, true));
            for (const char *id : {"I1", "G3"})
                if (auto *img = qobject_cast<TZorvImage *>(Worker->RootGroup()->GetComByID(QString::fromLatin1(id), true)))
                    img->SetURL(Picture);
        }
    }

    QString Saved() { return SavedForComparison(); }
    TUndoManager *Undo() const { return Worker->UndoManager(); }
    TUndoPage *Stack() const { return Worker->UndoManager()->CurrentPage(); }

    /** Selects AN distinct children of the active group; false when it has fewer. */
    bool SelectSome(TRandom &ARandom, int AN)
    {
        TZorvGroup *g = Worker->ActiveGroup();
        const QList<TZorvComponent *> items = g->Items();
        if (items.size() < AN)
            return false;
        g->SelNone(false);
        QList<TZorvComponent *> left = items;
        for (int i = 0; i < AN; ++i)
            g->AddComToSelItems(left.takeAt(ARandom.Below(int(left.size()))));
        return true;
    }
    /** A plain group among the active group's children; to enter, also a repeater, a cell or a popup panel. */
    TZorvGroup *SomeChildGroup(TRandom &ARandom, bool AToEnter = false) const
    {
        QList<TZorvGroup *> groups;
        for (TZorvComponent *c : Worker->ActiveGroup()->Items())
            if (auto *g = qobject_cast<TZorvGroup *>(c);
                g && (c->TypeID() == QLatin1String("__group__") ||
                      (AToEnter && Wide &&
                       (qobject_cast<TZorvRepeater *>(c) || qobject_cast<TZorvRepeaterChildItem *>(c) ||
                        c->inherits("TZorvPopupPanelBase")))))
                groups << g;
        return groups.isEmpty() ? nullptr : groups[ARandom.Below(int(groups.size()))];
    }

    /** One random editing step through the paths the editor's commands take; its name. */
    QString RandomEdit(TRandom &ARandom)
    {
        TZorvGroup *g = Worker->ActiveGroup();
        static const char *props[] = {"X", "Y", "Width", "Height"};
        static const char *kinds[] = {"Button", "Label", "Shape", "Image", "Arrow", "PopupPanel", "HoverPanel"};
        const int kind = ARandom.Below(Wide ? 30 : 23);
        if (!(Kinds & (1u << kind)))
            return QStringLiteral("-");
        switch (kind) {
        case 0:
        case 1: {
            if (!SelectSome(ARandom, 1))
                return QStringLiteral("-");
            TZorvComponent *c = g->SelItems().first();
            QString prop = QString::fromLatin1(props[ARandom.Below(4)]);
            // A size the kind has not (a fixed width or height) is left out; an
            // instance's or a popup placeholder's is asked for, and must be refused
            // without a step, as a load would put it back.
            if (!IsSizeFixedWhenRead(c)) {
                if (prop == QLatin1String("Width") && !c->SizeModes().Contains(SmHori))
                    prop = QStringLiteral("X");
                if (prop == QLatin1String("Height") && !c->SizeModes().Contains(SmVert))
                    prop = QStringLiteral("Y");
            }
            // Now and then beyond the work area, so the assignment is clamped.
            const double value = ARandom.Below(5) == 0 ? 1500.0 - ARandom.Below(3000) : 5 + ARandom.Below(300);
            Worker->AssignComPropValue({c}, prop, value);
            return QStringLiteral("property %1.%2=%3").arg(c->ID(), prop).arg(value);
        }
        case 2: {
            if (!SelectSome(ARandom, 1 + ARandom.Below(2)))
                return QStringLiteral("-");
            const auto dir = TPosDirection(ARandom.Below(4));
            MoveCom(*Worker, dir, ARandom.Below(2) == 0);
            return QStringLiteral("nudge %1").arg(int(dir));
        }
        case 3: {
            if (!SelectSome(ARandom, 1 + ARandom.Below(2)))
                return QStringLiteral("-");
            const auto dir = TPosDirection(ARandom.Below(4));
            SizeComByOnePixel(*Worker, dir);
            return QStringLiteral("size %1").arg(int(dir));
        }
        case 4: {
            if (!SelectSome(ARandom, 1 + ARandom.Below(2)))
                return QStringLiteral("-");
            const auto mode = TComsZOrderMode(ARandom.Below(4));
            g->ChangeComsZOrder(mode);
            return QStringLiteral("z-order %1").arg(int(mode));
        }
        case 5:
            if (!SelectSome(ARandom, 2 + ARandom.Below(2)))
                return QStringLiteral("-");
            Worker->Group(true);
            return QStringLiteral("group");
        case 6: {
            TZorvGroup *child = SomeChildGroup(ARandom);
            if (!child)
                return QStringLiteral("-");
            const QString id = child->ID();
            g->SelOneItem(child);
            Worker->UnGroup(true, true);
            return QStringLiteral("ungroup %1").arg(id);
        }
        case 7:
            if (g->ItemCount() < 4 || !SelectSome(ARandom, 1 + ARandom.Below(2)))
                return QStringLiteral("-");
            DeleteSelComs(*Worker, true);
            return QStringLiteral("delete");
        case 8: {
            const QString kind = QString::fromLatin1(kinds[ARandom.Below(Wide ? 7 : 5)]);
            g->SelNone(false);
            g->CreateNewCom(kind, QPointF(10 + ARandom.Below(500), 10 + ARandom.Below(400)), true, QString());
            return QStringLiteral("add %1").arg(kind);
        }
        case 9:
            if (!SelectSome(ARandom, 1 + ARandom.Below(2)))
                return QStringLiteral("-");
            g->CloneCom(QPointF(12, 8));
            return QStringLiteral("duplicate");
        case 10:
            if (!SelectSome(ARandom, 1 + ARandom.Below(2)))
                return QStringLiteral("-");
            LockComs(*Worker);
            return QStringLiteral("lock");
        case 11: {
            if (ARandom.Below(2) == 0 && g != Worker->RootGroup()) {
                Worker->EndEditGroup(g, true);
                return QStringLiteral("leave %1").arg(g->ID());
            }
            TZorvGroup *child = SomeChildGroup(ARandom, true);
            if (!child)
                return QStringLiteral("-");
            Worker->EditGroup(child, true);
            return QStringLiteral("enter %1").arg(child->ID());
        }
        case 12: {
            // The link bar's retargeting: the old links as the undo value, then the inspector path.
            if (!SelectSome(ARandom, 1))
                return QStringLiteral("-");
            TZorvComponent *c = g->SelItems().first();
            if (c->Links().Count() == 0)
                return QStringLiteral("-");
            TUndoValueImpl old;
            old.SetPropName(QStringLiteral("LinkContent"));
            old.AddValue(c->GetLinkListXMLStr());
            TZorvLink *l = c->Links().Items(0);
            l->SetTargetPageID(l->TargetPageID() == Other->ID() ? Page->ID() : Other->ID());
            Worker->AssignComPropValue({c}, QStringLiteral("LinkContent"), c->GetLinkListXMLStr(), &old, true);
            return QStringLiteral("link %1").arg(c->ID());
        }
        case 14: {
            // Other inspector values: texts (a remark is stored compressed), visibility, rotation.
            if (!SelectSome(ARandom, 1 + ARandom.Below(2)))
                return QStringLiteral("-");
            // Or any value of the first one's kind (the others take it where they have it).
            if (ARandom.Below(2) == 0) {
                TZorvComponent *first = g->SelItems().first();
                // Geometry has its own steps; structured texts have theirs; what the inspector never
                // shows (the control's own visibility, scale and turn, a text's items, a picture's path) is
                // not the designer's to give.
                static const QStringList apart{"X",       "Y",      "Width",       "Height",         "LinkContent",
                                               "CoordinateContent", "Visible",     "ScaleX",         "ScaleY",
                                               "RotateAngle",       "RotationCenter", "Items",       "URL"};
                QStringList names;
                for (const QString &n : kindsweep::WritableProps(first))
                    if (!apart.contains(n))
                        names << n;
                const QString prop = names.value(ARandom.Below(int(names.size())));
                const QVariant value = kindsweep::OtherValue(first, prop);
                if (!value.isValid())
                    return QStringLiteral("-");
                kindsweep::AssignAsInspector(Worker.get(), g->SelItems(), prop, value);
                return QStringLiteral("property %1=%2").arg(prop, value.toString());
            }
            static const char *names[] = {"Caption", "RemarkText", "IsShow", "RotateAngle", "IsCurved"};
            QString prop = QString::fromLatin1(names[ARandom.Below(5)]);
            if (prop == QLatin1String("IsCurved") && g->SelItems().first()->TypeID() != QLatin1String("Arrow"))
                prop = QStringLiteral("IsShow");
            QVariant value;
            if (prop == QLatin1String("IsShow") || prop == QLatin1String("IsCurved"))
                value = ARandom.Below(2) == 0;
            else if (prop == QLatin1String("RotateAngle"))
                value = double(ARandom.Below(360));
            else
                value = QStringLiteral("t%1").arg(ARandom.Below(100));
            Worker->AssignComPropValue(g->SelItems(), prop, value);
            return QStringLiteral("property %1=%2").arg(prop, value.toString());
        }
        case 15: {
            if (!SelectSome(ARandom, 2 + ARandom.Below(2)))
                return QStringLiteral("-");
            switch (ARandom.Below(3)) {
            case 0: {
                const auto mode = TComsAlignment(ARandom.Below(6));
                ChangeComsAlignment(*Worker, mode);
                return QStringLiteral("align %1").arg(int(mode));
            }
            case 1: {
                const auto mode = ARandom.Below(2) == 0 ? CaEqualSpaceHori : CaEqualSpaceVert;
                SetComsEqualSpace(*Worker, mode);
                return QStringLiteral("space %1").arg(int(mode));
            }
            default: {
                const auto mode = TComsSizeMode(ARandom.Below(6));
                ChangeComsSize(*Worker, mode, float(20 + ARandom.Below(100)));
                return QStringLiteral("same size %1").arg(int(mode));
            }
            }
        }
        case 16: {
            // Inside an edited group: deleting every child but one dissolves it, every child deletes it.
            if (g == Worker->RootGroup() || g->ItemCount() < 1)
                return QStringLiteral("-");
            const bool all = ARandom.Below(2) == 0;
            if (!SelectSome(ARandom, all ? int(g->ItemCount()) : std::max(1, int(g->ItemCount()) - 1)))
                return QStringLiteral("-");
            DeleteSelComs(*Worker, true);
            return all ? QStringLiteral("delete all of the group") : QStringLiteral("delete all but one");
        }
        case 17:
            if (!SelectSome(ARandom, 1 + ARandom.Below(2)))
                return QStringLiteral("-");
            LockComsSizeSwitch(*Worker);
            return QStringLiteral("size lock");
        case 18: {
            // A mouse drag on the selection frame: a move (with Alt a copy) or a corner grip.
            if (!SelectSome(ARandom, 1 + ARandom.Below(2)))
                return QStringLiteral("-");
            TZorvSelectFrame *frame = Worker->SelectFrame();
            frame->Refresh();
            const QSizeF size = frame->ControlSize();
            const QPointF d(ARandom.Below(81) - 40, ARandom.Below(81) - 40);
            const bool resize = ARandom.Below(3) == 0;
            const bool copy = !resize && ARandom.Below(4) == 0;
            const QPointF from = resize ? QPointF(size.width(), size.height()) : QPointF(size.width() / 2, size.height() / 2);
            const TShiftState shift = copy ? TShiftState(ssLeft) | ssAlt : TShiftState(ssLeft);
            frame->MouseDown(mbLeft, TShiftState(ssLeft), from);
            frame->MouseMove(TShiftState(ssLeft), from + d / 2);
            frame->MouseMove(shift, from + d);
            frame->MouseUp(mbLeft, copy ? TShiftState(ssAlt) : TShiftState(), from + d);
            return QStringLiteral("%1 by %2,%3").arg(resize ? "drag grip" : copy ? "drag copy" : "drag").arg(d.x()).arg(d.y());
        }
        case 19:
            // Away to another page and back: the history stays, the page is built anew.
            if (ARandom.Below(3) != 0)
                return QStringLiteral("-");
            EXPECT_TRUE(Worker->LoadPage(Other, false, true));
            EXPECT_TRUE(Worker->LoadPage(Page, false, true));
            return QStringLiteral("reload");
        case 20: {
            // A master made of the selection, or an instance dissolved back into its children.
            QList<TZorvMaster *> masters;
            for (TZorvComponent *c : g->Items())
                if (auto *m = qobject_cast<TZorvMaster *>(c))
                    masters << m;
            if (!masters.isEmpty() && ARandom.Below(2) == 0) {
                TZorvMaster *m = masters[ARandom.Below(int(masters.size()))];
                const QString id = m->ID();
                g->SelOneItem(m);
                UnMasterSelection(*Worker, true, ARandom.Below(2) == 0, nullptr);
                return QStringLiteral("unmaster %1").arg(id);
            }
            if (!SelectSome(ARandom, 1 + ARandom.Below(3)))
                return QStringLiteral("-");
            // A read limits an instance to the canvas: none larger is made here.
            QRectF frame;
            for (TZorvComponent *c : g->SelItems())
                frame |= c->GetValidBound();
            if (frame.width() > Worker->width() || frame.height() > Worker->height())
                return QStringLiteral("-");
            TZorvMaster *m = MasterSelection(*Worker, true);
            return QStringLiteral("master %1").arg(m ? m->ID() : QStringLiteral("none"));
        }
        case 21: {
            // The format painter: one child's look onto one or two others.
            if (!SelectSome(ARandom, 2 + ARandom.Below(2)))
                return QStringLiteral("-");
            QList<TZorvComponent *> targets = g->SelItems();
            TZorvComponent *source = targets.takeAt(ARandom.Below(int(targets.size())));
            // Images too: the painter gives one no border (it reads its border as off).
            Worker->CopyComStyle(source, targets, true);
            return QStringLiteral("style %1 -> %2").arg(source->ID()).arg(targets.size());
        }
        case 22: {
            // The image tools: crop to a part, clone a part, break at a point.
            QList<TZorvImage *> images;
            for (TZorvComponent *c : g->Items())
                if (auto *img = qobject_cast<TZorvImage *>(c); img && img->SourceBmp2())
                    images << img;
            if (images.isEmpty())
                return QStringLiteral("-");
            TZorvImage *img = images[ARandom.Below(int(images.size()))];
            const QString id = img->ID();
            g->SelOneItem(img);
            // Whole units, as the tools give them (the crop frame rounds its rectangle,
            // the break tool follows the mouse).
            const QPointF at(img->Width() * (1 + ARandom.Below(3)) / 4, img->Height() * (1 + ARandom.Below(3)) / 4);
            const QPointF scene = img->mapToScene(at);
            const QPointF whole(std::nearbyint(scene.x()), std::nearbyint(scene.y()));
            const int tool = ARandom.Below(3);
            if (tool == 2) {
                BreakImage(*Worker, img, whole, TBreakMode(ARandom.Below(3)));
                return QStringLiteral("break %1").arg(id);
            }
            const QRectF part = RoundCropRect(QRectF(whole, QSizeF(img->Width() / 3, img->Height() / 3)));
            CropImage(*Worker, img, part, tool == 0 ? TCropMode::Crop : TCropMode::Clone);
            return QStringLiteral("%1 %2").arg(tool == 0 ? "crop" : "clone part of", id);
        }
        case 23: {
            // Copy and paste within the page: groups holding groups, instances, links and entries.
            if (!SelectSome(ARandom, 1 + ARandom.Below(3)) || !Worker->CopyComToClipboard())
                return QStringLiteral("-");
            QStringList kinds;
            for (TZorvComponent *c : g->SelItems())
                kinds << c->TypeID();
            QList<TZorvComponent *> made;
            const bool samePlace = ARandom.Below(2) == 0;
            Worker->PasteComFromClipboard(made, samePlace, QPointF(ARandom.Below(300), ARandom.Below(200)));
            return QStringLiteral("paste %1 of %2%3")
                .arg(made.size())
                .arg(kinds.join(','), samePlace ? " at the remembered place" : "");
        }
        case 24: {
            // The import path (a library drop): copies of children as a sheet, at a point.
            if (!SelectSome(ARandom, 1 + ARandom.Below(3)))
                return QStringLiteral("-");
            QList<TZorvComponent *> sources = g->SelItems();
            std::stable_sort(sources.begin(), sources.end(),
                             [](TZorvComponent *a, TZorvComponent *b) { return a->ZOrder() < b->ZOrder(); });
            QString sheet;
            for (TZorvComponent *c : sources)
                sheet += ComXmlText(c);
            QList<TZorvComponent *> made;
            try {
                g->ImportCom(QStringLiteral("<controls>%1</controls>").arg(sheet), &made,
                             QPointF(ARandom.Below(400), ARandom.Below(300)));
            } catch (const std::exception &) {
            }
            return QStringLiteral("import %1").arg(made.size());
        }
        case 25: {
            // The child panels of a panel container: one added (a copy of a panel), or a
            // panel or a part of one deleted, each as the container's panel step.
            TZorvComponent *container = Worker->RootGroup()->GetComByID(QStringLiteral("P"), true);
            auto *p = qobject_cast<TZorvGroup *>(container);
            // Inside a master instance the panels are the master's (read from its page).
            for (TZorvComponent *c = container; p && c; c = c->ParentGroup())
                if (qobject_cast<TZorvMaster *>(c))
                    p = nullptr;
            if (!p || p->ItemCount() == 0)
                return QStringLiteral("-");
            TZorvComponent *panel = p->Items()[ARandom.Below(int(p->ItemCount()))];
            if (ARandom.Below(2) == 0) {
                QString text = QStringLiteral("<controls>%1</controls>").arg(ComXmlText(panel));
                RemapControlIdsInText(text, int(p->ItemCount()));
                QList<TZorvComponent *> made;
                p->CreateComItemsByXMLStr(text, &made, QPointF(), zmForceEqual);
                AddMultiPanelAddUndoCommand(Worker.get(), p, made);
                return QStringLiteral("add panel %1").arg(made.size());
            }
            TZorvComponent *gone = panel;
            if (auto *inside = qobject_cast<TZorvGroup *>(panel); inside && inside->ItemCount() > 2 && ARandom.Below(2) == 0)
                gone = inside->Items()[ARandom.Below(int(inside->ItemCount()))];
            if (p->ItemCount() < 2 && gone == panel)
                return QStringLiteral("-");
            const QString id = gone->ID();
            AddMultiPanelDelUndoCommand(Worker.get(), p, {gone});
            qobject_cast<TZorvGroup *>(gone->ParentGroup())->DeleteCom2(gone, false, false, false);
            return QStringLiteral("delete panel %1").arg(id);
        }
        case 26: {
            // A repeater's cell edited: into the repeater and a cell, one part moved or
            // sized, the cell left (its layout repeated in the other cells, more cells
            // when it got narrower), sometimes the repeater left too.
            TZorvRepeater *rep = nullptr;
            for (TZorvComponent *c : g->Items())
                if (auto *r = qobject_cast<TZorvRepeater *>(c))
                    rep = r;
            if (!rep || rep->ItemCount() == 0)
                return QStringLiteral("-");
            auto *cell = qobject_cast<TZorvGroup *>(rep->Items()[ARandom.Below(int(rep->ItemCount()))]);
            if (!cell || cell->ItemCount() == 0)
                return QStringLiteral("-");
            Worker->EditGroup(rep, true);
            Worker->EditGroup(cell, true);
            if (Worker->ActiveGroup() != cell)
                return QStringLiteral("repeater %1 not entered").arg(rep->ID());
            TZorvComponent *part = cell->Items()[ARandom.Below(int(cell->ItemCount()))];
            QString prop = QString::fromLatin1(props[ARandom.Below(4)]);
            // A size the part has not (a label sized to its text) is left out, as above.
            if (prop == QLatin1String("Width") && !part->SizeModes().Contains(SmHori))
                prop = QStringLiteral("X");
            if (prop == QLatin1String("Height") && !part->SizeModes().Contains(SmVert))
                prop = QStringLiteral("Y");
            const double value = prop == QLatin1String("X") || prop == QLatin1String("Y") ? ARandom.Below(60)
                                                                                          : 10 + ARandom.Below(110);
            Worker->AssignComPropValue({part}, prop, value);
            Worker->EndEditGroup(cell, true);
            const bool out = ARandom.Below(2) == 0;
            if (out && Worker->ActiveGroup() == rep)
                Worker->EndEditGroup(rep, true);
            return QStringLiteral("cell %1.%2=%3%4").arg(part->ID(), prop).arg(value).arg(out ? ", left" : "");
        }
        case 27: {
            // A repeater's column or row gap dragged on the selection frame.
            TZorvRepeater *rep = nullptr;
            for (TZorvComponent *c : g->Items())
                if (auto *r = qobject_cast<TZorvRepeater *>(c))
                    rep = r;
            const bool hori = ARandom.Below(2) == 0;
            if (!rep || (hori ? rep->HoriGridValues() : rep->VertGridValues()).size() < 2)
                return QStringLiteral("-");
            g->SelOneItem(rep);
            TZorvSelectFrame *frame = Worker->SelectFrame();
            frame->Refresh();
            const float at = (hori ? rep->HoriGridValues() : rep->VertGridValues())[1];
            const QPointF from = hori ? QPointF(at + 1, frame->ControlSize().height() / 2)
                                      : QPointF(frame->ControlSize().width() / 2, at + 1);
            const QPointF d = hori ? QPointF(ARandom.Below(41) - 15, 0) : QPointF(0, ARandom.Below(41) - 15);
            frame->MouseMove(TShiftState(), from);
            frame->MouseDown(mbLeft, TShiftState(ssLeft), from);
            frame->MouseMove(TShiftState(ssLeft), from + d);
            frame->MouseUp(mbLeft, TShiftState(), from + d);
            return QStringLiteral("gap %1 by %2").arg(hori ? "column" : "row").arg(hori ? d.x() : d.y());
        }
        case 28: {
            // Inside a master instance (one read from the page can be edited in place):
            // entered without the question, a child moved, left (written into the master page).
            QList<TZorvMaster *> masters;
            for (TZorvComponent *c : g->Items())
                if (auto *m = qobject_cast<TZorvMaster *>(c); m && m->EditMode() != emReadonly && m->ItemCount() > 0)
                    masters << m;
            if (masters.isEmpty())
                return QStringLiteral("-");
            TZorvMaster *m = masters[ARandom.Below(int(masters.size()))];
            GetAppOption()->IsPromptUpdateMaster = false;
            Worker->EditGroup(m, true);
            if (Worker->ActiveGroup() != m)
                return QStringLiteral("master %1 not entered").arg(m->ID());
            TZorvComponent *part = m->Items()[ARandom.Below(int(m->ItemCount()))];
            Worker->AssignComPropValue({part}, QStringLiteral("X"), double(ARandom.Below(100)));
            Worker->EndEditGroup(m, true);
            return QStringLiteral("inside master");
        }
        case 29: {
            // Into preview and back, as the preview's caller does it: edits end (their leaves
            // are steps) and the page is saved, the page runs from a copy, and editing starts
            // again on the page as stored.
            if (ARandom.Below(2) != 0)
                return QStringLiteral("-");
            Worker->EndEditAllGroup();
            Worker->SavePageComsData(true);
            Worker->SetIsPreview(true);
            try {
                Worker->LoadPageInPreviewState(Page, nullptr, 0, false, false);
            } catch (const std::exception &e) {
                ADD_FAILURE() << "the page does not load in preview: " << e.what();
            }
            Worker->Clear(false, true);
            Worker->SetIsPreview(false);
            EXPECT_TRUE(Worker->LoadPage(Page, false, false));
            return QStringLiteral("preview");
        }
        case 13: {
            // The interaction editor's step: the entry's data before, then the changed entry.
            if (!SelectSome(ARandom, 1))
                return QStringLiteral("-");
            TZorvComponent *c = g->SelItems().first();
            if (c->InteractiveEntries().Count() == 0)
                return QStringLiteral("-");
            TInteractiveEntry *e = c->InteractiveEntries().Items(0);
            TInteractiveData old;
            e->Data()->AssignTo(old);
            e->Data()->Title = QStringLiteral("T%1").arg(ARandom.Below(1000));
            Undo()->AddCommand(std::make_unique<TInteractiveCmd>(c, old, 0));
            return QStringLiteral("entry %1").arg(c->ID());
        }
        }
        return QStringLiteral("-");
    }

    /**
     * Runs random edits until at least ASteps steps were recorded. Texts[0] is the
     * page before, Texts[i] the page after the i-th recorded step; an edit that
     * records nothing must leave the page as it was. An edit may record more than
     * one step (leaving a repeater's cell: the end of the edit, then the repeat):
     * the pages between them are not known (empty texts, not compared).
     */
    void Record(TRandom &ARandom, int ASteps, QStringList &ATexts, QStringList &ANames)
    {
        if (ATexts.isEmpty())
            ATexts << Saved();
        int guard = 0;
        while (ANames.size() < ASteps && ++guard < ASteps * 20 + 200) {
            const TCommandBase *top = Stack()->Header() ? Stack()->Command(Stack()->Header() - 1) : nullptr;
            const int header = Stack()->Header();
            const QString name = RandomEdit(ARandom);
            const TCommandBase *newTop = Stack()->Header() ? Stack()->Command(Stack()->Header() - 1) : nullptr;
            const QString text = Saved();
            if (newTop == top && Stack()->Header() == header) {
                ASSERT_TRUE(text == ATexts.last()) << "\"" << name.toStdString() << "\" changed the page without a step: "
                                               << FirstDifference(ATexts.last(), text).toStdString();
                continue;
            }
            ASSERT_FALSE(Stack()->CanRedo()) << name.toStdString();
            // How many steps the edit recorded: where the step on top before now is
            // (at the cap, older steps fall off the bottom).
            int made = Stack()->Header();
            for (int j = Stack()->Header() - 1; j >= 0; --j)
                if (Stack()->Command(j) == top) {
                    made = Stack()->Header() - 1 - j;
                    break;
                }
            for (int i = 1; i < made; ++i) {
                ATexts << QString();
                ANames << name + QStringLiteral(" (part)");
            }
            if (qEnvironmentVariableIsSet("ZV_UNDO_TRACE"))
                qInfo("step %d: %s (active %s%s)", int(ANames.size()) + 1, qPrintable(name),
                      qPrintable(Worker->ActiveGroup()->ID()), Worker->ActiveGroup()->IsEditing() ? ", editing" : "");
            TraceKind();
            ATexts << text;
            ANames << name;
        }
        ASSERT_GE(ANames.size(), ASteps);
    }

    /** With ZV_UNDO_TRACE_TYPE=KIND: the bounds of every component of that kind. */
    void TraceKind() const
    {
        if (!qEnvironmentVariableIsSet("ZV_UNDO_TRACE_TYPE"))
            return;
        QList<TZorvComponent *> all;
        Worker->RootGroup()->GetAllChildComs(all);
        for (TZorvComponent *c : all)
            if (c->TypeID() == qEnvironmentVariable("ZV_UNDO_TRACE_TYPE"))
                qInfo("   %s %s %g,%g %gx%g%s", qPrintable(c->TypeID()), qPrintable(c->ID()), c->X(), c->Y(), c->Width(),
                      c->Height(), qobject_cast<TZorvGroup *>(c) && qobject_cast<TZorvGroup *>(c)->IsEditing() ? " editing" : "");
    }

    /** Undoes AN steps from AAt (the recorded step now on top), checking each; the new top. */
    int UndoChecked(int AAt, int AN, const QStringList &ATexts, const QStringList &ANames)
    {
        for (int i = 0; i < AN; ++i, --AAt) {
            Undo()->Undo();
            const QString text = Saved();
            if (ATexts[AAt - 1].isEmpty())
                continue;
            EXPECT_TRUE(text == ATexts[AAt - 1]) << "undoing step " << AAt << " \"" << ANames[AAt - 1].toStdString()
                                             << "\": " << FirstDifference(ATexts[AAt - 1], text).toStdString();
            if (text != ATexts[AAt - 1])
                return -1;
        }
        return AAt;
    }
    int RedoChecked(int AAt, int AN, const QStringList &ATexts, const QStringList &ANames)
    {
        for (int i = 0; i < AN; ++i, ++AAt) {
            Undo()->Redo();
            if (qEnvironmentVariableIsSet("ZV_UNDO_TRACE"))
                qInfo("redo %d: %s (active %s%s)", AAt + 1, qPrintable(ANames[AAt]),
                      qPrintable(Worker->ActiveGroup()->ID()), Worker->ActiveGroup()->IsEditing() ? ", editing" : "");
            TraceKind();
            const QString text = Saved();
            if (ATexts[AAt + 1].isEmpty())
                continue;
            EXPECT_TRUE(text == ATexts[AAt + 1]) << "redoing step " << AAt + 1 << " \"" << ANames[AAt].toStdString()
                                             << "\": " << FirstDifference(ATexts[AAt + 1], text).toStdString();
            if (text != ATexts[AAt + 1])
                return -1;
        }
        return AAt;
    }

    TZorvPage *Other = nullptr;
    QTemporaryDir Dir;
    QString Picture;
    /** The kinds of step RandomEdit takes (bit i: case i). */
    unsigned Kinds = ~0u;
    /** With the repeater, the panel container, paste, import and panel steps (off: the mix of before). */
    bool Wide = true;
    std::unique_ptr<QMimeData> Clipboard;
    bool OldPromptUpdateMaster = true;
};

class UndoSequenceSeeds : public UndoSequenceTest, public ::testing::WithParamInterface<uint64_t>
{
};

/**
 * The seeds and the number of steps: six seeds at 40 steps, or for a longer
 * sweep by hand ZV_UNDO_SEEDS="FROM-TO" and ZV_UNDO_STEPS=N (and ZV_UNDO_KINDS below).
 */
std::vector<uint64_t> SweepSeeds()
{
    const QStringList range = qEnvironmentVariable("ZV_UNDO_SEEDS").split(QLatin1Char('-'));
    if (range.size() != 2)
        return {1u, 2u, 3u, 5u, 8u, 13u};
    std::vector<uint64_t> seeds;
    for (uint64_t i = range[0].toULongLong(); i <= range[1].toULongLong(); ++i)
        seeds.push_back(i);
    return seeds;
}
int SweepSteps()
{
    const int n = qEnvironmentVariableIntValue("ZV_UNDO_STEPS");
    // One edit may record a few steps (a cell edit up to six): all of them stay within the cap.
    return n > 0 ? std::min(n, int(TUndoPage::MaxCommands) - 8) : 40;
}

TEST_P(UndoSequenceSeeds, UndoRedoAndANewBranchGiveBackEveryRecordedPage)
{
    // ZV_UNDO_KINDS="11,23,26": only those kinds of step (a sweep aimed at a few).
    if (const QString only = qEnvironmentVariable("ZV_UNDO_KINDS"); !only.isEmpty()) {
        Kinds = 0;
        for (const QString &k : only.split(QLatin1Char(',')))
            Kinds |= 1u << k.trimmed().toUInt();
    }
    LoadFixture();
    TRandom random(GetParam());
    QStringList texts, names;
    ASSERT_NO_FATAL_FAILURE(Record(random, SweepSteps(), texts, names));
    const int n = int(names.size());
    ASSERT_EQ(Stack()->Header(), n);

    ASSERT_EQ(UndoChecked(n, n, texts, names), 0);
    EXPECT_FALSE(Undo()->CanUndo());
    ASSERT_EQ(RedoChecked(0, n, texts, names), n);
    EXPECT_FALSE(Undo()->CanRedo());
    // Saved and read back, the page is the same, and so is it read a second time.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Worker->LoadPage(Other, false, true));
        ASSERT_TRUE(Worker->LoadPage(Page, false, true));
        ASSERT_TRUE(Saved() == texts[n]) << "read back " << i + 1 << ": " << FirstDifference(texts[n], Saved()).toStdString();
    }

    // Half way back, a new step drops what could have been redone.
    ASSERT_EQ(UndoChecked(n, n / 2, texts, names), n - n / 2);
    QStringList branchTexts{Saved()}, branchNames;
    ASSERT_NO_FATAL_FAILURE(Record(random, 1, branchTexts, branchNames));
    EXPECT_FALSE(Undo()->CanRedo());
    const int made = int(branchNames.size());
    EXPECT_EQ(Stack()->Count(), n - n / 2 + made);
    EXPECT_TRUE(Saved() == branchTexts.last());
    Undo()->Redo();
    EXPECT_TRUE(Saved() == branchTexts.last()) << "nothing left to redo";
    for (int i = 0; i < made; ++i)
        Undo()->Undo();
    EXPECT_TRUE(Saved() == branchTexts[0]) << "the new step undone: " << branchNames[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Seeds, UndoSequenceSeeds, ::testing::ValuesIn(SweepSeeds()),
                         [](const auto &AInfo) { return "Seed" + std::to_string(AInfo.param); });

TEST_F(UndoSequenceTest, OnlyTheLastStepsWithinTheCapUndo)
{
    LoadFixture();
    TRandom random(21);
    QStringList texts, names;
    ASSERT_NO_FATAL_FAILURE(Record(random, TUndoPage::MaxCommands + 15, texts, names));
    const int n = int(names.size());
    EXPECT_EQ(Stack()->Count(), TUndoPage::MaxCommands);
    ASSERT_EQ(UndoChecked(n, TUndoPage::MaxCommands, texts, names), n - TUndoPage::MaxCommands);
    EXPECT_FALSE(Undo()->CanUndo());
    const QString bottom = Saved();
    Undo()->Undo();
    EXPECT_TRUE(Saved() == bottom) << "nothing more to undo";
}

/**
 * A text read without a font family (its "textSet" or "font" left out, or the name empty) and then
 * given another family by a style paste: undoing the paste gives back the font it was read with,
 * and reading the page again gives the same, with and without an installed family for the page.
 */
TEST_F(UndoSequenceTest, AStylePastedOntoATextReadWithoutAFamilyUndoesToTheFontItWasRead)
{
    const QString basic = QStringLiteral(R"(<basic isAutoSize="False"/>)");
    const struct
    {
        const char *Name;
        QString Properties;
    } elements[] = {
        {"no text set", basic},
        {"no font", basic + QStringLiteral(R"(<textSet textSize="13"><text>A</text></textSet>)")},
        {"an empty family",
         basic + QStringLiteral(R"(<textSet><font family="" weight="700" displayName="X" isBold="True"/></textSet>)")},
    };
    for (const bool installed : {false, true}) {
        // Without the catalogue no family is installed, so the page's is not either.
        std::unique_ptr<kindsweep::TScopedFontCatalogue> catalogue;
        QString pageFamily, otherFamily = QStringLiteral("Zv Missing Face");
        if (installed) {
            catalogue = std::make_unique<kindsweep::TScopedFontCatalogue>();
            const QStringList families = GetFontManager()->AvailableFamilies();
            ASSERT_GE(families.size(), 2) << "fewer than two installed font families";
            pageFamily = families[0];
            otherFamily = families[1];
        }
        Page->PageDocument()->SetFontFamily(pageFamily);
        for (const auto &e : elements) {
            SCOPED_TRACE(std::string(e.Name) + (installed ? ", the page's family installed" : ", nothing installed"));
            LoadWith(pagexml::ControlWith(QStringLiteral("B"), QStringLiteral("Button"), 0, 20, 20, 80, 30,
                                          QStringLiteral("<controlProperties>%1</controlProperties>").arg(e.Properties)) +
                     pagexml::Control(QStringLiteral("S"), QStringLiteral("Label"), 1, 200, 20));
            TZorvRootGroup *root = Worker->RootGroup();
            TZorvComponent *b = root->GetComByID(QStringLiteral("B"), false);
            TZorvComponent *source = root->GetComByID(QStringLiteral("S"), false);
            ASSERT_TRUE(b && source);
            source->SetComponentPropValue(QStringLiteral("TextFontFamily"), otherFamily);
            const QString read = Saved();
            Worker->CopyComStyle(source, {b}, true);
            ASSERT_EQ(b->GetComponentPropValue(QStringLiteral("TextFontFamily")).toString(),
                      source->GetComponentPropValue(QStringLiteral("TextFontFamily")).toString());
            ASSERT_FALSE(Saved() == read) << "the paste changed nothing";
            Undo()->Undo();
            EXPECT_TRUE(Saved() == read) << FirstDifference(read, Saved()).toStdString();
            ASSERT_TRUE(Worker->LoadPage(Other, false, true));
            ASSERT_TRUE(Worker->LoadPage(Page, false, true));
            EXPECT_TRUE(Saved() == read) << "read again: " << FirstDifference(read, Saved()).toStdString();
        }
    }
}

/** Leaving fits a group to its children; taking the leave back, or an entry, puts back the unfitted group. */
TEST_F(UndoSequenceTest, LeavingAGroupFitsItAndUndoPutsBackItsFormerSize)
{
    // H is 100 x 50; its children cover 90 x 40.
    LoadWith(SizedControl("H", "__group__", 0, 20, 30, 100, 50,
                          Control("H1", "Shape", 0, 0, 0) + Control("H2", "Button", 1, 50, 10)));
    const QString before = Saved();
    auto *h = qobject_cast<TZorvGroup *>(Worker->RootGroup()->GetComByID("H", false));
    ASSERT_NE(h, nullptr);
    for (const bool leaveFirst : {true, false}) {
        SCOPED_TRACE(leaveFirst ? "leave, undo leave, undo entry" : "entry undone");
        Worker->EditGroup(h, true);
        if (leaveFirst) {
            Worker->EndEditGroup(h, true);
            EXPECT_EQ(h->Width(), 90.0f) << "fitted";
            Undo()->Undo();
            EXPECT_TRUE(h->IsEditing());
            EXPECT_TRUE(Saved() == before);
        }
        Undo()->Undo();
        EXPECT_FALSE(h->IsEditing());
        EXPECT_TRUE(Saved() == before) << FirstDifference(before, Saved()).toStdString();
        EXPECT_EQ(QRectF(h->X(), h->Y(), h->Width(), h->Height()), QRectF(20, 30, 100, 50));
        Undo()->Redo();
        if (leaveFirst) {
            Undo()->Redo();
            EXPECT_EQ(h->Width(), 90.0f) << "fitted again";
            Undo()->Undo();
            Undo()->Undo();
        } else
            Undo()->Undo();
    }
}

/**
 * Switching pages ends a group's edit without a step, so a redo can run an
 * ungrouping or deletion of the group being edited: the editor leaves it first.
 */
TEST_F(UndoSequenceTest, RedoneUngroupOfTheEditedGroupLeavesItFirst)
{
    LoadFixture();
    TZorvRootGroup *root = Worker->RootGroup();
    Worker->EditGroup(qobject_cast<TZorvGroup *>(root->GetComByID("G", false)), true);
    ASSERT_TRUE(Worker->LoadPage(Other, false, true));
    ASSERT_TRUE(Worker->LoadPage(Page, false, true));
    root = Worker->RootGroup();
    ASSERT_EQ(Worker->ActiveGroup(), root);
    const QString entered = Saved();
    root->SelOneItem(root->GetComByID("G", false));
    Worker->UnGroup(true, true);
    const QString ungrouped = Saved();
    Undo()->Undo();
    Undo()->Undo();
    Undo()->Redo();
    ASSERT_EQ(Worker->ActiveGroup()->ID(), QStringLiteral("G"));
    Undo()->Redo();
    EXPECT_EQ(Worker->ActiveGroup(), root);
    EXPECT_TRUE(Saved() == ungrouped) << FirstDifference(ungrouped, Saved()).toStdString();
    EXPECT_EQ(root->GetComByID("G", false), nullptr);
    // Undone, the ungrouped group is back; deleting the group being edited leaves it as well.
    Undo()->Undo();
    EXPECT_TRUE(Saved() == entered) << FirstDifference(entered, Saved()).toStdString();
    Worker->EditGroup(qobject_cast<TZorvGroup *>(root->GetComByID("G", false)), false);
    ASSERT_EQ(Worker->ActiveGroup()->ID(), QStringLiteral("G"));
    root->DeleteCom2(root->GetComByID("G", false), true, false, false);
    EXPECT_EQ(Worker->ActiveGroup(), root);
    EXPECT_TRUE(Worker->GroupChainItems().isEmpty());
    Undo()->Undo();
    EXPECT_TRUE(Saved() == entered) << FirstDifference(entered, Saved()).toStdString();
}

/** An arrow's size follows its points: each way of sizing it is undone and redone exactly. */
TEST_F(UndoSequenceTest, ArrowSizeStepsComeBackExactly)
{
    LoadWith(Control("B", "Shape", 0, 300, 100));
    TZorvRootGroup *root = Worker->RootGroup();
    // A new arrow, as the designer draws it.
    TZorvComponent *arrow = root->CreateNewCom(QStringLiteral("Arrow"), QPointF(100, 100), false, QString());
    ASSERT_NE(arrow, nullptr);
    struct Step
    {
        const char *name;
        std::function<void()> run;
    };
    const QList<Step> steps{
        {"inspector width", [&] { Worker->AssignComPropValue({arrow}, QStringLiteral("Width"), 140.0); }},
        {"inspector height", [&] { Worker->AssignComPropValue({arrow}, QStringLiteral("Height"), 34.0); }},
        {"inspector negative width", [&] { Worker->AssignComPropValue({arrow}, QStringLiteral("Width"), -300.0); }},
        {"move then inspector width",
         [&] {
             MoveCom(*Worker, DtRight, false);
             Worker->AssignComPropValue({arrow}, QStringLiteral("Width"), 90.0);
         }},
        {"turned, then inspector width",
         [&] {
             Worker->AssignComPropValue({arrow}, QStringLiteral("RotateAngle"), 30.0);
             Worker->AssignComPropValue({arrow}, QStringLiteral("Width"), 120.0);
         }},
        {"same size",
         [&] {
             root->AddComToSelItems(root->GetComByID("B", false));
             ChangeComsSize(*Worker, CsByValueHori, 77);
         }},
        {"grip drag",
         [&] {
             TZorvSelectFrame *frame = Worker->SelectFrame();
             frame->Refresh();
             const QPointF corner(frame->ControlSize().width(), frame->ControlSize().height());
             frame->MouseDown(mbLeft, TShiftState(ssLeft), corner);
             frame->MouseMove(TShiftState(ssLeft), corner + QPointF(30, 20));
             frame->MouseUp(mbLeft, TShiftState(), corner + QPointF(30, 20));
         }},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        root->SelOneItem(arrow);
        const QString before = Saved();
        const int header = Stack()->Header();
        s.run();
        const QString after = Saved();
        ASSERT_NE(before, after);
        const int made = Stack()->Header() - header;
        for (int i = 0; i < made; ++i)
            Undo()->Undo();
        EXPECT_TRUE(Saved() == before) << FirstDifference(before, Saved()).toStdString();
        for (int i = 0; i < made; ++i)
            Undo()->Redo();
        EXPECT_TRUE(Saved() == after) << FirstDifference(after, Saved()).toStdString();
    }
}

/** A step of an arrow's points after a move is one step and takes back only itself. */
TEST_F(UndoSequenceTest, ArrowPointStepAfterAMoveKeepsTheMove)
{
    LoadWith(Control("B", "Shape", 0, 300, 100));
    TZorvRootGroup *root = Worker->RootGroup();
    TZorvComponent *arrow = root->CreateNewCom(QStringLiteral("Arrow"), QPointF(100, 100), false, QString());
    ASSERT_NE(arrow, nullptr);
    root->SelOneItem(arrow);
    MoveCom(*Worker, DtRight, false);
    MoveCom(*Worker, DtDown, false);
    const QString moved = Saved();
    const int header = Stack()->Header();
    const bool curved = arrow->GetComponentPropValue(QStringLiteral("IsCurved")).toBool();
    Worker->AssignComPropValue({arrow}, QStringLiteral("IsCurved"), !curved);
    const QString changed = Saved();
    ASSERT_EQ(Stack()->Header(), header + 1) << "one step";
    Undo()->Undo();
    EXPECT_TRUE(Saved() == moved) << FirstDifference(moved, Saved()).toStdString();
    EXPECT_EQ(arrow->X(), 101.0f);
    Undo()->Redo();
    EXPECT_TRUE(Saved() == changed) << FirstDifference(changed, Saved()).toStdString();
}

/**
 * A popup panel is edited through its content group: leaving the content fits
 * it to its children and leaves the panel too, in one step; undo puts the
 * content back as it was while edited.
 */
TEST_F(UndoSequenceTest, LeavingAPopupsContentUndoesItsFitToo)
{
    LoadWith(Control("B", "Button", 0, 10, 10));
    // A new panel, as the designer places it: it makes its content group.
    auto *panel = qobject_cast<TZorvGroup *>(
        Worker->RootGroup()->CreateNewCom(QStringLiteral("PopupPanel"), QPointF(100, 100), false, QString()));
    ASSERT_NE(panel, nullptr);
    Worker->EditGroup(panel, true);
    TZorvGroup *content = Worker->ActiveGroup();
    ASSERT_NE(content, panel);
    ASSERT_TRUE(content->IsIgnoreParentGroupEdit());
    content->SelNone(false);
    // A child away from the content's corner, so leaving fits the content to it.
    ASSERT_NE(content->CreateNewCom(QStringLiteral("Button"), QPointF(160, 150), false, QString()), nullptr);
    const QString edited = Saved();
    const int header = Stack()->Header();
    Worker->EndEditGroup(content, true);
    EXPECT_EQ(Worker->ActiveGroup(), Worker->RootGroup());
    ASSERT_EQ(Stack()->Header(), header + 1) << "one step";
    const QString left = Saved();
    ASSERT_NE(left, edited) << "the content was fitted";
    Undo()->Undo();
    EXPECT_EQ(Worker->ActiveGroup(), content);
    EXPECT_TRUE(Saved() == edited) << FirstDifference(edited, Saved()).toStdString();
    Undo()->Redo();
    EXPECT_TRUE(Saved() == left) << FirstDifference(left, Saved()).toStdString();
    // Undoing the entry leaves both again: the content as it was before.
    Undo()->Undo();
    Undo()->Undo();
    EXPECT_EQ(Worker->ActiveGroup(), Worker->RootGroup());
}

/**
 * The format painter onto a curved arrow (step 57 of this seed) moved its curve's
 * control point, which undo did not put back: the step keeps the arrow's geometry
 * now. A replay of the sequence that showed it.
 */
TEST_F(UndoSequenceTest, StyleOntoACurvedArrowUndoesItsCurve)
{
    Wide = false;
    LoadFixture();
    TRandom random(1105);
    QStringList texts, names;
    ASSERT_NO_FATAL_FAILURE(Record(random, 60, texts, names));
    const int n = int(names.size());
    ASSERT_EQ(UndoChecked(n, n, texts, names), 0);
    ASSERT_EQ(RedoChecked(0, n, texts, names), n);
}

/** An edited group whose outer group is dissolved under it can still be left. */
TEST_F(UndoSequenceTest, EditedGroupOutlivesItsDissolvedOuterGroup)
{
    LoadFixture();
    auto group = [&](const char *AID) {
        return qobject_cast<TZorvGroup *>(Worker->RootGroup()->GetComByID(QString::fromLatin1(AID), true));
    };
    Worker->EditGroup(group("G"), true);
    Worker->EditGroup(group("H"), true);
    ASSERT_TRUE(Worker->LoadPage(Other, false, true));
    ASSERT_TRUE(Worker->LoadPage(Page, false, true));
    Worker->RootGroup()->SelOneItem(group("G"));
    Worker->UnGroup(true, true);
    for (int i = 0; i < 3; ++i)
        Undo()->Undo();
    for (int i = 0; i < 3; ++i)
        Undo()->Redo();
    // H is edited at the page root now; G, above it when it was entered, is gone.
    ASSERT_EQ(Worker->ActiveGroup(), group("H"));
    EXPECT_EQ(group("G"), nullptr);
    Worker->EndEditAllGroup();
    EXPECT_EQ(Worker->ActiveGroup(), Worker->RootGroup());
    EXPECT_FALSE(group("H")->IsEditing());
    EXPECT_EQ(group("H")->ParentGroup(), Worker->RootGroup());
}

/** Redoing a grouping gives back the very group: its link and entry keep their IDs. */
TEST_F(UndoSequenceTest, RedoneGroupIsTheGroupThatWasMade)
{
    LoadWith(Control("A", "Button", 0, 10, 10) + Control("B", "Shape", 1, 100, 10) + Control("C", "Label", 2, 200, 10));
    TZorvRootGroup *root = Worker->RootGroup();
    root->AddComToSelItems(root->GetComByID("A", false));
    root->AddComToSelItems(root->GetComByID("C", false));
    TZorvGroup *g = Worker->Group(true);
    ASSERT_NE(g, nullptr);
    ASSERT_GT(g->Links().Count() + g->InteractiveEntries().Count(), 0);
    const QString id = g->ID();
    const QString grouped = Saved();
    Undo()->Undo();
    Undo()->Redo();
    EXPECT_TRUE(Saved() == grouped) << FirstDifference(grouped, Saved()).toStdString();
    EXPECT_EQ(root->ChildIDs(), QStringList({"B", id}));
    ASSERT_EQ(root->SelItems().size(), 1);
    EXPECT_EQ(root->SelItems().first()->ID(), id);
    // A later step names the group by its ID and still finds it.
    Worker->AssignComPropValue({root->SelItems().first()}, QStringLiteral("X"), 300.0);
    Undo()->Undo();
    Undo()->Undo();
    Undo()->Redo();
    Undo()->Redo();
    EXPECT_EQ(root->GetComByID(id, false)->X(), 300.0f);
}

} // namespace
namespace {

/**
 * A master instance lives on the page itself (a group refuses one when its page
 * is read): making a master inside an edited group, grouping an instance or
 * making a master of one are not done, so nothing is lost on the next load or undo.
 */
TEST_F(UndoSequenceTest, MasterInstancesStayOnThePageItself)
{
    LoadFixture();
    TZorvRootGroup *root = Worker->RootGroup();
    auto *g = qobject_cast<TZorvGroup *>(root->GetComByID("G", false));
    Worker->EditGroup(g, true);
    const QString entered = Saved();
    const int header = Stack()->Header();
    g->SelNone(false);
    g->AddComToSelItems(g->GetComByID("G1", false));
    g->AddComToSelItems(g->GetComByID("G2", false));
    EXPECT_EQ(MasterSelection(*Worker, true), nullptr);
    EXPECT_EQ(Stack()->Header(), header);
    EXPECT_TRUE(Saved() == entered) << FirstDifference(entered, Saved()).toStdString();
    Worker->EndEditAllGroup();

    root->SelNone(false);
    root->AddComToSelItems(root->GetComByID("B1", false));
    root->AddComToSelItems(root->GetComByID("L1", false));
    TZorvMaster *m = MasterSelection(*Worker, true);
    ASSERT_NE(m, nullptr);
    const QString mastered = Saved();
    root->AddComToSelItems(root->GetComByID("S1", false));
    EXPECT_EQ(Worker->Group(true), nullptr);
    EXPECT_EQ(MasterSelection(*Worker, true), nullptr) << "no instance inside an instance";
    EXPECT_TRUE(Saved() == mastered) << FirstDifference(mastered, Saved()).toStdString();
    ASSERT_TRUE(Worker->LoadPage(Other, false, true));
    ASSERT_TRUE(Worker->LoadPage(Page, false, true));
    EXPECT_TRUE(Saved() == mastered) << FirstDifference(mastered, Saved()).toStdString();
}

} // namespace
namespace {

/** A popup panel as the designer places it on the page (46 x 46 placeholder). */
TZorvGroup *NewPopup(TZorvPageWorker &AWorker, QPointF AAt)
{
    return qobject_cast<TZorvGroup *>(
        AWorker.RootGroup()->CreateNewCom(QStringLiteral("PopupPanel"), AAt, false, QString()));
}

/**
 * A popup panel lives in the page's root group only (a group refuses one when
 * the page is read): grouping one or making a master of one is not done, so
 * nothing is lost on the next load.
 */
TEST_F(UndoSequenceTest, PopupPanelsStayOnThePageItself)
{
    LoadWith(Control("A", "Button", 0, 10, 10) + Control("B", "Label", 1, 100, 10));
    TZorvRootGroup *root = Worker->RootGroup();
    TZorvGroup *popup = NewPopup(*Worker, QPointF(300, 200));
    ASSERT_NE(popup, nullptr);
    const QString before = Saved();
    const int header = Stack()->Header();
    for (const bool master : {false, true}) {
        SCOPED_TRACE(master ? "master" : "group");
        root->SelNone(false);
        root->AddComToSelItems(root->GetComByID("A", false));
        root->AddComToSelItems(popup);
        ASSERT_EQ(root->SelItems().size(), 2);
        if (master)
            EXPECT_EQ(MasterSelection(*Worker, true), nullptr);
        else
            EXPECT_EQ(Worker->Group(true), nullptr);
        EXPECT_EQ(Stack()->Header(), header);
        EXPECT_TRUE(Saved() == before) << FirstDifference(before, Saved()).toStdString();
    }
    ASSERT_TRUE(Worker->LoadPage(Other, false, true));
    ASSERT_TRUE(Worker->LoadPage(Page, false, true));
    EXPECT_TRUE(Saved() == before) << FirstDifference(before, Saved()).toStdString();
}

/**
 * A popup panel opens over the page while it is edited. The page saved meanwhile
 * keeps its placeholder, and undoing the entry closes it back to the placeholder.
 */
TEST_F(UndoSequenceTest, AnOpenPopupPanelIsSavedAndUndoneAsItsPlaceholder)
{
    LoadWith(Control("A", "Button", 0, 10, 10));
    TZorvGroup *popup = NewPopup(*Worker, QPointF(300, 200));
    ASSERT_NE(popup, nullptr);
    const QRectF placeholder(popup->X(), popup->Y(), popup->Width(), popup->Height());
    const QString closed = Saved();
    Worker->EditGroup(popup, true);
    ASSERT_NE(QRectF(popup->X(), popup->Y(), popup->Width(), popup->Height()), placeholder) << "open";
    EXPECT_TRUE(Saved() == closed) << FirstDifference(closed, Saved()).toStdString();
    Worker->Reload();
    EXPECT_TRUE(Saved() == closed) << "read back: " << FirstDifference(closed, Saved()).toStdString();

    popup = qobject_cast<TZorvGroup *>(Worker->RootGroup()->Items().last());
    Worker->EditGroup(popup, true);
    const QString open = Saved();
    Undo()->Undo();
    EXPECT_EQ(Worker->ActiveGroup(), Worker->RootGroup());
    EXPECT_EQ(QRectF(popup->X(), popup->Y(), popup->Width(), popup->Height()), placeholder);
    EXPECT_TRUE(Saved() == closed) << FirstDifference(closed, Saved()).toStdString();
    Undo()->Redo();
    EXPECT_TRUE(Saved() == open) << FirstDifference(open, Saved()).toStdString();
    EXPECT_EQ(QRectF(popup->X(), popup->Y(), popup->Width(), popup->Height()).size(),
              QSizeF(Worker->RootGroup()->Width(), Worker->RootGroup()->Height()));
}

/**
 * Editing state is not part of the history: a move of a popup panel recorded
 * while it was closed can be redone while it is open (edited) again. It is
 * closed first, so the move is its placeholder's (also to the very corner the
 * open popup covers the page from).
 */
TEST_F(UndoSequenceTest, AMoveRedoneWhileThePopupIsOpenMovesItsPlaceholder)
{
    LoadWith(Control("A", "Button", 0, 10, 10));
    TZorvGroup *popup = NewPopup(*Worker, QPointF(300, 200));
    ASSERT_NE(popup, nullptr);
    const QString id = popup->ID();
    Worker->EditGroup(popup, true);
    // Away and back: the edit ends without a step.
    ASSERT_TRUE(Worker->LoadPage(Other, false, true));
    ASSERT_TRUE(Worker->LoadPage(Page, false, true));
    popup = qobject_cast<TZorvGroup *>(Worker->RootGroup()->GetComByID(id, false));
    ASSERT_NE(popup, nullptr);
    Worker->AssignComPropValue({popup}, QStringLiteral("X"), 0.0);
    Worker->AssignComPropValue({popup}, QStringLiteral("Y"), 150.0);
    const QString moved = Saved();
    for (int i = 0; i < 3; ++i)
        Undo()->Undo();
    Undo()->Redo();
    ASSERT_EQ(Worker->ActiveGroup()->ParentGroup(), popup) << "its content is edited again";
    Undo()->Redo();
    Undo()->Redo();
    EXPECT_EQ(Worker->ActiveGroup(), Worker->RootGroup());
    EXPECT_EQ(QRectF(popup->X(), popup->Y(), popup->Width(), popup->Height()), QRectF(0, 150, 46, 46));
    EXPECT_TRUE(Saved() == moved) << FirstDifference(moved, Saved()).toStdString();
}

/** Dragging a repeater's gap re-lays its cells out in one step that undo and redo take back and forth. */
TEST_F(UndoSequenceTest, ARepeaterGapDragIsOneStep)
{
    LoadFixture();
    auto *rep = qobject_cast<TZorvRepeater *>(Worker->RootGroup()->GetComByID(QStringLiteral("R"), false));
    ASSERT_NE(rep, nullptr);
    ASSERT_GE(rep->HoriGridValues().size(), 2);
    const float gap = rep->HoriGap();
    const QString before = Saved();
    const int header = Stack()->Header();
    Worker->RootGroup()->SelOneItem(rep);
    TZorvSelectFrame *frame = Worker->SelectFrame();
    frame->Refresh();
    const QPointF from(rep->HoriGridValues()[1] + 1, frame->ControlSize().height() / 2);
    frame->MouseMove(TShiftState(), from);
    frame->MouseDown(mbLeft, TShiftState(ssLeft), from);
    frame->MouseMove(TShiftState(ssLeft), from + QPointF(10, 0));
    frame->MouseUp(mbLeft, TShiftState(), from + QPointF(10, 0));
    const float wider = rep->HoriGap();
    ASSERT_GT(wider, gap);
    const QString after = Saved();
    ASSERT_NE(after, before);
    ASSERT_EQ(Stack()->Header(), header + 1) << "one step";
    Undo()->Undo();
    EXPECT_TRUE(Saved() == before) << FirstDifference(before, Saved()).toStdString();
    EXPECT_EQ(rep->HoriGap(), gap) << "the gap cells grow with";
    Undo()->Redo();
    EXPECT_TRUE(Saved() == after) << FirstDifference(after, Saved()).toStdString();
    EXPECT_EQ(rep->HoriGap(), wider);
}

/**
 * A new image without a picture turned by a quarter keeps its box (it turns
 * its box only once it has read its element or shown its inspector rows); read
 * back since, the same turn undone or redone would turn its box: the step puts
 * back the box it had.
 */
TEST_F(UndoSequenceTest, AnImageTurnReadBackSinceComesBackWithItsBox)
{
    LoadWith(Control("A", "Button", 0, 10, 10));
    auto *image = qobject_cast<TZorvImage *>(
        Worker->RootGroup()->CreateNewCom(QStringLiteral("Image"), QPointF(200, 100), false, QString()));
    ASSERT_NE(image, nullptr);
    image->SetSize(QSizeF(120, 70));
    const QString before = Saved();
    Worker->AssignComPropValue({image}, QStringLiteral("RotationAngle"), QStringLiteral("TdNinety"));
    const QString after = Saved();
    ASSERT_NE(after, before);
    ASSERT_TRUE(Worker->LoadPage(Other, false, true));
    ASSERT_TRUE(Worker->LoadPage(Page, false, true));
    Undo()->Undo();
    EXPECT_TRUE(Saved() == before) << FirstDifference(before, Saved()).toStdString();
    Undo()->Redo();
    EXPECT_TRUE(Saved() == after) << FirstDifference(after, Saved()).toStdString();
}

/**
 * A popup's backdrop takes the page's size whenever it is read: a size given
 * to it (the inspector, sizing it with others) is refused, as a load would
 * put the page's back.
 */
TEST_F(UndoSequenceTest, APopupsBackdropKeepsThePagesSize)
{
    LoadWith(Control("A", "Button", 0, 10, 10));
    auto *popup = qobject_cast<TZorvPopupPanelBase *>(NewPopup(*Worker, QPointF(300, 200)));
    ASSERT_TRUE(popup && popup->HasPopupParts());
    TZorvComponent *backdrop = popup->Background();
    EXPECT_TRUE(IsSizeFixedWhenRead(backdrop));
    EXPECT_FALSE(IsSizeFixedWhenRead(popup->Content()));
    const QSizeF page(backdrop->Width(), backdrop->Height());
    const QString before = Saved();
    const int header = Stack()->Header();
    Worker->AssignComPropValue({backdrop}, QStringLiteral("Width"), 114.0);
    EXPECT_EQ(QSizeF(backdrop->Width(), backdrop->Height()), page);
    EXPECT_EQ(Stack()->Header(), header);
    ASSERT_TRUE(Worker->LoadPage(Other, false, true));
    ASSERT_TRUE(Worker->LoadPage(Page, false, true));
    EXPECT_TRUE(Saved() == before) << FirstDifference(before, Saved()).toStdString();
}

/** A colour given to a popup panel whose backdrop is hidden reads back as it was set. */
TEST_F(UndoSequenceTest, PopupColourWithTheBackdropHiddenReadsBackTheSame)
{
    LoadWith(Control("A", "Button", 0, 10, 10));
    TZorvGroup *popup = NewPopup(*Worker, QPointF(300, 200));
    ASSERT_NE(popup, nullptr);
    ASSERT_FALSE(popup->GetComponentPropValue(QStringLiteral("IsShowBackground")).toBool());
    Worker->AssignComPropValue({popup}, QStringLiteral("Color"), QVariant::fromValue(quint32(0xFF336699u)));
    const QString coloured = Saved();
    ASSERT_TRUE(Worker->LoadPage(Other, false, true));
    ASSERT_TRUE(Worker->LoadPage(Page, false, true));
    EXPECT_TRUE(Saved() == coloured) << FirstDifference(coloured, Saved()).toStdString();
    // The same with the backdrop shown (as read back).
    popup = qobject_cast<TZorvGroup *>(Worker->RootGroup()->Items().last());
    Worker->AssignComPropValue({popup}, QStringLiteral("IsShowBackground"), true);
    ASSERT_TRUE(Worker->LoadPage(Other, false, true));
    ASSERT_TRUE(Worker->LoadPage(Page, false, true));
    popup = qobject_cast<TZorvGroup *>(Worker->RootGroup()->Items().last());
    Worker->AssignComPropValue({popup}, QStringLiteral("Color"), QVariant::fromValue(quint32(0xFF112233u)));
    const QString shown = Saved();
    ASSERT_TRUE(Worker->LoadPage(Other, false, true));
    ASSERT_TRUE(Worker->LoadPage(Page, false, true));
    EXPECT_TRUE(Saved() == shown) << FirstDifference(shown, Saved()).toStdString();
}

} // namespace
namespace {

/**
 * An instance edited in place writes its master page: that is one step too,
 * so undo gives back the master's content from before (the steps recorded
 * inside name children that get new IDs when the page is rebuilt).
 */
TEST_F(UndoSequenceTest, AnInstanceEditedInPlaceIsUndoneAndRedoneWhole)
{
    LoadWith(Control("A", "Button", 0, 10, 10) + Control("B", "Label", 1, 100, 10) + Control("C", "Shape", 2, 300, 10));
    TZorvRootGroup *root = Worker->RootGroup();
    root->SelNone(false);
    root->AddComToSelItems(root->GetComByID("A", false));
    root->AddComToSelItems(root->GetComByID("B", false));
    TZorvMaster *m = MasterSelection(*Worker, true);
    ASSERT_NE(m, nullptr);
    const QString id = m->ID();
    // Read back from the page, the instance can be entered.
    ASSERT_TRUE(Worker->LoadPage(Other, false, true));
    ASSERT_TRUE(Worker->LoadPage(Page, false, true));
    m = qobject_cast<TZorvMaster *>(Worker->RootGroup()->GetComByID(id, false));
    ASSERT_NE(m, nullptr);
    TZorvAbstractPageDocument *masterDoc = Doc->FindMasterByID(m->MasterID())->MasterDocument();
    auto masterText = [&] { return NodeXml(masterDoc->GetControlsData()); };
    const QString before = Saved(), masterBefore = masterText();
    const int header = Stack()->Header();
    GetAppOption()->IsPromptUpdateMaster = false;
    Worker->EditGroup(m, true);
    ASSERT_EQ(Worker->ActiveGroup(), m);
    Worker->AssignComPropValue({m->Items().last()}, QStringLiteral("X"), 70.0);
    Worker->EndEditGroup(m, true);
    const QString after = Saved(), masterAfter = masterText();
    ASSERT_NE(masterAfter, masterBefore) << "written into the master page";
    const int made = Stack()->Header() - header;
    for (int i = 0; i < made; ++i)
        Undo()->Undo();
    EXPECT_TRUE(Saved() == before) << FirstDifference(before, Saved()).toStdString();
    EXPECT_TRUE(masterText() == masterBefore) << FirstDifference(masterBefore, masterText()).toStdString();
    for (int i = 0; i < made; ++i)
        Undo()->Redo();
    EXPECT_TRUE(Saved() == after) << FirstDifference(after, Saved()).toStdString();
    EXPECT_TRUE(masterText() == masterAfter) << FirstDifference(masterAfter, masterText()).toStdString();
}

/** Redoing a leave fits the group as leaving did, also when its edit already ended (a page switch). */
TEST_F(UndoSequenceTest, ALeaveRedoneAfterItsEditEndedStillFits)
{
    // H is 100 x 50; its children cover 90 x 40.
    LoadWith(SizedControl("H", "__group__", 0, 20, 30, 100, 50,
                          Control("H1", "Shape", 0, 0, 0) + Control("H2", "Button", 1, 50, 10)));
    auto h = [&] { return qobject_cast<TZorvGroup *>(Worker->RootGroup()->GetComByID("H", false)); };
    Worker->EditGroup(h(), true);
    Worker->EndEditGroup(h(), true);
    const QString fitted = Saved();
    ASSERT_EQ(h()->Width(), 90.0f);
    Undo()->Undo();
    ASSERT_TRUE(h()->IsEditing());
    ASSERT_TRUE(Worker->LoadPage(Other, false, true));
    ASSERT_TRUE(Worker->LoadPage(Page, false, true));
    ASSERT_FALSE(h()->IsEditing());
    Undo()->Redo();
    EXPECT_EQ(h()->Width(), 90.0f);
    EXPECT_TRUE(Saved() == fitted) << FirstDifference(fitted, Saved()).toStdString();
}

} // namespace
namespace {

/**
 * A master step replayed while a group is edited again (a page switch ended the
 * edit when the step was recorded) leaves the edited group first: no popup stays
 * open over the page, no group stays marked as edited, and nothing is fitted.
 */
TEST_F(UndoSequenceTest, AMasterStepRedoneWhileAGroupIsEditedLeavesItAsItIs)
{
    for (const bool popup : {true, false}) {
        SCOPED_TRACE(popup ? "popup panel" : "group");
        // H is 100 x 50; its children cover 90 x 40, so a leave would fit it.
        LoadWith(Control("A", "Button", 0, 10, 10) + Control("B", "Label", 1, 100, 10) +
                 SizedControl("H", "__group__", 2, 20, 300, 100, 50,
                              Control("H1", "Shape", 0, 0, 0) + Control("H2", "Button", 1, 50, 10)));
        TZorvRootGroup *root = Worker->RootGroup();
        TZorvGroup *edited = popup ? NewPopup(*Worker, QPointF(300, 200))
                                   : qobject_cast<TZorvGroup *>(root->GetComByID("H", false));
        ASSERT_NE(edited, nullptr);
        const QString id = edited->ID();
        const int header = Stack()->Header();
        Worker->EditGroup(edited, true);
        ASSERT_TRUE(Worker->LoadPage(Other, false, true));
        ASSERT_TRUE(Worker->LoadPage(Page, false, true));
        root = Worker->RootGroup();
        root->SelNone(false);
        root->AddComToSelItems(root->GetComByID("A", false));
        root->AddComToSelItems(root->GetComByID("B", false));
        ASSERT_NE(MasterSelection(*Worker, true), nullptr);
        const QString mastered = Saved();
        const int made = Stack()->Header() - header;
        for (int i = 0; i < made; ++i)
            Undo()->Undo();
        for (int i = 0; i < made; ++i)
            Undo()->Redo();
        EXPECT_EQ(Worker->ActiveGroup(), root);
        EXPECT_TRUE(Worker->GroupChainItems().isEmpty());
        auto *g = qobject_cast<TZorvGroup *>(root->GetComByID(id, false));
        ASSERT_NE(g, nullptr);
        EXPECT_FALSE(g->IsEditing());
        if (auto *p = qobject_cast<TZorvInvisualInteractiveCom *>(g))
            EXPECT_FALSE(p->IsOpened());
        EXPECT_TRUE(Saved() == mastered) << FirstDifference(mastered, Saved()).toStdString();
    }
}

} // namespace
namespace {

/** An entry replayed while a popup panel is open (its edit had ended when the entry was recorded) closes the popup first. */
TEST_F(UndoSequenceTest, AnEntryRedoneWhileAPopupIsOpenClosesThePopup)
{
    LoadWith(SizedControl("H", "__group__", 0, 20, 300, 100, 50,
                          Control("H1", "Shape", 0, 0, 0) + Control("H2", "Button", 1, 50, 10)));
    TZorvGroup *popup = NewPopup(*Worker, QPointF(300, 200));
    ASSERT_NE(popup, nullptr);
    const QString id = popup->ID();
    const int header = Stack()->Header();
    Worker->EditGroup(popup, true);
    ASSERT_TRUE(Worker->LoadPage(Other, false, true));
    ASSERT_TRUE(Worker->LoadPage(Page, false, true));
    Worker->EditGroup(qobject_cast<TZorvGroup *>(Worker->RootGroup()->GetComByID("H", false)), true);
    const QString entered = Saved();
    const int made = Stack()->Header() - header;
    for (int i = 0; i < made; ++i)
        Undo()->Undo();
    Undo()->Redo();
    auto *p = qobject_cast<TZorvInvisualInteractiveCom *>(Worker->RootGroup()->GetComByID(id, false));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->IsOpened());
    for (int i = 1; i < made; ++i)
        Undo()->Redo();
    EXPECT_FALSE(p->IsOpened());
    EXPECT_FALSE(p->IsEditing());
    EXPECT_EQ(Worker->ActiveGroup()->ID(), QStringLiteral("H"));
    EXPECT_EQ(Worker->GroupChainItems().size(), 1);
    EXPECT_TRUE(Saved() == entered) << FirstDifference(entered, Saved()).toStdString();
}

} // namespace
namespace {

/**
 * Redoing an addition inside a popup's content when the popup is not edited
 * (a page switch ended the edit) enters the content through the popup, which
 * opens; leaving it again is one step that undo takes back.
 */
TEST_F(UndoSequenceTest, ARedoneAdditionInAPopupsContentEntersThroughThePopup)
{
    LoadWith(Control("A", "Button", 0, 10, 10));
    TZorvGroup *popup = NewPopup(*Worker, QPointF(300, 200));
    ASSERT_NE(popup, nullptr);
    const QString id = popup->ID();
    Worker->EditGroup(popup, true);
    TZorvGroup *content = Worker->ActiveGroup();
    ASSERT_NE(content, popup);
    content->SelNone(false);
    ASSERT_NE(content->CreateNewCom(QStringLiteral("Button"), QPointF(320, 260), true, QString()), nullptr);
    ASSERT_TRUE(Worker->LoadPage(Other, false, true));
    ASSERT_TRUE(Worker->LoadPage(Page, false, true));
    Undo()->Undo();
    Undo()->Redo();
    auto *p = qobject_cast<TZorvInvisualInteractiveCom *>(Worker->RootGroup()->GetComByID(id, false));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsOpened());
    EXPECT_EQ(Worker->ActiveGroup()->ParentGroup(), p);
    ASSERT_EQ(Worker->GroupChainItems().size(), 2);
    const QString open = Saved();
    const int header = Stack()->Header();
    Worker->EndEditAllGroup();
    EXPECT_FALSE(p->IsOpened());
    EXPECT_EQ(Worker->ActiveGroup(), Worker->RootGroup());
    ASSERT_EQ(Stack()->Header(), header + 1) << "the leave is a step";
    Undo()->Undo();
    EXPECT_TRUE(Saved() == open) << FirstDifference(open, Saved()).toStdString();
}

} // namespace
namespace {

/**
 * A cell's repeat gives the parts of the other cells the size of the part at
 * the same place; an arrow there (cells edited apart may hold different kinds)
 * follows with its points, which undo did not give back (step 45 of this seed,
 * leaving a cell on the way into preview): the repeat keeps the arrow's
 * geometry now. A replay of the sequence that showed it (a hand-made cell pair
 * did not resize the arrow), so a change of the mix may stop reaching the case.
 */
TEST_F(UndoSequenceTest, ACellRepeatSizingAnArrowUndoesItsPoints)
{
    LoadFixture();
    TRandom random(5361);
    QStringList texts, names;
    ASSERT_NO_FATAL_FAILURE(Record(random, 60, texts, names));
    const int n = int(names.size());
    ASSERT_EQ(UndoChecked(n, n, texts, names), 0);
    ASSERT_EQ(RedoChecked(0, n, texts, names), n);
}

} // namespace
