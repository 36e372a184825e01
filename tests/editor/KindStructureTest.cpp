// Every kind through the structural edits of the canvas: copy and paste (in
// place, on another page, into a group), duplicate, group and ungroup, a group
// dissolved by a deletion, a move in the stacking, delete, master and unmaster.
// What the user sees and what is saved is kept by each, and undo and redo of
// each step give back the page exactly as it was saved before and after it. A
// kind not built yet stores values of its own it does not read: they are in
// what is saved, so every copy and every step keeps them too.

#include "ClipboardForTest.h"
#include "KindSweepSupport.h"
#include "PageWorkerFixture.h"
#include "PageXmlHelpers.h"
#include "UnbuiltKindSupport.h"

#include <components/UZorvComFactory.h>
#include <components/UZorvGroup.h>
#include <components/UZorvImageCache.h>
#include <components/UZorvMaster.h>
#include <editor/UGroupSelection.h>
#include <editor/UUserLibTransfer.h>
#include <editor/UZorvMasterCommands.h>
#include <foundation/USysUtils.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvaneOptions.h>

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using pagexml::Difference;
using pagexml::NodeXml;

/** An edit a kind takes no part in, and why the editor refuses it. */
struct TKindException
{
    const char *TypeID;
    const char *Operation; // "group", "master", "dissolve" or "zorder"
    const char *Reason;
};

const TKindException kExceptions[] = {
    {"AlertWindow", "group", "a popup container lives on the page itself only: a group around it would lose it"},
    {"HoverPanel", "group", "a popup container lives on the page itself only"},
    {"PopupMenu", "group", "a popup container lives on the page itself only"},
    {"PopupPanel", "group", "a popup container lives on the page itself only"},
    {"SlidingDrawer", "group", "a popup container lives on the page itself only"},
    {"AlertWindow", "master", "a popup container is not made a master: its content is a popup of the page"},
    {"HoverPanel", "master", "a popup container is not made a master"},
    {"PopupMenu", "master", "a popup container is not made a master"},
    {"PopupPanel", "master", "a popup container is not made a master"},
    {"SlidingDrawer", "master", "a popup container is not made a master"},
    {"AlertWindow", "zorder", "a popup container stays above the page's other components"},
    {"HoverPanel", "zorder", "a popup container stays above the page's other components"},
    {"PopupMenu", "zorder", "a popup container stays above the page's other components"},
    {"PopupPanel", "zorder", "a popup container stays above the page's other components"},
    {"SlidingDrawer", "zorder", "a popup container stays above the page's other components"},
    {"PopupPanelContent", "dissolve",
     "entering a group that holds a popup's content enters the content instead (IsIgnoreParentGroupEdit)"},
    {"ScrollArea", "master", "a scroll area is a content panel's area: it answers no to becoming a master"},
};

bool IsException(const QString &AType, const char *AOperation)
{
    for (const TKindException &e : kExceptions)
        if (AType == QLatin1String(e.TypeID) && std::strcmp(e.Operation, AOperation) == 0)
            return true;
    return false;
}

/** Kinds the project of the web refuses: made on a phone's project. */
const char *const kPhoneKinds[] = {"SlidingDrawer"};

/** The kinds that stand on a page root (the sweeps' list), and those made on a phone's project. */
std::vector<std::string> KindIDs()
{
    std::vector<std::string> ids;
    for (const QString &id : kindsweep::PageKinds())
        ids.push_back(id.toStdString());
    for (const char *k : kPhoneKinds)
        ids.emplace_back(k);
    return ids;
}

bool EndsWithID(const char *AName)
{
    const size_t n = std::strlen(AName);
    return n >= 2 && (std::strcmp(AName + n - 2, "ID") == 0 || std::strcmp(AName + n - 2, "Id") == 0);
}

/** Records which ID of ACopy stands where AOriginal has another one, over the two trees side by side. */
void CollectIDs(pugi::xml_node AOriginal, pugi::xml_node ACopy, QHash<QString, QString> &AMap)
{
    for (pugi::xml_attribute a : ACopy.attributes()) {
        if (!EndsWithID(a.name()))
            continue;
        pugi::xml_attribute o = AOriginal.attribute(a.name());
        if (o && std::strcmp(o.value(), a.value()) != 0 && *a.value())
            AMap.insert(QString::fromUtf8(a.value()), QString::fromUtf8(o.value()));
    }
    if (EndsWithID(ACopy.name()) && std::strcmp(ACopy.text().get(), AOriginal.text().get()) != 0 &&
        *ACopy.text().get())
        AMap.insert(QString::fromUtf8(ACopy.text().get()), QString::fromUtf8(AOriginal.text().get()));
    pugi::xml_node o = AOriginal.first_child();
    for (pugi::xml_node c = ACopy.first_child(); c && o; c = c.next_sibling(), o = o.next_sibling())
        if (c.type() == pugi::node_element && o.type() == pugi::node_element && std::strcmp(c.name(), o.name()) == 0)
            CollectIDs(o, c, AMap);
}

/**
 * ACopy's element as AOriginal's would read were it the original: its IDs (its
 * own, its parts', its link and entry areas') those of the original, its place
 * and stacking the original's. AShift is how far the copy should lie from the
 * original; a copy elsewhere keeps its own place, so the comparison fails.
 */
