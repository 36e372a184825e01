#pragma once

#include "UEntryLimits.h"

#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QImage>
#include <QList>
#include <QPen>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVariantAnimation;

/** A spin box remembering its previous value, and a list of previous values
 *  (one per selected component in the property panels). */
class TVaskSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit TVaskSpinBox(QWidget *AParent = nullptr);
    /** Never refuses a key: a text it cannot take yet stays as typed until the entry is committed. */
    QValidator::State validate(QString &AText, int &APos) const override;
    /** The commit of such a text: held to the range or precision, or refused (back to the
     *  value the box had when it was entered), and said at the box. */
    void fixup(QString &AText) const override;
    float Value() const { return float(value()); }
    /** Sets the value within the limits; PreValue follows. */
    void SetValue(float AValue);
    float PreValue() const { return FPrevValue; }
    /** Also overwrites every entry of PrevList (its length stays). */
    void SetPreValue(float AValue);
    QList<float> &PrevList() { return FPrevList; }

protected:
    void focusOutEvent(QFocusEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    float FPrevValue = 0;
    QList<float> FPrevList;
    TSpinEntryStart FEntry;
};

/** A whole-number spin box that, like TVaskSpinBox, keeps every typed key and
 *  says at the box what it did with an entry it could not take as typed. */
class TVaskIntSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit TVaskIntSpinBox(QWidget *AParent = nullptr);
    QValidator::State validate(QString &AText, int &APos) const override;
    void fixup(QString &AText) const override;

protected:
    void focusOutEvent(QFocusEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    TSpinEntryStart FEntry;
};

enum TLineType { Diagonal, Top, Left, Bottom, Right };

/** A one-line shape (the editor's snap lines). Bottom and Right draw the diagonal. */
class TVaskLine : public QWidget
{
    Q_OBJECT
public:
    explicit TVaskLine(QWidget *parent = nullptr) : QWidget(parent) {}
    TLineType LineType() const { return FLineType; }
    void SetLineType(TLineType Value);
    QPen Stroke = QPen(QColor(Qt::black), 1);
    /** The line's end points for the current size. */
    QLineF LinePoints() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TLineType FLineType = Diagonal;
};

/** A flat progress bar with a centred percentage text. */
class TVaskProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit TVaskProgressBar(QWidget *parent = nullptr);
    float Value() const { return FValue; }
    void SetValue(float AValue);
    float MaxValue() const { return FMaxValue; }
    void SetMaxValue(float AValue);
    float MinValue() const { return FMinValue; }
    void SetMinValue(float AValue);
    void SetBorderColor(quint32 Value);
    void SetBorderVisible(bool Value);
    void SetProgressColor(quint32 Value);
    void SetTrackColor(quint32 Value);
    void SetValueColor(quint32 Value);
    void SetShowValue(bool Value);
    /** The bar's width and the text now shown. */
    int BarWidth() const { return FBarWidth; }
    QString ValueText() const { return FText; }
    QSize sizeHint() const override { return QSize(100, 20); }

    std::function<void(QObject *)> OnChange;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Changed();
    void UpdateBar();
    float FValue = 0;
    float FMaxValue = 100;
    float FMinValue = 0;
    quint32 FBorderColor = 0xFF41C7D6u;
    quint32 FProgressColor = 0xFFFACF4Eu;
    bool FBorderVisible = true;
    quint32 FTrackColor = 0;
    bool FTrackColorSet = false;
    bool FShowValue = true;
    quint32 FValueColor = 0xFFFFFFFFu;
    int FBarWidth = 0;
    QString FText;
};

enum TVaskIconPostion { ipLeft, ipRight };

/** A button with a picture and a caption side by side, a background fading to
 *  a hover colour, Enter activation and a modal result. */
class TVaskIconButton : public QWidget
{
    Q_OBJECT
public:
    explicit TVaskIconButton(QWidget *parent = nullptr);
    QString Text() const { return FText; }
    void SetText(const QString &Value);
    void SetBitmap(const QImage &Value);
    float BitmapSize() const { return FBitmapSize; }
    void SetBitmapSize(float Value);
    bool IconVisible() const { return FIconVisible; }
    void SetIconVisible(bool Value);
    TVaskIconPostion IconPosition() const { return FIconPosition; }
    void SetIconPosition(TVaskIconPostion Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    void SetRadius(float Value);
    void SetFillColor(quint32 Value);
    quint32 HoverColor() const { return FHoverColor; }
    void SetHoverColor(quint32 Value) { FHoverColor = Value; }
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int Value) { FModalResult = Value; }
    /** The background colour shown now (moves during a fade). */
    quint32 ShownColor() const { return FShownColor; }
    QLabel *Caption() const { return FLabel; }
    /** Runs the auto-size rule (only with AutoSize). */
    void DoAutoSize();
    QSize sizeHint() const override { return QSize(80, 28); }

    std::function<void(QObject *)> OnClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void FadeTo(quint32 AColor);
    void LayoutParts();
    float FRadius = 0;
    QString FText = QStringLiteral("Button");
    QImage FIcon;
    float FBitmapSize = 16;
    quint32 FFillColor = 0;
    quint32 FHoverColor = 0xFFF0F0F0u;
    quint32 FShownColor = 0;
    QVariantAnimation *FAnimate;
    QLabel *FLabel;
    bool FAutoSize = false;
    bool FIconVisible = true;
    int FModalResult = 0;
    TVaskIconPostion FIconPosition = ipLeft;
    bool FPressed = false;
};
