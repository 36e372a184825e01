#pragma once

#include <controls/UDialogForm.h>

class QLabel;
class QPushButton;
class TVasklabel;

/** The program's version as the about box shows it. */
inline constexpr const char *AboutVersion = "3.1.2";

/**
 * Program name, slogan, version, the home page (a link), the support address
 * and, under a Chinese interface, the users' chat group.
 */
class TFrm_About : public TFrm_Dialog
{
    Q_OBJECT
public:
    /** AIsChinese: the interface's locale is Chinese (the chat group is shown). */
    TFrm_About(QWidget *AParent, bool AIsChinese);

    QLabel *Lab_ZorvaneTitle = nullptr;
    TVasklabel *Lab_homepage = nullptr;
    QLabel *lab_email = nullptr;
    QLabel *Lab_qqGroup = nullptr;
    QLabel *Lab_ver = nullptr;
    QLabel *Lab_Intro = nullptr;

protected:
    void InitStringResource() override;

private:
    void Lab_homepageClick();
    bool FIsChinese;
};

/**
 * Tells that the operating system is too old. Built for completeness: no
 * system this program runs on is that old, so nothing shows it.
 */
class TFrm_OSVerPrompt : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_OSVerPrompt(QWidget *AParent = nullptr);

    QLabel *Lbl_Info = nullptr;
    QPushButton *Btn_Help = nullptr;

protected:
    void InitStringResource() override;

private:
    void Btn_HelpClick();
};

/** The follow-us dialog: a code to scan, the account name and a slogan. */
class TFrm_ZorvWechat : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_ZorvWechat(QWidget *AParent = nullptr);

    QLabel *Image1 = nullptr;
    QLabel *Text1 = nullptr;
    QLabel *Text2 = nullptr;

protected:
    void InitStringResource() override;
};
