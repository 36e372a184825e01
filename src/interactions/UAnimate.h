#pragma once

#include <foundation/UZorvEnums.h>

#include <QList>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

using TZorvLinkAnimateTypes = TEnumSet<TZorvLinkAnimateType>;

/** The widget properties a transition animates. */
enum class TZvWidgetAniProp { X, Y, Opacity };

/** A float animation of one property of its parent widget; opacity goes
 *  through the widget's opacity effect (made on first use). */
class TZvWidgetAni : public QVariantAnimation
{
    Q_OBJECT
public:
    TZvWidgetAni(QWidget *AControl, TZvWidgetAniProp AProp);
    TZvWidgetAniProp Property() const { return FProp; }

protected:
    void updateCurrentValue(const QVariant &AValue) override;

private:
    QPointer<QWidget> FControl;
    TZvWidgetAniProp FProp;
};

float WidgetOpacity(const QWidget *AControl);
void SetWidgetOpacity(QWidget *AControl, float AValue);
float WidgetAniValue(const QWidget *AControl, TZvWidgetAniProp AProp);
void SetWidgetAniValue(QWidget *AControl, TZvWidgetAniProp AProp, float AValue);

/** Plays a page transition between two controls sharing a parent. */
class TAniUtil
{
public:
    /** Puts @p ACurrent at (0, 0) and brings @p ATarget in by the type; with
     *  @p IsWait the call returns when the last animation has stopped (the
     *  program keeps running meanwhile, but takes no user input). */
    static void Play(TZorvLinkAnimateType AAniType, QWidget *ACurrent, QWidget *ATarget, bool IsWait, int ADurationMs);
    /** Play without waiting, with the type's standard duration. */
    static void PlayPageAni(TZorvLinkAnimateType AAniType, QWidget *ACurrent, QWidget *ATarget);
    static int StandardDuration(TZorvLinkAnimateType AAniType);
    static TZorvLinkAnimateType GetReverseAni(TZorvLinkAnimateType AAni);
};

class TAniSelector;

/** One transition of the picker: its icon, and a small preview of it while the pointer is over it. */
class TAniSelectorItem : public QWidget
{
    Q_OBJECT
public:
    TAniSelectorItem(TAniSelector *ASelector, TZorvLinkAnimateType AAniType);
    bool Selected() const { return FSelected; }
    void SetSelected(bool AValue);
    TZorvLinkAnimateType AniType() const { return FAniType; }
    void SetAniType(TZorvLinkAnimateType AValue) { FAniType = AValue; }
    QWidget *CurrentRect() const { return FCurrent; }
    QWidget *TargetRect() const { return FTarget; }
    QSize sizeHint() const override { return QSize(20, 20); }

protected:
    void enterEvent(QEnterEvent *AEvent) override;
    void leaveEvent(QEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;

private:
    void ApplyColors();
    QWidget *FCurrent;
    QWidget *FTarget;
    bool FSelected = false;
    TAniSelector *FSelector;
    TZorvLinkAnimateType FAniType;
    QImage FIcon;
};

/** The picker of a link's page transition: one item per offered type, in a flow of rows. */
class TAniSelector : public QWidget
{
    Q_OBJECT
public:
    explicit TAniSelector(QWidget *AParent = nullptr);
    TZorvLinkAnimateType AniType() const { return FAniType; }
    /** Stores the type and selects its item, if there is one. */
    void SetAniType(TZorvLinkAnimateType AValue);
    const QList<TAniSelectorItem *> &Items() const { return FItems; }
    TZorvLinkAnimateTypes Data() const { return FData; }
    /** Rebuilds the items for the types offered (Iris is never offered). */
    void SetData(TZorvLinkAnimateTypes AValue);
    TAniSelectorItem *SelItem() const { return FSelItem; }
    std::function<void(TAniSelector *, TAniSelectorItem *)> OnItemSelectedChange;
    /** The icon resource of a type; empty for Iris. */
    static QString IconName(TZorvLinkAnimateType AType);
    QSize sizeHint() const override;
    /** The height the items take when laid out in rows AWidth wide (0 without items). */
    int HeightForWidth(int AWidth) const;

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    friend class TAniSelectorItem;
    void LayoutItems();
    TZorvLinkAnimateType FAniType = AmNone;
    QList<TAniSelectorItem *> FItems;
    TZorvLinkAnimateTypes FData;
    TAniSelectorItem *FSelItem = nullptr;
};
