#pragma once

#include "UPublishTypes.h"
#include "UServiceRequestDialog.h"

#include <foundation/UZorvEnums.h>

#include <QPointer>

class TFrm_HtmlOptions;
class TProjectManager;

/** The share password last confirmed in a release alert; the publisher reads it after
 *  the alert has closed. */
extern QString LastSharePassword;

/**
 * The settings of a published prototype and its share password, submitted through the
 * publisher's procedure. A submission that fails keeps the dialog open with what the
 * user entered; while it runs the dialog is busy and cannot be closed.
 */
class TForm_ShareOptions : public TServiceRequestDialog
{
    Q_OBJECT
public:
    explicit TForm_ShareOptions(QWidget *AOwner = nullptr);

    THtmlOptions GetHtmlOptions() const;
    QString GetSharePassword() const;
    void SetSharePassword(const QString &AValue);
    void SaveOption();
    void SetProjectPlatform(TZorvPlatform AValue);
    void SetProjectManager(TProjectManager *AValue);
    void SetSubmitProc(TPublishSubmitProc AValue) { FSubmitProc = std::move(AValue); }
    void SetProjectID(const QString &AValue) { FProjectID = AValue; }
    bool IsBusy() const { return IsRunning(); }

    TFrm_HtmlOptions *FOptionFrame = nullptr;
    QWidget *Rect_Indicator = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent *AEvent) override;
    void Submit() override;
    void ShowRunning(bool AValue) override;

private:
    void FitToRows();

    TProjectManager *FProjectManager = nullptr;
    TPublishSubmitProc FSubmitProc;
    QString FProjectID;
};
