// Every kind's edited values through the whole project file: edited on the
// canvas page by page, saved through the project manager while a page is
// shown, closed and opened again (and saved as another file), every page saves
// to the same text and every component reads the same values. Page events on
// the way (a page switch, a reload, a removed page, undo across a switch) and a
// save that fails lose nothing.

#include "KindSweepSupport.h"
#include "PageXmlHelpers.h"
#include "ProjectShellStubs.h"
#include "KindDefaultTexts.h"
#include "ScopedMessageTexts.h"
#include "ScriptedAlerts.h"
#include "UnbuiltKindSupport.h"

#include <components/UZorvComImage.h>
#include <components/UZorvGroup.h>
#include <components/UZorvMaster.h>
#include <components/UZorvPopupPanel.h>
#include <components/ZvComponentsRegistration.h>
#include <kinds/ZvKindsRegistration.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvProjectManager.h>
#include <editor/UUndo.h>
#include <editor/UZorvMasterCommands.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/USysUtils.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvaneOptions.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using pagexml::NodeXml;

/** What the project manager's alert shows, for the test that owns it. */
class TRecordingAlert : public IProjectAlert
{
public:
    bool IsOpenProjectShowPrompt(const QString &) override { return false; }
    void ShowOpenPropInfo(const QString &) override {}
    void ShowOpenProgressPropInfo(const QString &, int) override {}
    void HideOpenPropInfo() override {}
    void Alert(const QString &AText) override { Alerts << AText; }
    void ShowProjectConvertAlert(const QString &) override {}
    QStringList Alerts;
};

std::shared_ptr<TRecordingAlert> GRoundTripAlert;

class TRoundTripFactory : public TProjectDefaultFactory
{
public:
    explicit TRoundTripFactory(TCreateKey AKey) : TProjectDefaultFactory(AKey) {}
    IProjectAlertPtr CreateProjectAlert() override { return GRoundTripAlert; }
};

/** The project tree without widgets whose open page is the one on the canvas. */
class TCanvasDisplay : public TSimpleProjectDisplay
{
public:
    using TSimpleProjectDisplay::TSimpleProjectDisplay;
    TZorvPage *GetCurrentOpenPage() override { return Worker && *Worker ? (*Worker)->CurrentPage() : nullptr; }
    std::unique_ptr<TZorvPageWorker> *Worker = nullptr;
};

class TCanvasDisplays : public IProjectDisplayFactory
{
public:
    std::shared_ptr<IProjectDisplay> CreateProjectDisplay(QObject *AParent, TProjectManager *) override
    {
        auto display = std::make_shared<TCanvasDisplay>(AParent);
        display->Worker = Worker;
        return display;
    }
    std::shared_ptr<IMasterDisplay> CreateMasterDisplay(QObject *, TProjectManager *) override { return nullptr; }
    std::unique_ptr<TZorvPageWorker> *Worker = nullptr;
};

/**
 * The project events as the main window handles them for the canvas: before a
 * save the shown page is written into its page document; a page change goes to
 * the canvas; closing or reopening the project empties it.
 */
class TEditorEvents : public TTestProjectEvents
{
public:
    void DoProjectPageChangeEvent(TZorvPage *APage, TPageChangeMode AMode) override
    {
        Log << QStringLiteral("page:%1").arg(int(AMode));
        if (Worker)
            Worker->DoProjectPageChangeEvent(APage, AMode);
        if (OnPageChange)
            OnPageChange(AMode);
    }
    void DoProjectSaveEvent(TProjectSaveEvent AEvent, TProjectSaveStorageType AType) override
    {
        Log << (AEvent == evtBeforeSave ? QStringLiteral("before-save") : QStringLiteral("after-save"));
        if (AEvent == evtBeforeSave && Worker && Worker->CurrentPage())
            Worker->SavePageComsData(AType == sstCloseProject);
    }
    void DoProjectClearCurrentPageEvent() override
    {
        if (Worker)
            Worker->Clear(false, true);
    }

    TZorvPageWorker *Worker = nullptr;
    QStringList Log;
    std::function<void(TPageChangeMode)> OnPageChange;
};

using kindsweep::Shown;
using kindsweep::Diff;

/** Every component below AGroup, depth first; a master instance's insides (new IDs on every load) left out. */
void Walk(TZorvGroupBase *AGroup, const std::function<void(TZorvComponent *)> &AVisit)
{
    for (TZorvComponent *c : AGroup->Items()) {
        AVisit(c);
        if (auto *g = qobject_cast<TZorvGroupBase *>(c); g && !qobject_cast<TZorvMaster *>(c))
            Walk(g, AVisit);
    }
}

class ProjectRoundTrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FOldProjectType = CurrentProjectType;
        FOldFactory = TProjectManagerFactory::RegisteredFactoryClass();
        GRoundTripAlert = std::make_shared<TRecordingAlert>();
        TProjectManagerFactory::RegisterFactoryClass<TRoundTripFactory>();
        ZvRegisterComponents();
        ZvRegisterKinds();
        CurrentProjectType = ptPersonalProject;
        Displays.Worker = &Worker;
        PM = std::make_unique<TProjectManager>();
        PM->SetDisplayFactory(&Displays);
        PM->SetShell(&Shell);
        PM->Events().RegisterEvents(&Events);
    }
    void TearDown() override
    {
        Events.Worker = nullptr;
        Worker.reset();
        PM.reset();
        ReleaseFactoryInstance();
        TProjectManagerFactory::RegisterFactoryClass(FOldFactory);
        GRoundTripAlert.reset();
        CurrentProjectType = FOldProjectType;
    }

    void NewWorker()
    {
        Worker = std::make_unique<TZorvPageWorker>(PM->Document()->ProjectParam().Params);
        Worker->resize(1000, 800);
        Worker->SetDocument(PM->Document());
        Events.Worker = Worker.get();
    }
    void CreateProject(TZorvPlatform APlatform)
    {
        TZorvProjectParams params;
        params.ZorvPlatform = APlatform;
        ASSERT_TRUE(PM->CreateNew(&Parent, &MasterParent, params));
        NewWorker();
    }
    /** Closes the project (the canvas first, as the window does) and opens AFile. */
    void Reopen(const QString &AFile)
    {
        Events.Worker = nullptr;
        Worker.reset();
        PM->CloseProject();
        ASSERT_TRUE(PM->OpenProject(&Parent, &MasterParent, AFile, false)) << GRoundTripAlert->Alerts.join(u'|').toStdString();
        NewWorker();
    }
    TZorvPage *PageByID(const QString &AID) const
    {
        return dynamic_cast<TZorvPage *>(PM->Document()->FindNodeByID(AID));
    }
    TZorvPage *AddPage(const QString &ATitle)
    {
        return PM->Document()->AddPage(PM->Document()->MainModule(), ATitle);
    }
    /** Shows the page as the window does when one is chosen in the tree: the shown page is written back first. */
    void Show(TZorvPage *APage) { ASSERT_TRUE(Worker->LoadPage(APage, false, true)); }

    /** The shown page's controls as its page document holds them, inside master instances numbered. */
    static QString StoredText(TZorvPage *APage)
    {
        pugi::xml_document copy;
        pugi::xml_node controls = copy.append_copy(APage->PageDocument()->ControlsData());
        int n = 0;
        for (const pugi::xpath_node &m : controls.select_nodes(".//control[@controlTypeID='Master']"))
            for (const pugi::xpath_node &c : m.node().select_nodes(".//control"))
                c.node().attribute("controlID").set_value(QStringLiteral("inside-%1").arg(++n).toUtf8().constData());
        return NodeXml(controls);
    }
    /** The shown page as the canvas saves it. */
    QString Saved()
    {
        EXPECT_TRUE(Worker->SavePageComsData(true));
        return StoredText(Worker->CurrentPage());
    }
    /** Every stored value of every component on the canvas, by component ID and property. */
    QMap<QString, QString> Reads() const
    {
        QMap<QString, QString> reads;
        Walk(Worker->RootGroup(), [&reads](TZorvComponent *c) {
            for (const QString &prop : kindsweep::WritableProps(c))
                if (kindsweep::ExceptionReason(c->TypeID(), prop).isEmpty())
                    reads.insert(c->ID() + u'.' + prop, Shown(c->GetComponentPropValue(prop)));
        });
        return reads;
    }
    static QStringList ReadFaults(const QMap<QString, QString> &AWas, const QMap<QString, QString> &ANow)
    {
        QStringList faults;
        for (auto it = AWas.begin(); it != AWas.end(); ++it)
            if (!ANow.contains(it.key()))
                faults << it.key() + QStringLiteral(": gone");
            else if (ANow[it.key()] != it.value())
                faults << it.key() + QStringLiteral(": reads %1, not %2").arg(ANow[it.key()], it.value());
        return faults;
    }

    /** The values the shown page's components read now, kept as the page's values before any save. */
    void Remember()
    {
        if (Worker->CurrentPage())
            Edited.insert(Worker->CurrentPage()->ID(), Reads());
    }

    /** A picture an image shows. */
    QString Picture()
    {
        if (FPicture.isEmpty()) {
            FPicture = Dir.filePath(QStringLiteral("picture.png"));
            QImage img(80, 50, QImage::Format_ARGB32);
            img.fill(QColor(Qt::darkCyan));
            EXPECT_TRUE(img.save(FPicture, "PNG"));
        }
        return FPicture;
    }

    /** A new component of the kind on the shown page, every value the inspector writes given to it. */
    TZorvComponent *NewEditedCom(const QString &AType, QPointF APos)
    {
        TZorvComponent *com = Worker->RootGroup()->CreateNewCom(AType, APos, false, QString());
        if (!com)
            return nullptr;
        if (auto *image = qobject_cast<TZorvImage *>(com)) {
            image->SetURL(Picture());
            image->SetSize(QSizeF(120, 70));
        }
        const kindsweep::TSwitchedOffRows off(Worker.get());
        com->SetPropInitiaToInspector();
        for (const QString &prop : kindsweep::WritableProps(com)) {
            if (!kindsweep::ExceptionReason(AType, prop).isEmpty() || prop == QLatin1String("FontWeightStyle") ||
                (qobject_cast<TZorvImage *>(com) && prop == QLatin1String("URL")) || off.Contains(prop))
                continue;
            const QVariant value = kindsweep::OtherValue(com, prop);
            if (value.isValid()) {
                kindsweep::AssignAsInspector(Worker.get(), com, prop, value);
                ++Given;
            }
        }
        return com;
    }

    /**
     * Every kind of AKinds on pages of its own (APerPage a page), each given
     * every value; the last page stays on the canvas unsaved. Returns the pages.
     */
    QList<TZorvPage *> EditKinds(const QStringList &AKinds, int APerPage, QStringList &AMissing)
    {
        QList<TZorvPage *> pages;
        for (qsizetype i = 0; i < AKinds.size(); ++i) {
            if (i % APerPage == 0) {
                pages << (pages.isEmpty() ? PM->Document()->GetFirstPage()
                                          : AddPage(QStringLiteral("Kinds %1").arg(pages.size() + 1)));
                Remember();
                Show(pages.last());
            }
            const int slot = int(i % APerPage);
            try {
                if (!NewEditedCom(AKinds[i], QPointF(20 + 110 * (slot % 6), 20 + 120 * (slot / 6))))
                    AMissing << AKinds[i];
            } catch (const std::exception &e) {
                AMissing << AKinds[i] + QStringLiteral(" raised ") + QString::fromUtf8(e.what());
            }
        }
        return pages;
    }

    struct TPageState
    {
        QString ID;
        QString Text;
        QMap<QString, QString> Reads;
    };
    /** Each page's text and values, read on the canvas page by page; the canvas ends on AShown. */
    QList<TPageState> States(const QStringList &APageIDs)
    {
        QList<TPageState> states;
        for (const QString &id : APageIDs) {
            TZorvPage *page = PageByID(id);
            if (!page) {
                ADD_FAILURE() << "no page " << id.toStdString();
                continue;
            }
            Show(page);
            states << TPageState{id, Saved(), Reads()};
        }
        return states;
    }
    static QStringList StateFaults(const QList<TPageState> &AWas, const QList<TPageState> &ANow)
    {
        QStringList faults;
        for (qsizetype i = 0; i < AWas.size() && i < ANow.size(); ++i) {
            if (ANow[i].Text != AWas[i].Text)
                faults << QStringLiteral("page %1 saves differently").arg(i) + Diff(AWas[i].Text, ANow[i].Text);
            for (const QString &f : ReadFaults(AWas[i].Reads, ANow[i].Reads))
                faults << QStringLiteral("page %1: ").arg(i) + f;
        }
        if (AWas.size() != ANow.size())
            faults << QStringLiteral("%1 pages, not %2").arg(ANow.size()).arg(AWas.size());
        return faults;
    }
    static std::string Report(const QStringList &AFaults)
    {
        return QStringLiteral("%1 faults\n%2").arg(AFaults.size()).arg(AFaults.join(u'\n')).toStdString();
    }

    /**
     * The project saved while the canvas shows its last edited page, closed and
     * reopened; changed again and saved in place, reopened; then saved as a
     * second file and that reopened: each time every page reads and saves as
     * it did before the save.
     */
    void ExpectRoundTrip(const QStringList &APageIDs, const QString &AName, qsizetype AValues)
    {
        // The values the canvas shows now, before anything writes the shown page back, and the
        // other pages' text as their page documents hold it.
        const QString shownID = Worker->CurrentPage()->ID();
        Remember();
        QMap<QString, QString> texts;
        for (const QString &id : APageIDs)
            if (id != shownID)
                texts.insert(id, StoredText(PageByID(id)));

        Shell.Answer = Dir.filePath(AName);
        ASSERT_TRUE(PM->Save()) << GRoundTripAlert->Alerts.join(u'|').toStdString();
        const QString file = PM->FileName();
        EXPECT_FALSE(PM->Document()->IsModified());
        // The pages as the saved project holds them: as they were before the save, the shown one
        // written back by it.
        for (auto it = texts.begin(); it != texts.end(); ++it)
            EXPECT_EQ(StoredText(PageByID(it.key())).toStdString(), it.value().toStdString()) << "changed by the save";
        const QList<TPageState> before = States(APageIDs);
        qsizetype values = 0;
        for (const TPageState &s : before) {
            values += s.Reads.size();
            if (texts.contains(s.ID) && s.Text != texts[s.ID])
                ADD_FAILURE() << "a page's text changed by the save" << Diff(texts[s.ID], s.Text).toStdString();
            if (Edited.contains(s.ID))
                EXPECT_TRUE(ReadFaults(Edited[s.ID], s.Reads).isEmpty())
                    << (s.ID == shownID ? "the shown page, written back by the save: " : "a page after the save: ")
                    << Report(ReadFaults(Edited[s.ID], s.Reads));
        }
        EXPECT_GE(values, AValues) << "values compared";

        Reopen(file);
        EXPECT_FALSE(PM->Document()->IsModified());
        QStringList faults = StateFaults(before, States(APageIDs));
        EXPECT_TRUE(faults.isEmpty()) << "reopened: " << Report(faults);

        // Every other page changed again, the last one left on the canvas, and saved in place:
        // only changed pages are rewritten in the file.
        for (qsizetype i = APageIDs.size() - 1; i >= 0; i -= 2) {
            Show(PageByID(APageIDs[i]));
            TZorvComponent *com = Worker->RootGroup()->Items().value(0);
            ASSERT_NE(com, nullptr);
            kindsweep::AssignAsInspector(Worker.get(), com, QStringLiteral("Y"), com->Y() + 7.0);
        }
        const QString changedID = Worker->CurrentPage()->ID();
        const QMap<QString, QString> changedReads = Reads();
        ASSERT_TRUE(PM->Save()) << GRoundTripAlert->Alerts.join(u'|').toStdString();
        EXPECT_EQ(PM->FileName(), file);
        const QList<TPageState> changed = States(APageIDs);
        for (const TPageState &s : changed)
            if (s.ID == changedID)
                EXPECT_TRUE(ReadFaults(changedReads, s.Reads).isEmpty())
                    << "the shown page, written back by the save: " << Report(ReadFaults(changedReads, s.Reads));
        EXPECT_FALSE(StateFaults(before, changed).isEmpty()) << "the pages changed";
        Reopen(file);
        faults = StateFaults(changed, States(APageIDs));
        EXPECT_TRUE(faults.isEmpty()) << "saved in place and reopened: " << Report(faults);

        // Saved as another file while a page is shown, and that file reopened.
        Shell.Answer = Dir.filePath(AName + QStringLiteral("-copy"));
        ASSERT_TRUE(PM->SaveAs()) << GRoundTripAlert->Alerts.join(u'|').toStdString();
        const QString copy = PM->FileName();
        EXPECT_NE(copy, file);
        Reopen(copy);
        faults = StateFaults(changed, States(APageIDs));
        EXPECT_TRUE(faults.isEmpty()) << "saved as and reopened: " << Report(faults);
    }

    kindsweep::TScopedFontCatalogue Fonts;
    // A tree's default text names its nodes: with it a new tree has several items, each with its entry.
    TScopedMessageTexts Texts{{msgComDefaultTextTree, QStringLiteral("[-]Folder\r\n.File1\r\n.File2")}};
    TScopedMessageTexts KindTexts = zvtest::ChoiceListKindTexts();
    QTemporaryDir Dir;
    QObject Parent, MasterParent;
    TCanvasDisplays Displays;
    TTestProjectShell Shell;
    TEditorEvents Events;
    zvtest::TScriptedAlerts Boxes;
    std::unique_ptr<TProjectManager> PM;
    std::unique_ptr<TZorvPageWorker> Worker;
    /** Values given through the inspector. */
    int Given = 0;
    /** Each page's values as read on the canvas before the save (`Remember`), by page ID. */
    QMap<QString, QMap<QString, QString>> Edited;

