/*
 * Gives a component's link a new page to lead to, and shows the hint used when the editor has no
 * page. CreatePageWithLink reads the title and the two choices from its dialog, stores them in the
 * application options and starts either a clone or a new page through the project tree. The tree
 * hands the finished page to a callback, which looks the component up again by ID and then sets
 * the link, its source record and the page's saved data in that order. The error hint is separate
 * and shares no state with the command.
 */
#include "FormCreateNewPageWithLink.h"

#include "FormMain.h"

#include <components/UZorvComBase.h>
#include <components/UZorvComInterface.h>
#include <components/UZorvGroup.h>
#include <controls/UEntryLimits.h>
#include <controls/VaskControls.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvLinksData.h>
#include <document/UZorvProjectManager.h>
#include <foundation/USysUtils.h>
#include <foundation/UZorvaneOptions.h>
#include <panels/UZorvProjectTree.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvLanguage.h>

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

// ---- new page with link ------------------------------------------------------------------

TFrm_CreateNewPageWithLink::TFrm_CreateNewPageWithLink(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_CreateNewPageWithLink"));
    auto *lay = new QVBoxLayout(ContentArea());
    lay->setContentsMargins(24, 12, 24, 4);
    lay->setSpacing(8);
    lab_Pagetitle = new QLabel(ContentArea());
    lab_Pagetitle->setObjectName(QStringLiteral("lab_Pagetitle"));
    Edt_PageTitle = new QLineEdit(ContentArea());
    Edt_PageTitle->setObjectName(QStringLiteral("Edt_PageTitle"));
    // A page's title, as the project tree takes it.
    LimitTextLength(Edt_PageTitle, TZorvProjectTree::MaxTitleLength);
    Lab_info = new QLabel(ContentArea());
    Lab_info->setObjectName(QStringLiteral("Lab_info"));
    Lab_info->setWordWrap(true);
    Chk_Clone = new TVaskCheckBox(ContentArea());
    Chk_Clone->setObjectName(QStringLiteral("Chk_Clone"));
    Chk_CreateNewPageAfterSkip = new TVaskCheckBox(ContentArea());
    Chk_CreateNewPageAfterSkip->setObjectName(QStringLiteral("Chk_CreateNewPageAfterSkip"));
    lay->addWidget(lab_Pagetitle);
    lay->addWidget(Edt_PageTitle);
    lay->addWidget(Lab_info);
    lay->addWidget(Chk_Clone);
    lay->addWidget(Chk_CreateNewPageAfterSkip);
    lay->addStretch(1);
    SetFormSize(420, 230);
    DoCreateInitia(TDialogButtonTypes{BtOk, BtCancel}, TDialogShortKeyTypes{StReturn, StEscape}, false);
    // OK starts disabled because the field is still empty. When CreatePageWithLink puts a stored
    // title into it, textChanged fires and the handler below enables OK; an empty stored title
    // changes nothing and leaves OK disabled.
    ButtonOK()->setEnabled(false);
    // The untrimmed text decides: blanks enable OK, the command then creates nothing.
    connect(Edt_PageTitle, &QLineEdit::textChanged, this,
            [this](const QString &AText) { ButtonOK()->setEnabled(!AText.isEmpty()); });
    // Comes last because it writes to the labels and boxes made above.
    InitStringResource();
}

void TFrm_CreateNewPageWithLink::InitStringResource()
{
    SetTitle(MessageTable[msgProjectNewPage]);
    lab_Pagetitle->setText(MessageTable[msgLinkCreateNewPageTitle]);
    Lab_info->setText(MessageTable[msgLinkCreateNewPagePrompt]);
    Chk_Clone->SetText(MessageTable[msgLinkCreateNewPageByClone]);
    Chk_CreateNewPageAfterSkip->SetText(MessageTable[msgLinkCreateNewPageAndSkip]);
}

