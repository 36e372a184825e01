#pragma once

// Shared by the interaction suites: a manual clock for the run time's
// scheduler and Qt's animations, a page root with plain test components, and
// commands built the way the interaction editor builds them.

#include <components/UZorvComInterface.h>
#include <components/UZorvGroup.h>
#include <components/ZvComponentsRegistration.h>
#include <document/UZorvComModels.h>
#include <document/UZorvInteractiveData.h>
#include <interactions/UZorvInteractiveCmdParse.h>
#include <interactions/UZorvInteractiveWorker.h>

#include "ManualClock.h"

#include <gtest/gtest.h>


#include <functional>
#include <memory>

namespace itest {

/** A plain component with the text and colour properties the commands use. */
class TTestBox : public TZorvComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 TextColor READ TextColor WRITE SetTextColor)
public:
    TTestBox(TZorvGroupBase *AGroup, const QString &AID)
        : TZorvComponent(AGroup, -1, nullptr, QStringLiteral("TestBox"))
    {
        _ResetID_(AID);
    }
    QString Text() const { return FText; }
    void SetText(const QString &AValue)
    {
        FText = AValue;
        if (OnSetText)
            OnSetText(AValue);
    }
    std::function<void(const QString &)> OnSetText;
    quint32 TextColor() const { return FTextColor; }
    void SetTextColor(quint32 AValue) { FTextColor = AValue; }

private:
    QString FText;
    quint32 FTextColor = 0xFF000000;
};

/** A stacked panel of N panels. */
class TTestStack : public TZorvComponent, public IStackPanelCom
{
    Q_OBJECT
    Q_PROPERTY(int ItemIndex READ GetItemIndex WRITE SetItemIndex)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    QStringList *Log = nullptr;
    QString Text() const { return FText; }
    void SetText(const QString &AValue)
    {
        FText = AValue;
        if (Log)
            *Log << QStringLiteral("text ") + AValue;
    }
    TTestStack(TZorvGroupBase *AGroup, const QString &AID, int ACount)
        : TZorvComponent(AGroup, -1, nullptr, QStringLiteral("TestStack")), FCount(ACount)
    {
        _ResetID_(AID);
    }
    QList<TZorvComponent *> GetPanelItems() const override { return QList<TZorvComponent *>(FCount, nullptr); }
    int GetItemIndex() const override { return FIndex; }
    void SetItemIndex(int AValue) { FIndex = AValue; }
    QVariant GetCurrentCmdParamValue() const override { return FValue; }
    void SetCurrentCmdParamValue(const QVariant &AValue) override
    {
        FValue = AValue;
        if (Log)
            *Log << QStringLiteral("switch ") + AValue.toString();
        if (AValue.toInt() >= 0 && AValue.toInt() < FCount)
            FIndex = AValue.toInt();
    }
    QStringList GetChildTags() const override { return {}; }

private:
    int FCount;
    int FIndex = 0;
    QVariant FValue;
    QString FText;
};

/** A content panel of N panels. */
class TTestContent : public TZorvComponent, public IContentPanelCom
{
    Q_OBJECT
    Q_PROPERTY(int SelectedIndex READ GetSelectedIndex WRITE SetSelectedIndex)
public:
    TTestContent(TZorvGroupBase *AGroup, const QString &AID, int ACount)
        : TZorvComponent(AGroup, -1, nullptr, QStringLiteral("TestContent")), FCount(ACount)
    {
        _ResetID_(AID);
    }
    QList<TZorvComponent *> GetPanelItems() const override { return QList<TZorvComponent *>(FCount, nullptr); }
    int GetSelectedIndex() const override { return FIndex; }
    void SetSelectedIndex(int AIndex) override
    {
        if (AIndex >= 0 && AIndex < FCount)
            FIndex = AIndex;
    }
    bool IsStackChildrenLinkable() const override { return false; }
    void SetLinktoChildren(const QString &) override {}

private:
    int FCount;
    int FIndex = 0;
};

/** A scroll view of a given content and viewport height. */
class TTestScroll : public TZorvComponent, public IScrollViewCom
{
    Q_OBJECT
    Q_PROPERTY(float VertPosition READ GetVertPosition WRITE SetVertPosition)
public:
    TTestScroll(TZorvGroupBase *AGroup, const QString &AID, float AContent, float AViewport)
        : TZorvComponent(AGroup, -1, nullptr, QStringLiteral("TestScroll")), FContent(AContent), FViewport(AViewport)
    {
        _ResetID_(AID);
    }
    bool CanVert = true;
    bool CanVertScroll() const override { return CanVert; }
    QSizeF GetMaxValue() const override { return QSizeF(100, FContent); }
    QSizeF GetViewPortSize() const override { return QSizeF(100, FViewport); }
    float GetVertPosition() const override { return FPos; }
    void SetVertPosition(float AValue) override { FPos = AValue; }

private:
    float FContent, FViewport, FPos = 0;
};

/** A command as the editor makes it: the defaults of its kind, then the given values. */
std::shared_ptr<TInteractiveCommand> MakeCommand(const QString &AName, const QVariantMap &AValues = {});

/** The page, the run time on the manual clock, and the parsers registered. */
class InteractionFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    TTestBox *Box(const QString &AID, QRectF AGeometry = QRectF(10, 20, 100, 50));
    /** A behaviour of ASource's entry 0 under AEventType, targets resolved as the component does it. */
    TInteractiveBehaviour *Behaviour(TZorvComponent *ASource, const QString &AEventType = QStringLiteral("atClick"));
    TInteractiveTarget *AddTarget(TInteractiveBehaviour *B, TZorvComponent *ATarget, TInteractiveExecuteMode AMode);
    TInteractiveCommand *AddCommand(TInteractiveTarget *T, const QString &AName, const QVariantMap &AValues = {});
    /** Clicks through the component's own path to the run time. */
    void Fire(TZorvComponent *ASource, const QString &AEventType = QStringLiteral("atClick"));

    TPageWorkerContext Context;
    std::unique_ptr<TZorvRootGroup> Page;
    std::unique_ptr<TManualClock> Clock;
    std::unique_ptr<TInteractiveManager> Manager;
    QList<bool> Finishes;
};

} // namespace itest
