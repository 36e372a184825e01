/*
 * Declares a segmented tab bar widget and the widget for one of its tabs. The bar keeps its tabs
 * in a list, remembers one of them as selected and takes its content either from a comma-separated
 * text or from a list of caption and data pairs. Each tab points back to its bar, and the two
 * classes are friends, so either can change the other's private state, such as the selected flag
 * and the mouse state. Results reach the outside through plain std::function members rather than
 * Qt signals. Painting and mouse handling are overridden Qt events in both classes.
 */
#pragma once

#include <QImage>
#include <QList>
#include <QVariant>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class TVaskSpeedButton;
class TVaskTabButtonBar;

/* All three enums are unscoped, so their enumerators land in the global namespace of each
   including file; a new value needs a prefix that clashes with nothing there. */
enum TVaskTabButtonBarStyle { tsButton, tsFlat, tsOld };
enum TTabBarDirection { DrTop, DrBottom };
enum TMouseState { MsNone, MsOver, MsOut, MsDown, MsUp };

/** One entry of a tab bar's data provider: the caption and what the tab carries. */
struct TItemData
{
    /* Not marked explicit, so a QString converts to an entry by itself, with an invalid QVariant
       as its data. Without a default constructor, list calls that must create blank entries, such
       as resize(n), do not compile for this type. */
    TItemData(const QString &AText, const QVariant &AData = QVariant()) : Text(AText), Data(AData) {}
    QString Text;
    QVariant Data;
};

/** One tab of a TVaskTabButtonBar. */
class TVaskTabButton : public QWidget
{
    Q_OBJECT
public:
    TVaskTabButton(TVaskTabButtonBar *ABar, int ATabIndex);
    QString Text() const { return FText; }
    void SetText(const QString &Value);
    void SetIcon(const QImage &Value);
    QImage Icon() const { return FIcon; }
    bool IsIconOnly() const { return FIsIconOnly; }
    void SetIsIconOnly(bool Value);
    bool Selected() const { return FSelected; }
    TMouseState MouseState() const { return FMouseState; }
    int TabIndex() const { return FTabIndex; }
    /** Width := caption width + 20. */
    virtual void ValdateNow();
    QVariant Data;
    QLabel *Caption() const { return FLab; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend class TVaskTabButtonBar;
    TMouseState FMouseState = MsNone;
    /* A plain back pointer: Qt does not clear it when the bar is destroyed, so a tab must not use
       it after that. Like FLab, FImg and FTabIndex it has no default here and depends on the
       constructor to set it. */
    TVaskTabButtonBar *FBar;
    QString FText;
    QLabel *FLab;
    QLabel *FImg;
    QImage FIcon;
    int FTabIndex;
    bool FSelected = false;
    bool FIsIconOnly = false;
};

/**
 * A segmented tab bar built from a comma-separated caption text (or a data
 * provider): tsButton joins bordered segments, tsFlat underlines the selected
 * caption, tsOld draws file tabs on a base line with arrows and a list of all
 * tabs when they do not fit.
 */
class TVaskTabButtonBar : public QWidget
{
    Q_OBJECT
public:
    explicit TVaskTabButtonBar(QWidget *parent = nullptr);
    ~TVaskTabButtonBar() override;

    QString Text() const { return FText; }
    /** A different text rebuilds every tab and selects the first. */
    void SetText(const QString &Value);
    /** Takes the list; tabs are rebuilt from its texts and carry its data. */
    void SetDataProvider(QList<TItemData> AItems);
    /* Hands out the live list, not a copy. SetText with a different text rebuilds the tabs, so a
       loop over this reference must not trigger that, and tab pointers taken from it should not be
       kept across a rebuild. */
    const QList<TVaskTabButton *> &Items() const { return FItems; }
    TVaskTabButton *SelectedItem() const { return FSelItem; }
    void SetSelectedItem(TVaskTabButton *Value);
    int SelectedIndex() const;
    /** Clamped into the tabs; raises on a bar without tabs. */
    void SetSelectedIndex(int Value);
    int Indexof(TVaskTabButton *ATab) const { return int(FItems.indexOf(ATab)); }
    QVariant GetItemWithMousePoint(double X, double Y) const;