// Cuts characters with codes below 33 from both ends, so the space (32) and the tab (9) go, while
// blanks inside the title stay. For two spaces, "Home" and a tab, b moves to 2 and e from 7 to 6,
// and mid(2, 4) gives "Home".
QString TFrm_CreateNewPageWithLink::PageTitle() const
{
    const QString t = Edt_PageTitle->text();
    int b = 0, e = int(t.size());
    while (b < e && t[b].unicode() < 33)
        ++b;
    // Stopping at b keeps the length from going negative: for three spaces b and e are both 3, and
    // the result is empty.
    while (e > b && t[e - 1].unicode() < 33)
        --e;
    return t.mid(b, e - b);
}

bool TFrm_CreateNewPageWithLink::IsClone() const
{
    return Chk_Clone->isChecked();
}

bool TFrm_CreateNewPageWithLink::IsAfterOpenPage() const
{
    return Chk_CreateNewPageAfterSkip->isChecked();
}

void TFrm_CreateNewPageWithLink::SetShowClone(bool AIsShowClone)
{
    Chk_Clone->setVisible(AIsShowClone);
    // IsClone() reads the box whether it is visible or not, so a tick left from the stored choice
    // would still count. This is why CreatePageWithLink sets the box first and calls this method
    // afterwards.
    if (!AIsShowClone)
        Chk_Clone->setChecked(false);
}

void TFrm_CreateNewPageWithLink::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    Edt_PageTitle->setFocus();
    // With the stored title selected, typing replaces it and a plain OK uses it again.
    Edt_PageTitle->selectAll();
}

// ---- page error --------------------------------------------------------------------------------

namespace {

// One opener for the whole program, created on first use so that it does not depend on the order
// of static initialisation. An empty function means that OpenURL is used.
std::function<bool(const QString &)> &AddressOpener()
{
    static std::function<bool(const QString &)> opener;
    return opener;
}

// Returns false without opening anything when the scheme is neither http nor https, which includes
// an address with no scheme. QUrl lowers the scheme's case, so "HTTPS" passes too. The check
// stands before the choice of opener, so a replaced opener is bound by it as well.
bool OpenWebAddress(const QString &AAddress)
{
    const QUrl url(AAddress);
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return false;
    return AddressOpener() ? AddressOpener()(AAddress) : OpenURL(AAddress);
}

} // namespace

void TFrmPageErrorHint::SetAddressOpener(std::function<bool(const QString &)> AOpener)
{
    AddressOpener() = std::move(AOpener);
}

// FChatGroup is settled before the body runs because InitStringResource, called at the end,
// chooses the contact line by it. It does not change afterwards, so the text shown and the answer
// of IsContactLink() stay in step.
TFrmPageErrorHint::TFrmPageErrorHint(QWidget *AParent, bool AIsChinese)
    : TFrm_Dialog(AParent), FChatGroup(AIsChinese ? TURLHelper::ChatGroupNumber() : QString())
{
    setObjectName(QStringLiteral("FrmPageErrorHint"));
    auto *lay = new QVBoxLayout(ContentArea());
    lay->setContentsMargins(24, 12, 24, 4);
    lay->setSpacing(8);
    Label1 = new QLabel(ContentArea());
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label2 = new QLabel(ContentArea());
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(ContentArea());
    Label3->setObjectName(QStringLiteral("Label3"));
    for (QLabel *l : {Label1, Label2, Label3}) {
        // Plain text keeps QLabel from guessing the format and treating a text that looks like
        // HTML as markup.
        l->setTextFormat(Qt::PlainText);
        lay->addWidget(l);
    }
    lay->addStretch(1);
    // A QLabel has no clicked signal, so the clicks on these two lines are taken from their mouse
    // events in eventFilter.
    Label2->installEventFilter(this);
    Label3->installEventFilter(this);
    DoCreateInitia(TDialogButtonTypes{BtOk}, TDialogShortKeyTypes{StReturn, StEscape}, false);
    SetFormSize(500, 200);
    InitStringResource();
}

