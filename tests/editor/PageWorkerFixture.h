#pragma once

// A page worker on a one-page web project (800 x 600), shared by the page
// worker's test suites.

#include <editor/UZorvPageWorker.h>

#include <components/UZorvGroup.h>
#include <components/ZvComponentsRegistration.h>
#include <kinds/ZvKindsRegistration.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPages.h>
#include <foundation/UXmlNodeHelper.h>

#include "PageXmlHelpers.h"

#include <gtest/gtest.h>

#include <memory>

class PageWorkerFixture : public ::testing::Test
{
protected:
    /** AViewSize: the worker's widget size. */
    explicit PageWorkerFixture(QSize AViewSize) : FViewSize(AViewSize) {}

    void SetUp() override
    {
        FOldProjectType = CurrentProjectType;
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        ZvRegisterComponents();
        ZvRegisterKinds();
        CurrentProjectType = ptPersonalProject;
        Doc = std::make_unique<TZorvDocument>();
        Doc->ProjectParam().Params.ZorvPlatform = MtWeb;
        Doc->ProjectParam().Params.FDefaultPageSize = QSize(800, 600);
        Page = Doc->AddPage(Doc->MainModule(), QStringLiteral("P"));
        Page->PageDocument()->SetPageSize(QSize(800, 600));
        Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
        Worker->resize(FViewSize);
        Worker->SetDocument(Doc.get());
    }
    void TearDown() override
    {
        Worker.reset();
        Doc.reset();
        ReleaseFactoryInstance();
        CurrentProjectType = FOldProjectType;
    }

    /** Puts AControls (control elements) into the page and loads it. */
    void LoadWith(const QString &AControls)
    {
        SetControls(AControls);
        ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    }
    void SetControls(const QString &AControls)
    {
        pugi::xml_node controls = Page->PageDocument()->ControlsData();
        XmlClearNode(controls);
        pugi::xml_document frag;
        const QByteArray b = AControls.toUtf8();
        frag.load_buffer(b.constData(), size_t(b.size()));
        for (pugi::xml_node c = frag.first_child(); c; c = c.next_sibling())
            controls.append_copy(c);
    }

    /** The component of that ID anywhere on the page. */
    TZorvComponent *Com(const QString &AID) const { return Worker->RootGroup()->GetComByID(AID, true); }
    /** Exactly those components selected on the page. */
    void Select(const QStringList &AIDs)
    {
        TZorvGroup *root = Worker->RootGroup();
        root->SelNone(false);
        for (const QString &id : AIDs)
            root->AddComToSelItems(Com(id));
    }

    /**
     * The page as saved, for comparing two states of it. The components inside a
     * master instance get new IDs on every load (each instance of a master has its
     * own), so those IDs are numbered instead. A component's default link and entry
     * areas follow its size when it is painted (a hidden one is not), so they tell
     * when the page was last painted rather than what it holds: they are left out,
     * unless AWithAreaCoords (for a page painted before each save).
     */
    QString SavedForComparison(bool AWithAreaCoords = false)
    {
        Worker->SavePageComsData(false);
        pugi::xml_document copy;
        pugi::xml_node controls = copy.append_copy(Page->PageDocument()->ControlsData());
        int n = 0;
        for (const pugi::xpath_node &m : controls.select_nodes(".//control[@controlTypeID='Master']"))
            for (const pugi::xpath_node &c : m.node().select_nodes(".//control"))
                c.node().attribute("controlID").set_value(QStringLiteral("inside-%1").arg(++n).toUtf8().constData());
        if (!AWithAreaCoords)
            for (const pugi::xpath_node &a : controls.select_nodes(".//area[@coords]"))
                a.node().remove_attribute("coords");
        return pagexml::NodeXml(controls);
    }

    std::unique_ptr<TZorvDocument> Doc;
    TZorvPage *Page = nullptr;
    std::unique_ptr<TZorvPageWorker> Worker;

private:
    QSize FViewSize;
    TZorvProjectType FOldProjectType = ptPersonalProject;
};
