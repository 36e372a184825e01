// Every output against what the window's preview first draws: every page of the demo and of one
// project per platform (a tab bar made into a master and placed on another page, a component
// hidden by design, a linked component under one painted over it, a command setting a text and
// its colour, a tall page), shown in chromium from the HTML package (and clicked there as in the
// preview), written by the image export and printed to a PDF file, and the device frame of the
// picture export for the demo and for new phone projects.
#include "HtmlPreviewMatch.h"
#include "SystemInput.h"

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <components/UZorvMaster.h>
#include <components/UZorvTextComponent.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPagesDesktop.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvLinksData.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <editor/UZorvPageWorker.h>
#include <export/pictures/FormExportSettingDlg.h>
#include <export/print/FormPrinter.h>
#include <export/print/UZorvPrinter.h>
#include <export/snapshots/UZorvPageworkerExportBitmapUtil.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvaneOptions.h>
#include <kinds/ZvKindsRegistration.h>
#include <controls/VaskControls.h>
#include <panels/UZorvTreeView.h>
#include <preview/UZorvPreviewController.h>
#include <preview/UZorvPreviewSession.h>
#include <preview/FramePreviewPanels.h>
#include <shell/FrameStartup.h>
#include <shell/UMainPopupMenus.h>
#include <shell/UShellPreview.h>

#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMetaProperty>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <cmath>

using namespace zvtest;

namespace {

constexpr quint32 PageColour = 0xFFE8F0F8;
constexpr quint32 LinkedColour = 0xFF2F6FEB;
constexpr quint32 MenuColour = 0xFFF08020;
constexpr quint32 HiddenColour = 0xFFD02020;
constexpr quint32 SetterColour = 0xFF40A060;
constexpr quint32 FootColour = 0xFF6040A0;

/** A setting object's values, put back when the test ends (the dialogs remember choices in them). */
class TKeptSettings
{
public:
    explicit TKeptSettings(QObject *AObject) : FObject(AObject)
    {
        const QMetaObject *m = AObject->metaObject();
        for (int i = m->propertyOffset(); i < m->propertyCount(); ++i)
            FValues.append({m->property(i).name(), m->property(i).read(AObject)});
    }
    ~TKeptSettings()
    {
        for (const auto &[name, value] : FValues)
            FObject->setProperty(name.constData(), value);
    }

private:
    QObject *FObject;
    QList<QPair<QByteArray, QVariant>> FValues;
};

/** Pixels whose channels differ by more than ATolerance, each as it shows over white; -1 when the
 *  sizes differ by more than a pixel (a fractional size's rounding). */
qint64 DifferingPixels(const QImage &AA, const QImage &AB, int ATolerance, QPoint *AFirst = nullptr)
{
    const QImage a = AA.convertToFormat(QImage::Format_ARGB32), b = AB.convertToFormat(QImage::Format_ARGB32);
    if (std::abs(a.width() - b.width()) > 1 || std::abs(a.height() - b.height()) > 1)
        return -1;
    const auto over = [](QRgb p, int c) {
        const int v = c == 0 ? qRed(p) : c == 1 ? qGreen(p) : qBlue(p);
        return (v * qAlpha(p) + 255 * (255 - qAlpha(p))) / 255;
    };
    qint64 count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int c = 0; c < 3; ++c)
                if (std::abs(over(p, c) - over(q, c)) > ATolerance) {
                    if (AFirst && count == 0)
                        *AFirst = QPoint(x, y);
                    ++count;
                    break;
                }
        }
    return count;
}

/** DifferingPixels on both pictures made AFactor times smaller (area averages): what an edge's
 *  rounding moves by a pixel does not count, a component or a mark of its own does. */