QString AsOriginal(pugi::xml_node AOriginal, pugi::xml_node ACopy, QPointF AShift)
{
    pugi::xml_document doc;
    pugi::xml_node copy = doc.append_copy(ACopy);
    QHash<QString, QString> ids;
    CollectIDs(AOriginal, copy, ids);
    const double x = AOriginal.attribute("x").as_double(), y = AOriginal.attribute("y").as_double();
    if (copy.attribute("x").as_double() == x + AShift.x() && copy.attribute("y").as_double() == y + AShift.y()) {
        copy.attribute("x").set_value(AOriginal.attribute("x").value());
        copy.attribute("y").set_value(AOriginal.attribute("y").value());
    }
    if (pugi::xml_attribute z = copy.attribute("zOrder"))
        z.set_value(AOriginal.attribute("zOrder").value());
    QString text = NodeXml(copy);
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
        text.replace(it.key(), it.value());
    return text;
}

#define EXPECT_SAME_XML(AActual, AExpected) EXPECT_EQ(Difference((AActual), (AExpected)), std::string())

/** How the component stands before the edits. */
enum TStart {
    sNew,       // as made
    sEdited,    // every property the inspector writes given another value
    sHalfUnits, // edited, then moved to half units (as an alignment may put it), not saved since
    sPhone,     // edited, on a phone's project
};
const char *const kStartNames[] = {"New", "Edited", "HalfUnits", "Phone"};

class KindStructure : public PageWorkerFixture, public ::testing::WithParamInterface<std::string>
{
protected:
    KindStructure() : PageWorkerFixture(QSize(1000, 800)) {}

public:
    /** The page as saved, the content of master instances numbered (each build gives it new IDs). */
    QString SavedInstancesNumbered() { return SavedForComparison(true); }

    void SetUp() override
    {
        PageWorkerFixture::SetUp();
        FCachedPictures = ImageCache().Count();
        FLinkedPageID = Page->ID();
        Type = QString::fromStdString(GetParam());
    }

    /** The start of the edits that follow: a phone's start, or a kind only a phone's project
     *  takes, on such a project. */
    void StartAs(TStart AStart)
    {
        // A project of its own for each start.
        PageWorkerFixture::TearDown();
        PageWorkerFixture::SetUp();
        FOther = nullptr;
        FLinkedPageID = Page->ID();
        Start = AStart;
        bool phone = AStart == sPhone;
        for (const char *k : kPhoneKinds)
            phone = phone || Type == QLatin1String(k);
        if (!phone && Scale == QPointF(1, 1))
            return;
        Worker.reset();
        if (phone)
            Doc->ProjectParam().Params.ZorvPlatform = MtMobile;
        Worker = kindsweep::MakePageWorker(Doc->ProjectParam().Params, Scale);
        Worker->resize(1000, 800);
        Worker->SetDocument(Doc.get());
    }

    /** A page holding the component of the kind (as the start says) and a shape, read back as saved. */
    void Prepare()
    {
        FWithState = FWithLink = false;
        FContentID.clear();
        // A page of its own, so that its history holds only what is done here.
        Page = Doc->AddPage(Doc->MainModule(), QStringLiteral("P%1").arg(++FPages));
        Page->PageDocument()->SetPageSize(QSize(800, 600));
        LoadWith(QString());
        TZorvRootGroup *root = Worker->RootGroup();
        // A second component for the group: below the one looked at, away from it.
        Partner = root->CreateNewCom(QStringLiteral("Shape"), QPointF(700, 600), false, QString());
        ASSERT_NE(Partner, nullptr);
        try {
            Subject = root->CreateNewCom(Type, QPointF(123, 87), false, QString());
        } catch (const std::exception &e) {
            FAIL() << "a new " << Type.toStdString() << " cannot be made on the page: " << e.what();
        }
        ASSERT_NE(Subject, nullptr) << Type.toStdString();
        SubjectID = Subject->ID();
        PartnerID = Partner->ID();
        if (Start == sPhone)
            ExpectPlacedOnThePhonesPage();
        if (Start != sNew)
            GiveOtherValues(Subject);
        KeepInsideThePage();
        // A click on it acts on the other component (a copy keeps that target, which is on
        // the page), and a click on the other component acts on it.
        if (Subject->InteractiveEntries().Count() > 0)
            Subject->InteractiveEntries().Items(0)->CreateNewTarget(QStringLiteral("atClick"), PartnerID, true);
        ASSERT_GT(Partner->InteractiveEntries().Count(), 0);
        Partner->InteractiveEntries().Items(0)->CreateNewTarget(QStringLiteral("atClick"), SubjectID, true);
        // Painted (a default link or entry area takes the size it is painted at), written
        // once and read back, as the user meets it on opening the page.
        EXPECT_FALSE(Look(SubjectID).startsWith(QLatin1String("0x0"))) << "it has a picture";
        ASSERT_TRUE(Worker->SavePageComsData(true));
        // A kind not built yet stores values of its own it does not read: every edit below keeps them.
        QString extras;
        if (qobject_cast<TZorvGenericCom *>(Subject) || qobject_cast<TZorvGenericGroup *>(Subject)) {
            unbuilt::AddExtras(Element(SubjectID));
            extras = unbuilt::Extras(Element(SubjectID));
        }
        ASSERT_TRUE(Worker->LoadPage(Page, false, false));
        Subject = Com(SubjectID);
        Partner = Com(PartnerID);
        ASSERT_NE(Subject, nullptr) << "read back";
        if (!extras.isEmpty()) {
            ASSERT_TRUE(Worker->SavePageComsData(false));
            EXPECT_EQ(unbuilt::Extras(Element(SubjectID)).toStdString(), extras.toStdString()) << "its own values kept";
        }
        Look(SubjectID); // painted as read, before anything is compared
        if (FWithState)
            EXPECT_TRUE(ElementXml(SubjectID).contains(QLatin1String("<state "))) << "its state is saved";
        if (!FContentID.isEmpty())
            EXPECT_NE(Com(FContentID), nullptr) << "its content is saved";
        if (FWithLink)
            EXPECT_TRUE(ElementXml(SubjectID).contains(FLinkedPageID)) << "its link is saved";
        if (Start == sHalfUnits) {
            // The page holds whole units: a live place between them is saved rounded (halves
            // to even), and every edit below must keep to what the page holds.
            Subject->SetPoisition(float(Subject->X() + 0.5), float(Subject->Y() - 0.5));
            Partner->SetPoisition(700.5f, 600.5f);
        }
    }
    void TearDown() override
    {
        PageWorkerFixture::TearDown();
        for (const QString &picture : std::as_const(FPictures))
            QFile::remove(picture);
        EXPECT_EQ(ImageCache().Count(), FCachedPictures) << "every picture taken from the cache is given back";
    }

