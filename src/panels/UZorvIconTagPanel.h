#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QMenu;
class TIconTags;
class TVaskSpeedButton;
struct TIconTagSource;

/** One clickable tag chip: rounded, grey when selected, its width its title's plus the
 *  panel's expansion. */
class TZorvIconTag : public QWidget
{
    Q_OBJECT
public:
    explicit TZorvIconTag(QWidget *AParent = nullptr, int AExpandWidth = 6);

    TIconTagSource *TagSource() const { return FTagSource; }
    void SetTagSource(TIconTagSource *Value);
    bool IsChecked() const { return FIsChecked; }
    /** Selecting fires OnCheckChange; deselecting only repaints. */
    void SetIsChecked(bool Value);
    QString Title() const { return FTitle; }
    quint32 FillColor() const { return FIsChecked ? FCheckedColor : 0x00FFFFFFu; }
    /** The title's width plus the expansion: the chip's width but as the last of a full panel. */
    int NaturalWidth() const { return FNaturalWidth; }

    std::function<void(TZorvIconTag *)> OnCheckChange;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TIconTagSource *FTagSource = nullptr;
    bool FIsChecked = false;
    quint32 FCheckedColor = 0xFFC0C0C0u;
    QString FTitle;
    int FExpandWidth;
    int FNaturalWidth = 100;
    bool FPressed = false;
};

/**
 * The tags of an icon group as chips wrapping over rows up to a height limit;
 * the tags that do not fit are offered by a "more" button at the end of the
 * last row. Exactly one tag is current: a chip or a menu item.
 */
class TZorvIconTagPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TZorvIconTagPanel(QWidget *AParent = nullptr);
    ~TZorvIconTagPanel() override;

    /** Not owned. Lays the chips out and selects the all tag. */
    void SetIconTags(TIconTags *Value);
    TIconTags *IconTags() const { return FIconTags; }
    int MaxHeight() const { return FMaxHeight; }
    void SetMaxHeight(int Value);
    int MeasureHeight() const { return FMeasureHeight; }
    const QString &CurrentTagTitle() const { return FCurrentTagTitle; }

    /** The chips placed, in tag order. */
    const QList<TZorvIconTag *> &Tags() const { return FTagList; }
    /** The "more" button and its menu (null until the first overflow). */
    TVaskSpeedButton *MoreButton() const { return FSpeedButton; }
    QMenu *MoreMenu() const { return FPopupMenu; }

    std::function<void(TIconTagSource *)> OnTagChange;
    std::function<void(TZorvIconTagPanel *)> OnMeasureChange;

    static constexpr int MoreButtonWidth = 18;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void Relayout();
    /** One hidden chip per tag, in place of the chips there were. */
    void MakeChips(const QList<TIconTagSource *> &ATags);
    void CheckCurrentTag();
    void TagCheckChange(TZorvIconTag *ATag);
    void MenuItemClick(QAction *AItem);
    void UncheckMenuItems();

    bool FIsChanging = false;
    TIconTags *FIconTags = nullptr;
    int FIconTagExpandWidth = 6;
    int FVertInterval = 2;
    int FHoriInterval = 2;
    QList<TZorvIconTag *> FTagList; // placed
    QList<TZorvIconTag *> FChips;   // one per tag, placed or not
    QString FCurrentTagTitle;
    TVaskSpeedButton *FSpeedButton = nullptr;
    QMenu *FPopupMenu = nullptr;
    int FMeasureHeight = 0;
    int FMaxHeight = 140;
};
