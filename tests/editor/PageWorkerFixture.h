#pragma once

// A one-page web project (800 x 600), and a page worker on it, shared by the
// page worker's test suites.

#include <editor/UZorvPageWorker.h>

#include <components/UZorvGroup.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>
#include <foundation/UXmlNodeHelper.h>

#include "EditorProjectFixture.h"
#include "PageXmlHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

/** A one-page web project (800 x 600) in memory, its page not shown anywhere. */
class WebPageFixture : public EditorProjectFixture
{
protected:
    explicit WebPageFixture(QString APageTitle = QStringLiteral("P")) : FPageTitle(std::move(APageTitle)) {}

    void SetUp() override
    {
        EditorProjectFixture::SetUp();
        Doc = std::make_unique<TZorvDocument>();
        Doc->ProjectParam().Params.ZorvPlatform = MtWeb;
        Doc->ProjectParam().Params.FDefaultPageSize = QSize(800, 600);
        Page = Doc->AddPage(Doc->MainModule(), FPageTitle);
        Page->PageDocument()->SetPageSize(QSize(800, 600));
    }
    void TearDown() override
    {
        Doc.reset();
        EditorProjectFixture::TearDown();
    }

    /** AControls (control elements) become the page's only components. */
    void SetControls(const QString &AControls)
    {
        pugi::xml_node controls = Page->PageDocument()->ControlsData();
        XmlClearNode(controls);
        pagexml::AppendControls(controls, AControls);
    }
    /** AControlsElement (a whole "controls" element, as a page save wrote it) becomes the page's. */
    void SetControlsElement(const QString &AControlsElement)
    {
        pugi::xml_document doc;
        const QByteArray b = AControlsElement.toUtf8();
        ASSERT_TRUE(doc.load_buffer(b.constData(), size_t(b.size())));
        pugi::xml_node controls = Page->PageDocument()->ControlsData();
        XmlClearNode(controls);
        for (pugi::xml_attribute a = doc.first_child().first_attribute(); a; a = a.next_attribute())
            controls.append_attribute(a.name()).set_value(a.value());
        for (pugi::xml_node c = doc.first_child().first_child(); c; c = c.next_sibling())
            controls.append_copy(c);
    }

    std::unique_ptr<TZorvDocument> Doc;
    TZorvPage *Page = nullptr;

private:
    QString FPageTitle;
};

/** A page worker (not shown) on the web project's page. */
class PageWorkerFixture : public WebPageFixture
{
protected:
    /** AViewSize: the worker's widget size. */
    explicit PageWorkerFixture(QSize AViewSize) : FViewSize(AViewSize) {}

    void SetUp() override
    {
        WebPageFixture::SetUp();
        Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
        Worker->resize(FViewSize);
        Worker->SetDocument(Doc.get());
    }
    void TearDown() override
    {
        Worker.reset();
        WebPageFixture::TearDown();
    }

    /** Puts AControls (control elements) into the page and loads it. */
    void LoadWith(const QString &AControls)
    {
        SetControls(AControls);
        ASSERT_TRUE(Worker->LoadPage(Page, false, false));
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

    std::unique_ptr<TZorvPageWorker> Worker;

private:
    QSize FViewSize;
};