private:
    TZorvProjectType FOldProjectType = ptPersonalProject;
    TProjectManagerFactoryClass FOldFactory = nullptr;
    QString FPicture;
};

QStringList PageIDs(const QList<TZorvPage *> &APages)
{
    QStringList ids;
    for (TZorvPage *p : APages)
        ids << p->ID();
    return ids;
}

TEST_F(ProjectRoundTrip, EveryKindWithEveryValueSurvivesSaveReopenAndSaveAs)
{
    CreateProject(MtWeb);
    QStringList missing;
    const QList<TZorvPage *> pages = EditKinds(kindsweep::PageKinds(MtWeb), 12, missing);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
    ASSERT_GT(pages.size(), 2);
    EXPECT_GT(Given, 2000);
    ExpectRoundTrip(PageIDs(pages), QStringLiteral("Kinds"), 2500);
}

TEST_F(ProjectRoundTrip, PhoneKindsWithEveryValueSurviveSaveReopenAndSaveAs)
{
    CreateProject(MtMobile);
    QStringList kinds;
    const QStringList web = kindsweep::PageKinds(MtWeb);
    for (const QString &k : kindsweep::PageKinds(MtMobile))
        if (!web.contains(k))
            kinds << k;
    ASSERT_FALSE(kinds.isEmpty());
    kinds << QStringLiteral("Button") << QStringLiteral("Image");
    QStringList missing;
    const QList<TZorvPage *> pages = EditKinds(kinds, 2, missing);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
    ExpectRoundTrip(PageIDs(pages), QStringLiteral("Phone"), 80);
}

