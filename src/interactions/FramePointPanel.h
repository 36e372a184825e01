#pragma once

#include <QWidget>

#include <array>
#include <functional>

enum TPointType { ptTopLeft, ptTop, ptTopRight, ptLeft, ptCenter, ptRight, ptBottomLeft, ptBottom, ptBottomRight };
enum TPointButtonsLayoutMode { plBorder, plCorner, plAll };
enum TPointButtonsMode { pbArrow, pbRotate };

/** Where a point button's arrow points; adNone: no arrow. */
enum TPointArrowDir { adNone, adLeft, adRight, adUp, adDown, adUpLeft, adUpRight, adDownLeft, adDownRight };

/**
 * A 3 x 3 grid of buttons choosing an anchor point of a component (the fixed
 * point of a resize or scale, a rotation's centre). It keeps itself square
 * with a height that is a multiple of 3, neighbours sharing their border.
 */
class TPointPanel : public QWidget
{
    Q_OBJECT
public:
    class TPointButton;

    explicit TPointPanel(QWidget *AParent = nullptr);

    TPointType SelPointType() const { return FSelPointType; }
    /** Raises "Error SelPointType Params" for a point the layout mode hides; fires no OnChange. */
    void SetSelPointType(TPointType AValue);
    TPointButtonsLayoutMode ButtonsLayoutMode() const { return FButtonsLayoutMode; }
    void SetButtonsLayoutMode(TPointButtonsLayoutMode AValue);
    TPointButtonsMode ButtonsMode() const { return FButtonsMode; }
    void SetButtonsMode(TPointButtonsMode AValue);
    TPointButton *Button(TPointType APoint) const { return FButtons[size_t(APoint)]; }

    std::function<void(QObject *)> OnChange;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class TPointButton;
    bool IsHidden(TPointType APoint) const;
    void ButtonClicked(TPointType APoint);
    void PlaceButtons();

    TPointType FSelPointType = ptCenter;
    TPointButtonsLayoutMode FButtonsLayoutMode = plAll;
    TPointButtonsMode FButtonsMode = pbArrow;
    std::array<TPointButton *, 9> FButtons{};
    bool FFitting = false;
};

class TPointPanel::TPointButton : public QWidget
{
    Q_OBJECT
public:
    TPointButton(TPointPanel *APanel, TPointType APoint);
    TPointType PointType() const { return FPointType; }
    void SetPointType(TPointType AValue);
    TPointType SelPointType() const { return FSelPointType; }
    void SetSelPointType(TPointType AValue);
    TPointButtonsMode ButtonsMode() const { return FButtonsMode; }
    void SetButtonsMode(TPointButtonsMode AValue);
    /** The arrow this button shows now (adNone when none). */
    TPointArrowDir ArrowDirection() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    TPointPanel *FPanel;
    TPointType FPointType;
    TPointType FSelPointType = ptCenter;
    TPointButtonsMode FButtonsMode = pbArrow;
};

/** Stored anchor value of a point for "ResizeDirection" and "CenterMode", and back (ptCenter for none). */
int ResizeAnchorOfPoint(TPointType APoint);
TPointType PointOfResizeAnchor(int AValue);
/** The same for "ScaleDirection". */
int ScaleAnchorOfPoint(TPointType APoint);
TPointType PointOfScaleAnchor(int AValue);
