// Writes the demo project the start page opens ("Open demo"):
//
//   zv-gen-demo --out FILE
//
// A small phone prototype made the way a designer makes one in the program: the
// components come from the catalogue's factory onto a page editor, the links,
// the popup's command and the pressed look are the same objects the inspector
// and the link handles fill, a title bar becomes a master the other pages use,
// and the project manager writes the file. Nothing is stored in the repository
// but this program, so the demo always matches what the program reads.
//
// The demo is a demo only under its fixed project ID, in the program's "demo"
// folder, with at most 40 pages (the window then opens it read-only).
#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <components/UZorvImageCache.h>
#include <components/UZorvComFactory.h>
#include <components/UZorvMaster.h>
#include <components/UZorvPopupPanel.h>
#include <components/UZorvTextComponent.h>
#include <components/ZvComponentsRegistration.h>
#include <controls/ZvControlsRegistration.h>
#include <document/UDocumentParams.h>
#include <document/UZorvComModels.h>
#include <document/UZorvComStates.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvInteractiveTypes.h>
#include <document/UZorvLinksData.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvProjectManager.h>
#include <document/ZvDocumentRegistration.h>
#include <editor/UPageWorkerRoutines.h>
#include <editor/UZorvMasterCommands.h>
#include <editor/UZorvPageWorker.h>
#include <editor/ZvEditorRegistration.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvLanguage.h>
#include <foundation/ZvFoundationRegistration.h>
#include <kinds/UZorvComInputKinds.h>
#include <kinds/ZvKindsRegistration.h>
#include <platform/ZvPlatformRegistration.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

constexpr int PageWidth = 375;
constexpr int PageHeight = 667;
constexpr int Margin = 24;
constexpr int ContentWidth = PageWidth - 2 * Margin;

constexpr quint32 Brand = 0xFF2F6FEB;   // the title bar and the main buttons
constexpr quint32 Pressed = 0xFF1B4FB8; // a main button while it is held down
constexpr quint32 White = 0xFFFFFFFF;
constexpr quint32 Ink = 0xFF333333;

void Check(bool AOk, const char *AWhat)
{
    if (!AOk)
        throw std::runtime_error(AWhat);
}

/** One command with its defaults, then the given values, checked. */
std::shared_ptr<TInteractiveCommand> Command(const QString &AName, const QVariantMap &AValues)
{
    TInteractiveCommandList list;
    list.doCreateCommandInit(AName);
    for (auto it = AValues.cbegin(); it != AValues.cend(); ++it)
        list.AssignParam(AName, it.key(), it.value());
    std::shared_ptr<TInteractiveCommand> cmd = list.TakeCmd(AName);
    Check(cmd != nullptr, "a command the program does not know");
    cmd->IsChecked = true;
    return cmd;
}

/** What a page editor offers for making one page. */
class TPageMaker
{
public:
    TPageMaker(TZorvPageWorker &AWorker) : FWorker(AWorker) {}