TEST_F(ProjectRoundTrip, UnbuiltKindsKeepTheirOwnValuesThroughSaveReopenAndSaveAs)
{
    CreateProject(MtWeb);
    TZorvPage *first = PM->Document()->GetFirstPage();
    TZorvPage *second = AddPage(QStringLiteral("Second"));
    const QString firstID = first->ID();
    // A page of every kind not built yet as a stored file holds it, with values of the kinds' own.
    const auto standIn = unbuilt::GenericStandInWhenAllAreBuilt();
    const QStringList kinds = unbuilt::GenericKinds();
    ASSERT_FALSE(kinds.isEmpty());
    QString text = QStringLiteral("<controls>");
    for (qsizetype i = 0; i < kinds.size(); ++i)
        text += unbuilt::KindElement(QStringLiteral("U%1").arg(i), kinds[i], int(i), int(10 + 70 * (i % 12)),
                                     int(10 + 50 * (i / 12)));
    pugi::xml_document stored;
    const QByteArray bytes = (text + QStringLiteral("</controls>")).toUtf8();
    ASSERT_TRUE(stored.load_buffer(bytes.constData(), size_t(bytes.size())));
    XmlCopyNode(first->PageDocument()->ControlsData(), stored.first_child());
    QMap<QString, QString> extras;
    for (pugi::xml_node c = stored.first_child().first_child(); c; c = c.next_sibling())
        extras.insert(QString::fromUtf8(c.attribute("controlID").value()), unbuilt::Extras(c));
    Show(second);
    ASSERT_NE(NewEditedCom(QStringLiteral("Button"), QPointF(40, 40)), nullptr);
    Show(first);
    ASSERT_EQ(Worker->RootGroup()->ItemCount(), kinds.size());

    // Fewer kinds stay unbuilt as kinds are built: the floor only says that values were compared.
    ExpectRoundTrip({firstID, second->ID()}, QStringLiteral("Unbuilt"), 20);

    // The last file reopened: each component wrote back what it does not read.
    Show(PageByID(firstID));
    EXPECT_TRUE(Worker->SavePageComsData(true));
    QStringList faults;
    for (pugi::xml_node c = Worker->CurrentPage()->PageDocument()->ControlsData().child("control"); c;
         c = c.next_sibling("control")) {
        const QString id = QString::fromUtf8(c.attribute("controlID").value());
        if (unbuilt::Extras(c) != extras.value(id))
            faults << id + QStringLiteral(": ") + unbuilt::Extras(c);
        extras.remove(id);
    }
    EXPECT_TRUE(faults.isEmpty()) << Report(faults);
    EXPECT_TRUE(extras.isEmpty()) << Report(extras.keys());
}

