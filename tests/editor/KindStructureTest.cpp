// Every kind through the structural edits of the canvas: copy and paste, a
// paste in place, group and ungroup, delete, master and unmaster. What the
// user sees and what is saved is kept by each, and undo and redo of each step
// give back the page exactly as it was saved before and after it.

#include "ClipboardForTest.h"
#include "PageWorkerFixture.h"
#include "PageXmlHelpers.h"

#include <components/UZorvComFactory.h>
#include <components/UZorvGroup.h>
#include <components/UZorvMaster.h>
#include <editor/UGroupSelection.h>
#include <editor/UZorvMasterCommands.h>
#include <foundation/UZorvaneOptions.h>

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <QHash>

#include <algorithm>

#include <cctype>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

namespace {

using pagexml::NodeXml;

/** An edit a kind takes no part in, and why the editor refuses it. */
struct TKindException
{
    const char *TypeID;
    const char *Operation; // "group", "master", or "all"
    const char *Reason;
};

const TKindException kExceptions[] = {
    {"Master", "all", "an instance is made from a selection with a master page, never on its own"},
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
};

bool IsException(const QString &AType, const char *AOperation)
{
    for (const TKindException &e : kExceptions)
        if (AType == QLatin1String(e.TypeID) &&
            (std::strcmp(e.Operation, AOperation) == 0 || std::strcmp(e.Operation, "all") == 0))
            return true;
    return false;
}

std::vector<std::string> KindIDs()
{
    std::vector<std::string> ids;
    for (const TZorvComTypeEntry &e : TZorvFactory::TypeTable())
        if (!IsException(QString::fromLatin1(e.TypeID), "all"))
            ids.emplace_back(e.TypeID);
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

/** Where two saved texts part, with some text around it; empty when they are equal. */
std::string Difference(const QString &AActual, const QString &AExpected)
{
    if (AActual == AExpected)
        return std::string();
    qsizetype i = 0;
    while (i < AActual.size() && i < AExpected.size() && AActual[i] == AExpected[i])
        ++i;
    const qsizetype from = std::max<qsizetype>(0, i - 120);
    return QStringLiteral("at %1\n  is: ...%2\n  was: ...%3")
        .arg(i)
        .arg(AActual.mid(from, 300), AExpected.mid(from, 300))
        .toStdString();
}

#define EXPECT_SAME_XML(AActual, AExpected) EXPECT_EQ(Difference((AActual), (AExpected)), std::string())

/** Kinds the project of the web refuses: made on a phone's project. */
const char *const kPhoneKinds[] = {"SlidingDrawer"};

class KindStructure : public PageWorkerFixture, public ::testing::WithParamInterface<std::string>
{
protected:
    KindStructure() : PageWorkerFixture(QSize(1000, 800)) {}

public:
    using PageWorkerFixture::SavedForComparison;

    void SetUp() override
    {
        PageWorkerFixture::SetUp();
        Type = QString::fromStdString(GetParam());
        for (const char *k : kPhoneKinds)
            if (Type == QLatin1String(k)) {
                Worker.reset();
                Doc->ProjectParam().Params.ZorvPlatform = MtMobile;
                Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
                Worker->resize(1000, 800);
                Worker->SetDocument(Doc.get());
            }
        LoadWith(QString());
        TZorvRootGroup *root = Worker->RootGroup();
        // A second component for the group: below the one looked at, away from it.
        Partner = root->CreateNewCom(QStringLiteral("Shape"), QPointF(700, 600), false, QString());
        ASSERT_NE(Partner, nullptr);
        try {
            Subject = root->CreateNewCom(Type, QPointF(123, 87), false, QString());
        } catch (const std::exception &e) {
            FAIL() << "a new " << GetParam() << " cannot be made on the page: " << e.what();
        }
        ASSERT_NE(Subject, nullptr) << GetParam();
        SubjectID = Subject->ID();
        PartnerID = Partner->ID();
        // Written once and read back, as the user meets it on opening the page.
        ASSERT_TRUE(Worker->SavePageComsData(true));
        ASSERT_TRUE(Worker->LoadPage(Page, false, false));
        Subject = Com(SubjectID);
        Partner = Com(PartnerID);
        ASSERT_NE(Subject, nullptr) << "read back";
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
    pugi::xml_node Element(const QString &AID) const
    {
        const std::string query = ".//control[@controlID='" + AID.toStdString() + "']";
        return Page->PageDocument()->ControlsData().select_node(query.c_str()).node();
    }
    int Steps() const { return Worker->UndoManager()->CurrentPage()->Header(); }
    void Undo() { Worker->UndoManager()->Undo(); }
    void Redo() { Worker->UndoManager()->Redo(); }

    /** One undoable step taken by AStep: undo gives back ABefore, redo what the step left. */
    void ExpectUndoRedoExact(const QString &ABefore, const QString &AAfter, int AStepsBefore, const char *AWhat,
                             QString (KindStructure::*ASaved)() = &KindStructure::PageXml)
    {
        EXPECT_EQ(Steps(), AStepsBefore + 1) << AWhat << " is one undo step";
        Undo();
        EXPECT_SAME_XML((this->*ASaved)(), ABefore) << "undo of " << AWhat;
        Redo();
        EXPECT_SAME_XML((this->*ASaved)(), AAfter) << "redo of " << AWhat;
    }

    /**
     * The subject copied by AMake (with the subject alone selected; it returns
     * the copies), AShift away from it: the copy saves as the original but for
     * its IDs and place, the original is untouched, and undo removes exactly the
     * copy while redo brings it back as it was.
     */
    void CheckCopy(const char *AWhat, QPointF AShift, const std::function<QList<TZorvComponent *>()> &AMake)
    {
        const QString before = PageXml();
        const QString original = ElementXml(SubjectID);
        Select({SubjectID});
        const int steps = Steps();
        const QList<TZorvComponent *> made = AMake();
        ASSERT_EQ(made.size(), 1) << AWhat;
        const QString copyID = made.first()->ID();
        EXPECT_NE(copyID, SubjectID);
        const QString after = PageXml();
        EXPECT_SAME_XML(ElementXml(SubjectID), original) << AWhat << " leaves the original as it was";
        pugi::xml_document o;
        o.load_string(original.toUtf8().constData());
        EXPECT_SAME_XML(AsOriginal(o.first_child(), Element(copyID), AShift), original)
            << AWhat << ": the copy saves as the original but for its IDs and place";
        ExpectUndoRedoExact(before, after, steps, AWhat);
        Undo();
        EXPECT_EQ(Worker->RootGroup()->GetComByID(copyID, true), nullptr) << "undo removes the copy";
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

    QString Type;
    TZorvComponent *Subject = nullptr;
    TZorvComponent *Partner = nullptr;
    QString SubjectID, PartnerID;

private:
    TClipboardForTest FClipboard;
};

TEST_P(KindStructure, CopyAndPasteMakeAnEqualCopyThatUndoRemovesExactly)
{
    CheckCopy("a paste", QPointF(6, 6), [this] { return CopyAndPaste(false); });
}

TEST_P(KindStructure, APasteInPlaceMakesAnEqualCopyThatUndoRemovesExactly)
{
    CheckCopy("a paste in place", QPointF(), [this] { return CopyAndPaste(true); });
}

TEST_P(KindStructure, DuplicateMakesAnEqualCopyThatUndoRemovesExactly)
{
    CheckCopy("a duplicate", QPointF(12, 8), [this] {
        Worker->RootGroup()->CloneCom(QPointF(12, 8));
        return Worker->RootGroup()->SelItems();
    });
}

TEST_P(KindStructure, GroupAndUngroupKeepTheComponentAndUndoEachStepExactly)
{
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

    Select({groupID});
    steps = Steps();
    Worker->UnGroup(true, false);
    ASSERT_EQ(Worker->RootGroup()->GetComByID(groupID, true), nullptr);
    EXPECT_SAME_XML(ElementXml(SubjectID), original) << "ungrouped as it was before grouping";
    const QString ungrouped = PageXml();
    EXPECT_SAME_XML(ungrouped, before) << "the page as before grouping";
    ExpectUndoRedoExact(grouped, ungrouped, steps, "ungrouping");
}

TEST_P(KindStructure, DeleteThenUndoGivesThePageBackByteForByte)
{
    const QString before = PageXml();
    Select({SubjectID});
    const int steps = Steps();
    DeleteSelComs(*Worker, true);
    EXPECT_EQ(Worker->RootGroup()->GetComByID(SubjectID, true), nullptr);
    const QString after = PageXml();
    ExpectUndoRedoExact(before, after, steps, "deleting");
    Undo();
    EXPECT_NE(Worker->RootGroup()->GetComByID(SubjectID, true), nullptr);
}

TEST_P(KindStructure, MasterAndUnmasterUndoExactly)
{
    const bool can = TZorvFactory::CanTranstlateToMaster(Subject);
    EXPECT_EQ(can, !IsException(Type, "master")) << "whether a master may be made of it";
    if (!can)
        return;
    const QString before = SavedForComparison();
    const QString original = ElementIn(before, SubjectID);
    Select({SubjectID});
    int steps = Steps();
    TZorvMaster *m = MasterSelection(*Worker, true);
    ASSERT_NE(m, nullptr);
    const QString instanceID = m->ID();
    const QString mastered = SavedForComparison();
    ExpectUndoRedoExact(before, mastered, steps, "making a master", &KindStructure::SavedForComparison);

    Select({instanceID});
    steps = Steps();
    QList<TZorvComponent *> out;
    UnMasterSelection(*Worker, true, false, &out);
    ASSERT_EQ(out.size(), 1);
    const QString dissolved = SavedForComparison();
    pugi::xml_document o, d;
    o.load_string(original.toUtf8().constData());
    d.load_string(ElementIn(dissolved, out.first()->ID()).toUtf8().constData());
    EXPECT_SAME_XML(AsOriginal(o.first_child(), d.first_child(), QPointF()), original)
        << "the instance dissolves into the component as it was";
    ExpectUndoRedoExact(mastered, dissolved, steps, "dissolving the instance",
                        &KindStructure::SavedForComparison);
    Undo();
    Undo();
    EXPECT_SAME_XML(SavedForComparison(), before) << "both undone";
}

INSTANTIATE_TEST_SUITE_P(EveryKind, KindStructure, ::testing::ValuesIn(KindIDs()),
                         [](const ::testing::TestParamInfo<std::string> &AInfo) {
                             std::string name;
                             for (char ch : AInfo.param)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

} // namespace