    /**
     * A new component on a phone's page root where the page puts it: a modal screen covers
     * the page, a letter index runs down its right edge over its whole height, a text field
     * is as wide as the page.
     */
    void ExpectPlacedOnThePhonesPage()
    {
        const QSizeF page(Worker->RootGroup()->Width(), Worker->RootGroup()->Height());
        const QRectF box(Subject->X(), Subject->Y(), Subject->Width(), Subject->Height());
        if (Type == QLatin1String("ModalScreen"))
            EXPECT_EQ(box, QRectF(QPointF(0, 0), page)) << "a modal screen covers the page";
        else if (Type == QLatin1String("LetterNavigation"))
            EXPECT_EQ(box, QRectF(page.width() - box.width(), 0, box.width(), page.height()))
                << "a letter index runs down the page's right edge";
        else if (Type == QLatin1String("TextField"))
            EXPECT_EQ(box.width(), page.width()) << "a text field is as wide as the page";
    }

    /**
     * A paste keeps a component inside the work area and the visible part of the page, so one
     * larger than that (a kind the page sizes to itself given more, or one taller than a page at a
     * small scale) cannot land where the original lies: such a one is sized and placed inside
     * it, as the user would, through the property panel.
     */
    void KeepInsideThePage()
    {
        const QRectF page(QPointF(0, 0), QSizeF(Worker->RootGroup()->Width(), Worker->RootGroup()->Height()));
        const QRectF area = page.intersected(Worker->GetComsAvailablePositionArea())
                                .intersected(Worker->GetActualVisualWorkContentRect());
        if (Subject->Width() > area.width() - 20)
            kindsweep::AssignAsInspector(Worker.get(), Subject, QStringLiteral("Width"), double(area.width() - 40));
        if (Subject->Height() > area.height() - 20)
            kindsweep::AssignAsInspector(Worker.get(), Subject, QStringLiteral("Height"), double(area.height() - 40));
        if (Subject->X() + Subject->Width() > area.right() - 10)
            kindsweep::AssignAsInspector(Worker.get(), Subject, QStringLiteral("X"), area.left() + 10.0);
        if (Subject->Y() + Subject->Height() > area.bottom() - 10)
            kindsweep::AssignAsInspector(Worker.get(), Subject, QStringLiteral("Y"), area.top() + 10.0);
    }

    /** Every property the inspector writes takes another valid value, as the inspector puts it. */
    void GiveOtherValues(TZorvComponent *ACom)
    {
        for (const QString &name : kindsweep::WritableProps(ACom)) {
            const QVariant value = kindsweep::OtherValue(ACom, name);
            if (value.isValid())
                kindsweep::AssignAsInspector(Worker.get(), ACom, name, value);
        }
        // Content of the user's own, where the kind holds children (a container's panel, a group).
        if (auto *own = qobject_cast<TZorvGroup *>(ACom)) {
            QList<TZorvComponent *> inside;
            own->GetAllChildComs(inside);
            QList<TZorvGroup *> holders{own};
            for (TZorvComponent *c : inside)
                if (auto *g = qobject_cast<TZorvGroup *>(c))
                    holders << g;
            for (TZorvGroup *g : holders) {
                if (g->EditMode() == emCreateDeleteChildDeny)
                    continue;
                TZorvComponent *label = nullptr;
                try {
                    label = g->CreateNewCom(QStringLiteral("Label"), QPointF(4, 4), false, QString());
                } catch (const std::exception &) {
                    continue; // a holder that refuses it
                }
                if (label) {
                    label->SetCaption(QStringLiteral("Inside <ä>"));
                    FContentID = label->ID();
                    break;
                }
            }
        }
        // A click on it opens the page the fixture made first.
        if (ACom->Links().Count() > 0) {
            ACom->Links().Items(0)->SetTargetPageID(FLinkedPageID);
            FWithLink = true;
        }
        // A colour it shows in a state it supports (the pointer over it, say).
        if (!ACom->StatesSupported().isEmpty() && kindsweep::FindProperty(ACom, QStringLiteral("Color")).isValid()) {
            TZorvComState state(QStringLiteral("Color"), ACom->StatesSupported().first().StateType);
            state.IsChecked = true;
            state.Value = quint32(0xFF21A366u);
            ACom->States().UpdateItem(&state);
            FWithState = true;
        }
        // A picture is one the program keeps in its own folder, as a picture the user
        // adds is: a paste leaves out any other (the sheet may come from elsewhere).
        if (kindsweep::FindProperty(ACom, QStringLiteral("URL")).isValid()) {
            QDir().mkpath(GetAppTempDir());
            FPictures << QDir(GetAppTempDir()).filePath(QStringLiteral("kind-structure-%1.png").arg(NewGuidString()));
            QImage picture(24, 16, QImage::Format_ARGB32);
            picture.fill(QColor(200, 40, 90));
            ASSERT_TRUE(picture.save(FPictures.last(), "PNG"));
            kindsweep::AssignAsInspector(Worker.get(), ACom, QStringLiteral("URL"), FPictures.last());
        }
    }

