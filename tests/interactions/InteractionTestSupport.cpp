/*
 * Sets up the surroundings an interaction test runs in and builds the tree that a test plays.
 * SetUpTestSuite loads the component models once per suite, then SetUp makes a new page, clock and
 * manager for each test. Behaviour, AddTarget and AddCommand hang a behaviour, target and command
 * under the source's first entry, and Fire starts that entry. The manager's deferred calls go to
 * the manual clock, so a test has to call Clock->Advance before it looks at results.
 */
#include "InteractionTestSupport.h"

#include <foundation/UZorvServices.h>

namespace itest {

// Makes the defaults first and then overwrites them with AValues key by key, so a parameter that
// is not given keeps its default. A name without a branch of its own, such as Hover, goes through
// doCreateCommandInit. The command is checked before it is returned.
std::shared_ptr<TInteractiveCommand> MakeCommand(const QString &AName, const QVariantMap &AValues)
{
    TInteractiveCommandList list;
    if (AName == QLatin1String("Change Visibility"))
        list.InitVisibilityCmd();
    else if (AName == QLatin1String("Move"))
        list.InitMoveCmd();
    else if (AName == QLatin1String("Resize"))
        list.InitResizeCmd();
    else if (AName == QLatin1String("Rotate"))
        list.InitRotateCmd();
    else if (AName == QLatin1String("Scale"))
        list.InitScaleCmd();
    else if (AName == QLatin1String("Set Color"))
        list.InitSetColorCmd(0xFF000000u);
    else if (AName == QLatin1String("Set Text Color"))
        list.InitSetTextColorCmd(0xFF000000u);
    else if (AName == QLatin1String("Set Text"))
        list.InitSetTextCmd(QString());
    else
        list.doCreateCommandInit(AName);
    for (auto it = AValues.cbegin(); it != AValues.cend(); ++it)
        list.AssignParam(AName, it.key(), it.value());
    std::shared_ptr<TInteractiveCommand> cmd = list.TakeCmd(AName);
    cmd->IsChecked = true;
    return cmd;
}

void InteractionFixture::SetUpTestSuite()
{
    TZorvComModelManager::SetTextServices(
        {[](const QString &name) -> std::optional<QString> { return QStringLiteral("Title of ") + name; },
         [] { return false; }, [](const QString &) { return QString(); }});
    ComModelManager().Init(McSketch);
    ASSERT_TRUE(ComModelManager().Load());
}

void InteractionFixture::TearDownTestSuite()
{
    ComModelManager().Clear();
    TZorvComModelManager::SetTextServices({});
}

void InteractionFixture::SetUp()
{
    ZvRegisterComponents();
    RegisterInteractiveCmdParsers();
    Context.FPlatform = MtMobile;
    Page = std::make_unique<TZorvRootGroup>(nullptr, &Context);
    Page->SetSize(QSizeF(360, 640));
    Clock = std::make_unique<TManualClock>();
    Manager = std::make_unique<TInteractiveManager>();
    Manager->SetScheduler(Clock->Scheduler());
    Manager->OnFinish = [this](TInteractiveManager *, bool IsByTerminate) { Finishes << IsByTerminate; };
    TZorvServices::RegisterService(Manager.get(), 0);
}

void InteractionFixture::TearDown()
{
    // The manager leaves the service registry while it still exists. The clock goes last because
    // the scheduler given to the manager holds a pointer to it.
    TZorvServices::UnRegisterService(Manager.get());
    Manager.reset();
    Page.reset();
    Clock.reset();
}

TTestBox *InteractionFixture::Box(const QString &AID, QRectF AGeometry)
{
    auto *box = new TTestBox(Page.get(), AID);
    box->SetPoisition(float(AGeometry.x()), float(AGeometry.y()));
    box->SetWidth(float(AGeometry.width()));
    box->SetHeight(float(AGeometry.height()));
    return box;
}

TInteractiveBehaviour *InteractionFixture::Behaviour(TZorvComponent *ASource, const QString &AEventType)
{
    // Entry 0 is made on demand, and an event of this type that is already there is used again, so
    // two calls with the same source and type return the same behaviour.
    if (ASource->InteractiveEntries().Count() == 0)
        ASource->AddWholeAreaEntry();
    TInteractiveData *data = ASource->InteractiveEntries().Items(0)->Data();
    TInteractiveEvent *ev = data->EventItems.Find(AEventType);
    if (!ev) {
        ev = data->EventItems.Add();
        ev->EventType = AEventType;
        ev->IsChecked = true;
    }
    TInteractiveBehaviour *b = ev->BehaviourItems[0];
    b->IsChecked = true;
    return b;
}

TInteractiveTarget *InteractionFixture::AddTarget(TInteractiveBehaviour *B, TZorvComponent *ATarget,
                                                  TInteractiveExecuteMode AMode)
{
    TInteractiveTarget *t = B->TargetItems.Add();
    t->TargetID = ATarget->ID();
    t->IsChecked = true;
    t->ExecMode = AMode;
    return t;
}

TInteractiveCommand *InteractionFixture::AddCommand(TInteractiveTarget *T, const QString &AName,
                                                    const QVariantMap &AValues)
{
    return T->CommandItems.Add(MakeCommand(AName, AValues));
}

void InteractionFixture::Fire(TZorvComponent *ASource, const QString &AEventType)
{
    ASource->StartInteraction(AEventType, ASource->InteractiveEntries().Items(0), nullptr);
}

} // namespace itest
