#pragma once

#include <platform/ZvMessaging.h>

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>

class TAcrossAction;
class TVaskSpeedButton;
class TZorvComponent;
class TZorvPageWorker;

/** The main window's actions whose shortcuts the layout bar's hints show; any may be null. */
struct TLayoutBarActions
{
    TAcrossAction *BringToFront = nullptr;
    TAcrossAction *SendToBack = nullptr;
    TAcrossAction *MoveUpLayer = nullptr;
    TAcrossAction *MoveDownLayer = nullptr;
    TAcrossAction *ComLeftAlign = nullptr;
    TAcrossAction *ComTopAlign = nullptr;
    TAcrossAction *ComRightAlign = nullptr;
    TAcrossAction *ComBottomAlign = nullptr;
    TAcrossAction *ComHoriCenterAlign = nullptr;
    TAcrossAction *ComVertCenterAlign = nullptr;
    TAcrossAction *ComSpaceHori = nullptr;
    TAcrossAction *ComSpaceVert = nullptr;
};

/**
 * The bar at the top of the property panel: stacking order and size matching
 * in the first row, alignment and even spacing in the second. Each button runs
 * the page editor's own command on the active group's selection; the bar only
 * enables its buttons for the selection it was last given.
 */
class TLayoutPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TLayoutPanel(QWidget *AOwner = nullptr);
    ~TLayoutPanel() override;

    /** The page editor the buttons work on; null disables nothing but does nothing. */
    void SetPageWorker(TZorvPageWorker *AWorker);
    /** The actions for the hints' shortcut suffixes; the hints are set again. */
    void SetActions(const TLayoutBarActions &AActions);
    /** Sets the sixteen hover hints in the language active now. */
    void InitialHints();
    /** Keeps a guarded copy of the selection and enables the buttons for it (null: none). */
    void Update(const QList<TZorvComponent *> *ASelComs);
    /** The hint a button shows (what it was given last). */
    QString HintOf(const QWidget *AButton) const { return FHints.value(AButton); }
    /** Every button, first row then second row, left to right. */
    QList<TVaskSpeedButton *> Buttons() const;

    TVaskSpeedButton *Spd_HoriShrink, *Spd_HoriGrow, *Spd_VertShrink, *Spd_VertGrow;
    TVaskSpeedButton *Spd_Left, *Spd_Right, *Spd_Center, *Spd_Top, *Spd_Bottom, *Spd_Middle;
    TVaskSpeedButton *Spd_EqualSpaceVert, *Spd_EqualSpaceHori;
    QWidget *Lay_Com_ZOrder;
    TVaskSpeedButton *Spd_BringtoFront, *Spd_SendToBack, *Spd_BringForward, *Spd_BackForward;
    QWidget *Layout1;

private:
    TVaskSpeedButton *MakeButton(QWidget *ARow, int ALeft, const QString &APicture);
    void Clicked(TVaskSpeedButton *AButton);

    QList<QPointer<TZorvComponent>> FSelComs;
    QPointer<TZorvPageWorker> FPageWorker;
    TLayoutBarActions FActions;
    QHash<const QWidget *, QString> FHints;
    TMessageSubscription FLanguageSubscription;
};