TEST_F(ProjectRoundTrip, GroupMasterLinkAndInteractionSurviveSaveReopenAndSaveAs)
{
    CreateProject(MtWeb);
    TZorvPage *first = PM->Document()->GetFirstPage();
    TZorvPage *second = AddPage(QStringLiteral("Second"));
    Show(first);
    TZorvRootGroup *root = Worker->RootGroup();
    auto make = [&](const char *AType, qreal AX, qreal AY) {
        return root->CreateNewCom(QString::fromLatin1(AType), QPointF(AX, AY), true, QString());
    };
    TZorvComponent *a = make("Button", 20, 20), *b = make("Button", 140, 20);
    TZorvComponent *c = make("Label", 20, 120), *d = make("Button", 140, 120);
    TZorvComponent *e = make("Button", 20, 220), *f = make("Label", 140, 220);
    ASSERT_TRUE(a && b && c && d && e && f);
    // A popup panel with content of its own.
    auto *popup = qobject_cast<TZorvPopupPanelBase *>(make("PopupPanel", 400, 300));
    ASSERT_NE(popup, nullptr);
    auto *content = qobject_cast<TZorvGroup *>(popup->Content());
    ASSERT_NE(content, nullptr);
    ASSERT_NE(content->CreateNewCom(QStringLiteral("Label"), QPointF(10, 10), true, QString()), nullptr);
    root->SelNone(false);
    root->AddComToSelItems(c);
    root->AddComToSelItems(d);
    TZorvGroup *group = Worker->Group(true);
    ASSERT_NE(group, nullptr);
    root->SelNone(false);
    root->AddComToSelItems(e);
    root->AddComToSelItems(f);
    TZorvMaster *master = MasterSelection(*Worker, true);
    ASSERT_NE(master, nullptr);
    const QString masterID = master->MasterID();
    // A click on b opens the second page; a click on a shows b.
    if (b->Links().Count() == 0)
        b->Links().Add();
    b->Links().Items(0)->SetTargetPageID(second->ID());
    a->InteractiveEntries().Items(0)->CreateNewTarget(QStringLiteral("atClick"), b->ID(), true);
    const QString aID = a->ID(), bID = b->ID(), groupID = group->ID();

    // The master's instance on the other page; then back, with one more change left on the canvas.
    Remember();
    Show(second);
    QList<TZorvComponent *> made;
    Worker->RootGroup()->CreateComItemsByXMLStr(
        QStringLiteral(R"(<controls><control controlID="instance" controlTypeID="Master" masterID="%1" zOrder="0" )"
                       R"(x="300" y="300" w="200" h="120"/></controls>)")
            .arg(masterID),
        &made, QPointF(), zmForceEqual);
    ASSERT_EQ(made.size(), 1);
    Remember();
    Show(first);
    kindsweep::AssignAsInspector(Worker.get(), Worker->RootGroup()->GetComByID(aID, false), QStringLiteral("X"), 77.0);

    const QString firstID = first->ID(), secondID = second->ID();
    ExpectRoundTrip({firstID, secondID}, QStringLiteral("Structure"), 80);

    // What they are, in the copy reopened.
    Show(PageByID(firstID));
    root = Worker->RootGroup();
    auto *g = qobject_cast<TZorvGroup *>(root->GetComByID(groupID, false));
    ASSERT_NE(g, nullptr) << groupID.toStdString() << " in " << root->ChildIDs().join(u' ').toStdString();
    EXPECT_EQ(g->ItemCount(), 2);
    TZorvComponent *a2 = root->GetComByID(aID, false), *b2 = root->GetComByID(bID, false);
    ASSERT_TRUE(a2 && b2);
    EXPECT_EQ(a2->X(), 77);
    EXPECT_NE(a2->InteractiveEntries().Items(0)->FindTarget(QStringLiteral("atClick"), bID), nullptr);
    ASSERT_GT(b2->Links().Count(), 0);
    EXPECT_EQ(b2->Links().Items(0)->TargetPageID(), secondID);
    ASSERT_NE(PM->Document()->FindMasterByID(masterID), nullptr);
    Show(PageByID(secondID));
    auto *instance = qobject_cast<TZorvMaster *>(Worker->RootGroup()->GetComByID(QStringLiteral("instance"), false));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->ItemCount(), 2);
}

