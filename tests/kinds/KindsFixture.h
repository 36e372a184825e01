#pragma once

// A page worker on a one-page project of a chosen platform with the kinds
// registered, the catalogue loaded in a chosen skin and the kinds' default
// texts pinned; everything is put back afterwards.

#include <components/UZorvComFactory.h>
#include <components/UZorvGroup.h>
#include <components/ZvComponentsRegistration.h>
#include <document/UDocumentParams.h>
#include <document/UZorvComModels.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPages.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UXmlNodeHelper.h>
#include <kinds/ZvKindsRegistration.h>

#include "ScopedMessageTexts.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include <memory>

class KindsFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TZorvComModelManager::SetTextServices(
            {[](const QString &name) -> std::optional<QString> { return QStringLiteral("Title of ") + name; },
             [] { return false; }, [](const QString &) { return QString(); },
             [](const QString &) { return QStringList(); }});
    }
    static void TearDownTestSuite()
    {
        ComModelManager().Clear();
        TZorvComModelManager::SetTextServices({});
    }

    void SetUp() override { Open(MtWeb, McWireframe); }
    void TearDown() override { Close(); }

    /** A fresh project of that platform, the catalogue in that skin, an empty page loaded. */
    void Open(TZorvPlatform APlatform, TZorvComponentSkinType ASkin, QSize APageSize = QSize(800, 600))
    {
        Close();
        FOldProjectType = CurrentProjectType;
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        ComModelManager().Init(ASkin);
        ASSERT_TRUE(ComModelManager().Load());
        ZvRegisterComponents();
        ZvRegisterKinds();
        CurrentProjectType = ptPersonalProject;
        Doc = std::make_unique<TZorvDocument>();
        Doc->ProjectParam().Params.ZorvPlatform = APlatform;
        Doc->ProjectParam().Params.FDefaultPageSize = APageSize;
        Page = Doc->AddPage(Doc->MainModule(), QStringLiteral("P"));
        Page->PageDocument()->SetPageSize(APageSize);
        Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
        Worker->resize(1000, 800);
        Worker->SetDocument(Doc.get());
        LoadWith(QString());
        FOpen = true;
    }
    void Close()
    {
        if (!FOpen)
            return;
        Worker.reset();
        Doc.reset();
        ReleaseFactoryInstance();
        CurrentProjectType = FOldProjectType;
        FOpen = false;
    }

    /** Puts AControls (control elements) into the page and loads it. */
    void LoadWith(const QString &AControls)
    {
        pugi::xml_node controls = Page->PageDocument()->ControlsData();
        XmlClearNode(controls);
        pugi::xml_document frag;
        const QByteArray b = AControls.toUtf8();
        frag.load_buffer(b.constData(), size_t(b.size()));
        for (pugi::xml_node c = frag.first_child(); c; c = c.next_sibling())
            controls.append_copy(c);
        ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    }
    /** The page's controls as saved. */
    QString Saved()
    {
        EXPECT_TRUE(Worker->SavePageComsData(true));
        pugi::xml_node controls = Page->PageDocument()->ControlsData();
        std::string out;
        for (pugi::xml_node c = controls.first_child(); c; c = c.next_sibling()) {
            struct W : pugi::xml_writer
            {
                std::string *s;
                void write(const void *d, size_t n) override { s->append(static_cast<const char *>(d), n); }
            } w;
            w.s = &out;
            c.print(w, "", pugi::format_raw);
        }
        return QString::fromStdString(out);
    }
    /** The text for comparing saved pages: "lineSpacing" is what the installed font's metrics
     *  give the text (written, never read), so its number is left out. */
    static std::string Comparable(QString AText)
    {
        static const QRegularExpression spacing(QStringLiteral("lineSpacing=\"[0-9]+\""));
        return AText.replace(spacing, QStringLiteral("lineSpacing=\"*\"")).toStdString();
    }
    /** A new component of the kind on the page, as the editor puts one there. */
    TZorvComponent *New(const QString &AType, QPointF APos = QPointF(20, 20))
    {
        TZorvComponent *c = Worker->RootGroup()->CreateNewCom(AType, APos, false, QString());
        EXPECT_TRUE(c) << AType.toStdString();
        return c;
    }
    /** The component of that ID on the page. */
    TZorvComponent *Com(const QString &AID) const { return Worker->RootGroup()->GetComByID(AID, true); }

    /** The page's scene drawn at that zoom, from ASource (scene coordinates). */
    QImage Render(const QRectF &ASource, double AZoom = 1)
    {
        QGraphicsScene *scene = Worker->RootGroup()->scene();
        QImage img(int(ASource.width() * AZoom), int(ASource.height() * AZoom), QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        scene->render(&p, QRectF(0, 0, img.width(), img.height()), ASource);
        p.end();
        return img;
    }

    std::unique_ptr<TZorvDocument> Doc;
    TZorvPage *Page = nullptr;
    std::unique_ptr<TZorvPageWorker> Worker;
    TScopedMessageTexts Texts{{msgComDefaultTextButton, QStringLiteral("OK")},
                              {msgComDefaultTextTitle, QStringLiteral("Title")},
                              {msgComDefaultTextTextInput, QStringLiteral("Input box")},
                              {msgComDefaultTextTextFiled, QStringLiteral("Input box")},
                              {msgComDefaultTextLabelTextInput, QStringLiteral("Name,John")},
                              {msgComDefaultTextTextArea, QStringLiteral("This is a multi-line text,\r\nYou could input multiple lines of words")}};

private:
    TZorvProjectType FOldProjectType = ptPersonalProject;
    bool FOpen = false;
};
