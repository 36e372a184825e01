#pragma once

#include <QObject>
#include <QPointer>
#include <QTreeWidget>

#include <functional>

class TZorvComponent;
class TZorvGroup;
class TZorvPageWorker;
class TVasklabel;

/**
 * The components of the editor's page as a tree: borders left out, children
 * that cannot be targets only under panels, master instances and plain groups
 * (other than the one being edited) without their children. The source (the
 * active group's first selected component) carries a badge. A double click
 * reports the row's component, except a scroll view's content panel, which
 * only shows a toast.
 */
class TComponentTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TComponentTreeView(QWidget *AParent = nullptr);

    TZorvPageWorker *PageWorker() const;
    /** Rebuilds the tree. */
    void SetPageWorker(TZorvPageWorker *AWorker);
    std::function<void(TZorvComponent *)> ClickProc;
    /** Kept and passed on; the listing does not use them. */
    bool IsDisplayCompositeComSub = true, IsDisplayInvisibleCom = true, IsDisplayGroupSub = true,
         IsDisplayInvisibleCompositeComSub = true;
    QString CurrentEventType;

    /** The row of a component; null when it is not listed. */
    QTreeWidgetItem *FindItem(const TZorvComponent *ACom) const;
    static TZorvComponent *ItemCom(const QTreeWidgetItem *AItem);
    /** Whether the row shows the source's badge. */
    static bool HasBadge(const QTreeWidgetItem *AItem);

private:
    void Build();
    void AddChildren(TZorvGroup *AGroup, QTreeWidgetItem *AParentItem, TZorvComponent *ASource);
    void ItemDoubleClicked(QTreeWidgetItem *AItem);
    QPointer<TZorvPageWorker> FPageWorker;
    QIcon FSelectedBmp;
};

/**
 * The popup in which the user picks an interaction's target: a header link
 * for the source itself and the component tree. It reports the pick and asks
 * its owner to free it (CloseSelf) when it closes by itself.
 */
class TInteractiveComSelector : public QObject
{
    Q_OBJECT
public:
    TInteractiveComSelector();
    ~TInteractiveComSelector() override;

    /** Builds and opens the 300 x 400 popup above APlacementTarget. */
    void Popup(QWidget *AParent, QWidget *APlacementTarget, TZorvPageWorker *AWorker, const QString &AEventType);
    /** Closes without releasing (the pick's own path releases afterwards). */
    void ClosePopup();
    /** Asks the owner to free the selector. */
    void Release();

    std::function<void()> CloseSelf;
    std::function<void(QObject *Sender, TZorvComponent *SelTargetCom)> OnSelected;
    std::function<void(TZorvComponent *)> SelectedProc;
    bool IsDisplayCompositeComSub = true, IsDisplayInvisibleCom = true, IsDisplayGroupSub = true,
         IsDisplayInvisibleCompositeComSub = true;

    QWidget *PopupWidget() const { return FPopup; }
    TComponentTreeView *Tree() const { return FTree; }
    TVasklabel *HeaderLink() const;
    const QString &CurrentEventType() const { return FCurrentEventType; }

private:
    void Report(TZorvComponent *ACom);
    void PopupClosed();
    bool FAutoRelease = true;
    QPointer<QWidget> FPopup;
    QPointer<TComponentTreeView> FTree;
    QPointer<TVasklabel> FLink;
    QPointer<TZorvPageWorker> FPageWorker;
    QString FCurrentEventType;
};