void TFrmPageErrorHint::InitStringResource()
{
    SetTitle(MessageTable[msgPrompt]);
    // Where the message spells out the four characters \r\n, they become one real line break.
    Label1->setText(QString(MessageTable[msgLoadPageError]).replace(QStringLiteral("\\r\\n"), QStringLiteral("\n")));
    Label3->setText(TURLHelper::SupportUrl);
    Label3->setStyleSheet(QStringLiteral("color: #1E6FD9; text-decoration: underline;"));
    Label3->setCursor(Qt::PointingHandCursor);
    // Without the group's number there is no group to join: the support address then, as
    // under every other language.
    if (!FChatGroup.isEmpty()) {
        Label2->setText(MessageTable[msgQQGroup] + QStringLiteral(": ") + FChatGroup);
        Label2->setStyleSheet(QStringLiteral("color: #1E6FD9; text-decoration: underline;"));
        Label2->setCursor(Qt::PointingHandCursor);
    } else {
        // A plain line: an address to write to, nothing to click.
        Label2->setText(TURLHelper::SupportEmail);
        Label2->setStyleSheet(QStringLiteral("text-decoration: none;"));
        Label2->setCursor(Qt::ArrowCursor);
    }
}

bool TFrmPageErrorHint::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // The dialog also filters the application's input while shown: one release
    // can arrive twice, and opens one page.
    if (AEvent->type() == QEvent::MouseButtonRelease && (AWatched == Label2 || AWatched == Label3)) {
        auto *m = static_cast<QMouseEvent *>(AEvent);
        // The same event delivered twice agrees in both address and timestamp and is skipped. The
        // address alone would not do, since a later event can be placed at the same one.
        // FLastRelease is only compared, never dereferenced, because the event is gone by the next
        // click.
        if (m->button() == Qt::LeftButton && !(m == FLastRelease && m->timestamp() == FLastReleaseTime)) {
            FLastRelease = m;
            FLastReleaseTime = m->timestamp();
            if (AWatched == Label3)
                OpenWebAddress(TURLHelper::SupportUrl);
            else if (IsContactLink())
                OpenWebAddress(TURLHelper::ChatGroupUrl);
        }
    }
    return TFrm_Dialog::eventFilter(AWatched, AEvent);
}

void ShowPageErrorHint(QWidget *AParent, TZorvPageWorker *AWorker)
{
    if (!AWorker || AWorker->CurrentPage())
        return;
    TFrmPageErrorHint dialog(AParent, LanguageManager().CurrentLocale() == mslChinese);
    dialog.exec();
}

// ---- the command ---------------------------------------------------------------------------------

namespace {

// Searches through the page worker's present root group, so it can be asked again after time has
// passed instead of keeping a component pointer. Null when there is no worker or no root group.
TZorvComponent *FindSource(TFrm_Main &AWindow, const QString &AComID)
{
    TZorvPageWorker *w = AWindow.PageWorker();
    return w && w->RootGroup() ? w->RootGroup()->GetComByID(AComID, true) : nullptr;
}

} // namespace

