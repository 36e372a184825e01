#pragma once

#include <controls/UGraphicsUtils.h>
#include <controls/VaskControls.h>

#include <QComboBox>
#include <QLabel>
#include <QList>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class TIconEnum;

/** The display text of an enumeration value (the enumeration texts), else its name. */
QString EnumValueText(const QMetaEnum &AEnum, int AValue);

/**
 * A row of icon buttons for the one enumeration or set property of a
 * TIconEnum holder: one button per value, exclusive for an enumeration,
 * independent for a set. A set is a text property "[a,b]" whose element
 * enumeration the holder names with Q_CLASSINFO("<property>", "<enum>").
 * Buttons wrap into rows when the group is too narrow.
 */
class TIconEnumGroup : public QWidget
{
    Q_OBJECT
public:
    explicit TIconEnumGroup(QWidget *AParent = nullptr);

    TIconEnum *IconEnum() const { return FIconEnum; }
    /** Builds the buttons from the holder and shows its value. Raises when the
     *  holder publishes no enumeration or set, or has too few icons. */
    void SetIconEnum(TIconEnum *AValue);
    const QMetaProperty &DataPropInfo() const { return FDataProp; }
    bool IsSet() const { return FIsSet; }
    const QStringList &SetValueStringList() const { return FSetBaseValues; }
    const QMetaEnum &ValueEnum() const { return FEnum; }
    int ButtonSize = 20;
    int HorzGap = 2;
    int VertGap = 2;
    int BitmapSize = 16;
    const QList<TVaskSpeedButton *> &Buttons() const { return FButtons; }
    /** The value of the checked button (an enumeration); -1 when none. */
    int SelectedValue() const;
    /** The set value of the checked buttons, "[a,b]". */
    QString CheckedSetText() const;
    /** A button pressed by the user. */
    std::function<void(QObject *Sender)> OnChange;

private:
    QPointer<TIconEnum> FIconEnum;
    QMetaProperty FDataProp;
    QMetaEnum FEnum;
    bool FIsSet = false;
    QStringList FSetBaseValues;
    QList<TVaskSpeedButton *> FButtons;
};

/** The four strips of the border picker's square, one per side. */
class TRectangleBorderShower : public QWidget
{
    Q_OBJECT
public:
    TRectangleBorderShower(QWidget *AParent, bool AIsVert);
    bool Selected() const { return FSelected; }
    /** Stores, repaints the panel and fires OnSelected, also without a change. */
    void SetSelected(bool AValue);
    bool Hovered() const { return FHovered; }
    std::function<void(QObject *Sender)> OnSelected;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool FHovered = false;
    bool FSelected = true;
    bool FIsVert;
};

class TRectanglePanel : public QWidget
{
    Q_OBJECT
public:
    explicit TRectanglePanel(QWidget *AParent = nullptr);
    TRectangleBorderShower *LeftBorder, *RightBorder, *TopBorder, *BottomBorder;
    std::function<void(QObject *Sender)> OnChange;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

/** A small button showing the drawn sides; its pop-up square switches them. */
class TRectangleBorderModeSelector : public QWidget
{
    Q_OBJECT
public:
    explicit TRectangleBorderModeSelector(QWidget *AParent = nullptr);
    ~TRectangleBorderModeSelector() override;
    /** The four sides as the pop-up shows them (owned by the selector). */
    TRectangleBorderMode *Border();
    /** Sets the four sides; fires OnChange once per side. */
    void SetBorder(const TRectangleBorderMode *AValue);
    QWidget *ButtonCtrl() const { return FButtonCtrl; }
    QWidget *Popup() const { return FPopup; }
    TRectanglePanel *Panel() const { return FPanel; }
    std::function<void(QObject *Sender)> OnChange;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void PaintButton();
    QWidget *FButtonCtrl;
    QWidget *FPopup;
    TRectanglePanel *FPanel;
    TRectangleBorderMode *FBorder;
};

/** A font-family box that fills its list only when first opened. */
class TFontSelector : public QWidget
{
    Q_OBJECT
public:
    explicit TFontSelector(QWidget *AParent = nullptr);
    const QString &FontName() const { return FFontName; }
    void SetFontName(const QString &AValue);
    QStringList &Data() { return FData; }
    QStringList RecentData;
    QComboBox *Combobox() const { return FCombobox; }
    /** Whether the list was filled. */
    bool IsListLoaded() const { return FLoaded; }
    /** Fills the list (first time only) and drops it down. */
    void OpenList();
    std::function<void(QObject *Sender)> OnChanged;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QComboBox *FCombobox;
    QLabel *FText;
    QString FFontName;
    QStringList FData;
    bool FLoaded = false;
    QMetaObject::Connection FChange;
};

/** One check box per member of a set enumeration. */
class TSetPropPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TSetPropPanel(QWidget *AParent = nullptr);
    /** Builds one box per member (captions from the enumeration texts, else the value name). */
    void SetTypeInfo(const QMetaEnum &AEnum);
    const QMetaEnum &EnumTypeInfo() const { return FEnum; }
    /** The checked member names in member order, joined by ","; raises before a type is set. */
    QString Value() const;
    /** Checks exactly the named members (comma text, case counts); raises before a type is set. */
    void SetValue(const QString &AValue);
    const QList<QCheckBox *> &Boxes() const { return FBoxes; }
    std::function<void(QObject *Sender)> OnValueChange;

private:
    QMetaEnum FEnum;
    QStringList FNames;
    QList<QCheckBox *> FBoxes;
};
