#include "UMainSmallCommands.h"

#include "FormAbout.h"
#include "FormMain.h"
#include "FormShortCuts.h"
#include "FrameHelp.h"
#include "UMainToolMenus.h"

#include <controls/VaskAction.h>

#include <document/UZorvBackup.h>
#include <document/UZorvProjectManager.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvLanguage.h>
#include <document/UZorvDocumentTreeTypes.h>
#include "UMainManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

std::unique_ptr<TBackupEntry> ISyncManager::TakeDownloadBackup() { return nullptr; }

namespace {

/** The engine of a program without the cloud library: nothing ever syncs. */
class TNoSyncManager : public ISyncManager
{
public:
    void Init(TZorvPageWorker *, TProjectManager *) override {}
    void Execute(const QString &, TSyncType, bool) override {}
    TSyncType GetSyncType() const override { return StNormal; }
    bool IsRunning() const override { return false; }
};

TSyncManagerFactory &FactorySlot()
{
    static TSyncManagerFactory factory;
    return factory;
}

std::function<bool(const QString &)> &NewWindowStarter()
{
    static std::function<bool(const QString &)> starter;
    return starter;
}

} // namespace

TSyncManagerFactory SetSyncManagerFactory(TSyncManagerFactory AFactory)
{
    TSyncManagerFactory old = std::move(FactorySlot());
    FactorySlot() = std::move(AFactory);
    return old;
}

ISyncManager *PersonalSyncManager(const TFrm_Main &AWindow)
{
    if (CurrentProjectType != ptPersonalProject)
        return nullptr;
    TMainSmallCommands *c = MainSmallCommands(AWindow);
    return c ? c->SyncManager() : nullptr;
}


// ---- the badge -----------------------------------------------------------------------------

