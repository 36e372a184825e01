#pragma once

#include <foundation/ComSearchInterface.h>
#include <foundation/UZorvEnums.h>
#include <platform/ZvMessaging.h>

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <deque>
#include <vector>

class QFrame;
class QLabel;
class QVBoxLayout;
class TAcrossAction;
class TProjectManager;
class TVaskSearchEdit;
class TVaskSpeedButton;

/**
 * The pages of the open project as entries of the page search box: one entry
 * per page in document order, found by its title (and, under the Chinese UI,
 * by the title's pinyin initials) and listed by its tree path.
 */
class TProjectSearchAdapter : public ISearchDataAdapter
{
public:
    class TSearchData : public ISearchData
    {
    public:
        TSearchData(const QString &AID, const QString &ADisplayName, const QString &ASearchContent)
            : ID(AID), FDisplayName(ADisplayName), FSearchContent(ASearchContent) {}
        QString GetMatchContent() const override { return FSearchContent; }
        QString GetDisplayName() const override { return FDisplayName; }
        QString GetKey() const override { return ID; }
        QImage GetBitmap() const override { return QImage(); }
        /** Folded on the first search, so rebuilding the entries on every focus stays cheap. */
        const QString &GetLowerMatchContent() const override
        {
            if (!FFolded) {
                FLowerSearchContent = SearchLowerCase(FSearchContent);
                FFolded = true;
            }
            return FLowerSearchContent;
        }

        QString ID;

    private:
        QString FDisplayName;
        QString FSearchContent;
        mutable QString FLowerSearchContent;
        mutable bool FFolded = false;
    };

    TProjectSearchAdapter();
    /** Empties the list, then one entry per page of the manager's document (none without one). */
    void RefreshAdapter(TProjectManager *AProjectManager);
    void CleanAdapter() { FList.clear(); }
    int GetCount() const override { return int(FList.size()); }
    ISearchData *GetItem(int AIndex) const override;

    /** Whether the UI speaks Chinese now (the language manager's locale unless replaced). */
    std::function<bool()> IsChineseUI;

private:
    /** A deque: entries keep their place while more are added. */
    std::deque<TSearchData> FList;
};

/**
 * The upper part of the left column: the page commands of the project tree in
 * a title bar, the page search box and the place of the project tree. The tree
 * itself is the project manager's; the frame hosts it and sends it commands.
 */
class TFrame_ProjectPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame_ProjectPanel(QWidget *AParent = nullptr);
    ~TFrame_ProjectPanel() override;

    /** The project manager the frame works on (the command facade's unless replaced). */
    std::function<TProjectManager *()> ProjectManagerOf;
    /** Whether the frame's list is suspended: it follows the window's list. */
    std::function<bool()> IsListSuspended;
    /** Opens the team-members dialog of a synchronised team project. */
    std::function<void()> OnOpenContributors;
    /** The libraries' expand state changed (the window lays its column out again). */
    std::function<void(TLibsExpandState)> OnLibsExpandChange;

    void AfterCreateProjectAction();
    Q_INVOKABLE void PageNext();
    Q_INVOKABLE void PagePrevious();
    int TitleHeight() const;
    TLibsExpandState LibsExpandState() const { return FLibsExpandState; }
    void SetLibsExpandState(TLibsExpandState AValue);
    /** The enablement pass of the frame's commands (skipped while suspended). */
    void ActionListUpdate();
    void InitTexts();

    /** The frame's actions: Act_ProjectNewPage, Act_ProjectNewModule, Act_MoveUpLayer,
     *  Act_MoveDownLayer, Act_PreviousPage, Act_NextPage. */
    QList<TAcrossAction *> ActionList;
    TAcrossAction *Action(const QString &AName) const;

    QWidget *Lay_Project_Title = nullptr;
    QWidget *Pnl_ProjectToolbar = nullptr;
    TVaskSpeedButton *Btn_NewPage = nullptr;
    TVaskSpeedButton *BtnNewFolder = nullptr;
    TVaskSpeedButton *Btn_ProjectMoveUp = nullptr;
    TVaskSpeedButton *Btn_ProjectMoveDown = nullptr;
    TVaskSpeedButton *Btn_Search = nullptr;
    TVaskSpeedButton *Btn_ChangePageStatus = nullptr;
    TVaskSpeedButton *Btn_Contributors = nullptr;
    QWidget *Rect_Layout = nullptr;
    QLabel *Img_Max = nullptr;
    QLabel *Img_Restore = nullptr;
    QWidget *Lay_Tree = nullptr;
    TVaskSearchEdit *Edt_Search = nullptr;
    QFrame *Popup_ChangePageStatus = nullptr;
    TProjectSearchAdapter *Adapter() const { return FAdapter.get(); }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    TProjectManager *Manager() const;
    TAcrossAction *AddAction(const QString &AName, const QString &ACategory, const char *AWin, const char *AMac);
    TVaskSpeedButton *AddButton(const QString &AName, int ALeftMargin, const QImage &APicture);
    void AddActions();
    void BuildTitleBar(QVBoxLayout *AFrameLayout);
    void BuildTreeArea(QVBoxLayout *AFrameLayout);
    void BuildPageTagPopup();
    void ShowPageTagPopup();
    void SendPageTag(int ATag);
    void SearchCheckChanged();
    void ContributorsClick();

    std::unique_ptr<TProjectSearchAdapter> FAdapter;
    TLibsExpandState FLibsExpandState = esNormal;
    TMessageSubscription FLanguageSubscription;
};