qint64 CoarselyDiffering(const QImage &AA, const QImage &AB, int AFactor, int ATolerance, QPoint *AFirst = nullptr)
{
    const QSize size(std::max(1, AB.width() / AFactor), std::max(1, AB.height() / AFactor));
    const auto coarse = [&size](const QImage &A) {
        QImage white(A.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        QPainter(&white).drawImage(0, 0, A);
        return white.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    return DifferingPixels(coarse(AA), coarse(AB), ATolerance, AFirst);
}

/** Whether the picture's pixel is (nearly) the colour, as it shows over white. */
bool Near(QRgb APixel, quint32 AColour, int ATolerance = 24)
{
    const QColor p = QColor::fromRgba(APixel), c = QColor::fromRgba(AColour);
    const auto over = [&](int v) { return (v * p.alpha() + 255 * (255 - p.alpha())) / 255; };
    return std::abs(over(p.red()) - c.red()) <= ATolerance && std::abs(over(p.green()) - c.green()) <= ATolerance
           && std::abs(over(p.blue()) - c.blue()) <= ATolerance;
}

std::string ColourText(QRgb APixel) { return QColor::fromRgba(APixel).name(QColor::HexArgb).toStdString(); }

/** One project per platform: its page size and the catalogue's tab bar for it. */
struct TPlatformCase
{
    const char *Name;
    TZorvPlatform Platform;
    QSize Page;
    TZorvMobileType Device;
    const char *TabBar;
};

void PrintTo(const TPlatformCase &ACase, std::ostream *AOut) { *AOut << ACase.Name; }

class OutputsMatchPreviewTest : public HtmlPreviewMatchFixture
{
protected:
    void SetUp() override
    {
        HtmlPreviewMatchFixture::SetUp();
        ZvRegisterKinds(); // the program's kinds, as at its start
        FKept.push_back(std::make_unique<TKeptSettings>(GetAppOption()->ExportData()));
        FKept.push_back(std::make_unique<TKeptSettings>(GetAppOption()->Print()));
    }
    void TearDown() override
    {
        if (Window && Window->ProjectManager())
            Window->CloseProject(false);
        Window.reset();
        FKept.clear();
        HtmlPreviewMatchFixture::TearDown();
    }

    TZorvPageWorker *Worker() const { return Window->PageWorker(); }
    TZorvComponent *Com(const QString &AID) const { return Worker()->RootGroup()->GetComByID(AID, true); }
    TZorvPage *PageTitled(const QString &ATitle) const
    {
        for (TZorvPage *p : Doc()->GetAllPages())
            if (p->Title() == ATitle)
                return p;
        return nullptr;
    }

    /** The page chosen in the project tree, as a click on its row. */
    void OpenFromTree(const QString &ATitle)
    {
        auto *tree = Window->ProjectTreeHost()->findChild<TZorvTreeView *>();
        ASSERT_NE(tree, nullptr);
        QTreeWidgetItem *row = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (auto *item = static_cast<TZorvTreeViewItem *>(*it); item->DataSource() && item->DataSource()->Title() == ATitle)
                row = item;
        ASSERT_NE(row, nullptr) << ATitle.toStdString();
        tree->scrollToItem(row);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(ShownPage(), ATitle);
    }

    /** A project of the platform: "Tabs" (the tab bar, a linked component under a menu, a
     *  component hidden by design, a label whose text and colour a click sets; on the web a
     *  component ending at 955 on a page 1500 high), "Second", and "Tall" (twice the page's
     *  height, a component at its foot). The tab bar leads to Second and Tall. */
    QString MakePlatformProject(const TPlatformCase &C)
    {
        return MakeProject(
            QString::fromLatin1(C.Name) + QStringLiteral(".zv"),
            {QStringLiteral("Tabs"), QStringLiteral("Second"), QStringLiteral("Tall")},
            [&](TZorvDocument *D) {
                D->ProjectParam().Params.FMobileType = C.Device;
                D->ProjectParam().Params.SetDefaultPageSize(C.Page);
                TZorvProjectParams params = D->ProjectParam().Params;
                params.SetDefaultPageSize(C.Page);
                TZorvPageWorker w(params);
                w.SetDocument(D);
                TZorvPage *tabs = nullptr, *second = nullptr, *tall = nullptr;
                for (TZorvPage *p : D->GetAllPages())
                    (p->Title() == QLatin1String("Tabs") ? tabs : p->Title() == QLatin1String("Second") ? second : tall) = p;
                ASSERT_TRUE(tabs && second && tall);
                const auto add = [&](const QString &AType, const QString &AID, QRectF R, quint32 AColour) {
                    TZorvComponent *c = w.RootGroup()->CreateNewCom(AType, R.topLeft(), false, AID);
                    EXPECT_NE(c, nullptr) << AType.toStdString();
                    if (!c)
                        return c;
                    c->_ResetID_(AID);
                    c->SetPoisition(float(R.x()), float(R.y()));
                    c->SetSize(R.size());
                    if (AColour)
                        c->SetColor(AColour);
                    return c;
                };
                for (TZorvPage *p : {tabs, second, tall}) {
                    p->PageDocument()->SetDefaultPageSize(C.Page);
                    p->PageDocument()->SetPageSize(p == tall ? QSize(C.Page.width(), C.Page.height() * 2) : C.Page);
                    p->PageDocument()->SetBackgroundColor(PageColour);
                }
                ASSERT_TRUE(w.LoadPage(tabs, false, false));
                TZorvComponent *bar = add(QLatin1String(C.TabBar), QStringLiteral("TABS"), QRectF(0, 0, C.Page.width(), 48), 0);
                ASSERT_NE(bar, nullptr);
                auto *tabsText = qobject_cast<TZorvTextComponent *>(bar);
                ASSERT_NE(tabsText, nullptr);
                tabsText->SetText(QStringLiteral("Second,Tall"));
                // Its first tab leads to Second, its second to Tall (the areas follow the tabs as it paints).
                ASSERT_GE(bar->Links().Count(), 1);
                bar->Links().Items(0)->SetTargetPageID(second->ID());
                ASSERT_NE(bar->____AddLink(tall->ID(), nullptr), nullptr);
                TZorvComponent *linked = add(QStringLiteral("Shape"), QStringLiteral("LINKED"), QRectF(20, 100, 200, 60), LinkedColour);
                ASSERT_NE(linked, nullptr);
                linked->Links().Items(0)->SetTargetPageID(tall->ID());
                add(QStringLiteral("Shape"), QStringLiteral("MENU"), QRectF(60, 130, 200, 90), MenuColour);
                TZorvComponent *hidden = add(QStringLiteral("Shape"), QStringLiteral("HIDDEN"), QRectF(280, 100, 80, 80), HiddenColour);
                ASSERT_NE(hidden, nullptr);
                hidden->SetIsShow(false);
                auto *label = qobject_cast<TZorvTextComponent *>(add(QStringLiteral("Label"), QStringLiteral("LABEL"), QRectF(20, 260, 240, 30), 0));
                ASSERT_NE(label, nullptr);
                label->SetIsAutoSize(false);
                label->SetSize(QSizeF(240, 30));
                label->SetText(QStringLiteral("Before"));
                label->SetTextSize(18);
                TZorvComponent *setter = add(QStringLiteral("Shape"), QStringLiteral("SETTER"), QRectF(20, 310, 120, 40), SetterColour);
                ASSERT_NE(setter, nullptr);
                // One click sets the label's text and its colour.
                TInteractiveEntry *entry = setter->InteractiveEntries().Count() ? setter->InteractiveEntries().Items(0)
                                                                                : setter->AddWholeAreaEntry();
                TInteractiveRecord rec = entry->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("LABEL"), true);
                for (const auto &[name, value] :
                     {std::pair<QString, QVariant>{QStringLiteral("Set Text"), QStringLiteral("After, in red")},
                      std::pair<QString, QVariant>{QStringLiteral("Set Text Color"), QVariant::fromValue<quint32>(HiddenColour)}}) {
                    TInteractiveCommandList list;
                    list.doCreateCommandInit(name);
                    list.AssignParam(name, QStringLiteral("ToValue"), value);
                    // At once, as the kinds' own templates of these commands start.
                    list.AssignParam(name, QStringLiteral("AniInterpolation"), 0);
                    std::shared_ptr<TInteractiveCommand> cmd = list.TakeCmd(name);
                    ASSERT_NE(cmd, nullptr) << name.toStdString();
                    cmd->IsChecked = true;
                    rec.Target->CommandItems.Add(cmd);
                }
                if (C.Platform == MtWeb)
                    add(QStringLiteral("Shape"), QStringLiteral("FOOT"), QRectF(20, 900, 300, 55), FootColour);
                // Drawn once, as the editor shows a page: components fit their link and interaction
                // areas to their size as they paint.
                {
                    const QRectF r = w.Scene()->sceneRect();
                    QImage img(r.size().toSize(), QImage::Format_ARGB32_Premultiplied);
                    QPainter painter(&img);
                    w.Scene()->render(&painter, QRectF(), r);
                }
                ASSERT_TRUE(w.SavePageComsData(true));
                ASSERT_TRUE(w.LoadPage(tall, false, false));
                add(QStringLiteral("Shape"), QStringLiteral("TOP"), QRectF(20, 60, 120, 60), LinkedColour);
                add(QStringLiteral("Shape"), QStringLiteral("BOTTOM"), QRectF(20, C.Page.height() * 2 - 80, 120, 60), FootColour);
                ASSERT_TRUE(w.SavePageComsData(true));
            },
            C.Platform);
    }

    /** Where the component shows on the canvas, in the viewport: a point of it no panel lies over. */
    QPoint CanvasPoint(TZorvComponent *ACom) const
    {
        QWidget *vp = Worker()->viewport();
        const QRectF r = ACom->boundingRect();
        for (const double fy : {0.5, 0.25, 0.75})
            for (const double fx : {0.5, 0.25, 0.75, 0.1, 0.9}) {
                const QPoint p = Worker()->mapFromScene(ACom->mapToScene(QPointF(r.left() + r.width() * fx, r.top() + r.height() * fy)));
                if (vp->rect().contains(p) && vp->window()->childAt(vp->mapTo(vp->window(), p)) == vp)
                    return p;
            }
        ADD_FAILURE() << "nothing of " << ACom->ID().toStdString() << " shows on the canvas";
        return {};
    }

    /** The tab bar made into a master on Tabs through the window's command, then placed on Second
     *  as a drop from the masters panel places it; back on Tabs, as a designer goes on there. */
    void MakeAndPlaceMaster()
    {
        OpenFromTree(QStringLiteral("Tabs"));
        if (HasFatalFailure())
            return;
        // The tab bar clicked on the canvas, then "Set as master" from its menu.
        TZorvGroup *root = Worker()->RootGroup();
        TZorvComponent *bar = Com(QStringLiteral("TABS"));
        ASSERT_NE(bar, nullptr);
        const QPoint at = CanvasPoint(bar);
        SystemClick(Worker()->viewport(), at);
        SystemClick(Worker()->viewport(), at, Qt::RightButton);
        QMenu *menu = Window->PopupMenus()->Pop_coms;
        ASSERT_TRUE(menu->isVisible()) << "the component menu opened";
        Boxes.Answers << arOk; // the name offered
        ASSERT_TRUE(ClickMenuPath(menu, {QStringLiteral("Act_Master")}));
        QCoreApplication::processEvents();
        TZorvMaster *master = nullptr;
        for (TZorvComponent *c : root->Items())
            if (auto *m = qobject_cast<TZorvMaster *>(c))
                master = m;
        ASSERT_NE(master, nullptr) << "asked: " << Boxes.InputStartTexts.join(u'|').toStdString();
        const QString masterID = master->MasterID();
        OpenFromTree(QStringLiteral("Second"));
        if (HasFatalFailure())
            return;
        TZorvMasterPage *m = Doc()->FindMasterByID(masterID);
        ASSERT_NE(m, nullptr);
        pugi::xml_document element;
        pugi::xml_node instance = element.append_copy(m->MasterDocument()->MasterCtrlData());
        instance.attribute("x").set_value(0);
        instance.attribute("y").set_value(0);
        const QString xml = QStringLiteral("<masteradd>") + XmlNodeStr(instance) + QStringLiteral("</masteradd>");
        ASSERT_NE(Worker()->RootGroup()->ImportCom(xml, nullptr, QPointF(0, 0)), nullptr);
        OpenFromTree(QStringLiteral("Tabs"));
    }

    /** The middle of the tab bar's first tab on the open page, in page units. */
    QPointF FirstTab() const
    {
        // Drawn once, as the canvas shows it: a tab bar places its tabs' links as it paints.
        const QRectF r = Worker()->Scene()->sceneRect();
        QImage img(r.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&img);
            Worker()->Scene()->render(&p, QRectF(), r);
        }
        for (TZorvComponent *c : Worker()->RootGroup()->Items())
            if (auto *m = qobject_cast<TZorvMaster *>(c); m && !m->Items().isEmpty()) {
                TZorvComponent *bar = m->Items().first();
                for (int i = 0; i < bar->Links().Count(); ++i)
                    if (bar->Links().Items(i)->IsValidLink())
                        // Its left part: the preview's tool bar lies over the page's top right.
                        return bar->mapToItem(Worker()->Content(), QPointF(bar->Links().Items(i)->Area().Coords.left() + 30,
                                                                           bar->Links().Items(i)->Area().Coords.center().y()));
            }
        ADD_FAILURE() << "no tab to click";
        return {};
    }

    /** The Export menu's entry clicked as a user clicks it. */
    void ChooseFromExportMenu(const QString &AAction)
    {
        auto *menu = Window->findChild<QMenu *>(QStringLiteral("Mu_Export"));
        QAction *act = Window->Action(AAction);
        ASSERT_TRUE(menu && act);
        menu->popup(Window->mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(act).center());
        QCoreApplication::processEvents();
    }

    /** Export ▸ Images: the whole project at AScale, pages alone, PNG. The
     *  picture of each page title; the dialog's preview of the open page in AShown. */
    QHash<QString, QImage> ExportImages(const QString &AFolder, int AScale, QImage *AShown)
    {
        TExportData &h = *GetAppOption()->ExportData();
        h.PicTargetDir.clear();
        h.PicZoomScale = AScale;
        h.IsPicAllProject = h.IsPicOverrideSavePicture = true;
        h.IsPicAfterOpenFolder = h.IsPicAddPageNumber = h.IsPicDisplayEquipment = h.IsPicTransparent = false;
        h.IsPicAddBorder = h.IsPicIncludeOutComs = h.IsPicIncludeCommentComs = h.IsPicEffectiveArea = false;
        h.PicPictureExtension = QStringLiteral(".png");
        EXPECT_TRUE(QDir().mkpath(AFolder));
        Folder.Answer = AFolder;
        bool seen = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *dlg = qobject_cast<TExportSettingDlg *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            poll.stop();
            seen = true;
            QTest::mouseClick(dlg->btn_OpenFile, Qt::LeftButton);
            if (AShown)
                *AShown = dlg->Img_Preview->pixmap().toImage();
            QTest::mouseClick(dlg->ButtonOK(), Qt::LeftButton);
        });
        poll.start();
        ChooseFromExportMenu(QStringLiteral("Act_ExportImages"));
        EXPECT_TRUE(seen);
        QHash<QString, QImage> out;
        for (QDirIterator it(AFolder, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString f = it.next();
            out.insert(QFileInfo(f).completeBaseName(), QImage(f));
        }
        return out;
    }

    /** Export ▸ Print all pages to "PDF file": every page, each on a sheet at its picture's quality, read back
     *  by pdftoppm at ADpi; the dialog's preview of the first sheet's page in AShown. */
    QList<QImage> PrintToPdf(const QString &APdf, int ADpi, QImage *AShown)
    {
        TPrintData &p = *GetAppOption()->Print();
        p.ZoomScale = 100;
        p.ImgScale = 2;
        p.Copies = 1;
        p.IsCenterLocation = true;
        p.MarginLeft = p.MarginTop = p.MarginRight = p.MarginBottom = 1;
        Folder.SaveAnswer = APdf;
        EXPECT_TRUE(QDir().mkpath(QFileInfo(APdf).absolutePath()));
        bool seen = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *f = qobject_cast<TPrintForm *>(QApplication::activeModalWidget());
            if (!f)
                return;
            poll.stop();
            seen = true;
            if (AShown && f->Preview()->Bitmap())
                *AShown = *f->Preview()->Bitmap();
            f->cmb_Printer->setFocus();
            QTest::keyClick(f->cmb_Printer, Qt::Key_End); // "PDF file" is the last printer
            QTest::mouseClick(f->Btn_OK, Qt::LeftButton);
        });
        poll.start();
        ChooseFromExportMenu(QStringLiteral("Act_PrintAllPages"));
        EXPECT_TRUE(seen);
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        EXPECT_FALSE(tool.isEmpty());
        const QString folder = QFileInfo(APdf).absolutePath() + QStringLiteral("/sheets");
        QDir().mkpath(folder);
        QProcess pdf;
        pdf.start(tool, {QStringLiteral("-r"), QString::number(ADpi), QStringLiteral("-png"), APdf,
                         QDir(folder).filePath(QStringLiteral("s"))});
        EXPECT_TRUE(pdf.waitForFinished(120000));
        QList<QImage> out;
        for (const QString &f : QDir(folder).entryList({QStringLiteral("s*.png")}, QDir::Files, QDir::Name))
            out << QImage(QDir(folder).filePath(f));
        return out;
    }

    /** Every output of the open project against the preview's first pictures of its pages (and,
     *  in the package, the clicks of Steps against the preview's). */
    void ExpectOutputsShowThePreview(const QString &AName, const QStringList &ATitles)
    {
        const QString root = Dir.filePath(AName);
        const QHash<QString, QString> pictures = PreviewPictures(ATitles, root + QStringLiteral("/preview"), 2);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(pictures.size(), ATitles.size());

        // The HTML package in chromium.
        const QString package = ExportHtml(root + QStringLiteral("/html"));
        ASSERT_FALSE(package.isEmpty());
        ExpectPackageShowsThePreview(package, 2, pictures);

        // The image export, at the preview pictures' scale.
        QImage dialogShown;
        const QHash<QString, QImage> images = ExportImages(root + QStringLiteral("/images"), 2, &dialogShown);
        for (const QString &title : ATitles) {
            const QImage preview(pictures.value(title));
            QImage written = images.value(title);
            ASSERT_FALSE(written.isNull()) << AName.toStdString() << ": no picture of " << title.toStdString();
            // A page taller than its screen is pictured whole: its top is what the preview shows first.
            if (ScreenHigh.contains(title)) {
                const QSizeF page = PageTitled(title)->PageDocument()->PageSize() * 2;
                EXPECT_EQ(written.size(), page.toSize()) << AName.toStdString() << ", picture of " << title.toStdString();
                written = written.copy(QRect(QPoint(), preview.size()));
            }
            // ZV_HTML_SHOTS keeps the outputs beside the preview's pictures, to be looked at.
            if (const QString shots = qEnvironmentVariable("ZV_HTML_SHOTS"); !shots.isEmpty() && QDir().mkpath(shots))
                written.save(QDir(shots).filePath(AName + QLatin1Char('-') + title + QStringLiteral("-image.png")));
            if (title == QLatin1String("Tabs"))
                ExpectNoHiddenMark(written, AName + QStringLiteral(", the picture of Tabs"), 2);
            QPoint first;
            const qint64 differ = DifferingPixels(written, preview, 48, &first);
            EXPECT_TRUE(differ >= 0 && differ <= 40)
                << AName.toStdString() << ", picture of " << title.toStdString() << ": " << differ
                << " pixels differ from the preview's, the first at (" << first.x() << ", " << first.y() << ")";
        }
        ExpectNoHiddenMark(dialogShown, AName + QStringLiteral(", the image export dialog's preview"));

        // The PDF: each sheet holds the page's picture, fitted and centred; the page's colour
        // shows where it lies. The pages print in the tree's order.
        QImage printShown;
        const QList<QImage> sheets = PrintToPdf(root + QStringLiteral("/print/all.pdf"), 72, &printShown);
        ExpectNoHiddenMark(printShown, AName + QStringLiteral(", the print dialog's preview"));
        const QList<TZorvPage *> pages = Doc()->GetAllPages();
        ASSERT_EQ(sheets.size(), pages.size()) << AName.toStdString();
        for (int i = 0; i < pages.size(); ++i) {
            const QString title = pages[i]->Title();
            if (!pictures.contains(title))
                continue;
            const QImage sheet = sheets[i].convertToFormat(QImage::Format_ARGB32);
            // Where the page lies on the sheet: its picture (the page at the quality's scale) fitted
            // into the sheet less its margins of 1 cm, centred.
            const double perCm = 72 / 2.54;
            const QRect area(int(std::lround(perCm)), int(std::lround(perCm)), int(std::lround(sheet.width() - 2 * perCm)),
                             int(std::lround(sheet.height() - 2 * perCm)));
            QRect box = PrintTargetRect(area, (pages[i]->PageDocument()->PageSize() * 2), 100, true);
            QImage shown(pictures.value(title));
            if (Doc()->ProjectParam().Params.ZorvPlatform == MtWeb) {
                // A web page prints as far down as its components reach (the printed area is the
                // one they cover): the sheet shows the top of the page, in its own colour.
                box = QRect();
                for (int y = 0; y < sheet.height(); ++y)
                    for (int x = 0; x < sheet.width(); ++x)
                        if (!Near(sheet.pixel(x, y), 0xFFFFFFFF, 6))
                            box |= QRect(x, y, 1, 1);
                ASSERT_FALSE(box.isEmpty()) << AName.toStdString() << ", sheet of " << title.toStdString();
                shown = shown.copy(0, 0, shown.width(), int(std::lround(double(shown.width()) * box.height() / box.width())));
            }
            ASSERT_FALSE(box.isEmpty()) << AName.toStdString() << ", sheet of " << title.toStdString();
            // A page taller than its screen: the preview first shows its top.
            if (ScreenHigh.contains(title))
                box.setHeight(int(std::lround(box.height() * shown.height() / (pages[i]->PageDocument()->PageSize().height() * 2.0))));
            const QImage preview = shown.scaled(box.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const QImage printed = sheet.copy(box);
            const int cells = (box.width() / 4) * (box.height() / 4);
            if (const QString shots = qEnvironmentVariable("ZV_HTML_SHOTS"); !shots.isEmpty() && QDir().mkpath(shots))
                sheet.save(QDir(shots).filePath(AName + QLatin1Char('-') + title + QStringLiteral("-sheet.png")));
            if (title == QLatin1String("Tabs"))
                ExpectNoHiddenMark(printed, AName + QStringLiteral(", the sheet of Tabs"),
                                   double(box.width()) / pages[i]->PageDocument()->PageSize().width());
            QPoint first;
            // In blocks of 4 x 4 sheet pixels: a printed and a scaled picture part on edges only.
            const qint64 differ = CoarselyDiffering(printed, preview, 4, 40, &first);
            EXPECT_TRUE(differ >= 0 && differ <= cells / 100)
                << AName.toStdString() << ", sheet of " << title.toStdString() << ": " << differ << " of " << cells
                << " blocks differ from the preview's, the first at (" << first.x() * 4 << ", " << first.y() * 4 << ")";
        }
    }

    /** No part of a picture of the page Tabs is the hidden component or its editor's mark: where
     *  it lies, the page's colour shows. */
    void ExpectNoHiddenMark(const QImage &APicture, const QString &AWhat, double APixelsPerUnit = 0)
    {
        ASSERT_FALSE(APicture.isNull()) << AWhat.toStdString();
        TZorvPage *tabs = PageTitled(QStringLiteral("Tabs"));
        if (!tabs) // the demo has no such page
            return;
        const QSizeF page = tabs->PageDocument()->PageSize();
        const QImage img = APicture.convertToFormat(QImage::Format_ARGB32);
        const double sx = APixelsPerUnit > 0 ? APixelsPerUnit : img.width() / page.width();
        const double sy = sx; // a page's picture keeps its proportions (a web page's may end above the page's foot)
        // Its middle and near its edges, where the dashed mark runs.
        for (const QPointF at : {QPointF(320, 140), QPointF(282, 140), QPointF(320, 102), QPointF(358, 178)}) {
            const QRgb p = img.pixel(int(at.x() * sx), int(at.y() * sy));
            EXPECT_TRUE(Near(p, PageColour)) << AWhat.toStdString() << " at (" << at.x() << ", " << at.y() << "): "
                                             << ColourText(p);
        }
    }

private:
    std::vector<std::unique_ptr<TKeptSettings>> FKept;
};

