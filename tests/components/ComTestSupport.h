#pragma once

#include <components/UZorvComBase.h>
#include <components/UZorvComFactory.h>
#include <document/UZorvComModels.h>

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <memory>
#include <tuple>

namespace comtest {

/** A page root for tests: the top of a group tree with its own context. */
class TTestRootGroup : public TZorvGroupBase
{
public:
    explicit TTestRootGroup(IPageWorker *AContext)
        : TZorvGroupBase(nullptr, -1, nullptr, QStringLiteral("__group__"), AContext)
    {
    }
    bool IsRootGroup() const override { return true; }
};

/** A context that records what the components tell their editor. */
class TRecordingContext : public TPageWorkerContext
{
public:
    QStringList Notified;
    QList<std::tuple<QString, int, int>> ZOrderUndo;
    QList<std::pair<QString, bool>> EnableChanges;
    QList<bool> InspectorFlagWhileSet;

    void NotifyPropertiesChange(QObject *, const QStringList &names, bool) override { Notified += names; }
    void AddComZOrderUndoCommand(TZorvComponent *com, int oldZ, int newZ) override
    {
        ZOrderUndo.append({com->ID(), oldZ, newZ});
    }
    void ComEnableChangeFromInspector(TZorvComponent *, const QString &name, bool enable) override
    {
        EnableChanges.append({name, enable});
    }
};

/** Records what the preview asked of the interaction run time. */
class TRecordingInteractiveManager : public IInteractiveManager
{
public:
    QList<std::pair<QString, TInteractiveBehaviour *>> Started;
    int TerminateCalls = 0;
    bool Running = false;

    bool IsRunning() const override { return Running; }
    void Start(TZorvComponent *ASourceCom, TInteractiveBehaviour *ABehaviour, TZorvComponent *) override
    {
        Started.append({ASourceCom->ID(), ABehaviour});
    }
    void TerminateAll() override { ++TerminateCalls; }
    void SetTerminateFinishProc(std::function<void()> AProc) override { TerminateFinishProc = std::move(AProc); }
    std::function<void()> TerminateFinishProc;
};

/** An icon enumeration publishing one enumeration, as the inspector's icon groups use them. */
class TTestAvatarStyleEnum : public TIconEnum
{
    Q_OBJECT
    Q_PROPERTY(ZvTypes::TZorvAvatarStyle AvatarStyle READ AvatarStyle WRITE SetAvatarStyle)
public:
    TZorvAvatarStyle AvatarStyle() const { return FStyle; }
    void SetAvatarStyle(TZorvAvatarStyle AValue) { FStyle = AValue; }

private:
    TZorvAvatarStyle FStyle = TZorvAvatarStyle::Contact;
};

/** A kind with an icon-enumeration property; counts how often its setter runs. */
class TTestIconEnumCom : public TZorvGenericCom
{
    Q_OBJECT
    Q_PROPERTY(TTestAvatarStyleEnum *AvatarTypeEnum READ AvatarTypeEnum WRITE SetAvatarTypeEnum)
public:
    TTestIconEnumCom(TZorvGroupBase *AGroup) : TZorvGenericCom(AGroup, -1, nullptr, QStringLiteral("AvatarEx")) {}
    TTestAvatarStyleEnum *AvatarTypeEnum() { return &FEnum; }
    void SetAvatarTypeEnum(TTestAvatarStyleEnum *) { ++SetterCalls; }
    int SetterCalls = 0;

private:
    TTestAvatarStyleEnum FEnum;
};

/** Loads the built-in catalogue once per suite with pinned titles
 *  ("Title of <message name>"), and puts everything back afterwards. */
class CatalogueSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TZorvComModelManager::SetTextServices(
            {[](const QString &name) -> std::optional<QString> { return QStringLiteral("Title of ") + name; },
             [] { return false; }, [](const QString &) { return QString(); },
             [](const QString &) { return QStringList(); }});
        ComModelManager().Init(McSketch);
        ASSERT_TRUE(ComModelManager().Load());
    }
    static void TearDownTestSuite()
    {
        ComModelManager().Clear();
        TZorvComModelManager::SetTextServices({});
    }

    void SetUp() override
    {
        Context.FPlatform = MtMobile;
        Root = std::make_unique<TTestRootGroup>(&Context);
    }
    void TearDown() override { Root.reset(); }

    TZorvComponent *NewCom(const QString &typeID = QStringLiteral("Button"), int zOrder = -1)
    {
        return GlobalFactory().CreateComponent(typeID, Root.get(), zOrder);
    }

    TRecordingContext Context;
    std::unique_ptr<TTestRootGroup> Root;
};

} // namespace comtest
