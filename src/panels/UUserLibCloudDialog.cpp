/*
 * Supplies the common behaviour of dialogs that wait for a service's answer. A derived dialog
 * fills its content area, either itself or through BuildLibListFrame, then calls AddVeil with the
 * part to lock. The first show event leads to DoShow, where the derived dialog starts its work,
 * and ShowShade switches the waiting state on and off around it. The veil belongs to no layout, so
 * ShowShade and resizeEvent both fit it to the content area.
 */
#include "UUserLibCloudDialog.h"

#include <foundation/UMessageTable.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

QLabel *UserLibPlainLabel(QWidget *AParent, const char *AName)
{
    auto *l = new QLabel(AParent);
    l->setObjectName(QLatin1String(AName));
    l->setTextFormat(Qt::PlainText); // names and e-mails from the service are plain text
    return l;
}

TUserLibCloudDialog::TUserLibCloudDialog(QWidget *AOwner) : TFrm_Dialog(AOwner) {}

// The veil is a child of the content area but is not added to its layout, because it has to cover
// the other widgets instead of taking a place among them. It starts hidden until ShowShade(true).
void TUserLibCloudDialog::AddVeil(QWidget *ABusyPart)
{
    FBusyPart = ABusyPart;
    Rect_SyncHint = new QWidget(ContentArea());
    Rect_SyncHint->setObjectName(QStringLiteral("Rect_SyncHint"));
    Rect_SyncHint->setAttribute(Qt::WA_StyledBackground);
    Rect_SyncHint->setStyleSheet(QStringLiteral("#Rect_SyncHint { background: rgba(176, 176, 176, 160); }"));
    auto *veil = new QVBoxLayout(Rect_SyncHint);
    Ani_SyncProcess = UserLibPlainLabel(Rect_SyncHint, "Ani_SyncProcess");
    Ani_SyncProcess->setAlignment(Qt::AlignCenter);
    Ani_SyncProcess->setText(MessageTable[msgUserLibSyncHint]);
    veil->addWidget(Ani_SyncProcess);
    Rect_SyncHint->hide();
}

// Sets a new layout on the content area, so it must run once, while that area has no layout yet.
// Libs and Busy both get stretch 1: when the dialog hides one and shows the other, the visible one
// takes the whole space above the close button.
TUserLibCloudDialog::TLibListFrame TUserLibCloudDialog::BuildLibListFrame(const char *ALibsName, const char *ABoxName,
                                                                          const char *AScrollName)
{
    TLibListFrame frame;
    QWidget *content = ContentArea();
    auto *root = new QVBoxLayout(content);
    root->setContentsMargins(20, 12, 20, 12);
    frame.Libs = new QWidget(content);
    frame.Libs->setObjectName(QLatin1String(ALibsName));
    auto *libs = new QVBoxLayout(frame.Libs);
    libs->setContentsMargins(0, 0, 0, 0);
    frame.Box = new QWidget(frame.Libs);
    const QString boxName = QLatin1String(ABoxName);
    frame.Box->setObjectName(boxName);
    frame.Box->setAttribute(Qt::WA_StyledBackground);
    // The selector with the object name keeps the border on this box; without it the rule would
    // pass to the child widgets as well.
    frame.Box->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #999999; }").arg(boxName));
    auto *box = new QVBoxLayout(frame.Box);
    // One pixel of margin keeps the scroll area from covering the border.
    box->setContentsMargins(1, 1, 1, 1);
    frame.Scroll = new QScrollArea(frame.Box);
    frame.Scroll->setObjectName(QLatin1String(AScrollName));
    frame.Scroll->setFrameShape(QFrame::NoFrame);
    box->addWidget(frame.Scroll);
    frame.NoLibs = UserLibPlainLabel(frame.Box, "Lab_NoLibs");
    frame.NoLibs->setAlignment(Qt::AlignCenter);
    frame.NoLibs->hide();
    box->addWidget(frame.NoLibs);
    libs->addWidget(frame.Box);
    root->addWidget(frame.Libs, 1);

    frame.Busy = UserLibPlainLabel(content, "Ani_Process");
    frame.Busy->setAlignment(Qt::AlignCenter);
    frame.Busy->setText(QStringLiteral("…"));
    frame.Busy->hide();
    root->addWidget(frame.Busy, 1);

    auto *layClose = new QHBoxLayout;
    layClose->addStretch(1);
    frame.Close = new QPushButton(content);
    frame.Close->setObjectName(QStringLiteral("Btn_Cancel"));
    layClose->addWidget(frame.Close);
    root->addLayout(layClose);
    connect(frame.Close, &QPushButton::clicked, this, [this] { done(mrCancel); });
    return frame;
}

void TUserLibCloudDialog::ShowShade(bool AOn)
{
    // Done before the veil is looked at, so the part is still disabled when a veil does not exist.
    if (FBusyPart)
        FBusyPart->setEnabled(!AOn);
    if (!Rect_SyncHint)
        return;
    Rect_SyncHint->setGeometry(ContentArea()->rect());
    Rect_SyncHint->setVisible(AOn);
    // Siblings created after the veil would otherwise lie above it.
    if (AOn)
        Rect_SyncHint->raise();
}

void TUserLibCloudDialog::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    if (FShown)
        return;
    // Set before DoShow, so that another show event arriving while DoShow runs does not start it a
    // second time.
    FShown = true;
    DoShow();
}

void TUserLibCloudDialog::resizeEvent(QResizeEvent *AEvent)
{
    TFrm_Dialog::resizeEvent(AEvent);
    // A resize can arrive before AddVeil has made the veil.
    if (Rect_SyncHint)
        Rect_SyncHint->setGeometry(ContentArea()->rect());
}
