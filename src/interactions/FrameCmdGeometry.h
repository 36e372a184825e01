#pragma once

#include "FramePointPanel.h"
#include "UInteractiveFrameCmdUtils.h"

class TVaskRadioButton;

/** "Move": by or to a point, or one width or height aside. */
class TFrame_CmdMove : public TCmdParamFrameBase
{
    Q_OBJECT
public:
    explicit TFrame_CmdMove(QWidget *AParent = nullptr);
    QWidget *Lay_Mode = nullptr, *Lay_Move = nullptr, *Lay_direction = nullptr;
    QWidget *Lay_Direction_Hori = nullptr, *Lay_Direction_vert = nullptr;
    QLabel *Lab_MoveMode = nullptr;
    TVaskComboBox *Cmb_MoveMode = nullptr;
    TVaskSpinBox *Spn_X = nullptr, *Spn_Y = nullptr;
    TVaskRadioButton *Rad_Left = nullptr, *Rad_Right = nullptr, *Rad_Up = nullptr, *Rad_Down = nullptr;

protected:
    void LoadCommand(TInteractiveTarget *Target) override;

private:
    void ShowMode(int AMode);
    /** The spin box's value as invariant text, as "ByX"/"ToX" keep it. */
    static QString SpinText(const TVaskSpinBox *ABox);
};

/** "Resize": by or to a size, about an anchor point. */
class TFrame_CmdResize : public TCmdParamFrameBase
{
    Q_OBJECT
public:
    explicit TFrame_CmdResize(QWidget *AParent = nullptr);
    QLabel *Lab_Mode = nullptr;
    TVaskSpinBox *Spn_W = nullptr, *Spn_H = nullptr;
    TVaskCheckBox *Chk_ValueMode = nullptr;
    QWidget *Lay_Dir = nullptr;
    TPointPanel *FPointPanel = nullptr;

protected:
    void LoadCommand(TInteractiveTarget *Target) override;

private:
    void ApplyValueMode();
    bool FCanChange = true;
};

/** "Scale": factors in per cent, about an anchor point. */
class TFrame_CmdScale : public TCmdParamFrameBase
{
    Q_OBJECT
public:
    explicit TFrame_CmdScale(QWidget *AParent = nullptr);
    QLabel *Lab_Title = nullptr;
    TVaskSpinBox *Spn_ScaleX = nullptr, *Spn_ScaleY = nullptr;
    TVaskCheckBox *Chk_Bind = nullptr, *Chk_ValueMode = nullptr;
    QWidget *Lay_CenterMode = nullptr;
    TPointPanel *FPointPanel = nullptr;

protected:
    void LoadCommand(TInteractiveTarget *Target) override;

private:
    void SpinChanged(TVaskSpinBox *ABox, TVaskSpinBox *AOther, const QString &AParam, const QString &AOtherParam);
    /** 10 below 200 %, 100 above; at 200 exactly it depends on the direction of the change. */
    static void ApplyStep(TVaskSpinBox *ABox);
    bool FBinding = false;
};

/** "Rotate": an angle, direction and centre. */
class TFrame_CmdRotate : public TCmdParamFrameBase
{
    Q_OBJECT
public:
    explicit TFrame_CmdRotate(QWidget *AParent = nullptr);
    QLabel *Lab_Title = nullptr;
    TVaskSpinBox *Spn_Angle = nullptr;
    TVaskCheckBox *Chk_Clockwise = nullptr, *Chk_RotateMode = nullptr;
    QWidget *Lay_CenterMode = nullptr;
    TPointPanel *FPointPanel = nullptr;

protected:
    void LoadCommand(TInteractiveTarget *Target) override;
};
