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

/** Loads the built-in catalogue once per suite with pinned titles
 *  ("Title of <message name>"), and puts everything back afterwards. */
class CatalogueSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TZorvComModelManager::SetTextServices(
            {[](const QString &name) -> std::optional<QString> { return QStringLiteral("Title of ") + name; },
             [] { return false; }, [](const QString &) { return QString(); }});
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