    TVaskTabButtonBarStyle Style() const { return FStyle; }
    void SetStyle(TVaskTabButtonBarStyle Value);
    int StartIndex() const { return FStartIndex; }
    void SetStartIndex(int Value);
    bool ShowAllItems() const { return FIsShowAllItems; }
    void SetShowAllItems(bool Value);
    bool Monospaced() const { return FMonospaced; }
    void SetMonospaced(bool Value);
    float ItemWidth() const { return FItemWidth; }
    void SetItemWidth(float Value) { FItemWidth = Value; }
    TTabBarDirection Direction() const { return FDirection; }
    void SetDirection(TTabBarDirection Value);
    void SetRadius(float Value);
    float Radius() const { return FRadius; }
    void SetTextColor(quint32 Value);
    quint32 TextColor() const { return FTextColor; }
    void SetHoverColor(quint32 Value) { FHoverColor = Value; }
    quint32 HoverColor() const { return FHoverColor; }
    void SetSelColor(quint32 Value);
    quint32 SelColor() const { return FSelColor; }
    void SetItemColor(quint32 Value);
    quint32 ItemColor() const { return FItemColor; }
    void SetItemOverColor(quint32 Value);
    quint32 ItemOverColor() const { return FItemOverColor; }
    void SetBorderColor(quint32 Value);
    quint32 BorderColor() const { return FBorderColor; }
    void SetBottomLineColor(quint32 Value);
    quint32 BottomLineColor() const { return FBottomLineColor; }
    void SetBottomLineVisible(bool Value);
    bool BottomLineVisible() const { return FBottomLineVisible; }
    void SetBackgroundColor(quint32 Value);
    void SetTextSize(float Value) { FTextSize = Value; }
    float TextSize() const { return FTextSize; }
    QList<QImage> &IconItems() { return FIconItems; }
    void UpdateIcons();
    bool IsIconOnly() const { return FIsIconOnly; }
    void SetIsIconOnly(bool Value);
    TVaskSpeedButton *LeftButton() const { return FLeftBtn; }
    TVaskSpeedButton *RightButton() const { return FRightBtn; }
    TVaskSpeedButton *MenuButton() const { return FMenuButton; }
    /** One step of the scrolling while an arrow is held (the timer's tick). */
    void AutoScrollTick();
    /* The timer pointer doubles as the running flag, so whatever ends the scrolling has to set
       FAutoScrollTimer back to null, not just stop the timer. */
    bool AutoScrolling() const { return FAutoScrollTimer != nullptr; }
    int AutoScrollInterval() const;

    QSize sizeHint() const override { return QSize(100, 30); }

    /* Empty until assigned, and calling an empty std::function throws std::bad_function_call, so
       test each one before the call. A second assignment replaces the first handler instead of
       adding to it. */
    std::function<void(QObject *, int)> OnSelected;
    std::function<void(QObject *, const QVariant &)> OnItemClick;
    std::function<void(QObject *)> OnChange;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TVaskTabButton;
    void BuildTabs();
    void LayoutTabs();
    void ApplyCaptionLayout(TVaskTabButton *ATab);
    void EnsureOldButtons(bool ACreate);
    void ScrollSelectedIntoView();
    void TabClicked(TVaskTabButton *ATab);
    void ShowMenu();
    void StopAutoScroll();
    int MaxStartIndex() const;

    QList<TVaskTabButton *> FItems;
    TVaskTabButton *FSelItem = nullptr;
    QString FText;
    TVaskTabButtonBarStyle FStyle = tsButton;
    float FRadius = 0;
    quint32 FBottomLineColor = 0xFF41C7D6u;
    quint32 FSelColor = 0xFF41C7D6u;
    quint32 FHoverColor = 0xFF2EADBCu;
    bool FBottomLineVisible = true;
    quint32 FBorderColor = 0xFF606060u;
    quint32 FTextColor = 0xFF1A1A1Au;
    bool FIsShowAllItems = true;
    float FItemWidth = 120;
    bool FMonospaced = true;
    TTabBarDirection FDirection = DrTop;
    /* Owned by the bar. A null pointer and an empty list are two different states: no provider at
       all, or one without entries. */
    std::unique_ptr<QList<TItemData>> FDataProvider;
    /* These three start as null, so MenuButton(), LeftButton() and RightButton() can return null
       and callers must check. */
    TVaskSpeedButton *FMenuButton = nullptr;
    TVaskSpeedButton *FLeftBtn = nullptr;
    TVaskSpeedButton *FRightBtn = nullptr;
    int FStartIndex = 0;
    quint32 FItemOverColor = 0xFFEEEEEEu;
    quint32 FBackgroundColor = 0xFFF0F0F0u;
    QList<QImage> FIconItems;
    bool FIsIconOnly = false;
    float FTextSize = 12;
    quint32 FItemColor = 0xFFF0F0F0u;
    QTimer *FAutoScrollTimer = nullptr;
    int FAutoScrollStep = 1;
};
