#pragma once

// The small toolbars of the crop and break tools, laid in the top-right corner
// of the work area over the tool's overlay.

#include "UImageCropBreak.h"

#include <QWidget>

#include <functional>

class TVaskSpeedButton;

/** Crop, clone, copy and cancel: reports the command chosen. */
class TFrmCropToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmCropToolbar(QWidget *AParent = nullptr);

    TVaskSpeedButton *Btn_Crop = nullptr;
    TVaskSpeedButton *Btn_Clone = nullptr;
    TVaskSpeedButton *Btn_Copy = nullptr;
    TVaskSpeedButton *Btn_Cancel = nullptr;

    std::function<void(TCropMode)> OnChangeCropMode;

protected:
    void paintEvent(QPaintEvent *) override;
};

/** Both cuts, one vertical cut, one horizontal cut, and cancel. */
class TFrmBreakToolBar : public QWidget
{
    Q_OBJECT
public:
    /** The button of AMode starts checked. */
    explicit TFrmBreakToolBar(TBreakMode AMode, QWidget *AParent = nullptr);

    TVaskSpeedButton *Btn_HV = nullptr;
    TVaskSpeedButton *Btn_H = nullptr;
    TVaskSpeedButton *Btn_V = nullptr;
    TVaskSpeedButton *Btn_Cancel = nullptr;

    std::function<void(TBreakMode)> OnChangeBreakMode;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void ModeClicked(TVaskSpeedButton *AButton, TBreakMode AMode);
};

/** The toolbars' own background: a rounded grey box with a black outline. */
void PaintCropToolbarBackground(QWidget *AWidget);
/** The 16 px picture of a break mode's button. */
QImage BreakModeIcon(TBreakMode AMode);
