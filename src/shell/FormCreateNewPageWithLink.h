#pragma once

#include <controls/UDialogForm.h>

class QLabel;
class QLineEdit;
class TVaskCheckBox;

/**
 * Asks for the title of a page that a component's link will lead to, whether
 * the open page is cloned for it and whether the new page opens afterwards.
 * OK is enabled while the title is not empty.
 */
class TFrm_CreateNewPageWithLink : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_CreateNewPageWithLink(QWidget *AParent = nullptr);

    /** The typed title without leading and trailing blanks and control characters. */
    QString PageTitle() const;
    bool IsClone() const;
    bool IsAfterOpenPage() const;
    /** Hidden, the box is also unticked: a page-embedding component always gets a new page. */
    void SetShowClone(bool AIsShowClone);
    void InitStringResource();

    QLineEdit *Edt_PageTitle = nullptr;
    QLabel *lab_Pagetitle = nullptr;
    QLabel *Lab_info = nullptr;
    TVaskCheckBox *Chk_Clone = nullptr;
    TVaskCheckBox *Chk_CreateNewPageAfterSkip = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;
};

/**
 * Tells that the page's data could not be loaded and how to reach support.
 * The contact line is a link to the users' chat group under a Chinese interface when
 * the group's number is known, else the support e-mail address; the support page line
 * always is a link. Addresses open only as http or https.
 */
class TFrmPageErrorHint : public TFrm_Dialog
{
    Q_OBJECT
public:
    TFrmPageErrorHint(QWidget *AParent, bool AIsChinese);
    void InitStringResource();
    /** Whether a click on the contact line opens anything. */
    bool IsContactLink() const { return !FChatGroup.isEmpty(); }

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    /** Where a click on a line goes (default: the browser); tests replace it. */
    static void SetAddressOpener(std::function<bool(const QString &)> AOpener);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    /** The chat group's number the contact line invites to; empty for none. */
    QString FChatGroup;
    const QEvent *FLastRelease = nullptr;
    quint64 FLastReleaseTime = 0;
};

class TZorvPageWorker;
/** The page-error dialog, modal, when the editor exists but shows no page; nothing otherwise. */
void ShowPageErrorHint(QWidget *AParent, TZorvPageWorker *AWorker);

class TFrm_Main;
class TZorvLink;
/**
 * The page link panel's "new page" command: asks with TFrm_CreateNewPageWithLink
 * (started with the last choices, which an OK stores), then clones the open page
 * or adds a page after it, opening it unless unticked, and points the
 * component's link (ALink, else its first) at the new page. A component that
 * embeds a page always gets a new page. Nothing is created for a title that is
 * empty once blanks and the characters \ / : ? * " < > | . , are removed.
 */
void CreatePageWithLink(TFrm_Main &AWindow, const QString &ASourceComID, TZorvLink *ALink);
