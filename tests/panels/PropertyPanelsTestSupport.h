#pragma once

// A page worker with the property panels wired to it as the main window
// wires them: every change event goes to the page worker.

#include "../editor/PageWorkerFixture.h"

#include "ScopedLanguage.h"

#include <components/UZorvAlertButtonTexts.h>
#include <components/UZorvComFactory.h>
#include <components/UZorvTextComponent.h>
#include <controls/UGraphicsUtils.h>
#include <editor/UComStatesCmd.h>
#include <panels/UZorvInteractiveStatePopupPanel.h>
#include <panels/UZorvPropertyControl.h>
#include <panels/UZorvControls.h>
#include <panels/UZorvPropertyPanel.h>

#include <QApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <vector>

/** A component publishing its gap as "GAP", as some kinds do. */
class TGapCom : public TZorvGenericCom
{
    Q_OBJECT
    Q_PROPERTY(float GAP READ Gap WRITE SetGap)
public:
    explicit TGapCom(TZorvGroupBase *AGroup, bool AFourStates = false)
        : TZorvGenericCom(AGroup, -1, nullptr, QStringLiteral("CheckBox"))
    {
        if (AFourStates) {
            AddStateSupported(QStringLiteral("checked"), QStringLiteral("Checked"));
            AddStateSupported(QStringLiteral("disabled"), QStringLiteral("Disabled"));
        }
    }
    float Gap() const { return FGap; }
    void SetGap(float AValue) { FGap = AValue; }

private:
    float FGap = 6;
};

/** A component publishing its arrow heads as a plain number, where the map names the flag set's editor. */
class TNumberHeadsCom : public TZorvGenericCom
{
    Q_OBJECT
    Q_PROPERTY(int ArrowPointShowModes READ Heads WRITE SetHeads)
    Q_PROPERTY(bool IsCurved READ IsCurved WRITE SetIsCurved)
public:
    explicit TNumberHeadsCom(TZorvGroupBase *AGroup) : TZorvGenericCom(AGroup, -1, nullptr, QStringLiteral("Arrow")) {}
    int Heads() const { return FHeads; }
    void SetHeads(int AValue) { FHeads = AValue; }
    bool IsCurved() const { return FCurved; }
    void SetIsCurved(bool AValue) { FCurved = AValue; }

private:
    int FHeads = 3;
    bool FCurved = false;
};

/** An alert-like component: its Yes/No selection lists its own button captions. */
class TAlertCom : public TZorvGenericCom, public IZorvAlertButtonTexts
{
    Q_OBJECT
    Q_PROPERTY(ZvTypes::TZorvYesAndNo BtnSelection READ BtnSelection WRITE SetBtnSelection)
public:
    explicit TAlertCom(TZorvGroupBase *AGroup) : TZorvGenericCom(AGroup, -1, nullptr, QStringLiteral("Alert")) {}
    TZorvYesAndNo BtnSelection() const { return FSel; }
    void SetBtnSelection(TZorvYesAndNo AValue) { FSel = AValue; }
    QString AlertButtonText(TZorvYesAndNo AValue) const override
    {
        return AValue == MBYes ? QStringLiteral("Sure") : AValue == MBNo ? QStringLiteral("Never") : QStringLiteral("-");
    }

private:
    TZorvYesAndNo FSel = MBNo;
};

/** A component publishing which sides of its border it draws, as the shape kinds do. */
class TBorderSidesCom : public TZorvGenericCom
{
    Q_OBJECT
    Q_PROPERTY(TRectangleBorderMode *RectangleBorderMode READ RectangleBorderMode WRITE SetRectangleBorderMode)
public:
    explicit TBorderSidesCom(TZorvGroupBase *AGroup, const QString &ASides = QString())
        : TZorvGenericCom(AGroup, -1, nullptr, QStringLiteral("Rectangle"))
    {
        FSides.ParseValue(ASides);
    }
    TRectangleBorderMode *RectangleBorderMode() { return &FSides; }
    void SetRectangleBorderMode(TRectangleBorderMode *AValue)
    {
        if (AValue && AValue != &FSides)
            FSides.ParseValue(AValue->ToValue());
    }
    QString Sides() const { return FSides.ToValue().toString(); }

private:
    TRectangleBorderMode FSides;
};

