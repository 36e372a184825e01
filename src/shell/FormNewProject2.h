#pragma once

#include <controls/UDialogForm.h>
#include <document/UZorvTypes.h>
#include <foundation/UZorvEnums.h>

#include <QList>
#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QVBoxLayout;
class TVaskCheckBox;
class TVaskComboBox;
class TVaskSpinBox;
class TVasklabel;

/** One size preset of the new-project dialog. */
struct TMobileSize
{
    QString Title;
    float Width = 0;
    float Height = 0;
    TZorvMobileType MobileType = mmtNone;
};

/** The phone presets (the last is "Custom"), the tablet presets (likewise) and the further sizes. */
QList<TMobileSize> MobileAppSizes();
QList<TMobileSize> PadAppSizes();
QList<TMobileSize> MoreAppSizes();

/** One platform tile: a picture above a title; selected tiles are filled blue. */
class TPlatformItem : public QWidget
{
    Q_OBJECT
public:
    explicit TPlatformItem(QWidget *AParent);
    bool Selected() const { return FSelected; }
    void SetSelected(bool AValue);
    QString Title() const { return FTitle; }
    void SetTitle(const QString &AValue);
    void SetImage(const QPixmap &AValue);
    /** The fill now shown (0: transparent). */
    quint32 FillColor() const { return FFill; }
    void SetFillColor(quint32 AValue);
    std::function<void(TPlatformItem *)> OnMouseUp, OnEnter, OnLeave;

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void enterEvent(QEnterEvent *AEvent) override;
    void leaveEvent(QEvent *AEvent) override;

private:
    QLabel *FImage;
    QLabel *FLab;
    QWidget *FImgLay;
    bool FSelected = false;
    QString FTitle;
    quint32 FFill = 0;
};

/** The row of platform tiles; exactly one is selected. */
class TPlatformItemGroup
{
public:
    void SetContent(QWidget *AContent) { FContent = AContent; }
    /** A tile in column/row of the content; throws when no content is set. */
    TPlatformItem *AddItem(const QPixmap &APicture, const QString &ATitle, int ACol, int ARow);
    int SelectedIndex() const { return FSelectedIndex; }
    /** Marks that tile selected and reports (new, old), also when they are equal. */
    void SetSelectedIndex(int AValue);
    TZorvPlatform GetZorvPlatform() const;
    TPlatformItem *Item(int AIndex) const { return FItems.at(std::size_t(AIndex)); }
    int Count() const { return int(FItems.size()); }
    std::function<void(TPlatformItemGroup *, int, int)> OnSelectedChange;

private:
    std::vector<TPlatformItem *> FItems; // children of FContent, which frees them
    int FSelectedIndex = 0;
    QWidget *FContent = nullptr;
};

/**
 * The new-project dialog: the platform tiles, the page size from presets or
 * typed, the orientation and, for a team project, its name. Each platform's
 * last typed size is remembered in the options.
 */
class TFrm_NewProject2 : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_NewProject2(QWidget *AParent = nullptr);
    ~TFrm_NewProject2() override;

    void SetProjectPlatform(TZorvPlatform AValue);
    TZorvPlatform ProjectPlatform() const { return FProjectPlatform; }
    void SetNewProjectType(TZorvProjectType AValue);
    TZorvProjectType NewProjectType() const { return FProjectType; }
    TZorvProjectParams GetProjectParams() const;
    TPlatformItemGroup &PlatformGroup() { return *FPlatformGroup; }
    TZorvMobileType MobileType() const { return FMobileType; }
    void InitStringResource() override;
    /** Chooses one of the further sizes (as its menu item does). */
    void ChooseMoreAppSize(int AIndex);

    void done(int AResult) override;

    QWidget *Rect_Platform = nullptr;
    QWidget *Lay_PageSize = nullptr;
    QLabel *Lab_PageSize = nullptr;
    TVaskComboBox *Cmb_MobilePageSize = nullptr;
    QWidget *Lay_CustomSize = nullptr;
    TVasklabel *Lab_MoreAppSize = nullptr;
    TVaskSpinBox *Num_Width = nullptr;
    TVaskSpinBox *Num_Height = nullptr;
    QLabel *Lab_W = nullptr;
    QLabel *Lab_H = nullptr;
    QWidget *Lay_screenO = nullptr;
    QLabel *Lab_screenO = nullptr;
    TVaskCheckBox *Chk_landscape = nullptr;
    QWidget *Lay_Title = nullptr;
    QLabel *Lab_Title = nullptr;
    QLineEdit *Edt_Title = nullptr;
    QMenu *Pop_MoreAppSize = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void BuildPageSizeRow(QVBoxLayout *ALayout);
    void PlatformSelectedChange(int ANew, int AOld);
    void ApplyPlatform(TZorvPlatform APlatform);
    void Cmb_MobilePageSizeChange(int AIndex);
    void Edt_TitleChangeTracking();
    void Lab_MoreAppSizeClick();
    void SaveCustomSize(TZorvPlatform APlatform);
    void LoadCustomSize(TZorvPlatform APlatform, int ADefWidth, int ADefHeight);
    void FocusWidth();
    QSize *RememberedSize(TZorvPlatform APlatform) const;

    QList<TMobileSize> FMobileAppSizeMap, FPadAppSizeMap, FMoreAppSizeMap;
    std::unique_ptr<TPlatformItemGroup> FPlatformGroup;
    TZorvProjectParams FProjectParams;
    TZorvPlatform FProjectPlatform = MtMobile;
    int FOldPadPageSizeSelIndex = 0;
    int FOldMobilePageSizeSelIndex = 0;
    TZorvMobileType FMobileType = mmtNone;
    TZorvProjectType FProjectType = ptPersonalProject;
    bool FFilling = false;
};

/** The new-project dialog, modal, started on the platform last chosen; true with the
 *  chosen parameters when it ends with OK. */
bool AskNewProjectParams(QWidget *AParent, TZorvProjectType AProjectType, TZorvProjectParams &AParams);