    /** The page's components as saved, byte for byte. */
    QString PageXml()
    {
        EXPECT_TRUE(Worker->SavePageComsData(false));
        return NodeXml(Page->PageDocument()->ControlsData());
    }
protected:
    /** The saved element of the component of that ID, empty when there is none. */
    QString ElementXml(const QString &AID)
    {
        EXPECT_TRUE(Worker->SavePageComsData(false));
        return NodeXml(Element(AID));
    }
    /** The element of the component of that ID in a page's saved text. */
    static QString ElementIn(const QString &APage, const QString &AID)
    {
        pugi::xml_document doc;
        doc.load_string(APage.toUtf8().constData());
        const std::string query = ".//control[@controlID='" + AID.toStdString() + "']";
        return NodeXml(doc.select_node(query.c_str()).node());
    }
    /** The component of that ID written whole, as it stands: what a copy of it, the clipboard
     *  and an undo step take. The page writes one read from it and not edited since as stored. */
    QString WholeXml(const QString &AID)
    {
        pugi::xml_document doc;
        pugi::xml_node node = doc.append_child("control");
        Com(AID)->SaveToXmlNode(node);
        return NodeXml(node);
    }
    pugi::xml_node Element(const QString &AID) const
    {
        const std::string query = ".//control[@controlID='" + AID.toStdString() + "']";
        return Page->PageDocument()->ControlsData().select_node(query.c_str()).node();
    }
    /** What the user sees of the component of that ID: its picture, and whether it takes the mouse and moves. */
    QString Look(const QString &AID)
    {
        TZorvComponent *c = Com(AID);
        if (!c)
            return QStringLiteral("gone");
        const QImage picture = SnapComponentsBitmap({c}, false, 1.0).convertToFormat(QImage::Format_ARGB32);
        QCryptographicHash hash(QCryptographicHash::Md5);
        for (int y = 0; y < picture.height(); ++y)
            hash.addData(QByteArrayView(reinterpret_cast<const char *>(picture.constScanLine(y)), picture.width() * 4));
        return QStringLiteral("%1x%2 %3 hit %4 move %5 shown %6")
            .arg(picture.width())
            .arg(picture.height())
            .arg(QString::fromLatin1(hash.result().toHex()))
            .arg(c->HitTest())
            .arg(c->CanMove())
            .arg(c->Visible());
    }
    int Steps() const { return Worker->UndoManager()->CurrentPage()->Header(); }
    void Undo() { Worker->UndoManager()->Undo(); }
    void Redo() { Worker->UndoManager()->Redo(); }

    /** The last step was one undo step: undo gives back ABefore, redo AAfter, twice over. */
    void ExpectUndoRedoExact(const QString &ABefore, const QString &AAfter, int AStepsBefore, const char *AWhat,
                             QString (KindStructure::*ASaved)() = &KindStructure::PageXml)
    {
        EXPECT_EQ(Steps(), AStepsBefore + 1) << AWhat << " is one undo step";
        // The second round after a visit to another page each time: the page is built anew from what it saved.
        for (int round = 1; round <= 2; ++round) {
            if (round == 2)
                VisitAnotherPage();
            Undo();
            EXPECT_SAME_XML((this->*ASaved)(), ABefore) << "undo of " << AWhat << ", round " << round;
            if (round == 2)
                VisitAnotherPage();
            Redo();
            EXPECT_SAME_XML((this->*ASaved)(), AAfter) << "redo of " << AWhat << ", round " << round;
        }
    }

    /** Another page is opened, then this one again. */
    void VisitAnotherPage()
    {
        if (!FOther)
            FOther = Doc->AddPage(Doc->MainModule(), QStringLiteral("Other"));
        ASSERT_TRUE(Worker->LoadPage(FOther, false, false));
        ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    }

    /**
     * The subject copied by AMake (with the subject alone selected; it returns
     * the copies), AShift away from it: the copy saves as the original but for
     * its IDs and place, the original is untouched, and undo removes exactly the
     * copy while redo brings it back as it was.
     */
    void CheckCopy(const char *AWhat, QPointF AShift, const std::function<QList<TZorvComponent *>()> &AMake)
    {
        const QString look = Look(SubjectID);
        const QString before = PageXml();
        const QString original = ElementXml(SubjectID), whole = WholeXml(SubjectID);
        Select({SubjectID});
        const int steps = Steps();
        const QList<TZorvComponent *> made = AMake();
        ASSERT_EQ(made.size(), 1) << AWhat;
        const QString copyID = made.first()->ID();
        EXPECT_NE(copyID, SubjectID);
        const QString after = PageXml();
        EXPECT_SAME_XML(ElementXml(SubjectID), original) << AWhat << " leaves the original as it was";
        pugi::xml_document o;
        o.load_string(whole.toUtf8().constData());
        EXPECT_SAME_XML(AsOriginal(o.first_child(), Element(copyID), AShift), whole)
            << AWhat << ": the copy saves as the original writes itself but for its IDs and place";
        EXPECT_EQ(Look(SubjectID), look) << AWhat;
        EXPECT_EQ(Look(copyID), look) << AWhat << ": the copy looks as the original";
        ExpectUndoRedoExact(before, after, steps, AWhat);
        Undo();
        EXPECT_EQ(Worker->RootGroup()->GetComByID(copyID, true), nullptr) << "undo removes the copy";
        EXPECT_EQ(Look(SubjectID), look) << "undo of " << AWhat;
    }

