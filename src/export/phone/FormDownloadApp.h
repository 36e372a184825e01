// Before the phone preview: the phone needs the viewer app, or the prototype can be
// published and opened in the phone's browser instead.
#pragma once

#include <controls/UDialogForm.h>

#include <functional>

class QLabel;
class QPushButton;
class TProjectManager;
class TVaskCheckBox;

class TForm_DownloadApp : public TFrm_Dialog
{
    Q_OBJECT
public:
    /** The result of "Publish now": the preview is then not started. */
    static constexpr int mrAbort = 3;

    /** APublish publishes the open project (the window's own publish command). */
    TForm_DownloadApp(QWidget *AOwner, TProjectManager *AProjectManager, std::function<void()> APublish);

    QLabel *Txt_Msg = nullptr;
    QLabel *Lbl_Download = nullptr;
    QLabel *Txt_Publish = nullptr;
    QPushButton *Btn_Publish = nullptr;
    TVaskCheckBox *Chk_NoShow = nullptr;
    QPushButton *Btn_Helper = nullptr;
    QPushButton *Btn_OK = nullptr;

protected:
    void InitStringResource() override;

private:
    TProjectManager *FProjectManager = nullptr;
    std::function<void()> FPublish;
};
