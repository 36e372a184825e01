#pragma once

#include "FormAddLibDlg.h"

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class TZorvUserLibGroup;

/** What a library entry of the choice stands for. */
struct TComItemInfo
{
    QString Name;
    QString ID;
};

/**
 * The name of the components being added to a library and the library they
 * go to: one of the user's own shown libraries, or, when the user has none,
 * the name of a new one. OK stores the choice for the next time.
 */
class TFrm_AddComToLibDlg : public TUserLibNameDialog
{
    Q_OBJECT
public:
    explicit TFrm_AddComToLibDlg(QWidget *AOwner);

    /** Offers the group's shown libraries the user owns, or a new library's name when there are none. */
    void SetUserLibGroup(TZorvUserLibGroup *AGroup);
    /** The proposed name, selected and focused. */
    void SetComName(const QString &AName);
    /** GUID of the chosen library; empty when a new one is named. */
    QString GetUserLibID() const;
    /** Whether the user names a new library instead of choosing one. */
    bool IsNewLibrary() const;
    TComItemInfo ItemInfo(int AIndex) const;

    QLineEdit *Edt_Name = nullptr;
    QComboBox *Combo_UserLibs = nullptr;
    QLineEdit *Edt_AddUserLibName = nullptr;

protected:
    void InitStringResource() override;
    void Confirm() override;

private:
    void Validate();

    QLabel *Lab_Name = nullptr;
    QLabel *Lab_AddTo = nullptr;
    TZorvUserLibGroup *FUserLibGroup = nullptr;
};
