#pragma once

// A web project of one page with a page worker on it, as the canvas
// benchmarks load their pages: the components registered, nothing loaded yet.

#include <components/UZorvComFactory.h>
#include <components/UZorvGroup.h>
#include <components/ZvComponentsRegistration.h>
#include <document/UDocumentParams.h>
#include <document/UZorvComModels.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvXmlArena.h>
#include <kinds/ZvKindsRegistration.h>

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QSize>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <memory>
#include <span>

namespace zvbench {

/** ACount control elements of the type IDs in turn, 38 x 18 each, 50 to a row. */
inline QByteArray KindsPageXml(int ACount, std::span<const char *const> AKinds)
{
    QByteArray out = "<controls>";
    for (int i = 0; i < ACount; ++i) {
        const QByteArray n = QByteArray::number(i);
        out += "<control controlID=\"K" + n + "\" controlTypeID=\"" + AKinds[size_t(i) % AKinds.size()] +
               "\" zOrder=\"" + n + "\" x=\"" + QByteArray::number((i % 50) * 40) + "\" y=\"" +
               QByteArray::number((i / 50) * 20) + "\" w=\"38\" h=\"18\"/>";
    }
    return out + "</controls>";
}

/** ACount control elements of the type ID, AW x AH each, AColumns to a row, AStep apart. */
inline QByteArray ControlsXml(int ACount, const char *AType, int AColumns, int AStep, int AW, int AH)
{
    QByteArray out = "<controls>";
    for (int k = 0; k < ACount; ++k)
        out += "<control controlID=\"c" + QByteArray::number(k) + "\" controlTypeID=\"" + AType + "\" zOrder=\"" +
               QByteArray::number(k) + "\" x=\"" + QByteArray::number(k % AColumns * AStep) + "\" y=\"" +
               QByteArray::number(k / AColumns * AStep) + "\" w=\"" + QByteArray::number(AW) + "\" h=\"" +
               QByteArray::number(AH) + "\"/>";
    return out + "</controls>";
}

/** Makes AControls (a "controls" element) the page's components. */
inline void FillPage(TZorvPage *APage, QByteArray AControls)
{
    pugi::xml_document doc;
    XmlLoadInPlace(doc, AControls);
    XmlCopyNode(APage->PageDocument()->ControlsData(), doc.document_element());
}

/** A project of two pages, A and B, of the platform and page size, with a page
 *  worker in a window as the editor holds it (the window not shown yet). */
struct TTwoPageWindow
{
    TTwoPageWindow(TZorvPlatform APlatform, QSize APageSize)
    {
        TZorvProjectParams params(APlatform, QSizeF(APageSize));
        params.SetDefaultPageSize(APageSize);
        PM.CreateNew(nullptr, nullptr, params);
        Doc = PM.Document();
        A = Doc->GetFirstPage();
        B = Doc->AddPage(Doc->GetMainModule(), QStringLiteral("B"));
        Form.resize(1400, 1000);
        auto *lay = new QVBoxLayout(&Form);
        lay->setContentsMargins(0, 0, 0, 0);
        Container = new TZorvPageWorkContainer(&Form);
        lay->addWidget(Container);
        Worker = new TZorvPageWorker(params, Container);
        Worker->SetDocument(Doc);
        Container->SetWorker(Worker);
    }
    TProjectManager PM;
    TZorvDocument *Doc = nullptr;
    TZorvPage *A = nullptr, *B = nullptr;
    QWidget Form;
    TZorvPageWorkContainer *Container = nullptr;
    TZorvPageWorker *Worker = nullptr;
};

/** The plain component that keeps everything, registered under each of the type IDs. */
inline void RegisterGenericStandIns(std::span<const char *const> AKinds)
{
    for (const char *k : AKinds)
        GlobalFactory().RegisterCreator(QString::fromLatin1(k),
                                        [](TZorvGroupBase *AGroup, int AZOrder, TZorvComData *AComData,
                                           const QString &ATypeID, TZorvComContext AContext) -> TZorvComponent * {
                                            return new TZorvGenericCom(AGroup, AZOrder, AComData, ATypeID, AContext);
                                        });
}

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
    void PutControls(QByteArray AControls) { FillPage(Page, std::move(AControls)); }

    /** Puts AXml's components into the page as the program writes them (built on
     *  an empty page and saved), and gives back that text in AXml. Built as placed
     *  components, not read from the page: a page read and saved without an edit
     *  would give back AXml's own sparse elements, as stored. */
    void PutAsTheProgramWrites(QByteArray &AXml)
    {
        PutControls("<controls/>");
        Worker->LoadPage(Page, false, false);
        {
            pugi::xml_document given;
            QByteArray text = AXml;
            XmlLoadInPlace(given, text);
            Worker->RootGroup()->CreateComItemsByXMLNode(given.document_element(), nullptr, QPointF(), zmForceEqual);
        }
        Worker->SavePageComsData(true);
        pugi::xml_document text;
        text.append_copy(Page->PageDocument()->ControlsData());
        AXml = XmlSaveToBytes(text, false, false);
    }

    std::unique_ptr<TZorvDocument> Doc;
    TZorvPage *Page = nullptr;
    std::unique_ptr<TZorvPageWorker> Worker;
};

/** A page of 5,000 of the kinds in turn, as the program writes them, the wireframe catalogue loaded. */
struct TKindsBenchPage : TBenchPage
{
    /** With AAsNew the editor makes each component as a new one (containers with their panels and
     *  children), and the page is saved from that. */
    explicit TKindsBenchPage(std::span<const char *const> AKinds, bool AAsNew = false) : Kinds(AKinds)
    {
        ComModelManager().Init(McWireframe);
        ComModelManager().Load();
        ZvRegisterKinds();
        if (AAsNew) {
            Worker->LoadPage(Page, false, false);
            for (int i = 0; i < 5000; ++i)
                Worker->RootGroup()->CreateNewCom(QString::fromLatin1(AKinds[size_t(i) % AKinds.size()]),
                                                  QPointF((i % 50) * 40, (i / 50) * 20), false, QString());
            Worker->SavePageComsData(true);
            return;
        }
        QByteArray xml = KindsPageXml(5000, AKinds);
        PutAsTheProgramWrites(xml);
    }

    /** The page loaded again and again; with AGeneric the plain stand-ins make its components. */
    void LoadRepeatedly(benchmark::State &state, bool AGeneric)
    {
        if (AGeneric)
            RegisterGenericStandIns(Kinds);
        for (auto _ : state) {
            if (!Worker->LoadPage(Page, false, false))
                state.SkipWithError("load failed");
            benchmark::DoNotOptimize(Worker->RootGroup()->ItemCount());
        }
        ZvRegisterKinds();
    }

    /** The page loaded again and again, each iteration reporting one component's share of the load
     *  (every component built counted, children and parts too); with AGeneric the plain stand-ins
     *  make the page's components. Run it with a fixed count of iterations. */
    void LoadPerComponentBuilt(benchmark::State &state, bool AGeneric)
    {
        if (AGeneric)
            RegisterGenericStandIns(Kinds);
        qsizetype built = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            if (!Worker->LoadPage(Page, false, false))
                state.SkipWithError("load failed");
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            QList<TZorvComponent *> all;
            Worker->RootGroup()->GetAllChildComs(all);
            built = all.size();
            state.SetIterationTime(took.count() / double(std::max<qsizetype>(1, built)));
        }
        state.counters["built"] = double(built);
        ZvRegisterKinds();
    }

    std::span<const char *const> Kinds;
};

} // namespace zvbench