    /** An empty ARect's size keeps the kind's own size. */
    TZorvComponent *Add(const char *AType, const char *AAlias, QRectF ARect, TZorvGroup *AInto = nullptr)
    {
        TZorvGroup *group = AInto ? AInto : FWorker.RootGroup();
        TZorvComponent *c = group->CreateNewCom(QLatin1String(AType), ARect.topLeft(), false, QLatin1String(AAlias));
        Check(c != nullptr, AType);
        c->SetPoisition(float(ARect.x()), float(ARect.y()));
        if (!ARect.size().isEmpty())
            c->SetSize(ARect.size());
        return c;
    }
    TZorvComponent *Text(const char *AType, const char *AAlias, QRectF ARect, const QString &AText, int ASize,
                         quint32 AColor = Ink, TZorvGroup *AInto = nullptr)
    {
        TZorvComponent *c = Add(AType, AAlias, ARect, AInto);
        auto *t = qobject_cast<TZorvTextComponent *>(c);
        Check(t != nullptr, "a text kind");
        // Wrapped in the width given, not one line as long as the text.
        t->SetIsAutoSize(false);
        t->SetSize(ARect.size());
        t->SetText(AText);
        t->SetTextSize(ASize);
        t->SetTextColor(AColor);
        return c;
    }
    /** A main button: the brand colour, white text, darker while pressed. */
    TZorvComponent *MainButton(const char *AAlias, QRectF ARect, const QString &AText)
    {
        TZorvComponent *b = Text("Button", AAlias, ARect, AText, 16, White);
        b->SetColor(Brand);
        TZorvComState down(QStringLiteral("Color"), QStringLiteral("state_mouseDown"));
        down.IsChecked = true;
        down.Value = QVariant::fromValue<quint32>(Pressed);
        b->States().UpdateItem(&down);
        return b;
    }
    static void Link(TZorvComponent *ASource, const QString &ATargetPageID, TZorvLinkAnimateType AAnimate, int ADuration)
    {
        // A new component has one link without a target (its whole area): the link handle's drop fills it.
        if (ASource->Links().Count() == 1 && ASource->Links().Items(0)->TargetPageID().isEmpty())
            ASource->Links().Items(0)->SetTargetPageID(ATargetPageID);
        else
            Check(ASource->____AddLink(ATargetPageID, nullptr) != nullptr, "a link");
        ASource->Links().SetAnimate(AAnimate);
        ASource->Links().SetAnimateDuration(ADuration);
    }
    static void OnClick(TZorvComponent *ASource, TZorvComponent *ATarget, const QString &ACommand,
                        const QVariantMap &AValues)
    {
        TInteractiveEntry *entry = ASource->InteractiveEntries().Count() ? ASource->InteractiveEntries().Items(0)
                                                                         : ASource->AddWholeAreaEntry();
        TInteractiveRecord rec = entry->CreateNewTarget(QStringLiteral("atClick"), ATarget->ID(), true);
        rec.Target->CommandItems.Add(Command(ACommand, AValues));
    }
    /** An instance of the master at the page's top left, as a drop from the masters panel makes it. */
    void PlaceMaster(TZorvMasterPage *AMaster)
    {
        pugi::xml_document element;
        pugi::xml_node instance = element.append_copy(AMaster->MasterDocument()->MasterCtrlData());
        instance.attribute("x").set_value(0);
        instance.attribute("y").set_value(0);
        const QString xml = QStringLiteral("<masteradd>") + XmlNodeStr(instance) + QStringLiteral("</masteradd>");
        Check(FWorker.RootGroup()->ImportCom(xml, nullptr, QPointF(0, 0)) != nullptr, "a master instance");
    }

private:
    TZorvPageWorker &FWorker;
};

/** Draws every component of the page once, as the editor shows it: a component fits its
 *  default link and interaction areas to its size as it paints. */