TSyncButton::TSyncButton(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("SyncStateBtn"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(20, 20);
}

void TSyncButton::SetSyncState(TSyncState AState)
{
    if (FSyncState == AState)
        return;
    FSyncState = AState;
    update();
}

void TSyncButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    struct TLook
    {
        QRgb Fill;
        const char *Glyph;
    };
    // Not synced: a grey ring; the others a filled dot with a sign.
    static const TLook looks[] = {
        {0xFF3EB370, "\u2713"}, // finished
        {0xFF1E88E5, "\u2193"}, // newer content in the cloud
        {0xFFF0A30A, "\u2191"}, // to upload
        {0xFFF0A30A, "\u2022"}, // changed here
        {0xFFE53935, "!"},      // both sides changed
        {0xFF9E9E9E, ""},       // not synced
    };
    const TLook &look = looks[FSyncState];
    const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
    if (FSyncState == SyNone) {
        p.setPen(QPen(QColor::fromRgba(look.Fill), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(look.Fill));
    p.drawEllipse(r);
    p.setPen(Qt::white);
    QFont f = font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, QString::fromUtf8(look.Glyph));
}

// ---- the commands ----------------------------------------------------------------------------

TMainSmallCommands::TMainSmallCommands(TFrm_Main &AWindow) : QObject(&AWindow), FWindow(AWindow)
{
    setObjectName(QStringLiteral("MainSmallCommands"));
    ConnectDialogs();
    // The help page of the right-hand panel.
    auto *helpLayout = new QVBoxLayout(FWindow.Pnl_Help);
    helpLayout->setContentsMargins(0, 0, 0, 0);
    FFrame_Help = new TFrame_Help(FWindow.Pnl_Help);
    helpLayout->addWidget(FFrame_Help);
    // The new-window entry of the application menu, above the language menu and Exit.
    Mu_NewWindowApp = new QAction(MessageTable[msgMainNewWindow], FWindow.Mnu_App);
    Mu_NewWindowApp->setObjectName(QStringLiteral("Mu_NewWindowApp"));
    FWindow.Mnu_App->insertAction(FWindow.Act_Exit, Mu_NewWindowApp);
    connect(Mu_NewWindowApp, &QAction::triggered, this, [this] { Mu_NewWindowAppClick(); });
    // The program button opens its menu 20 ms after the click, not on the press.
    Timer_Zorvane = new QTimer(this);
    Timer_Zorvane->setObjectName(QStringLiteral("Timer_Zorvane"));
    Timer_Zorvane->setInterval(20);
    Timer_Zorvane->setSingleShot(false);
    connect(Timer_Zorvane, &QTimer::timeout, this, [this] { Timer_ZorvaneTimer(); });
    FWindow.Btn_Zorvane->setMenu(nullptr);
    FWindow.Btn_Zorvane->setPopupMode(QToolButton::DelayedPopup);
    connect(FWindow.Btn_Zorvane, &QToolButton::clicked, this, [this] {
        Timer_Zorvane->setProperty("tag", 1);
        Timer_Zorvane->start();
    });
    // A double click on the tool bar's free space toggles full screen.
    FWindow.Rect_Toolbar->installEventFilter(this);
}

TMainSmallCommands::~TMainSmallCommands()
{
    if (FSyncManager)
        MainManager().SetSyncManager(nullptr);
}

std::function<bool(const QString &)> TMainSmallCommands::SetNewWindowStarter(std::function<bool(const QString &)> AStarter)
{
    std::function<bool(const QString &)> old = std::move(NewWindowStarter());
    NewWindowStarter() = std::move(AStarter);
    return old;
}

void TMainSmallCommands::ConnectDialogs()
{
    connect(FWindow.Action(QStringLiteral("Act_shortCuts")), &QAction::triggered, this, [this] {
        TFrm_ShortCuts dialog(&FWindow);
        dialog.exec();
    });
    connect(FWindow.Action(QStringLiteral("Act_About")), &QAction::triggered, this, [this] {
        TFrm_About dialog(&FWindow, LanguageManager().CurrentLocale() == mslChinese);
        dialog.exec();
    });
    connect(FWindow.Action(QStringLiteral("Act_ZorvWechat")), &QAction::triggered, this, [this] {
        TFrm_ZorvWechat dialog(&FWindow);
        dialog.exec();
    });
}

void TMainSmallCommands::Mu_NewWindowAppClick()
{
    // The new instance starts with an empty window: no arguments.
    const QString program = QCoreApplication::applicationFilePath();
    if (NewWindowStarter())
        NewWindowStarter()(program);
    else
        QProcess::startDetached(program, {});
}

void TMainSmallCommands::Timer_ZorvaneTimer()
{
    Timer_Zorvane->stop();
    if (Timer_Zorvane->property("tag").toInt() == 1)
        PopupAppMenu();
}

void TMainSmallCommands::PopupAppMenu()
{
    Timer_Zorvane->setProperty("tag", 0);
    FWindow.PopupAppMenu();
}

bool TMainSmallCommands::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == FWindow.Rect_Toolbar && AEvent->type() == QEvent::MouseButtonDblClick) {
        if (QAction *a = FWindow.Action(QStringLiteral("Act_FullScreen")); a && a->isEnabled())
            a->trigger();
        return true;
    }
    if (FSyncButton && (AWatched == FSyncButton || AWatched == FSyncButton->parent())) {
        switch (AEvent->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange: // the centre bar raised over the badge
            PlaceSyncBadge();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(AWatched, AEvent);
}

// ---- cloud sync ------------------------------------------------------------------------------

void TMainSmallCommands::InitSyncManager()
{
    // The badge hangs over the sync button's top-right corner, partly outside
    // it: it lives on the tool bar and follows the button.
    if (TMainToolMenus *menus = FWindow.ToolMenus())
        FSyncButton = menus->Btn_SyncProject;
    if (FSyncButton) {
        FSyncStateBtn = new TSyncButton(FWindow.Rect_Toolbar);
        FSyncStateBtn->setProperty(TMainToolMenus::StaysAboveCentreBar, true);
        FSyncStateBtn->SetSyncState(SyNone);
        FSyncButton->installEventFilter(this);
        if (FSyncButton->parent())
            FSyncButton->parent()->installEventFilter(this);
        PlaceSyncBadge();
    }
    FSyncManager = FactorySlot() ? FactorySlot()() : nullptr;
    if (!FSyncManager)
        FSyncManager = std::make_unique<TNoSyncManager>();
    MainManager().SetSyncManager(FSyncManager.get());
    QPointer<TFrm_Main> window(&FWindow);
    ISyncManager *manager = FSyncManager.get();
    FSyncManager->OnPullProc = [window, manager] {
        manager->Block = true;
        // The download backed the project up before it merged: the reload takes no second copy.
        const std::unique_ptr<TBackupEntry> before = manager->TakeDownloadBackup();
        TProjectManager *pm = window ? window->ProjectManager() : nullptr;
        return pm && pm->ReloadProject(before.get());
    };
    FSyncManager->OnSyncProjectDownloadedProc = [window, manager](const QString &APath) {
        manager->Block = true;
        if (window)
            window->OpenOrReloadProject(APath);
    };
    FSyncManager->OnSyncStateChanged = [this, manager](TSyncState AState) {
        // While a cloud project is closed the badge keeps what it showed.
        if (manager->GetSyncType() != StClosing && FSyncStateBtn)
            FSyncStateBtn->SetSyncState(AState);
    };
    // The commands a running sync holds back (the preview) are offered again as soon as it
    // ends, not at the user's next key or click: the opening check ends on its own.
    FSyncManager->OnRunningChanged = [window](bool) {
        if (window)
            window->RequestActionUpdate();
    };
}

void TMainSmallCommands::PlaceSyncBadge()
{
    if (!FSyncStateBtn || !FSyncButton)
        return;
    // Over the button's top-right corner, but whole: the tool bar is lower than the
    // button is tall plus the overhang, and a badge cut at the bar's edge reads as a glitch.
    QPoint corner = FSyncButton->mapTo(FWindow.Rect_Toolbar, QPoint(FSyncButton->width() - 15, -5));
    corner.setY(std::clamp(corner.y(), 0, std::max(0, FWindow.Rect_Toolbar->height() - FSyncStateBtn->height())));
    corner.setX(std::clamp(corner.x(), 0, std::max(0, FWindow.Rect_Toolbar->width() - FSyncStateBtn->width())));
    FSyncStateBtn->move(corner);
    FSyncStateBtn->setVisible(FSyncButton->isVisibleTo(FWindow.Rect_Toolbar));
    FSyncStateBtn->raise();
}

void TMainSmallCommands::DoSyncProject(TSyncType ASyncType)
{
    if (CurrentProjectType != ptPersonalProject)
        return;
    QPointer<TMainSmallCommands> self(this);
    CallBySyncThread([self, ASyncType] {
        if (!self || !self->FSyncManager)
            return;
        TProjectManager *pm = self->FWindow.ProjectManager();
        TZorvPageWorker *w = self->FWindow.PageWorker();
        if (pm && w) {
            self->FSyncManager->Init(w, pm);
            self->FSyncManager->Execute(pm->FileName(), ASyncType, true);
        }
        self->FSyncManager->Block = false;
    });
}

TMainSmallCommands *MainSmallCommands(const TFrm_Main &AWindow)
{
    return AWindow.findChild<TMainSmallCommands *>(QStringLiteral("MainSmallCommands"), Qt::FindDirectChildrenOnly);
}
