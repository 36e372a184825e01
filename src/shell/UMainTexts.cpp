// The window's texts: every caption comes from the language table by message
// key, set once at creation and again after each language switch; the language
// menu offers the languages while no project is open and switches after the
// current event.
#include <foundation_ui/ZvQtTranslations.h>
#include "FormMain.h"
#include "FrameLibButtonBar.h"
#include "UMainEditorAnswers.h"
#include "UMainOutline.h"
#include "UMainStartHooks.h"
#include "UMainToolMenus.h"
#include "UMainViewModes.h"

#include <document/UZorvComModels.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvLanguage.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation_ui/UZorvHints.h>
#include <controls/VaskAction.h>
#include <controls/VaskSearchEdit.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

namespace {

struct TTextRow
{
    const char *Control;
    const char *Key;
    const char *Suffix;
};

// Control, message key and suffix ("..." or " ...", or the keys shown beside an entry whose key
// the canvas handles itself); the group commands follow their tags.
const TTextRow TextRows[] = {
    {"Act_ProjectNew", "MainNewProject", ""}, {"Act_ProjectOpen", "MainOpenProject", "..."},
    {"Act_CleanRecent", "CleanAll", ""}, {"Act_ProjectHistory", "BackupCaption", "..."},
    {"Act_ProjectSave", "Save", ""}, {"Act_ProjectSaveAs", "SaveAs", "..."},
    {"Act_ProjectClose", "MainCloseProject", ""}, {"Act_ProjectNewPage", "ProjectNewPage", ""},
    {"Act_ProjectNewModule", "ProjectNewModule", ""}, {"Act_CutCom", "Cut", ""}, {"Act_CloneCom", "Clone", ""},
    {"Act_CopyCom", "Copy", ""}, {"Act_PasteCom", "Paste", ""}, {"Act_PasteComFromMousePoint", "Paste", ""},
    {"Act_PasteStyle", "PasteStyle", ""}, {"Act_DeleteCom", "Delete", ""}, {"Act_SelAllCom", "SelectAll", ""},
    {"Act_BringToFront", "BringToFront", ""}, {"Act_SendToBack", "SendToBack", ""},
    {"Act_MoveUpLayer", "BringUp", ""}, {"Act_MoveDownLayer", "SendBack", ""}, {"Act_LockCom", "Lock", ""},
    {"Act_UnLockCom", "Unlock", ""}, {"Act_LockComSizeSwitch", "SizeLocked", ""},
    {"Act_UnlockAllComs", "UnlockAll", ""}, {"Act_Remark", "PropTitleRemark", ""}, {"Act_Group", nullptr, ""},
    {"Act_EditGroup", nullptr, ""}, {"Act_Sketch", "Sketch", ""}, {"Act_Wireframe", "Wireframe", ""},
    {"Act_Undo", "Undo", ""}, {"Act_Redo", "Redo", ""}, {"Act_AddComToUserlib", "AddToFavorites", ""},
    {"Act_CopyComToBitmap", "CopyComToBitmap", ""}, {"Act_SaveAsComsToImage", "SaveAsComImage", "..."},
    {"Act_TranstoPopupPanel", "ConvertComToPopup", ""}, {"Act_TransToImg", "ConvertComToImage", ""},
    {"Act_CropImage", "CropImage", ""}, {"Act_BreakImage", "SliceImage", ""},
    {"Act_ImageComFitToWidth", "Width", ""}, {"Act_ImageComFitToHeight", "Height", ""},
    {"Act_ImageComFitToActualSize", "ActualSize", ""}, {"Act_ImageComInsertPicture", "InsertImage", ""},
    {"Act_Master", "ProjectSetMasterAction", ""}, {"Act_UnMaster", "ProjectUnmasterAction", ""},
    {"Act_Preview", "Preview", ""}, {"Act_RulerModePixel", "MainRulerModePixel", ""},
    {"Act_RulerModePercent", "MainRulerModePercent", ""}, {"Act_DeleteGuideline", "MainDeleteGuideLine", ""},
    {"Act_DeleteAllGuidelines", "MainDeleteAllGuideLine", ""}, {"Act_ShowGuideLines", "MainDisplayGuideLines", ""},
    {"Act_ShowRuler", "MainDisplayRuler", ""}, {"Act_ExportImages", "ExportPictureCaption", "..."},
    {"Act_ExportHtml", "ExportHtml", "..."}, {"Act_ExportApp", "ExportAppCation", "..."},
    {"Act_ExportTree", "ExportProjectTree", "..."}, {"Act_PrintCurrentPage", "Print", "..."},
    {"Act_CloudProjectSync", "CloudProjectSync", "..."}, {"Act_CloudProjectShare", "CloudRelease", "..."},
    {"Act_CloudProjectManage", "MyCloudProjects", "..."}, {"Act_CloudProjectVersion", "CloudProjectsVersion", "..."},
    {"Act_CloudProjectHelp", "CloudProjectHelp", ""}, {"Act_EnterpriseNew", "EnterpriseActionProjectNew", ""},
    {"Act_EnterpriseSync", "EnterpriseActionProjectSync", ""}, {"Act_EnterpriseRevision", "EnterpriseActionRevision", ""},
    {"Act_EnterpriseShare", "EnterpriseActionShare", ""}, {"Act_EnterpriseTeam", "EnterpriseActionTeamManager", ""},
    {"Act_EnterpriseProjects", "EnterpriseActionTeamProjects", ""},
    {"Act_EnterpriseContributors", "EnterpriseActionProjectContributorManager", ""},
    {"Act_EnterpriseHelp", "Help", ""}, {"Act_EnterpriseExportZV", "EnterpriseActionProjectExportPersionalFile", ""},
    {"Act_EnterpriseUpdateToTeamFile", "EnterpriseActionUpdateToTeamFile", ""}, {"Act_Display_Setting", "Option", "..."},
    {"Act_ZorvWechat", "WechatZorvane", ""}, {"Act_Login", "Login", "..."}, {"Act_CheckForUpdate", "CheckUpdate", ""},
    {"Act_About", "About", "..."}, {"Act_Support", "Support", ""}, {"Act_Tutorial", "Tutorials", ""},
    {"Act_Blog", "Blog", ""}, {"Act_HomePage", "HomePage", ""}, {"Act_shortCuts", "Shortcut", "..."},
    {"Act_Exit", "Exit", ""}, {"Mu_Export", "Export", ""}, {"Mu_Language", "Language", ""},
    {"Mu_OpenRecent_Hot", "MainRecentProject", ""}, {"Mu_ProjectNewPage", "ProjectNewPage", ""},
    {"Mu_InsertPage", "ProjectInsertNewPage", ""}, {"Mu_ProjectNewChildPage", "ProjectNewChildPage", ""},
    {"Mu_ProjectNewModule", "ProjectNewModule", ""}, {"Mu_ProjectNewChildModule", "ProjectNewChildModule", ""},
    {"Mu_ProjectClassifyModule", "ProjectClassifyNewModule", ""}, {"Mu_ProjectDelete", "Delete", ""},
    {"Mu_ProjectRename", "Rename", ""}, {"Mu_ProjectClone", "Clone", ""}, {"Mu_ProjectCopy", "Copy", ""},
    {"Mu_ProjectCut", "Cut", ""}, {"Mu_ProjectPaste", "Paste", ""}, {"Mu_ProjectMoveTo", "ProjectMoveTo", " ..."},
    {"Mu_ProjectCopyTo", "ProjectCopyTo", " ..."}, {"Mu_ProjectCloneSingle", "ProjectCloneSinglePage", ""},
    {"Mu_ProjectCopySingle", "ProjectCopySinglePage", ""}, {"Mu_AutoFill", "AutoFill", ""},
    {"Mu_AutoFillAgain", "FillAlign", ""}, {"Mu_AutoFIllClear", "Clear", ""},
    {"Mu_Sp_ImageComFit", "ComImageAutoFit", ""}, {"Mu_UpLayer", "BringUp", ""}, {"Mu_DownLayer", "SendBack", ""},
    {"Mu_ImportFragment", "FragmentImportProject", ""}, {"Mu_ExportFragment", "FragmentExportProject", ""},
    {"Mu_AddFromFragment1", "FragmentImportControl", ""}, {"Mu_AddToFragment1", "FragmentExportControl", ""},
    {"Mu_CloudProject_Hot", "EnterpriseActionCloudHot", ""}, {"Mu_ProjectLockPage", "EnterpriseActionLockPage", ""},
    {"Mu_ProjectUnLockPage", "EnterpriseActionUnLockPage", ""},
    {"Mu_ProjectUnLockAllPages", "EnterpriseActionUnLockAllPages", ""},
    {"Mu_ProjectPageBack", "EnterpriseActionPageBack", ""}, {"Mu_ProjectPageForward", "EnterpriseActionPageForward", ""},
    {"Mu_NewWindowApp", "MainNewWindow", ""}, {"Mu_Help", "Help", ""}, {"Mu_HelpPanel", "MainHelpPanel", ""},
    {"Mu_Skin", "Skin", ""},
    // Commands the menus seldom show still carry a name: the shortcut list, hints and
    // the "not available" message speak of them.
    {"Act_MoveComUp", "MainNudgeUp", ""}, {"Act_MoveComDown", "MainNudgeDown", ""},
    {"Act_MoveComLeft", "MainNudgeLeft", ""}, {"Act_MoveComRight", "MainNudgeRight", ""},
    {"Act_MoveComSnapGridUp", "MainNudgeGridUp", ""}, {"Act_MoveComSnapGridDown", "MainNudgeGridDown", ""},
    {"Act_MoveComSnapGridLeft", "MainNudgeGridLeft", ""}, {"Act_MoveComSnapGridRight", "MainNudgeGridRight", ""},
    {"Act_SizeComByOnePixelUp", "MainHeightLess", ""}, {"Act_SizeComByOnePixelDown", "MainHeightMore", ""},
    {"Act_SizeComByOnePixelLeft", "MainWidthLess", ""}, {"Act_SizeComByOnePixelRight", "MainWidthMore", ""},
    {"Act_SetComSizeLarge", "ShortCutFontSizeUp", ""}, {"Act_SetComSizeSmall", "ShortCutFontSizeDown", ""},
    {"Act_FormatPainter", "FormatPainter", ""}, {"Act_UnSelAllCom", "ShortCutDeselect", ""},
    {"Act_TextComBold", "ShortCutBold", ""}, {"Act_TextComItalic", "ShortCutItalic", ""},
    {"Act_TextComUnderline", "ShortCutUnderline", ""}, {"Act_ComLeftAlign", "AlignLeft", ""},
    {"Act_ComHoriCenterAlign", "AlignCenter", ""}, {"Act_ComRightAlign", "AlignRight", ""},
    {"Act_ComTopAlign", "AlignTop", ""}, {"Act_ComVertCenterAlign", "AlignMiddle", ""},
    {"Act_ComBottomAlign", "AlignBottom", ""}, {"Act_ComSpaceHori", "ShortCutSpaceHori", ""},
    {"Act_ComSpaceVert", "ShortCutSpaceVert", ""}, {"Act_TranstoRepeater", "ConvertComToRepeater", ""},
    {"Act_ExportControlFragment", "FragmentExportControl", ""},
    {"Act_ImportControlFragment", "FragmentImportControl", ""}, {"Act_Run", "MainRunOnPhone", ""},
    {"Act_ZoomIn", "InteractionZoomIn", ""}, {"Act_ZoomOut", "ShortCutZoomOut", ""},
    {"Act_ZoomNone", "ShortCutZoomNormal", ""}, {"Act_DisplayGrid", "AppSettingShowGrid", ""},
    {"Act_AlignGrid", "AppSettingAlignGrid", ""}, {"Act_PrintAllPages", "MainPrintAllPages", "..."},
    {"Act_DisplayTextinputer", "ShortCutEditComText", "\tEnter"}, {"Act_ChangeScreenOrint", "MainRotatePage", ""},
    {"Act_ShowPropWindow", "PropertyTitle", ""}, {"Act_Display_ProjectPanel", "PropertyTitle", ""},
    {"Act_RightSwitchLib", "ShortCutSwitchLibrary", ""},
    {"Act_LockGuideLine", "MainLockGuideLine", ""}};

} // namespace