class OutputsPerPlatform : public OutputsMatchPreviewTest, public ::testing::WithParamInterface<TPlatformCase>
{
};

} // namespace

TEST_P(OutputsPerPlatform, EveryPageShowsInThePackageThePicturesAndThePdfAsThePreviewFirstDrawsIt)
{
    const TPlatformCase &c = GetParam();
    const QString file = MakePlatformProject(c);
    ASSERT_FALSE(HasFatalFailure());
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(Doc(), nullptr);
    MakeAndPlaceMaster();
    ASSERT_FALSE(HasFatalFailure());
    // On Tabs: a click where the menu covers the linked component stays on the page (the menu
    // takes it, as drawn over the link); the click on the setter sets the label's text and its
    // colour; the first tab, of the master made on this very page, leads to Second.
    const QPointF tab = FirstTab();
    Steps[QStringLiteral("Tabs")] = {TPreviewStep{QPointF(150, 145), {}, {}},
                                     TPreviewStep{QPointF(80, 330), {}, {}},
                                     TPreviewStep{tab, QStringLiteral("Second"), {}}};
    ExpectOutputsShowThePreview(QString::fromLatin1(c.Name),
                                {QStringLiteral("Tabs"), QStringLiteral("Second"), QStringLiteral("Tall")});
}