TEST_F(ProjectRoundTrip, PageSwitchesPropertiesReloadAndUndoKeepEveryPagesEdits)
{
    CreateProject(MtWeb);
    TZorvPage *first = PM->Document()->GetFirstPage();
    TZorvPage *second = AddPage(QStringLiteral("Second"));
    Show(first);
    const QString aID = NewEditedCom(QStringLiteral("Button"), QPointF(20, 20))->ID();
    const QMap<QString, QString> firstReads = Reads();
    Show(second);
    ASSERT_NE(NewEditedCom(QStringLiteral("Label"), QPointF(40, 40)), nullptr);
    const QMap<QString, QString> secondReads = Reads();

    // Each page's edits kept across the switches.
    Show(first);
    EXPECT_TRUE(ReadFaults(firstReads, Reads()).isEmpty()) << Report(ReadFaults(firstReads, Reads()));
    const QString unmoved = Saved();
    kindsweep::AssignAsInspector(Worker.get(), Worker->RootGroup()->GetComByID(aID, false), QStringLiteral("X"), 300.0);
    const QString moved = Saved();
    Show(second);
    EXPECT_TRUE(ReadFaults(secondReads, Reads()).isEmpty()) << Report(ReadFaults(secondReads, Reads()));

    // Undo after a switch and back: the page's own steps.
    Show(first);
    EXPECT_EQ(Saved().toStdString(), moved.toStdString());
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Saved().toStdString(), unmoved.toStdString());
    Worker->UndoManager()->Redo();
    EXPECT_EQ(Saved().toStdString(), moved.toStdString());

    // A page property change writes the canvas first and then shows the page again, the canvas's change kept.
    Worker->RootGroup()->GetComByID(aID, false)->SetX(333);
    Events.Log.clear();
    TPageProperties props;
    props.BackgroundColor = 0xFF204060u;
    props.PageSize = PM->Document()->ProjectParam().Params.FDefaultPageSize;
    props.Font = QFont(QStringLiteral("Sans"), 14);
    TApplyRec apply;
    apply.ApplyBackground = true;
    EXPECT_TRUE(PM->Properities().SetPagePropertites(&props, false, apply, false));
    EXPECT_EQ(Events.Log.filter(QStringLiteral("page:")),
              (QStringList{QStringLiteral("page:%1").arg(int(PmOnlySave)), QStringLiteral("page:%1").arg(int(PmReload))}));
    ASSERT_EQ(Worker->CurrentPage(), first);
    ASSERT_NE(Worker->RootGroup()->GetComByID(aID, false), nullptr);
    EXPECT_EQ(Worker->RootGroup()->GetComByID(aID, false)->X(), 333);

    // Saved; then a change on the canvas only, and the project reloaded from its file: the change
    // reaches the page before anything else happens, the canvas is emptied, the file's page shows.
    Shell.Answer = Dir.filePath(QStringLiteral("Events"));
    ASSERT_TRUE(PM->Save());
    const QString savedFirst = Saved();
    Worker->RootGroup()->GetComByID(aID, false)->SetX(444);
    int storedX = -1;
    Events.OnPageChange = [&](TPageChangeMode AMode) {
        if (AMode == PmOnlySave && storedX < 0 && Worker->CurrentPage())
            storedX = XmlGetAttrInt(Worker->CurrentPage()->PageDocument()->ControlsData().child("control"), "x", -1);
    };
    const QString firstID = first->ID();
    EXPECT_TRUE(PM->ReloadProject());
    Events.OnPageChange = nullptr;
    EXPECT_EQ(storedX, 444);
    EXPECT_EQ(Worker->CurrentPage(), nullptr);
    EXPECT_EQ(Worker->RootGroup()->ItemCount(), 0);
    Show(PageByID(firstID));
    EXPECT_EQ(Saved().toStdString(), savedFirst.toStdString());
}

TEST_F(ProjectRoundTrip, RemovingAPageClearsTheCanvasOrItsLinksAndKeepsTheOthers)
{
    CreateProject(MtWeb);
    TZorvPage *first = PM->Document()->GetFirstPage();
    TZorvPage *second = AddPage(QStringLiteral("Second"));
    TZorvPage *third = AddPage(QStringLiteral("Third"));
    const QString firstID = first->ID(), secondID = second->ID();
    Show(second);
    ASSERT_NE(NewEditedCom(QStringLiteral("Label"), QPointF(40, 40)), nullptr);
    const QString secondText = Saved();
    Show(first);
    TZorvComponent *button = NewEditedCom(QStringLiteral("Button"), QPointF(20, 20));
    ASSERT_NE(button, nullptr);
    if (button->Links().Count() == 0)
        button->Links().Add();
    button->Links().Items(0)->SetTargetPageID(third->ID());
    const QString buttonID = button->ID();
    Show(third);
    ASSERT_NE(NewEditedCom(QStringLiteral("Button"), QPointF(60, 60)), nullptr);

    // The shown page removed, as the project tree removes it: the canvas is emptied.
    Events.Worker->DoProjectPageChangeEvent(third, PmRemove);
    third->ParentNode()->RemoveNode(third, true, true);
    EXPECT_EQ(Worker->CurrentPage(), nullptr);
    EXPECT_EQ(Worker->RootGroup()->ItemCount(), 0);

    // Another page removed while the first is shown: the link to it goes from the canvas too.
    Show(first);
    TZorvPage *gone = AddPage(QStringLiteral("Gone"));
    const QString goneID = gone->ID();
    Worker->RootGroup()->GetComByID(buttonID, false)->Links().Items(0)->SetTargetPageID(goneID);
    PM->Events().DoProjectPageChangeEvent(gone, PmRemove);
    gone->ParentNode()->RemoveNode(gone, true, true);
    EXPECT_EQ(Worker->CurrentPage(), first);
    EXPECT_EQ(Worker->RootGroup()->GetComByID(buttonID, false)->Links().Items(0)->TargetPageID(), QString());

    Shell.Answer = Dir.filePath(QStringLiteral("Removed"));
    ASSERT_TRUE(PM->Save());
    const QString firstText = Saved();
    EXPECT_FALSE(firstText.contains(goneID));
    Reopen(PM->FileName());
    EXPECT_EQ(PM->Document()->GetAllPageCount(), 2);
    Show(PageByID(firstID));
    EXPECT_EQ(Saved().toStdString(), firstText.toStdString());
    Show(PageByID(secondID));
    EXPECT_EQ(Saved().toStdString(), secondText.toStdString());
}

