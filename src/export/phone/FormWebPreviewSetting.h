#pragma once

#include <controls/UDialogForm.h>

#include <QStringList>

class QLabel;
class QListWidget;

/** Lets the user choose which of the machine's addresses the phone preview serves on. */
class TFrm_WebPreviewSetting : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_WebPreviewSetting(QWidget *AParent = nullptr);

    void SetIPList(const QStringList &AList);
    /** Selects the entry equal to AValue; none when it is not listed. */
    void SetIP(const QString &AValue);
    /** The selected entry, else the first one. */
    QString GetIP() const;

    QLabel *Lab_IPInfo = nullptr;
    QLabel *Lab_IP = nullptr;
    QListWidget *Lst_IPList = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void SelectionChanged();
};