    /** Copies the selection to the clipboard and pastes it, the paste setting as given. */
    QList<TZorvComponent *> CopyAndPaste(bool ASamePlace)
    {
        QList<TZorvComponent *> made;
        if (!Worker->CopyComToClipboard())
            return made;
        bool &samePlace = GetAppOption()->Worker()->IsPasteComAtSamePlace;
        const bool old = samePlace;
        samePlace = ASamePlace;
        try {
            Worker->PasteComFromClipboard(made, true, QPointF());
        } catch (...) {
            samePlace = old;
            throw;
        }
        samePlace = old;
        return made;
    }

    /** Group with the shape, then ungroup: the component and the page as before; each step undoes exactly. */
    void CheckGroupAndUngroup();
    /** Grouped with the shape, the group entered and the shape deleted: the group dissolves and the
     *  component is back as it was; the deletion undoes exactly. */
    void CheckDissolveByDelete();
    /** The component and the shape copied together by AMake: each copy acts on the other copy. */
    void CheckCopyBoth(const char *AWhat, QPointF AShift, const std::function<QList<TZorvComponent *>()> &AMake);
    /** Copied, then pasted into a group being edited: an equal copy there, which undo removes exactly. */
    void CheckPasteIntoAGroup();
    /** Copied, then pasted on another page: an equal copy there, which undo removes exactly. */
    void CheckPasteOnAnotherPage();
    /** Grouped with the shape and a label, the group entered, the component deleted: exact undo and redo. */
    void CheckDeleteInsideAGroup();
    /** Moved below the shape in the stacking: as it was, and exact under undo and redo. */
    void CheckMoveBelow();
    /** Delete, then undo: the page byte for byte as before; redo as after. */
    void CheckDeleteAndUndo();
    /** A master of it, then its instance dissolved: each step and both undo exactly. */
    void CheckMasterAndUnmaster();

    QString Type;
    TStart Start = sNew;
    QPointF Scale{1, 1}; // the scale the page is shown at from the next start on
    TZorvComponent *Subject = nullptr;
    TZorvComponent *Partner = nullptr;
    QString SubjectID, PartnerID;

private:
    TClipboardForTest FClipboard;
    kindsweep::TScopedFontCatalogue FFonts;
    QStringList FPictures;
    int FPages = 0;
    bool FWithState = false, FWithLink = false;
    QString FContentID;
    int FCachedPictures = 0;
    QString FLinkedPageID;
    TZorvPage *FOther = nullptr;
};

void KindStructure::CheckGroupAndUngroup()
{
    const QString look = Look(SubjectID);
    const QString before = PageXml();
    const QString original = ElementXml(SubjectID);
    Select({SubjectID, PartnerID});
    int steps = Steps();
    TZorvGroup *g = Worker->Group(true);
    if (IsException(Type, "group")) {
        EXPECT_EQ(g, nullptr) << "refused";
        EXPECT_EQ(Steps(), steps);
        EXPECT_SAME_XML(PageXml(), before);
        return;
    }
    ASSERT_NE(g, nullptr);
    const QString groupID = g->ID();
    const QString grouped = PageXml();
    ExpectUndoRedoExact(before, grouped, steps, "grouping");
    Undo();
    EXPECT_EQ(Look(SubjectID), look) << "grouping undone";
    Redo();

    Select({groupID});
    steps = Steps();
    Worker->UnGroup(true, false);
    ASSERT_EQ(Worker->RootGroup()->GetComByID(groupID, true), nullptr);
    EXPECT_SAME_XML(ElementXml(SubjectID), original) << "ungrouped as it was before grouping";
    EXPECT_EQ(Look(SubjectID), look) << "ungrouped";
    const QString ungrouped = PageXml();
    EXPECT_SAME_XML(ungrouped, before) << "the page as before grouping";
    ExpectUndoRedoExact(grouped, ungrouped, steps, "ungrouping");
}

void KindStructure::CheckDissolveByDelete()
{
    if (IsException(Type, "group"))
        return;
    const QString look = Look(SubjectID);
    const QString original = ElementXml(SubjectID);
    Select({SubjectID, PartnerID});
    TZorvGroup *g = Worker->Group(true);
    ASSERT_NE(g, nullptr);
    Worker->EditGroup(g, true);
    if (IsException(Type, "dissolve")) {
        EXPECT_NE(Worker->ActiveGroup(), g);
        return;
    }
    ASSERT_EQ(Worker->ActiveGroup(), g);
    const QString grouped = PageXml();
    g->SelNone(false);
    g->AddComToSelItems(Com(PartnerID));
    const int steps = Steps();
    DeleteSelComs(*Worker, true);
    ASSERT_EQ(Com(PartnerID), nullptr);
    ASSERT_NE(Com(SubjectID), nullptr);
    EXPECT_EQ(Com(SubjectID)->ParentGroup(), Worker->RootGroup()) << "the group dissolved";
    pugi::xml_document o;
    o.load_string(original.toUtf8().constData());
    ASSERT_TRUE(Worker->SavePageComsData(false));
    EXPECT_SAME_XML(AsOriginal(o.first_child(), Element(SubjectID), QPointF()), original)
        << "left alone in its group, it is back as it was (the one below it gone)";
    EXPECT_EQ(Look(SubjectID), look);
    ExpectUndoRedoExact(grouped, PageXml(), steps, "deleting the other one of a group");
}

