#pragma once

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

/** The side of the bar where the expand button sits. */
enum TButtonDirection { bdLeft, bdRight };
/** A boxed plus or minus, or a small triangle. */
enum TButtonIcon { biPlus, biArrow };

class TVaskAccordion;
class TVaskAccordionItem;

using TVaskAccordionExpandChangeEvent =
    std::function<void(QObject *Sender, bool IsExpand, TVaskAccordionItem *CurrentItem)>;

/** The title bar of a section: paints the title and the expand button and
 *  toggles the section on a click. */
class TVaskAccordionItemBar : public QWidget
{
    Q_OBJECT
public:
    explicit TVaskAccordionItemBar(TVaskAccordionItem *AItem);

    QString Title() const { return FTitle; }
    void SetTitle(const QString &v);
    bool IsExpand() const { return FIsExpand; }
    void SetIsExpand(bool v);
    /** Where the expand button was painted last, moved up by 2 (local coordinates). */
    QRectF ButtonRect() const { return FButtonRect; }
    /** The button rectangle for the bar's present size and settings. */
    QRectF CalcButtonRect() const;

    std::function<void()> OnExpandChange;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void Toggle();
    TVaskAccordion *Accordion() const;

    TVaskAccordionItem *FItem;
    QString FTitle;
    bool FIsExpand = true;
    QRectF FButtonRect;
    bool FStopDblClick = false;
};

/** The content area of a section: stacks its visible child widgets. */
class TVaskAccordionItemContent : public QWidget
{
    Q_OBJECT
public:
    explicit TVaskAccordionItemContent(QWidget *AParent);
    /** Stacks the visible children in child order; the height follows
     *  (0 without children, 0.1 — here 0 — when none is visible). */
    void ReCalcLayout();
};

/** One section: a title bar and a content area, expanded or collapsed. */
class TVaskAccordionItem : public QWidget
{
    Q_OBJECT
public:
    explicit TVaskAccordionItem(TVaskAccordion *AOwner);

    QString ID() const { return FID; }
    void SetID(const QString &v) { FID = v; }
    QString Title() const { return FTitle; }
    void SetTitle(const QString &v);
    bool IsExpand() const;
    /** Sets the bar's state and the section's height; no event, no re-layout
     *  of the accordion. */
    void SetIsExpand(bool v);
    TVaskAccordionItemContent *Content() const { return FContent; }
    TVaskAccordionItemBar *Bar() const { return FBar; }
    float ContentGap() const { return FContentGap; }
    void SetContentGap(float v) { FContentGap = v; }
    float BarHeight() const { return FBarHeight; }
    void SetBarHeight(float v);
    bool IsLast() const { return FIsLast; }
    void SetIsLast(bool v) { FIsLast = v; }
    TVaskAccordion *Accordion() const { return FAccordion; }

    /** Adds a control to the content area. */
    void AddControl(QWidget *AControl);
    TVaskAccordionItem *GetNext() const;
    TVaskAccordionItem *GetPrior() const;
    void ReCalcLayout();

    std::function<void(TVaskAccordionItem *)> OnExpandChange;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void BarExpandChanged();
    void UpdateHeight();

    QPointer<TVaskAccordion> FAccordion;
    QString FID;
    TVaskAccordionItemBar *FBar;
    TVaskAccordionItemContent *FContent;
    QString FTitle;
    bool FIsLast = false;
    float FBarHeight = 26;
    float FContentGap = 0;
};

/**
 * A vertical stack of sections that open and close independently; its height
 * always equals the sum of its sections' heights, so it sits in a scroll area.
 */
class TVaskAccordion : public QWidget
{
    Q_OBJECT
public:
    explicit TVaskAccordion(QWidget *AParent = nullptr);

    const QList<TVaskAccordionItem *> &Items() const { return FItems; }
    TVaskAccordionItem *AddAccordionItem(const QString &ACategory, bool AReLayout);
    void ReCalcLayout();
    float GetActualHeight() const { return 0; }

    TVaskAccordionExpandChangeEvent OnExpandChange;
    bool IsDoubleClickSwitchItem = true;
    bool IsDrawLineWhenRetract = false;
    TButtonDirection ButtonDirection = bdLeft;
    TButtonIcon ButtonIcon = biPlus;
    float ItemBarHeight = 26;
    float ItemContentGap = 0;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ItemExpandChanged(TVaskAccordionItem *AItem);

    QList<TVaskAccordionItem *> FItems;
};
