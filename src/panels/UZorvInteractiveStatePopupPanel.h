#pragma once

#include "UZorvPropertyBuilder.h"

#include <controls/VaskControls.h>

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QRect>

class TPropLayout;
class TStateButton;

/** The dark callout listing a property's value per component state. */
class TMainPanel : public TCalloutPanel
{
    Q_OBJECT
public:
    using TCalloutPanel::TCalloutPanel;
};

/** A line's check box: it switches the state's value on or off. */
class TStateCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;
    TZorvPropObject *Obj = nullptr;
    TPropLayout *PropLayout = nullptr;
};

/**
 * Opens under a row's state button a line per state the last selected
 * component supports: a check box, the state's name and an editor of the
 * value in that state. Checking, unchecking and editing go out through the
 * popup builder's change event with the state; the popup closes on a press
 * outside it and its button, on its close button and on a second press of
 * the same state button.
 */
class TZorvPropStateManager : public QObject
{
    Q_OBJECT
public:
    TZorvPropStateManager();
    ~TZorvPropStateManager() override;

    TPropertyValueBuidler *Builder() const { return FBuilder.get(); }
    bool IsPopup() const { return FIsPopup; }
    const QString &PropertyName() const { return FPropertyName; }
    void SetPropertyName(const QString &AValue) { FPropertyName = AValue; }
    /** Opens for the property at @p APos (form coordinates), or closes on a second call for it. */
    void Popup(const QString &APropName, TStateButton *ASourceBtn, const QPoint &APos);
    void Close();
    TMainPanel *MainPanel() const { return FMainPanel; }
    const QList<TStateCheckBox *> &CheckBoxes() const { return FCheckBoxes; }
    QWidget *CloseButton() const { return FCloseButton; }
    QWidget *HelpButton() const { return FHelpButton; }
    QLabel *TitleLabel() const { return FTitle; }
    bool IsNeedCheckBoxChange = false;

private:
    void Open(const QString &APropName, TStateButton *ASourceBtn, const QPoint &APos);
    void Build(const QPoint &APos);
    TMainPanel *BuildPanel(const QPoint &APos);
    QWidget *BuildHeader(QWidget *AContent);
    QWidget *BuildStateLine(QWidget *AContent, TZorvComponent *ACom, const TZorvComStateReco &AReco);
    void Place(const QPoint &APos);
    void MouseDownHook(QObject *Sender, TMouseButton Button, TShiftState Shift, float X, float Y);
    void CheckChanged(TStateCheckBox *ABox);

    std::unique_ptr<TPropertyValueBuidler> FBuilder;
    QPointer<TMainPanel> FMainPanel;
    QRect FStateButtonRect;
    QPointer<TStateButton> FSourceButton;
    QString FPropertyName;
    bool FIsPopup = false;
    bool FHooked = false;
    QList<TStateCheckBox *> FCheckBoxes;
    QPointer<QWidget> FCloseButton, FHelpButton;
    QPointer<QLabel> FTitle;
};

/** The program's one popup manager, made on first use. */
TZorvPropStateManager *ZorvPropStateManager();
/** Frees it (program end). */
void ReleaseZorvPropStateManager();