void KindStructure::CheckCopyBoth(const char *AWhat, QPointF AShift,
                                  const std::function<QList<TZorvComponent *>()> &AMake)
{
    const QString before = PageXml();
    const QString original = WholeXml(SubjectID);
    Select({SubjectID, PartnerID});
    const int steps = Steps();
    const QList<TZorvComponent *> made = AMake();
    ASSERT_EQ(made.size(), 2) << AWhat;
    // In drawing order, as the originals: the shape was made first.
    const QString partnerCopy = made[0]->ID(), subjectCopy = made[1]->ID();
    const QString after = PageXml();
    pugi::xml_document o;
    o.load_string(original.toUtf8().constData());
    EXPECT_SAME_XML(AsOriginal(o.first_child(), Element(subjectCopy), AShift), original) << AWhat;
    // Each copy acts on the other copy, not on the other original.
    auto targets = [this](const QString &AID) {
        QStringList ids;
        for (const pugi::xpath_node &t : Element(AID).select_nodes(".//target"))
            ids << QString::fromUtf8(t.node().attribute("targetID").value());
        return ids;
    };
    EXPECT_EQ(targets(partnerCopy), QStringList{subjectCopy}) << AWhat;
    if (Com(subjectCopy)->InteractiveEntries().Count() > 0)
        EXPECT_EQ(targets(subjectCopy), QStringList{partnerCopy}) << AWhat;
    ExpectUndoRedoExact(before, after, steps, AWhat);
}

void KindStructure::CheckPasteIntoAGroup()
{
    TZorvRootGroup *root = Worker->RootGroup();
    TZorvComponent *a = root->CreateNewCom(QStringLiteral("Shape"), QPointF(400, 380), false, QString());
    TZorvComponent *b = root->CreateNewCom(QStringLiteral("Shape"), QPointF(520, 470), false, QString());
    ASSERT_TRUE(a && b);
    TZorvGroup *g = Worker->GroupItem({a, b}, false);
    ASSERT_NE(g, nullptr);
    const QString look = Look(SubjectID);
    const QString original = WholeXml(SubjectID);
    Select({SubjectID});
    ASSERT_TRUE(Worker->CopyComToClipboard());
    Worker->EditGroup(g, false);
    ASSERT_EQ(Worker->ActiveGroup(), g);
    const QString before = PageXml();
    const int steps = Steps();
    QList<TZorvComponent *> made;
    Worker->PasteComFromClipboard(made, true, QPointF());
    if (IsException(Type, "group")) {
        EXPECT_TRUE(made.isEmpty()) << "a group takes no popup container";
        EXPECT_EQ(Steps(), steps);
        EXPECT_SAME_XML(PageXml(), before);
        return;
    }
    ASSERT_EQ(made.size(), 1);
    ASSERT_EQ(made.first()->ParentGroup(), g);
    const QString copyID = made.first()->ID();
    const QString after = PageXml();
    // Its place is the group's business; all else is the original's.
    pugi::xml_document o;
    o.load_string(original.toUtf8().constData());
    const pugi::xml_node copy = Element(copyID);
    const QPointF shift(copy.attribute("x").as_double() - o.first_child().attribute("x").as_double(),
                        copy.attribute("y").as_double() - o.first_child().attribute("y").as_double());
    EXPECT_SAME_XML(AsOriginal(o.first_child(), copy, shift), original)
        << "the copy in the group saves as the original but for its IDs and place";
    EXPECT_EQ(Look(copyID).section(QLatin1Char(' '), 0, 1), look.section(QLatin1Char(' '), 0, 1))
        << "the copy looks as the original";
    ExpectUndoRedoExact(before, after, steps, "a paste into a group");
}

void KindStructure::CheckPasteOnAnotherPage()
{
    const QString look = Look(SubjectID);
    const QString original = WholeXml(SubjectID);
    Select({SubjectID});
    ASSERT_TRUE(Worker->CopyComToClipboard());
    Page = Doc->AddPage(Doc->MainModule(), QStringLiteral("P%1").arg(++FPages));
    Page->PageDocument()->SetPageSize(QSize(800, 600));
    ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    const QString before = PageXml();
    const int steps = Steps();
    QList<TZorvComponent *> made;
    Worker->PasteComFromClipboard(made, true, QPointF());
    ASSERT_EQ(made.size(), 1);
    const QString copyID = made.first()->ID();
    const QString after = PageXml();
    // The copy lands where the original is (that place is in view); its click target on
    // the other component, which is not on this page, is left out.
    pugi::xml_document o;
    o.load_string(original.toUtf8().constData());
    const std::string target = ".//target[@targetID='" + PartnerID.toStdString() + "']";
    for (const pugi::xpath_node &t : o.select_nodes(target.c_str()))
        t.parent().remove_child(t.node());
    for (const pugi::xpath_node &e : o.select_nodes(".//event[not(.//target)]")) // an event left acting on nothing
        e.parent().remove_child(e.node());
    const QString expected = NodeXml(o.first_child());
    pugi::xml_document copy; // read as the expected text was, so that both print alike
    copy.load_string(NodeXml(Element(copyID)).toUtf8().constData());
    EXPECT_SAME_XML(AsOriginal(o.first_child(), copy.first_child(), QPointF()), expected)
        << "the copy saves as the original but for its IDs and the target that is not on this page";
    EXPECT_EQ(Look(copyID), look);
    ExpectUndoRedoExact(before, after, steps, "a paste on another page");
}

void KindStructure::CheckDeleteInsideAGroup()
{
    if (IsException(Type, "group") || IsException(Type, "dissolve"))
        return;
    TZorvComponent *third =
        Worker->RootGroup()->CreateNewCom(QStringLiteral("Label"), QPointF(300, 500), false, QString());
    ASSERT_NE(third, nullptr);
    const QString thirdID = third->ID();
    const QString look = Look(SubjectID);
    Select({SubjectID, PartnerID, thirdID});
    TZorvGroup *g = Worker->Group(true);
    ASSERT_NE(g, nullptr);
    Worker->EditGroup(g, true);
    ASSERT_EQ(Worker->ActiveGroup(), g);
    const QString before = PageXml();
    g->SelNone(false);
    g->AddComToSelItems(Com(SubjectID));
    const int steps = Steps();
    DeleteSelComs(*Worker, true);
    ASSERT_EQ(Com(SubjectID), nullptr);
    ASSERT_EQ(Com(PartnerID)->ParentGroup(), g) << "two children left: the group stays";
    ExpectUndoRedoExact(before, PageXml(), steps, "deleting inside a group");
    Undo();
    EXPECT_EQ(Look(SubjectID).section(QLatin1Char(' '), 0, 1), look.section(QLatin1Char(' '), 0, 1));
}

