/*
 * Shows a list of addresses and returns the one the user picked. The caller fills it with
 * SetIPList, preselects with SetIP, shows the dialog and reads GetIP afterwards. The list's
 * selection is the single state behind it: SelectionChanged derives the address label and the OK
 * button from it, and showEvent words the prompt by the number of entries.
 */
#include "FormWebPreviewSetting.h"

#include <foundation/UMessageID.h>
#include <foundation/UMessageTable.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFrm_WebPreviewSetting::TFrm_WebPreviewSetting(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("TFrm_WebPreviewSetting"));
    auto *lay = new QVBoxLayout(ContentArea());
    lay->setContentsMargins(20, 10, 20, 10);
    lay->setSpacing(6);
    Lab_IPInfo = new QLabel(ContentArea());
    Lab_IPInfo->setObjectName(QStringLiteral("Lab_IPInfo"));
    Lab_IPInfo->setWordWrap(true);
    Lab_IP = new QLabel(ContentArea());
    Lab_IP->setObjectName(QStringLiteral("Lab_IP"));
    Lst_IPList = new QListWidget(ContentArea());
    Lst_IPList->setObjectName(QStringLiteral("Lst_IPList"));
    lay->addWidget(Lab_IPInfo);
    lay->addWidget(Lab_IP);
    lay->addWidget(Lst_IPList, 1);

    SetTitle(MessageTable[msgSet]);
    SetFormSize(501, 292);
    DoCreateInitia(TDialogButtonTypes{BtOk, BtCancel}, TDialogShortKeyTypes{StReturn, StEscape}, false);
    ButtonOK()->setText(MessageTable[msgOK]);
    ButtonCancel()->setText(MessageTable[msgCancel]);
    connect(Lst_IPList, &QListWidget::itemSelectionChanged, this, &TFrm_WebPreviewSetting::SelectionChanged);
    // The list is still empty here, so this first call disables OK until an entry is selected.
    SelectionChanged();
}

// Replaces the whole list, which drops the former selection, so SetIP has to come after this call
// to have an effect.
void TFrm_WebPreviewSetting::SetIPList(const QStringList &AList)
{
    Lst_IPList->clear();
    Lst_IPList->addItems(AList);
    SelectionChanged();
}

void TFrm_WebPreviewSetting::SetIP(const QString &AValue)
{
    Lst_IPList->clearSelection();
    // The match covers the whole text: a value that is only the beginning of an entry finds
    // nothing and leaves the list unselected.
    const auto found = Lst_IPList->findItems(AValue, Qt::MatchExactly);
    if (!found.isEmpty()) {
        Lst_IPList->setCurrentItem(found.first());
        // GetIP and SelectionChanged read the selection, not the current item, so the entry is
        // selected explicitly as well.
        found.first()->setSelected(true);
    }
    SelectionChanged();
}

QString TFrm_WebPreviewSetting::GetIP() const
{
    const auto selected = Lst_IPList->selectedItems();
    if (!selected.isEmpty())
        return selected.first()->text();
    // With nothing selected the first entry stands in, and an empty list gives an empty string.
    return Lst_IPList->count() > 0 ? Lst_IPList->item(0)->text() : QString();
}

void TFrm_WebPreviewSetting::SelectionChanged()
{
    const auto selected = Lst_IPList->selectedItems();
    // The chosen address is repeated in the label only when there is a choice: with one entry the
    // label stays empty even if that entry is selected.
    Lab_IP->setText(Lst_IPList->count() > 1 && !selected.isEmpty() ? selected.first()->text() : QString());
    ButtonOK()->setEnabled(!selected.isEmpty());
}

void TFrm_WebPreviewSetting::showEvent(QShowEvent *AEvent)
{
    // The wording is decided at the moment of showing, so the list must be filled before that;
    // zero and one entry share the plain text.
    if (Lst_IPList->count() < 2) {
        Lab_IPInfo->setText(MessageTable[msgWebServerIPAddress]);
        Lab_IP->clear();
    } else {
        Lab_IPInfo->setText(MessageTable[msgWebServerSelectIPAddress]);
    }
    TFrm_Dialog::showEvent(AEvent);
}