void CreatePageWithLink(TFrm_Main &AWindow, const QString &ASourceComID, TZorvLink *ALink)
{
    TProjectManager *pm = AWindow.ProjectManager();
    TZorvPageWorker *w = AWindow.PageWorker();
    auto *tree = pm && pm->Display() ? qobject_cast<TZorvProjectTree *>(pm->Display()->GetControl()) : nullptr;
    TZorvComponent *com = FindSource(AWindow, ASourceComID);
    if (!tree || !w || !w->CurrentPage() || !com)
        return;
    const bool isIncludePage = dynamic_cast<IIncludePage *>(com) != nullptr;
    TAppOption *o = GetAppOption();
    {
        TFrm_CreateNewPageWithLink dialog(&AWindow);
        dialog.Chk_Clone->setChecked(o->IsCreatePageWithLinkByClone);
        dialog.Edt_PageTitle->setText(o->CreatePageWithLinkTitle);
        dialog.Chk_CreateNewPageAfterSkip->setChecked(o->IsCreatePageAfterOpenPage);
        // Must follow the setChecked of the clone box above, since hiding the box also clears that
        // tick.
        dialog.SetShowClone(!isIncludePage);
        // A cancelled dialog leaves the stored choices as they were.
        if (dialog.exec() != QDialog::Accepted)
            return;
        o->IsCreatePageWithLinkByClone = dialog.IsClone();
        o->CreatePageWithLinkTitle = dialog.PageTitle();
        o->IsCreatePageAfterOpenPage = dialog.IsAfterOpenPage();
    }
    // The options keep the title as it was entered, and the page gets the cleaned copy. A title
    // made up of removed characters alone therefore ends the command here, after the choices have
    // been stored.
    const QString title = RemoveInvalidFileNameChars(o->CreatePageWithLinkTitle);
    if (title.isEmpty())
        return;
    // The page the component is on, before the new one may be opened.
    const QString sourcePageID = w->CurrentPage()->ID();
    // The callback holds the link and the window through pointers that it tests before use, and
    // the component by its ID, so it does not rely on any of them outliving the dialog.
    TTrackedPtr<TZorvLink> link(ALink);
    QPointer<TFrm_Main> window(&AWindow);
    const TCreateNewPageAfterOpenType open = o->IsCreatePageAfterOpenPage ? cnpOpenNewPage : cnpNotOpenNewPage;
    // Run by the tree with the finished page, for both the clone and the new page. It does nothing
    // when the page, the window or the component is gone.
    auto pointAt = [window, link, ASourceComID, sourcePageID](TZorvPage *APage, bool AIsClone) {
        if (!window || !APage)
            return;
        TZorvComponent *source = FindSource(*window, ASourceComID);
        if (!source)
            return;
        // The link given by the caller wins, else the component's first one is taken. For a
        // component with links A and B, passing B changes B and passing null changes A; without
        // links the target is null and no link is changed.
        TZorvLink *target = link.data() ? link.data() : (source->Links().Items().isEmpty() ? nullptr : source->Links().Items().first());
        if (!AIsClone) {
            // An embedding component is finished here: its first link and its include stack get
            // the page's ID, and the steps below are not reached.
            if (auto *include = dynamic_cast<IIncludePage *>(source)) {
                if (!source->Links().Items().isEmpty())
                    source->Links().Items().first()->SetTargetPageID(APage->ID());
                include->IncludeStack().SetLinktoChildren(APage->ID());
                return;
            }
        }
        if (target)
            target->SetTargetPageID(APage->ID());
        // Reads the first link after the assignment above, so the stack gets the new page when
        // that link was the one changed, and the first link's own target otherwise.
        if (!AIsClone)
            if (auto *stack = dynamic_cast<IStackCom *>(source); stack && !source->Links().Items().isEmpty())
                stack->SetLinktoChildren(source->Links().Items().first()->TargetPageID());
        // The new page records where it is linked from. sourcePageID was read before the tree was
        // called, so it still names the component's page if the new page has been opened
        // meanwhile.
        TZorvComLinkSource *record = APage->LinkSources().CreateComLinkSource();
        record->SetSourcePageID(sourcePageID);
        record->SetComID(ASourceComID);
        APage->LinkSources().CheckAndCleanEqualLinkSource();
        // The changed link is written into the source page before another page may open.
        if (TZorvPageWorker *pw = window->PageWorker(); pw && pw->CurrentPage()) {
            pw->SavePageComsData(false);
            pw->CurrentPage()->SetIsModified(true);
        }
    };
    if (o->IsCreatePageWithLinkByClone && !isIncludePage)
        tree->CloneCurrentPage(
            [pointAt, title](TZorvPage *APage) {
                if (APage)
                    APage->SetTitle(title);
                pointAt(APage, true);
            },
            open, title);
    else
        tree->CreateNewPage(
            cpAfter, open,
            [pointAt, title](TZorvPage *APage) {
                // The title is set before pointAt runs. CreateNewPage takes no title argument, so
                // this is where the page gets it.
                if (APage)
                    APage->SetTitle(title);
                pointAt(APage, false);
            });
}
