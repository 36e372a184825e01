#pragma once

// The small modal prompts that guard the start of a personal cloud sync or publish.

#include "UCloudTypes.h"

#include <controls/UDialogForm.h>
#include <foundation/UZorvEnums.h>

class QCheckBox;
class QLabel;
class QPushButton;

/** Result of the old-project notice's Continue button. */
constexpr int mrContinue = 11;

/** A prompt of this family: a message, a row of buttons and an optional check box. */
class TSyncPromptDialog : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TSyncPromptDialog(QWidget *AParent, int AWidth, int AHeight);
    QLabel *Txt_Message = nullptr;
    QLabel *Lab_Link = nullptr;
    QCheckBox *Chk_NoPrompt = nullptr;
    QWidget *Lay_Buttons = nullptr;

protected:
    QPushButton *AddButton(const QString &AName, const QString &AText, int AResult, bool AHighlight = false);
    void Finish(const QString &ATitle, TDialogShortKeyTypes AShortKeys);
};

/** Before a manual sync of a modified project: save first? Yes or No (Cancel). */
class TFrmSavePromptWithSync : public TSyncPromptDialog
{
    Q_OBJECT
public:
    explicit TFrmSavePromptWithSync(QWidget *AParent);
    static int Show(QWidget *AParent);
    static int LastResult() { return FLastResult; }

private:
    static inline int FLastResult = 0;
};

/** Before a manual sync or a publish: cloud projects are named after the project. */
class TForm_VersionUpgradeTips : public TSyncPromptDialog
{
    Q_OBJECT
public:
    TForm_VersionUpgradeTips(QWidget *AParent, TSyncType AType);
    /** OK unseen while the user asked not to see it again. */
    static int Show(QWidget *AParent, TSyncType AType);
};

/** The project's name differs from its file name; can be switched off per project name. */
class TForm_ProjectNameConflict : public TSyncPromptDialog
{
    Q_OBJECT
public:
    TForm_ProjectNameConflict(QWidget *AParent, const QString &AKey, const QString &ARootName,
                              const QString &AFileName);
    static int ShowTips(QWidget *AParent, const QString &AKey, const QString &ARootName, const QString &AFileName);
};

/** The introduction shown before a publish. */
class TForm_CloundInfo : public TSyncPromptDialog
{
    Q_OBJECT
public:
    explicit TForm_CloundInfo(QWidget *AParent);
    static int ShowInfo(QWidget *AParent, TZorvPlatform APlatform);
};

/** Publishing an old cloud project: download and open it, continue, or cancel. */
class TForm_UpgradeCloudProject : public TSyncPromptDialog
{
    Q_OBJECT
public:
    TForm_UpgradeCloudProject();
    ~TForm_UpgradeCloudProject() override;
    /** 0 without showing while one is already open. */
    static int Show();

private:
    static inline bool FShowing = false;
};
