#pragma once

#include <foundation/UZorvAlert.h>

#include <QDialog>

class QLabel;
class QPlainTextEdit;

/** Lists the keys a language table lacks, one per line. */
class TFrmLanguageStringError : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmLanguageStringError(QWidget *parent = nullptr);
    /** Caption, heading, and the text whose lines (CR removed) fill the list. */
    void SetTexts(const QString &ACaption, const QString &AHeading, const QString &AErrorText);
    QStringList Lines() const;

private:
    QLabel *FHeading;
    QPlainTextEdit *FMemo;
};

/** Message boxes and the missing-strings window as real windows. */
class TWidgetAlertDisplay : public IAlertDisplay
{
public:
    TAlertResult Ok(const QString &AText, const QString &ATitle, int AWidth, int AHeight) override;
    TAlertResult OkCanel(const QString &AText, const QString &ATitle) override;
    TAlertResult YesNo(const QString &AText, const QString &ATitle, int AWidth, int AHeight) override;
    TAlertResult YesNoCanel(const QString &AText, const QString &ATitle) override;
    void ShowLanguageStringError(const QString &ACaption, const QString &AHeading, const QString &AText) override;
    int Choose(const QString &AText, const QString &ATitle, const QStringList &AButtons) override;
};