TEST_F(ProjectRoundTrip, AFailedSaveKeepsTheCanvasAndTheFileAndSaysSo)
{
    CreateProject(MtWeb);
    TZorvPage *first = PM->Document()->GetFirstPage();
    Show(first);
    const QString aID = NewEditedCom(QStringLiteral("Button"), QPointF(20, 20))->ID();
    TScopedMessageTexts texts{{msgProjectSaveErrorByPermission, QStringLiteral("No permission.")},
                              {msgProjectSaveError, QStringLiteral("Not saved.")}};
    Shell.Answer = Dir.filePath(QStringLiteral("Failing"));
    ASSERT_TRUE(PM->Save());
    const QString file = PM->FileName();
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    in.close();

    // A change on the canvas; then saves that fail in two ways.
    kindsweep::AssignAsInspector(Worker.get(), Worker->RootGroup()->GetComByID(aID, false), QStringLiteral("X"), 250.0);
    const QMap<QString, QString> canvas = Reads();
    const int steps = Worker->UndoManager()->CurrentPage()->Count();
    const struct
    {
        const char *what;
        bool readOnly; // else the write gives up at its end
    } cases[] = {{"the file became read-only", true}, {"the write gives up", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        GRoundTripAlert->Alerts.clear();
        Boxes.Texts.clear();
        if (c.readOnly)
            QFile::setPermissions(file, QFileDevice::ReadOwner);
        else
            PM->OnWriteProgress = [](qint64 AWritten, qint64 ATotal) {
                if (AWritten == ATotal)
                    throw std::runtime_error("no more room");
            };
        EXPECT_FALSE(PM->Save());
        PM->OnWriteProgress = {};
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(GRoundTripAlert->Alerts.size() + Boxes.Texts.size(), 1)
            << (GRoundTripAlert->Alerts + Boxes.Texts).join(u'|').toStdString();
        QFile again(file);
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        EXPECT_EQ(again.readAll(), bytes);
        EXPECT_EQ(Worker->CurrentPage(), first);
        EXPECT_TRUE(ReadFaults(canvas, Reads()).isEmpty()) << Report(ReadFaults(canvas, Reads()));
        EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Count(), steps);
        EXPECT_TRUE(PM->Document()->IsModified());
        EXPECT_TRUE(PM->CanSave());
    }

    // Once the write goes through, the change is in the file.
    const QString firstID = first->ID();
    ASSERT_TRUE(PM->Save());
    Reopen(file);
    Show(PageByID(firstID));
    EXPECT_TRUE(ReadFaults(canvas, Reads()).isEmpty()) << Report(ReadFaults(canvas, Reads()));
}

TEST_F(ProjectRoundTrip, ClosingWithASaveWritesTheCanvasWithItsGroupEditEnded)
{
    CreateProject(MtWeb);
    TZorvPage *first = PM->Document()->GetFirstPage();
    const QString firstID = first->ID();
    Show(first);
    TZorvRootGroup *root = Worker->RootGroup();
    TZorvComponent *c = root->CreateNewCom(QStringLiteral("Button"), QPointF(20, 20), true, QString());
    TZorvComponent *d = root->CreateNewCom(QStringLiteral("Label"), QPointF(140, 20), true, QString());
    root->SelNone(false);
    root->AddComToSelItems(c);
    root->AddComToSelItems(d);
    TZorvGroup *group = Worker->Group(true);
    ASSERT_NE(group, nullptr);
    const QString groupID = group->ID(), cID = c->ID();
    Shell.Answer = Dir.filePath(QStringLiteral("Closing"));
    ASSERT_TRUE(PM->Save());

    // A child changed inside the entered group; the project closed with "save".
    Worker->EditGroup(group, false);
    kindsweep::AssignAsInspector(Worker.get(), group->GetComByID(cID, false), QStringLiteral("Y"), 90.0);
    Boxes.Answers << arYes;
    EXPECT_EQ(PM->CloseProject(), TProjectCloseStatus(pcsCloseOK) | pcsCloseSave);
    EXPECT_FALSE(group->IsEditing());
    const QString closed = StoredText(first);

    Reopen(Shell.Answer + QStringLiteral(".zv"));
    Show(PageByID(firstID));
    EXPECT_EQ(Saved().toStdString(), closed.toStdString());
    auto *g = qobject_cast<TZorvGroup *>(Worker->RootGroup()->GetComByID(groupID, false));
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->GetComByID(cID, false), nullptr);
    EXPECT_EQ(g->GetComByID(cID, false)->Y(), 90);
}

TEST_F(ProjectRoundTrip, AProjectReopenedUnderTheCanvasLeavesNoneOfItsComponentsThere)
{
    CreateProject(MtWeb);
    TZorvPage *first = PM->Document()->GetFirstPage();
    const QString firstID = first->ID();
    Show(first);
    ASSERT_NE(NewEditedCom(QStringLiteral("Button"), QPointF(20, 20)), nullptr);
    Shell.Answer = Dir.filePath(QStringLiteral("Under"));
    ASSERT_TRUE(PM->Save());
    const QString saved = Saved();

    // The canvas as the only listener: nothing empties it before the project's pages go.
    PM->Events().RegisterEvents(Worker.get());
    const bool reloaded = PM->ReloadProject();
    PM->Events().RegisterEvents(&Events);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(Worker->CurrentPage(), nullptr);
    Worker->SetDocument(PM->Document());
    Show(PageByID(firstID));
    EXPECT_EQ(Worker->RootGroup()->ItemCount(), 1);
    EXPECT_EQ(Saved().toStdString(), saved.toStdString());
}

