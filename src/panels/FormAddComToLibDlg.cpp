/*
 * Asks for a component name and a target library, and keeps the OK button in step with what has
 * been entered. SetUserLibGroup decides between two modes by showing either the combo box or the
 * edit for a new library's name, and the other methods read the mode back from which of the two is
 * hidden. Changes in the three inputs run Validate, and Confirm runs it once more before closing
 * with mrOk. The caller then reads the name from Edt_Name and the library from GetUserLibID.
 */
#include "FormAddComToLibDlg.h"
#include <controls/UEntryLimits.h>

#include <assets/UZorvUserLibGroup.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrm_AddComToLibDlg::TFrm_AddComToLibDlg(QWidget *AOwner) : TUserLibNameDialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_AddComToLibDlg"));
    QWidget *content = ContentArea();
    auto *root = new QVBoxLayout(content);
    root->setContentsMargins(24, 16, 24, 12);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(14);
    root->addLayout(grid);

    Lab_Name = new QLabel(content);
    Lab_Name->setObjectName(QStringLiteral("Lab_Name"));
    Lab_Name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Edt_Name = new QLineEdit(content);
    Edt_Name->setObjectName(QStringLiteral("Edt_Name"));
    LimitTextLength(Edt_Name, UserLibNameMaxLength);
    grid->addWidget(Lab_Name, 0, 0);
    grid->addWidget(Edt_Name, 0, 1);

    Lab_AddTo = new QLabel(content);
    Lab_AddTo->setObjectName(QStringLiteral("Lab_AddTo"));
    Lab_AddTo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Combo_UserLibs = new QComboBox(content);
    Combo_UserLibs->setObjectName(QStringLiteral("Combo_UserLibs"));
    Combo_UserLibs->setMaxVisibleItems(5);
    Edt_AddUserLibName = new QLineEdit(content);
    Edt_AddUserLibName->setObjectName(QStringLiteral("Edt_AddUserLibName"));
    LimitTextLength(Edt_AddUserLibName, UserLibNameMaxLength);
    // Hidden from the start, so the dialog is in choosing mode until SetUserLibGroup finds no
    // library to offer.
    Edt_AddUserLibName->hide();
    auto *choice = new QHBoxLayout;
    choice->setContentsMargins(0, 0, 0, 0);
    choice->addWidget(Combo_UserLibs);
    choice->addWidget(Edt_AddUserLibName);
    grid->addWidget(Lab_AddTo, 1, 0);
    grid->addLayout(choice, 1, 1);
    grid->setColumnStretch(1, 1);
    root->addStretch(1);

    AddButtonRow(root);

    SetFormSize(400, 200);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, false);
    // Called again now that the labels and buttons exist, because a call that arrives during the
    // base's set-up returns before it sets any text.
    InitStringResource();

    connect(Edt_Name, &QLineEdit::textChanged, this, [this] { Validate(); });
    connect(Edt_AddUserLibName, &QLineEdit::textChanged, this, [this] { Validate(); });
    connect(Combo_UserLibs, &QComboBox::currentIndexChanged, this, [this] { Validate(); });
}

void TFrm_AddComToLibDlg::InitStringResource()
{
    TFrm_Dialog::InitStringResource();
    if (!Lab_Name) // the base asks while it sets up, before the controls exist
        return;
    SetTitle(MessageTable[msgUserLibAddComToLibTitle]);
    Lab_AddTo->setText(MessageTable[msgUserLibAddComToLib]);
    Lab_Name->setText(MessageTable[msgUserLibComName]);
    Btn_Yes->setText(MessageTable[msgOK]);
    Btn_Cancel->setText(MessageTable[msgCancel]);
}

void TFrm_AddComToLibDlg::SetUserLibGroup(TZorvUserLibGroup *AGroup)
{
    FUserLibGroup = AGroup;
    // Only libraries that pass CheckPermission are offered. A null group leaves this list empty
    // and so leads to the mode for a new library.
    QList<TZorvUserLibAsset *> own;
    if (AGroup)
        for (TZorvUserLibAsset *lib : AGroup->ShowUserLibList())
            if (lib->CheckPermission())
                own << lib;
    const bool choose = !own.isEmpty();
    Combo_UserLibs->setVisible(choose);
    Edt_AddUserLibName->setVisible(!choose);
    {
        // Clearing and filling the combo box would send currentIndexChanged for half-built states.
        // The signals stay blocked inside this block, and the single Validate after it judges the
        // finished list.
        const QSignalBlocker quiet(Combo_UserLibs);
        Combo_UserLibs->clear();
        for (TZorvUserLibAsset *lib : own)
            Combo_UserLibs->addItem(lib->Info().Name, lib->Info().ID);
        // The library chosen last time, while it is still one of the user's; else the first.
        const QString last = GetAppOption() ? GetAppOption()->UserLibAddComLibGuid : QString();
        const int at = last.isEmpty() ? -1 : Combo_UserLibs->findData(last);
        // findData gives -1 for an ID that is not in the list, and qMax turns that into the first
        // entry. With three libraries, a remembered one at index 2 gives 2 and a vanished one
        // gives 0, while an empty list keeps -1, meaning no selection.
        Combo_UserLibs->setCurrentIndex(own.isEmpty() ? -1 : qMax(at, 0));
    }
    Validate();
}

void TFrm_AddComToLibDlg::SetComName(const QString &AName)
{
    Edt_Name->setText(AName);
    Edt_Name->selectAll();
    Edt_Name->setFocus();
}

QString TFrm_AddComToLibDlg::GetUserLibID() const
{
    if (IsNewLibrary() || Combo_UserLibs->currentIndex() < 0)
        return QString();
    return Combo_UserLibs->currentData().toString();
}

bool TFrm_AddComToLibDlg::IsNewLibrary() const
{
    // isHidden reads the edit's own hidden flag. isVisible would also be false while the dialog
    // itself is not on screen, which would give the wrong mode before it is shown.
    return !Edt_AddUserLibName->isHidden();
}

TComItemInfo TFrm_AddComToLibDlg::ItemInfo(int AIndex) const
{
    // An index outside the list gives an item with both texts empty.
    if (AIndex < 0 || AIndex >= Combo_UserLibs->count())
        return {};
    return {Combo_UserLibs->itemText(AIndex), Combo_UserLibs->itemData(AIndex).toString()};
}

void TFrm_AddComToLibDlg::Validate()
{
    const bool named = !Edt_Name->text().trimmed().isEmpty();
    if (IsNewLibrary()) {
        Btn_Yes->setEnabled(named && IsAcceptableUserLibName(Edt_AddUserLibName->text()));
        Pop_Prompt->Follow(Edt_AddUserLibName);
    } else {
        Btn_Yes->setEnabled(named && Combo_UserLibs->currentIndex() >= 0);
        Pop_Prompt->hide();
    }
}

void TFrm_AddComToLibDlg::Confirm()
{
    // The button state doubles as the result of the check, so it is brought up to date before it
    // is read.
    Validate();
    if (!Btn_Yes->isEnabled())
        return;
    Pop_Prompt->hide();
    // In the mode for a new library GetUserLibID is empty, so the remembered choice is cleared and
    // the next dialog starts on the first library.
    if (TAppOption *o = GetAppOption())
        o->UserLibAddComLibGuid = GetUserLibID();
    done(mrOk);
}
