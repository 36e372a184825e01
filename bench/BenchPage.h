#pragma once

// A web project of one page with a page worker on it, as the canvas
// benchmarks load their pages: the components registered, nothing loaded yet.

#include <components/ZvComponentsRegistration.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPages.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvXmlArena.h>

#include <QByteArray>
#include <QSize>

#include <memory>

namespace zvbench {

struct TBenchPage
{
    explicit TBenchPage(QSize ASize = QSize(2000, 2000))
    {
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        ZvRegisterComponents();
        CurrentProjectType = ptPersonalProject;
        Doc = std::make_unique<TZorvDocument>();
        Doc->ProjectParam().Params.ZorvPlatform = MtWeb;
        Doc->ProjectParam().Params.FDefaultPageSize = ASize;
        Page = Doc->AddPage(Doc->MainModule(), QStringLiteral("P"));
        Page->PageDocument()->SetPageSize(ASize);
        Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
        Worker->SetDocument(Doc.get());
    }

    /** Makes AControls (a "controls" element) the page's components. */
    void PutControls(QByteArray AControls)
    {
        pugi::xml_document doc;
        XmlLoadInPlace(doc, AControls);
        XmlCopyNode(Page->PageDocument()->ControlsData(), doc.document_element());
    }

    /** Puts AXml's components into the page as the program writes them (loaded and
     *  saved once), and gives back that text in AXml. */
    void PutAsTheProgramWrites(QByteArray &AXml)
    {
        PutControls(AXml);
        Worker->LoadPage(Page, false, false);
        Worker->SavePageComsData(true);
        pugi::xml_document text;
        text.append_copy(Page->PageDocument()->ControlsData());
        AXml = XmlSaveToBytes(text, false, false);
    }

    std::unique_ptr<TZorvDocument> Doc;
    TZorvPage *Page = nullptr;
    std::unique_ptr<TZorvPageWorker> Worker;
};

} // namespace zvbench