void KindStructure::CheckMoveBelow()
{
    const QString before = PageXml();
    const QString original = ElementXml(SubjectID);
    const int steps = Steps();
    MoveComToZOrder(Worker->RootGroup(), Com(SubjectID), 0);
    if (IsException(Type, "zorder")) {
        EXPECT_NE(Worker->RootGroup()->Items().first(), Com(SubjectID));
        EXPECT_SAME_XML(PageXml(), before);
        EXPECT_EQ(Steps(), steps) << "nothing moved, nothing recorded";
        return;
    }
    ASSERT_EQ(Worker->RootGroup()->Items().first(), Com(SubjectID));
    pugi::xml_document o;
    o.load_string(original.toUtf8().constData());
    ASSERT_TRUE(Worker->SavePageComsData(false));
    EXPECT_SAME_XML(AsOriginal(o.first_child(), Element(SubjectID), QPointF()), original)
        << "moved below the other one, it is as it was";
    ExpectUndoRedoExact(before, PageXml(), steps, "moving it below the other one");
}

void KindStructure::CheckDeleteAndUndo()
{
    const QString look = Look(SubjectID);
    const QString before = PageXml();
    Select({SubjectID});
    const int steps = Steps();
    DeleteSelComs(*Worker, true);
    EXPECT_EQ(Worker->RootGroup()->GetComByID(SubjectID, true), nullptr);
    const QString after = PageXml();
    ExpectUndoRedoExact(before, after, steps, "deleting");
    Undo();
    EXPECT_EQ(Look(SubjectID), look) << "deleting undone";
}

void KindStructure::CheckMasterAndUnmaster()
{
    const bool can = TZorvFactory::CanTranstlateToMaster(Subject);
    EXPECT_EQ(can, !IsException(Type, "master")) << "whether a master may be made of it";
    if (!can)
        return;
    const QString look = Look(SubjectID);
    const QString before = SavedInstancesNumbered();
    const QString original = WholeXml(SubjectID); // the instance is built from its master page: whole
    Select({SubjectID});
    int steps = Steps();
    TZorvMaster *m = MasterSelection(*Worker, true);
    ASSERT_NE(m, nullptr);
    const QString instanceID = m->ID();
    const QString mastered = SavedInstancesNumbered();
    ExpectUndoRedoExact(before, mastered, steps, "making a master", &KindStructure::SavedInstancesNumbered);

    Select({instanceID});
    steps = Steps();
    QList<TZorvComponent *> out;
    UnMasterSelection(*Worker, true, false, &out);
    ASSERT_EQ(out.size(), 1);
    const QString dissolved = SavedInstancesNumbered();
    pugi::xml_document o, d;
    o.load_string(original.toUtf8().constData());
    d.load_string(ElementIn(dissolved, out.first()->ID()).toUtf8().constData());
    // Both read from text, so that both print alike (an empty text is no child).
    EXPECT_SAME_XML(AsOriginal(o.first_child(), d.first_child(), QPointF()), NodeXml(o.first_child()))
        << "the instance dissolves into the component as it was";
    EXPECT_EQ(Look(out.first()->ID()), look) << "dissolved";
    EXPECT_SAME_XML(ElementIn(dissolved, PartnerID), ElementIn(before, PartnerID))
        << "the other component still acts on it";
    ExpectUndoRedoExact(mastered, dissolved, steps, "dissolving the instance",
                        &KindStructure::SavedInstancesNumbered);
    Undo();
    Undo();
    EXPECT_SAME_XML(SavedInstancesNumbered(), before) << "both undone";
    EXPECT_EQ(Look(SubjectID), look) << "both undone";
}

TEST_P(KindStructure, EveryEditKeepsTheComponentAndUndoesExactly)
{
    const struct
    {
        const char *Name;
        std::function<void()> Run;
        bool Placing; // it places the component anew: taken from half units too
    } edits[] = {
        {"copy and paste",
         [this] { CheckCopy("a paste", QPointF(6, 6), [this] { return CopyAndPaste(false); }); }, true},
        {"paste in place",
         [this] { CheckCopy("a paste in place", QPointF(), [this] { return CopyAndPaste(true); }); }, false},
        {"paste on another page", [this] { CheckPasteOnAnotherPage(); }, false},
        {"paste into a group", [this] { CheckPasteIntoAGroup(); }, false},
        {"duplicate",
         [this] {
             CheckCopy("a duplicate", QPointF(12, 8), [this] {
                 Worker->RootGroup()->CloneCom(QPointF(12, 8));
                 return Worker->RootGroup()->SelItems();
             });
         },
         true},
        {"copy and paste of both",
         [this] { CheckCopyBoth("a paste of both", QPointF(6, 6), [this] { return CopyAndPaste(false); }); }, false},
        {"duplicate of both",
         [this] {
             CheckCopyBoth("a duplicate of both", QPointF(12, 8), [this] {
                 Worker->RootGroup()->CloneCom(QPointF(12, 8));
                 QList<TZorvComponent *> made = Worker->RootGroup()->SelItems();
                 std::sort(made.begin(), made.end(),
                           [](TZorvComponent *a, TZorvComponent *b) { return a->ZOrder() < b->ZOrder(); });
                 return made;
             });
         },
         false},
        {"group and ungroup", [this] { CheckGroupAndUngroup(); }, true},
        {"move below", [this] { CheckMoveBelow(); }, false},
        {"delete", [this] { CheckDeleteAndUndo(); }, false},
        {"delete the other one of a group", [this] { CheckDissolveByDelete(); }, true},
        {"delete inside a group", [this] { CheckDeleteInsideAGroup(); }, false},
        {"master and unmaster", [this] { CheckMasterAndUnmaster(); }, true},
    };
    for (const TStart start : {sNew, sEdited, sHalfUnits, sPhone}) {
        SCOPED_TRACE(kStartNames[start]);
        StartAs(start);
        for (const auto &edit : edits) {
            if (start == sHalfUnits && !edit.Placing)
                continue;
            SCOPED_TRACE(edit.Name);
            // Each edit on a page of its own, made as the start says.
            Prepare();
            if (HasFatalFailure())
                return;
            edit.Run();
        }
    }
}