TEST_F(ProjectRoundTrip, APictureTheUserAddedTravelsInTheProjectFile)
{
    CreateProject(MtWeb);
    TZorvPage *first = PM->Document()->GetFirstPage();
    const QString firstID = first->ID();
    Show(first);
    // A picture as the program keeps one the user adds: a file in its own folder.
    QDir().mkpath(GetAppTempDir());
    const QString picture = QDir(GetAppTempDir()).filePath(QStringLiteral("round-trip-%1.png").arg(NewGuidString()));
    QImage img(24, 16, QImage::Format_ARGB32);
    img.fill(QColor(200, 40, 90));
    ASSERT_TRUE(img.save(picture, "PNG"));
    auto *image = qobject_cast<TZorvImage *>(
        Worker->RootGroup()->CreateNewCom(QStringLiteral("Image"), QPointF(20, 20), true, QString()));
    ASSERT_NE(image, nullptr);
    kindsweep::AssignAsInspector(Worker.get(), image, QStringLiteral("URL"), picture);
    const QString id = image->ID();
    Shell.Answer = Dir.filePath(QStringLiteral("Picture"));
    ASSERT_TRUE(PM->Save());
    const QString file = PM->FileName();

    // Gone from where it was added: the reopened project shows it from its own file.
    Events.Worker = nullptr;
    Worker.reset();
    QFile::remove(picture);
    Reopen(file);
    Show(PageByID(firstID));
    auto *again = qobject_cast<TZorvImage *>(Worker->RootGroup()->GetComByID(id, false));
    ASSERT_NE(again, nullptr);
    const QImage shown(again->GetComponentPropValue(QStringLiteral("URL")).toString());
    ASSERT_EQ(shown.size(), QSize(24, 16)) << again->GetComponentPropValue(QStringLiteral("URL")).toString().toStdString();
    EXPECT_EQ(shown.pixelColor(3, 3), QColor(200, 40, 90));
}

TEST_F(ProjectRoundTrip, AMasterEditedInPlaceKeepsItsEditWhenThePageIsLeftOrTheProjectClosed)
{
    struct TNoMasterPrompt
    {
        bool Old = GetAppOption()->IsPromptUpdateMaster;
        TNoMasterPrompt() { GetAppOption()->IsPromptUpdateMaster = false; }
        ~TNoMasterPrompt() { GetAppOption()->IsPromptUpdateMaster = Old; }
    } noPrompt;
    enum TWay { Left, Switched, Closed };
    float expected = -1, original = -1;
    for (const TWay way : {Left, Switched, Closed}) {
        SCOPED_TRACE(way == Left ? "left" : way == Switched ? "another page shown" : "closed with save");
        CreateProject(MtWeb);
        TZorvPage *first = PM->Document()->GetFirstPage();
        TZorvPage *second = AddPage(QStringLiteral("Second"));
        const QString firstID = first->ID(), secondID = second->ID();
        Show(first);
        TZorvRootGroup *root = Worker->RootGroup();
        root->SelNone(false);
        root->AddComToSelItems(root->CreateNewCom(QStringLiteral("Button"), QPointF(20, 20), true, QString()));
        root->AddComToSelItems(root->CreateNewCom(QStringLiteral("Label"), QPointF(140, 20), true, QString()));
        TZorvMaster *master = MasterSelection(*Worker, true);
        ASSERT_NE(master, nullptr);
        const QString instanceID = master->ID();
        Shell.Answer = Dir.filePath(QStringLiteral("Master%1").arg(int(way)));
        ASSERT_TRUE(PM->Save());
        const QString file = PM->FileName();
        Show(second);
        Show(PageByID(firstID));

        // The instance entered and a part of it moved; then left, or the page left, or the project closed with "save".
        auto *instance = qobject_cast<TZorvMaster *>(Worker->RootGroup()->GetComByID(instanceID, false));
        ASSERT_NE(instance, nullptr);
        original = instance->Items().value(1)->Y();
        Worker->EditGroup(instance, true);
        ASSERT_EQ(Worker->ActiveGroup(), instance);
        kindsweep::AssignAsInspector(Worker.get(), instance->Items().value(1), QStringLiteral("Y"), 95.0);
        if (way == Closed) {
            Boxes.Answers << arYes;
            EXPECT_EQ(PM->CloseProject(), TProjectCloseStatus(pcsCloseOK) | pcsCloseSave);
        } else {
            if (way == Left)
                Worker->EndEditGroup(instance, true);
            Show(PageByID(secondID));
            EXPECT_TRUE(PM->Document()->IsModified());
            ASSERT_TRUE(PM->Save());
        }
        Reopen(file);
        Show(PageByID(firstID));
        auto *again = qobject_cast<TZorvMaster *>(Worker->RootGroup()->GetComByID(instanceID, false));
        ASSERT_NE(again, nullptr);
        ASSERT_EQ(again->ItemCount(), 2);
        if (way == Left)
            expected = again->Items()[1]->Y();
        EXPECT_NE(again->Items()[1]->Y(), original);
        EXPECT_EQ(again->Items()[1]->Y(), expected);
        Events.Worker = nullptr;
        Worker.reset();
        PM->CloseProject();
    }
}

} // namespace