void PaintWholePage(TZorvPageWorker &AWorker)
{
    const QRectF r = AWorker.Scene()->sceneRect();
    QImage img(r.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    AWorker.Scene()->render(&p, QRectF(), r);
}

/** Loads the page, lets AMake fill it and stores it as the editor stores a page it shows. */
void MakePage(TZorvPageWorker &AWorker, TZorvPage *APage, const std::function<void(TPageMaker &)> &AMake)
{
    Check(AWorker.LoadPage(APage, false, false), "loading a page");
    TPageMaker maker(AWorker);
    AMake(maker);
    PaintWholePage(AWorker);
    Check(AWorker.SavePageComsData(true), "storing a page");
    // Once more from what was stored: what a reading fits to the sizes read is kept too.
    Check(AWorker.LoadPage(APage, false, false), "loading a page again");
    PaintWholePage(AWorker);
    Check(AWorker.SavePageComsData(true), "storing a page again");
    APage->SetIsModified(true);
}

/** A project shell that asks nothing: the file name is given. */
class TQuietShell : public IProjectShell
{
public:
    void AddProject(const QString &) override {}
    QString AskSaveFileName(const QString &) override { return QString(); }
};

void MakeDemo(const QString &AOut)
{
    TZorvProjectParams params(MtMobile, QSizeF(PageWidth, PageHeight));
    params.SetDefaultPageSize(QSize(PageWidth, PageHeight));
    params.FMobileType = mmtIOS;
    params.PageRatio = 16.0f / 9.0f;
    params.FBackgroundColor = White;
    params.FProjectTitle = QStringLiteral("Demo");

    TProjectManager pm;
    TQuietShell shell;
    pm.SetShell(&shell);
    Check(pm.CreateNew(nullptr, nullptr, params), "creating the project");
    TZorvDocument *doc = pm.Document();
    doc->ProjectParam().ID = QLatin1String(ZvDemoProjectIDs[0]);
    doc->ProjectParam().Title = QStringLiteral("Demo");
    doc->GetMainModule()->SetTitle(QStringLiteral("Demo"));

    TZorvPage *welcome = doc->GetFirstPage();
    welcome->SetTitle(QStringLiteral("Welcome"));
    TZorvPage *signIn = doc->AddPage(doc->GetMainModule(), QStringLiteral("Sign in"));
    TZorvPage *home = doc->AddPage(doc->GetMainModule(), QStringLiteral("Home"));
    Check(welcome && signIn && home, "adding the pages");

    TZorvPageWorker worker(params);
    worker.SetDocument(doc);
    TZorvMasterPage *titleBar = nullptr;

    MakePage(worker, welcome, [&](TPageMaker &m) {
        // The title bar every page shows: made here, then turned into a master.
        TZorvComponent *bar = m.Add("Shape", "TitleBarBack", QRectF(0, 0, PageWidth, 64));
        bar->SetColor(Brand);
        TZorvComponent *title =
            m.Text("Label", "TitleBarText", QRectF(Margin, 30, ContentWidth, 24), QStringLiteral("Zorvane demo"), 17, White);
        TZorvGroup *root = worker.RootGroup();
        root->SelNone(false);
        root->AddComToSelItems(bar);
        root->AddComToSelItems(title);
        TZorvMaster *master = MasterSelection(worker, false);
        Check(master != nullptr, "the master");
        titleBar = doc->FindMasterByID(master->MasterID());
        Check(titleBar != nullptr, "the master page");
        titleBar->SetTitle(QStringLiteral("Title bar"));
        // Named as its page is, in the outline of every page that shows it.
        master->SetCaption(QStringLiteral("Title bar"));
        titleBar->MasterDocument()->LoadFromXml(XmlNodeStr(master->GetXmlNode()));
        root->SelNone(false);

        m.Text("Label", "Heading", QRectF(Margin, 96, ContentWidth, 36), QStringLiteral("Welcome"), 26);
        m.Text("Label", "Intro", QRectF(Margin, 140, ContentWidth, 66),
               QStringLiteral("A prototype of three pages. Tap the buttons:\n"
                              "each link opens its page with its own\n"
                              "transition, and a button darkens while\n"
                              "you press it."),
               14);
        TZorvComponent *start = m.MainButton("GetStarted", QRectF(Margin, 236, ContentWidth, 44),
                                             QStringLiteral("Get started"));
        TPageMaker::Link(start, signIn->ID(), AmPushLeft, 400);
        TZorvComponent *about = m.Text("Button", "WhatIsThis", QRectF(Margin, 296, ContentWidth, 44),
                                       QStringLiteral("What is this?"), 16);

        // Where the catalogue puts it, its content the kind's own size, centred on the page in the preview.
        auto *popup = qobject_cast<TZorvPopupPanelBase *>(m.Add("PopupPanel", "AboutPanel", QRectF(Margin, 372, 0, 0)));
        Check(popup && popup->HasPopupParts(), "the popup panel");
        popup->SetCaption(QStringLiteral("About this demo"));
        popup->SetCloseByClickMode(cmClickOutSizeArea);
        auto *content = qobject_cast<TZorvGroup *>(popup->Content());
        Check(content != nullptr, "the popup's content");
        TForceCreateChildScope inside(content);
        TZorvComponent *card = m.Add("Shape", "AboutCard", QRectF(0, 0, content->Width(), content->Height()), content);
        card->SetColor(White);
        m.Text("Label", "AboutTitle", QRectF(20, 20, content->Width() - 40, 26), QStringLiteral("About this demo"), 18,
               Ink, content);
        m.Text("Label", "AboutText", QRectF(20, 56, content->Width() - 40, 100),
               QStringLiteral("The demo opens read-only: use\n"
                              "Save as to keep a copy you can\n"
                              "change.\n\n"
                              "Tap outside this panel to close it."),
               14, Ink, content);
        TPageMaker::OnClick(about, popup, QStringLiteral("Popup State Change"),
                            {{QStringLiteral("Value"), int(stPopup)}, {QStringLiteral("AniInterpolation"), 0}});
    });

    MakePage(worker, signIn, [&](TPageMaker &m) {
        m.PlaceMaster(titleBar);
        m.Text("Label", "Heading", QRectF(Margin, 96, ContentWidth, 36), QStringLiteral("Sign in"), 26);
        // Each field under its caption: a text input holds what is typed into it, so it starts empty.
        m.Text("Label", "EmailCaption", QRectF(Margin, 144, ContentWidth, 20), QStringLiteral("E-mail"), 13,
               0xFF666666);
        m.Text("TextInput", "Email", QRectF(Margin, 166, ContentWidth, 40), QString(), 14);
        m.Text("Label", "PasswordCaption", QRectF(Margin, 216, ContentWidth, 20), QStringLiteral("Password"), 13,
               0xFF666666);
        // A text input shows what is typed as it is: the password field shows one already given,
        // its dots, and takes no typing that would show a password in clear.
        auto *password = qobject_cast<TZorvTextInput *>(
            m.Text("TextInput", "Password", QRectF(Margin, 238, ContentWidth, 40),
                   QString(8, QChar(0x2022)), 14));
        Check(password != nullptr, "the password field");
        password->SetCanInput(false);
        TZorvComponent *go = m.MainButton("SignIn", QRectF(Margin, 302, ContentWidth, 44), QStringLiteral("Sign in"));
        TPageMaker::Link(go, home->ID(), AmSlideUp, 400);
        TZorvComponent *back = m.Text("Button", "Back", QRectF(Margin, 358, ContentWidth, 44), QStringLiteral("Back"), 16);
        TPageMaker::Link(back, welcome->ID(), AmPushRight, 400);
    });

    MakePage(worker, home, [&](TPageMaker &m) {
        m.PlaceMaster(titleBar);
        m.Text("Label", "Heading", QRectF(Margin, 96, ContentWidth, 36), QStringLiteral("You are in"), 26);
        m.Text("Label", "Note", QRectF(Margin, 140, ContentWidth, 44),
               QStringLiteral("This page came up from below.\n"
                              "Start over fades back to the first page."),
               14);
        TZorvComponent *again =
            m.MainButton("StartOver", QRectF(Margin, 204, ContentWidth, 44), QStringLiteral("Start over"));
        TPageMaker::Link(again, welcome->ID(), AmFade, 400);
    });

    // Written under its own name (the title follows the file's) in a folder beside the
    // target, then put in its place whole.
    QDir().mkpath(QFileInfo(AOut).absolutePath());
    QTemporaryDir beside(QFileInfo(AOut).absolutePath() + QStringLiteral("/.zv-gen-demo-XXXXXX"));
    Check(beside.isValid(), "a folder beside the demo");
    const QString part = beside.filePath(QFileInfo(AOut).fileName());
    pm.SaveProjectToFile(part, sstNormal);
    pm.CloseProject();
    QFile::remove(AOut);
    Check(QFile::rename(part, AOut), "putting the demo in place");
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own settings, caches and logs go to a folder of this run alone.
    QTemporaryDir data;
    if (!data.isValid()) {
        std::fprintf(stderr, "zv-gen-demo: no temporary folder\n");
        return 1;
    }
    qputenv("ZORVANE_DATA_DIR", data.path().toUtf8());
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--out"));
    if (at < 0 || at + 1 >= args.size()) {
        std::fprintf(stderr, "usage: zv-gen-demo --out FILE\n");
        return 2;
    }
    const QString out = QFileInfo(args.at(at + 1)).absoluteFilePath();
    try {
        ZvRegisterPlatform();
        ZvRegisterFoundation();
        // Texts a new component starts with are the English ones.
        TLanguageManager language(std::make_unique<TLanguageFactory>());
        Check(language.LoadDefaultLanguage() && language.SwitchLanguage(QStringLiteral("English")), "the language");
        ComModelManager();
        ZvRegisterDocument();
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        ZvRegisterControls();
        ImageCache();
        GlobalFactory();
        ZvRegisterComponents();
        ZvRegisterEditor();
        ZvRegisterKinds();
        MakeDemo(out);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "zv-gen-demo: %s\n", e.what());
        return 1;
    }
    return 0;
}