/** The text table resolved for one window: each row's action and message identifier are
 *  looked up once, so a language switch only sets texts. Rows of menus that do not exist
 *  yet (they come with later panels) are looked for again only after a menu or an item was
 *  added to the window or to a menu already searched; a row whose item went away is
 *  looked for again as well. */
class TMainTextTable : public QObject
{
public:
    struct TRow
    {
        QPointer<QAction> Action;
        TZorvMessageID ID = TZorvMessageID(0);
        bool HasID = false;
        bool Missing = false;
        QLatin1String Suffix;
    };
    explicit TMainTextTable(TFrm_Main *AWindow) : QObject(AWindow), FWindow(AWindow)
    {
        setObjectName(QStringLiteral("MainTextTable"));
        Rows.resize(std::size(TextRows));
        for (size_t i = 0; i < std::size(TextRows); ++i) {
            const TTextRow &row = TextRows[i];
            TRow &r = Rows[i];
            r.Suffix = QLatin1String(row.Suffix);
            if (row.Key)
                if (const std::optional<TZorvMessageID> id = MessageIDFromKey(QString::fromLatin1(row.Key))) {
                    r.ID = *id;
                    r.HasID = true;
                }
            const QString name = QString::fromLatin1(row.Control);
            if (name == QLatin1String("Act_Group"))
                Group = AWindow->Action(name);
            else if (name == QLatin1String("Act_EditGroup"))
                EditGroup = AWindow->Action(name);
            else if ((r.Action = AWindow->Action(name)) == nullptr)
                MarkMissing(i);
        }
        AWindow->installEventFilter(this);
    }
    /** Finds what is missing, when something may have come since the last search. */
    void Resolve(TFrm_Main *AWindow)
    {
        for (size_t i = 0; i < Rows.size(); ++i)
            if (!Rows[i].Action && !Rows[i].Missing && IsTableRow(i))
                MarkMissing(i);
        if (AWindow->Mnu_App != SearchedAppMenu)
            Changed = true;
        if (Changed && !Missing.empty())
            FindMissing(AWindow);
    }
    std::vector<TRow> Rows;
    std::vector<size_t> Missing;
    QPointer<QAction> Group, EditGroup;
    QPointer<QLineEdit> Search;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        // A menu made or an item added: a missing row may be there now (the language
        // menu's items, made again at each switch, are no rows).
        if ((AEvent->type() == QEvent::ChildAdded || AEvent->type() == QEvent::ActionAdded) &&
            AWatched != FWindow->Mu_Language)
            Changed = true;
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    static bool IsTableRow(size_t AIndex) { return TextRows[AIndex].Key != nullptr; }
    void MarkMissing(size_t AIndex)
    {
        Rows[AIndex].Missing = true;
        Missing.push_back(AIndex);
        Changed = true;
    }
    /** Looks for the rows still missing among the window's menus and their items: the
     *  menus it owns, the application menu and their submenus (not a walk over every
     *  widget of the program). Each menu searched is watched for what is added to it. */
    void FindMissing(TFrm_Main *AWindow)
    {
        Changed = false;
        SearchedAppMenu = AWindow->Mnu_App;
        QList<QMenu *> menus;
        for (QObject *o : AWindow->children())
            if (auto *m = qobject_cast<QMenu *>(o))
                menus << m;
        if (AWindow->Mnu_App && !menus.contains(AWindow->Mnu_App))
            menus << AWindow->Mnu_App;
        for (qsizetype i = 0; i < menus.size(); ++i)
            for (QObject *o : menus[i]->children())
                if (auto *m = qobject_cast<QMenu *>(o))
                    menus << m;
        for (QMenu *menu : std::as_const(menus)) {
            // Installing again moves the filter to the front; it stays one.
            menu->installEventFilter(this);
            for (auto it = Missing.begin(); it != Missing.end();) {
                const QLatin1String name(TextRows[*it].Control);
                QAction *found = menu->objectName() == name ? menu->menuAction() : nullptr;
                for (QAction *a : menu->actions())
                    if (!found && a->objectName() == name)
                        found = a;
                if (found) {
                    Rows[*it].Action = found;
                    Rows[*it].Missing = false;
                    it = Missing.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    TFrm_Main *FWindow;
    bool Changed = true;
    QPointer<QMenu> SearchedAppMenu;
};

int MainWindowTextRowCount()
{
    return int(std::size(TextRows));
}

void TFrm_Main::ApplyTableTexts()
{
    if (!FTextTable)
        FTextTable = new TMainTextTable(this);
    TMainTextTable *table = FTextTable;
    table->Resolve(this);
    for (const TMainTextTable::TRow &r : table->Rows) {
        if (!r.Action)
            continue;
        const QString &text = r.HasID ? MessageTable[r.ID] : QString();
        r.Action->setText(r.Suffix.isEmpty() ? text : text + r.Suffix);
    }
    if (QAction *a = table->Group)
        a->setText(MessageTable[a->data().toInt() != 0 ? msgUnGroup : msgCombineGroup]);
    if (QAction *a = table->EditGroup)
        a->setText(MessageTable[a->data().toInt() != 0 ? msgEndEditGroup : msgEditGroup]);
    // The component library's own search box (its panel comes with the catalogue).
    if (!table->Search && Pnl_Coms)
        table->Search = Pnl_Coms->findChild<QLineEdit *>(QStringLiteral("Edt_SearchCom"));
    if (table->Search)
        table->Search->setPlaceholderText(MessageTable[msgSearchComponent]);
    if (auto *search = qobject_cast<TVaskSearchEdit *>(table->Search))
        search->SetNothingFoundText(MessageTable[msgSearchNothingFound]);
}

void TFrm_Main::ApplyPanelTexts()
{
    THintManager *hints = GetHintManager();
    // The centre tool bar's buttons: their captions and the hints of the window's hint step.
    if (TMainToolMenus *m = ToolMenus()) {
        m->Btn_Export->setText(MessageTable[msgExport]);
        m->Btn_Share->setText(MessageTable[msgCloudRelease]);
        m->Btn_SyncProject->setText(MessageTable[msgCloudSync]);
        hints->SetHint(m->Btn_Export, MessageTable[msgExport]);
        hints->SetHint(m->Btn_ShowComLinksFlag, MessageTable[msgMainToggleShowLinkFlag]);
        hints->SetHint(m->Btn_QRCode, MessageTable[msgMobilePreview]);
        m->Lay_WorkAreaResize();
    }
    UpdateSyncButtonHint();
    // The library tab bar: its tabs' and its button's hints.
    if (FLibsButtonBar)
        FLibsButtonBar->ResetString();
    // The avatar's hint for whoever is signed in now.
    const TMainUserInfo user = MainAccount().CurrentUser();
    UpdateAvatarHint(&user);
    if (TMainEditorAnswers *a = EditorAnswers(); a && a->Btn_ShowEditGroupBackground)
        hints->SetHint(a->Btn_ShowEditGroupBackground, MessageTable[msgMainToggleShowOutsideCom]);
    if (TMainViewModes *v = ViewModes())
        v->UpdateFullScreenButton();
    // The outline takes its stored expand state again: its header's hints say what a click does.
    if (TMainOutline *o = Outline())
        o->SetOutlineExpandState(GetAppOption()->MainView()->OutlinePanelExpandState);
}

void TFrm_Main::UpdateSyncButtonHint()
{
    TMainToolMenus *m = ToolMenus();
    if (!m || !m->Btn_SyncProject)
        return;
    GetHintManager()->SetHint(m->Btn_Share, MessageTable[msgCloudRelease]);
    const bool team = FProjectManager && CurrentProjectType == ptTeamProject;
    auto *sync = qobject_cast<TAcrossAction *>(
        Action(team ? QStringLiteral("Act_EnterpriseSync") : QStringLiteral("Act_CloudProjectSync")));
    GetHintManager()->SetHint(m->Btn_SyncProject, MessageTable[msgCloudSync] + (sync ? GetShortCutHintSuffix(sync) : QString()));
}

void TFrm_Main::BuildLanguageMenu()
{
    if (!Mu_Language) {
        Mu_Language = new QMenu(this);
        Mu_Language->setObjectName(QStringLiteral("Mu_Language"));
        Mu_Language->menuAction()->setObjectName(QStringLiteral("Mu_Language"));
        Mnu_App->insertMenu(Act_Exit, Mu_Language);
        Mnu_App->insertSeparator(Act_Exit);
        Mu_Language->menuAction()->setText(MessageTable[msgLanguage]);
    }
    Mu_Language->clear();
    const bool open = FProjectManager != nullptr;
    const QString current = LanguageManager().CurrentLanguageID().LangKey;
    for (const TZorvLanguageID &lang : LanguageManager().ApplyLanugageList()) {
        QAction *item = Mu_Language->addAction(lang.LangDisplay);
        item->setData(lang.LangKey);
        item->setCheckable(true);
        item->setChecked(lang.LangKey == current);
        item->setEnabled(!open);
        const QString key = lang.LangKey;
        connect(item, &QAction::triggered, this, [this, key] { OnLanguageMenuItemClick(key); });
    }
    Mu_Language->menuAction()->setVisible(!open);
    Mu_Language->menuAction()->setEnabled(!open);
}

void TFrm_Main::OnLanguageMenuItemClick(const QString &ALangKey)
{
    // The switch runs after the menu's click has been handled; the table's change message
    // brings the texts.
    QPointer<TFrm_Main> self(this);
    CallBySyncThread([self, ALangKey] {
        if (self && !self->FProjectManager)
            LanguageManager().SwitchLanguage(ALangKey);
    });
}

void TFrm_Main::InstallTexts()
{
    // Qt's own dialogs and standard buttons speak the interface's language too.
    FQtTranslations = std::make_unique<TQtTranslations>();
    FLanguageSub = TMessageSubscription(TMessageManager::DefaultManager().Subscribe<TLanguageChangedMessage>(
        [this](const void *, TLanguageChangedMessage &) { ApplyTexts(); }));
}