/** A text kind (the registered text kinds are still generic); it publishes its text as the text kinds do. */
class TTextCom : public TZorvTextComponent
{
    Q_OBJECT
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
public:
    explicit TTextCom(TZorvGroupBase *AGroup) : TZorvTextComponent(AGroup, -1, nullptr, QStringLiteral("Label")) {}
};

struct TSeenChange
{
    QString Prop;
    QVariant Value;
    bool HasState = false;
    QString StateType;
    bool StateChecked = false;
    bool HasUndo = false;
    QList<QVariant> UndoValues;
    bool UpdateSelection = false;
    int Components = 0;
};

class PropertyPanelFixture : public PageWorkerFixture
{
protected:
    PropertyPanelFixture() : PageWorkerFixture(QSize(900, 700)) {}

    void SetUp() override
    {
        PageWorkerFixture::SetUp();
        // The panels are looked at over the plain component, which publishes the base's rows
        // (status, border, ...) under every type ID; the built button and text input publish
        // their own rows, which the kind sweeps cover. The kinds come back in TearDown.
        for (const char *k : {"Button", "TextInput"})
            GlobalFactory().RegisterCreator(QString::fromLatin1(k),
                                            [](TZorvGroupBase *AGroup, int AZOrder, TZorvComData *AComData,
                                               const QString &ATypeID, IPageWorker *AContext) -> TZorvComponent * {
                                                return new TZorvGenericCom(AGroup, AZOrder, AComData, ATypeID, AContext);
                                            });
        Form.resize(320, 700);
        Form.show();
        QApplication::setActiveWindow(&Form);
    }
    void TearDown() override
    {
        ZorvPropStateManager()->Close();
        ZorvPropStateManager()->Builder()->OnPropertyValueChange = nullptr;
        ZorvPropStateManager()->Builder()->SetCurrentComList(nullptr);
        ZorvPropStateManager()->Builder()->ClearPropObjects();
        ReleaseZorvPropStateManager();
        Form.hide();
        ZvRegisterKinds();
        PageWorkerFixture::TearDown();
    }

    /** The change event as the main window hands it on, recording what it saw. */
    TZorvPropertyChangeEvent Wire()
    {
        return [this](const QList<TZorvComponent *> &ACom, const QString &AProp, const QVariant &AValue,
                      TZorvComState *AState, IUndoValue *AUndo, bool AUpdate) {
            TSeenChange c{AProp, AValue, AState != nullptr, AState ? AState->StateType() : QString(),
                          AState && AState->IsChecked, AUndo != nullptr, AUndo ? AUndo->GetValues() : QList<QVariant>(),
                          AUpdate, int(ACom.size())};
            Seen.push_back(c);
            if (AState)
                AssignComStateValue(*Worker, ACom, *AState);
            else
                Worker->AssignComPropValue(ACom, AProp, AValue, AUndo, AUpdate);
        };
    }

    template <class TPanel>
    TPanel *MakePanel()
    {
        auto *p = new TPanel(&Form);
        p->resize(300, 600);
        p->Builder()->OnPropertyValueChange = Wire();
        p->Builder()->PageWorker = Worker.get();
        p->Initia();
        p->show();
        ZorvPropStateManager()->Builder()->OnPropertyValueChange = Wire();
        return p;
    }

    /** The names of the visible rows, in order. */
    static QStringList VisibleRows(TZorvPropPanelBase *APanel)
    {
        QStringList out;
        for (const auto &o : APanel->Builder()->PropObjects())
            if (TPropLayout *row = APanel->RowOf(o->PropName()); row && !row->isHidden())
                out << o->PropName();
        return out;
    }

    template <class TEditor>
    TEditor *EditorOf(TZorvPropPanelBase *APanel, const QString &AProp)
    {
        TPropLayout *row = APanel->RowOf(AProp);
        return row ? qobject_cast<TEditor *>(row->Editor()) : nullptr;
    }

    static void TypeNumber(QAbstractSpinBox *ABox, const QString &AText)
    {
        ABox->setFocus();
        ABox->selectAll();
        QTest::keyClicks(ABox, AText);
        QTest::keyClick(ABox, Qt::Key_Return);
    }

    int UndoSteps() const { return Worker->UndoManager()->CurrentPage()->Count(); }

    QWidget Form;
    std::vector<TSeenChange> Seen;
};