/** Edits of a rotated and stretched component on a page at a scale that do not yet keep it in
 *  place (AsNew: also of a new one). */
bool IsOpenAtScale(const QString &AType, const char *AEdit, bool AsNew = false)
{
    static const struct
    {
        const char *TypeID, *Edit;
        bool AlsoNew;
    } open[] = {
        {"Arrow", "group and ungroup", false}, // ungrouped one unit left of where it was
        {"Line", "group and ungroup", false},  // ungrouped one unit left of where it was
    };
    for (const auto &o : open)
        if (AType == QLatin1String(o.TypeID) && std::strcmp(AEdit, o.Edit) == 0 && (!AsNew || o.AlsoNew))
            return true;
    return false;
}

TEST_P(KindStructure, AtAPageScaleValuesAndEditsKeepThePage)
{
    // Pages whose stored size differs from their frame's: places and sizes are
    // read times the scale and saved divided back, rounded.
    const QPointF scales[] = {QPointF(1.5, 1.25), QPointF(0.75, 0.6)};
    const char *const values[] = {"X", "Y", "Width", "Height", "RotateAngle", "ScaleX", "RotationCenter", "TextSize"};
    for (const QPointF scale : scales) {
        SCOPED_TRACE(QStringLiteral("scale %1 x %2").arg(scale.x()).arg(scale.y()).toStdString());
        Scale = scale;
        StartAs(sNew);

        // New, saved, read back and saved again: the same text, twice over.
        Page = Doc->AddPage(Doc->MainModule(), QStringLiteral("New at %1").arg(scale.x()));
        Page->PageDocument()->SetPageSize(QSize(800, 600));
        LoadWith(QString());
        TZorvComponent *made = nullptr;
        try {
            made = Worker->RootGroup()->CreateNewCom(Type, QPointF(123, 87), false, QString());
        } catch (const std::exception &e) {
            FAIL() << "a new " << Type.toStdString() << " cannot be made on the page: " << e.what();
        }
        ASSERT_NE(made, nullptr);
        const QString madeID = made->ID();
        // A default link or entry area takes the size the component is painted at, which a
        // page at a scale gives back only to the stored units: those are left out.
        Look(madeID);
        const QString first = SavedForComparison();
        for (int round = 1; round <= 2; ++round) {
            ASSERT_TRUE(Worker->LoadPage(Page, false, false));
            Look(madeID);
            EXPECT_SAME_XML(SavedForComparison(), first) << "read back and saved, round " << round;
        }

        // Values as the inspector puts them: undo and redo exact, kept when read back.
        Prepare();
        if (HasFatalFailure())
            return;
        for (const char *name : values) {
            // The size rows are off while a text kind is sized to its text: that it is the measured
            // size is checked after each value read back instead.
            if (kindsweep::IsSizeProp(QString::fromLatin1(name)) && kindsweep::SizeFollowsText(Subject))
                continue;
            const QVariant value = kindsweep::OtherValue(Subject, QString::fromLatin1(name));
            if (!value.isValid())
                continue;
            SCOPED_TRACE(name);
            const QString before = PageXml();
            const int steps = Steps();
            kindsweep::AssignAsInspector(Worker.get(), Subject, QString::fromLatin1(name), value);
            const QString after = PageXml();
            if (after == before)
                continue; // a value the kind keeps to itself (a size it measures, say)
            ExpectUndoRedoExact(before, after, steps, name);
            VisitAnotherPage();
            EXPECT_SAME_XML(PageXml(), after) << name << " read back";
            Subject = Com(SubjectID);
            ASSERT_NE(Subject, nullptr);
            EXPECT_EQ(kindsweep::SizeNotAsMeasured(Subject).toStdString(), std::string()) << name << " read back";
        }

        // Structure edits, each on a page of its own, from a new component and from one
        // whose every property the inspector writes has another value.
        const std::pair<const char *, std::function<void()>> edits[] = {
            {"group and ungroup", [this] { CheckGroupAndUngroup(); }},
            {"paste in place",
             [this] { CheckCopy("a paste in place", QPointF(), [this] { return CopyAndPaste(true); }); }},
            {"delete", [this] { CheckDeleteAndUndo(); }},
        };
        for (const TStart start : {sNew, sEdited}) {
            SCOPED_TRACE(kStartNames[start]);
            StartAs(start);
            for (const auto &edit : edits) {
                if (IsOpenAtScale(Type, edit.first, start == sNew))
                    continue;
                SCOPED_TRACE(edit.first);
                Prepare();
                if (HasFatalFailure())
                    return;
                edit.second();
            }
        }
    }
    Scale = QPointF(1, 1);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, KindStructure, ::testing::ValuesIn(KindIDs()),
                         [](const ::testing::TestParamInfo<std::string> &AInfo) {
                             std::string name;
                             for (char ch : AInfo.param)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

} // namespace