INSTANTIATE_TEST_SUITE_P(Platforms, OutputsPerPlatform,
                         ::testing::Values(TPlatformCase{"Phone", MtMobile, QSize(375, 667), mmtIOS, "Tabs"},
                                           TPlatformCase{"Tablet", MtPad, QSize(768, 1024), mmtPad, "Tabs"},
                                           TPlatformCase{"Web", MtWeb, QSize(1100, 1500), mmtNone, "Tab"},
                                           TPlatformCase{"Desktop", MtDesktop, QSize(1024, 640), mmtNone, "Tab"}),
                         [](const ::testing::TestParamInfo<TPlatformCase> &AInfo) { return std::string(AInfo.param.Name); });

TEST_F(OutputsMatchPreviewTest, EveryPageOfTheDemoShowsInThePackageThePicturesAndThePdfAsThePreviewFirstDrawsIt)
{
    SetDemoDir(QStringLiteral(ZV_BINARY_DIR "/app/demo"));
    ReleaseFactoryInstance();
    TProjectManagerFactory::RegisterFactoryClass<TProjectDesktopManagerFactory>();
    TFrm_Main &w = ShowWindow();
    QTest::mouseClick(w.StartupFrame()->Lab_OpenDemo, Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    ASSERT_NE(Doc(), nullptr);
    QStringList titles;
    for (TZorvPage *p : Doc()->GetAllPages())
        titles << p->Title();
    ExpectOutputsShowThePreview(QStringLiteral("Demo"), titles);
    Window->CloseProject(false);
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    SetDemoDir(QString());
}

TEST_F(OutputsMatchPreviewTest, ThePictureExportFramesAPhoneInTheDeviceItsPreviewShows)
{
    // The demo (made for an iPhone), a new iPhone project and a new Android phone project.
    struct Case
    {
        const char *Name;
        TZorvMobileType Device;
        bool IOS;
    };
    SetDemoDir(QStringLiteral(ZV_BINARY_DIR "/app/demo"));
    ReleaseFactoryInstance();
    TProjectManagerFactory::RegisterFactoryClass<TProjectDesktopManagerFactory>();
    for (const Case &c : {Case{"demo", mmtIOS, true}, Case{"iPhone", mmtIOS, true}, Case{"Android", mmtAndroid, false}}) {
        const std::string name = c.Name;
        TFrm_Main &w = ShowWindow();
        if (name == "demo") {
            QTest::mouseClick(w.StartupFrame()->Lab_OpenDemo, Qt::LeftButton, {}, QPoint(5, 5));
            QCoreApplication::processEvents();
        } else {
            TZorvProjectParams params(MtMobile, QSizeF(375, 667));
            params.SetDefaultPageSize(QSize(375, 667));
            params.FMobileType = c.Device;
            w.DoCreateNewProject(params, false, ptPersonalProject);
            QCoreApplication::processEvents();
        }
        ASSERT_NE(Doc(), nullptr) << name;
        // What the preview first draws: the page in its device's frame.
        ASSERT_TRUE(QTest::qWaitFor([&] { return MainWindowCanStartPreview(w); }, 10000)) << name;
        w.activateWindow();
        QTest::keyClick(&w, Qt::Key_F5);
        TZorvPreviewSession *s = MainWindowPreview(w);
        ASSERT_NE(s, nullptr) << name;
        ASSERT_TRUE(QTest::qWaitFor([&] { return s->Controller()->IsStarted() && MainWindowPreviewOverlay(w) == nullptr; },
                                    10000))
            << name;
        Settle(*Live);
        QGraphicsItem *frame = Worker()->ShellFrame();
        ASSERT_NE(frame, nullptr) << name;
        const QRectF shell = frame->sceneBoundingRect();
        QImage preview(shell.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        preview.fill(Qt::white);
        {
            QPainter p(&preview);
            p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
            Worker()->Scene()->render(&p, QRectF(QPointF(), QSizeF(preview.size())), shell, Qt::IgnoreAspectRatio);
        }
        QTest::mouseClick(s->Controller()->NavigateBar()->Btn_Exit, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return MainWindowPreview(w) == nullptr; }, 10000)) << name;

        // Ctrl+E with the frame: the device the dialog offers first is the project's.
        TExportData &h = *GetAppOption()->ExportData();
        h.PicTargetDir.clear();
        h.PicZoomScale = 1;
        h.IsPicAllProject = h.IsPicAfterOpenFolder = h.IsPicAddPageNumber = h.IsPicTransparent = false;
        h.IsPicDisplayEquipment = true;
        h.PicPictureExtension = QStringLiteral(".png");
        const QString out = Dir.filePath(QStringLiteral("frames/") + QString::fromLatin1(c.Name));
        ASSERT_TRUE(QDir().mkpath(out));
        Folder.Answer = out;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<TExportSettingDlg *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            seen = true;
            EXPECT_TRUE(dlg->Chk_ShowFrame->isChecked()) << name;
            EXPECT_EQ(dlg->Rb_IOS->isChecked(), c.IOS) << name;
            EXPECT_EQ(dlg->Rb_Android->isChecked(), !c.IOS) << name;
            QTest::mouseClick(dlg->btn_OpenFile, Qt::LeftButton);
            QTest::mouseClick(dlg->ButtonOK(), Qt::LeftButton);
        });
        Worker()->setFocus();
        QTest::keyClick(static_cast<QWidget *>(Worker()), Qt::Key_E, Qt::ControlModifier);
        QCoreApplication::processEvents();
        ASSERT_TRUE(seen) << name;
        QStringList written;
        for (QDirIterator it(out, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            written << it.next();
        ASSERT_EQ(written.size(), 1) << name;
        const QImage picture(written.first());
        if (const QString shots = qEnvironmentVariable("ZV_HTML_SHOTS"); !shots.isEmpty() && QDir().mkpath(shots)) {
            picture.save(QDir(shots).filePath(QString::fromLatin1(c.Name) + QStringLiteral("-frame-image.png")));
            preview.save(QDir(shots).filePath(QString::fromLatin1(c.Name) + QStringLiteral("-frame-preview.png")));
        }
        // In blocks of 4 x 4 pixels: the edges of the frame and of its screen may lie a pixel apart;
        // the other device's frame differs in its body, its speaker and its keys.
        const int blocks = (preview.width() / 4) * (preview.height() / 4);
        QPoint first;
        const qint64 differ = CoarselyDiffering(picture, preview, 4, 40, &first);
        EXPECT_TRUE(differ >= 0 && differ <= blocks / 100) << name << ": the picture differs from the preview in " << differ
                                                           << " of " << blocks << " blocks of 4 x 4 pixels, the first at ("
                                                           << first.x() * 4 << ", " << first.y() * 4 << ")";
        // The device's own pieces above and below the screen (speaker, camera, keys), not the
        // editor's marks, as the preview draws them.
        for (const double top : {0.0, 0.88}) {
            const QRect band(0, int(preview.height() * top), preview.width(), int(preview.height() * 0.12));
            const qint64 bandDiffer = CoarselyDiffering(picture.copy(band), preview.copy(band), 4, 16);
            const int bandBlocks = (band.width() / 4) * (band.height() / 4);
            EXPECT_TRUE(bandDiffer >= 0 && bandDiffer <= bandBlocks / 50)
                << name << ": the frame's " << (top == 0 ? "top" : "bottom") << " differs from the preview's in "
                << bandDiffer << " of " << bandBlocks << " blocks";
        }
        TExportOptions o;
        o.Scale = 1;
        o.SetIsTransparentBackground(false);
        o.IsIncludeBorderLine = false;
        o.IsIncludeDeviceShell = true;
        o.ShellDrawMode = SmNormal;
        o.ShellOS = c.IOS ? SoAndroid : SoIOS;
        const QImage other = TExportBitmapUtil::SnapBitmapWithImg(*Worker(), o);
        const qint64 otherDiffer = CoarselyDiffering(other, preview, 4, 40);
        EXPECT_TRUE(otherDiffer < 0 || otherDiffer > blocks / 20) << name << ": the other device's frame differs in "
                                                                 << otherDiffer << " blocks only";
        w.CloseProject(false);
        Window.reset();
    }
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    SetDemoDir(QString());
}
