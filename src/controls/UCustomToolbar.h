#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

/**
 * A bordered white strip that lines up the widgets placed on it in a row or a
 * column and sizes itself around them: 22 pixels across, 2 pixels of padding
 * around 18-pixel controls, ending 2 pixels after the last shown one.
 */
class TCustomToolBar : public QWidget
{
    Q_OBJECT
public:
    enum TChildLayout { Horizontal, Vertical };
    Q_ENUM(TChildLayout)

    explicit TCustomToolBar(QWidget *AParent = nullptr);
    ~TCustomToolBar() override;

    TChildLayout ChildLayout() const { return FChildLayout; }
    void SetChildLayout(TChildLayout AValue);
    float ItemGap() const { return FItemGap; }
    void SetItemGap(float AValue);
    /** The widgets placed on the bar, in the order they came (the bar does not own the list's entries). */
    QList<QWidget *> ControlList() const;
    /** Places the shown widgets and sizes the bar; hidden ones keep their places. */
    void MeasureSize();

protected:
    void childEvent(QChildEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;

private:
    QList<QPointer<QWidget>> FControls;
    TChildLayout FChildLayout = Horizontal;
    float FItemGap = 0;
};
