#pragma once

#include <controls/UDialogForm.h>

class QLabel;
class QLineEdit;

/**
 * The new name of a team project: OK only for a name that is not blank and
 * holds none of the characters a file name cannot hold (a full stop
 * included); a callout beside the edit box names them.
 */
class TFrm_ProjectRenameDlg : public TFrm_Dialog
{
    Q_OBJECT
public:
    static constexpr int MaxNameLength = 60;
    explicit TFrm_ProjectRenameDlg(QWidget *AOwner);

    /** The name trimmed of blanks and control characters at both ends. */
    QString ProjectTilte() const;
    void SetProjectTilte(const QString &AValue);
    QLineEdit *TitleEdit() const { return FEdit; }
    QLabel *InputHint() const { return FHint; }

protected:
    void InitStringResource() override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void Validate();
    void TryAccept();

    QLabel *FHint = nullptr;
    QLineEdit *FEdit = nullptr;
};
