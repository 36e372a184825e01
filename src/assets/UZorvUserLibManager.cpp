/*
 * Ties the user library group, its cloud client and the widget layer together, and turns text into
 * pinyin search letters. Windows are reached through one process-wide widgets pointer, so the
 * manager methods that open them first check it for null. Loading fills the group for the
 * signed-in account and remembers the e-mail; panel rebuilds, dialogs and imports then work on
 * that same group. The pinyin part is independent of the manager: it tries a fixed sequence of
 * symbol tables for each code point before looking up a syllable.
 */
#include "UZorvUserLibManager.h"

#include "UUserLibStore.h"
#include "UZorvUserLibSync.h"

#include <document/UZorvAccountAccess.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UMessageTable.h>
#include <foundation/USysUtils.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvaneOptions.h>

#include <QFileInfo>

namespace {

// Returns a reference to the static pointer, so SetUserLibWidgets can assign through it while the
// readers share the same slot.
IUserLibWidgets *&Widgets()
{
    static IUserLibWidgets *widgets = nullptr;
    return widgets;
}

void ToastOrLog(const QString &AText)
{
    if (IUserLibWidgets *w = Widgets())
        w->Toast(AText);
    else
        WriteLog(AText);
}

} // namespace

IUserLibWidgets *SetUserLibWidgets(IUserLibWidgets *AWidgets)
{
    IUserLibWidgets *old = Widgets();
    Widgets() = AWidgets;
    return old;
}

IUserLibWidgets *UserLibWidgets()
{
    return Widgets();
}

// The sync client holds a raw pointer to the group. FSync is the last member declared, so it is
// destroyed first, while the group still exists; keep that order.
TZorvUserLibManager::TZorvUserLibManager(const QString &ALibRoot)
    : FGroup(std::make_unique<TZorvUserLibGroup>(false, ALibRoot)), FEvent(std::make_unique<TZorvUserLibEvent>()),
      FUIManager(std::make_unique<TUserLibUIManager>()), FLibRoot(ALibRoot),
      FSync(std::make_unique<TZorvUserLibSync>(this))
{
    FSync->SetUserLibGroup(FGroup.get());
}

// Defaulted here and not in the header, where TZorvUserLibSync is only forward-declared:
// unique_ptr needs the complete type to delete it.
TZorvUserLibManager::~TZorvUserLibManager() = default;

bool TZorvUserLibManager::Load(const QString &AEmail)
{
    if (CurrentAccountUser().Email.isEmpty() || AEmail == FCurrentEmail)
        return false;
    FGroup->Clear();
    FGroup->Load();
    FCurrentEmail = AEmail;
    return true;
}

void TZorvUserLibManager::Forget()
{
    FGroup->Clear();
    // Load refuses an address equal to FCurrentEmail, so without this reset the same account could
    // not be loaded again after its libraries were cleared.
    FCurrentEmail.clear();
}

void TZorvUserLibManager::Clear()
{
    Forget();
    if (TAppOption *o = GetAppOption())
        o->UserLibOpenedIndex = -1;
}

bool TZorvUserLibManager::CheckUserLibsAvailable() const
{
    // Looks at the disk, not at the loaded group, so it can be asked before Load. The empty check
    // keeps a missing store from turning into "/index.xml" at the file system root.
    const QString store = UserLibStore::AccountStorePath(CurrentAccountUser().Email, FLibRoot);
    return !store.isEmpty() && QFileInfo(store + QStringLiteral("/index.xml")).isFile();
}

void TZorvUserLibManager::CreateUserLibPanel(QObject *AParent)
{
    FParent = AParent;
    FDisplay = nullptr;
    IUserLibWidgets *w = Widgets();
    if (!w)
        return;
    FDisplay = w->CreateUserLibPanel(AParent, FGroup.get());
    if (FDisplay)
        FDisplay->BuildLibrary(false, QString());
    FIsCreatedPanel = FDisplay != nullptr;
}

void TZorvUserLibManager::BuildLibrary(bool ARefreshDrawer, const QString &ALibID)
{
    if (CurrentAccountUser().Email.isEmpty())
        return;
    // Cleared only past the sign-in check, so a pending rebuild request survives calls made while
    // nobody is signed in.
    FIsNeedBuildLibrary = false;
    if (FDisplay)
        FDisplay->BuildLibrary(ARefreshDrawer, ALibID);
}

void TZorvUserLibManager::SetSearchFocus()
{
    if (FDisplay)
        FDisplay->SetSearchFocus();
}

void TZorvUserLibManager::ShowAddComToMyLibDlg(QObject *AParent, const QString &AProposedName)
{
    if (FIsShowAddDlg)
        return;
    FIsShowAddDlg = true;
    // Resets the flag on each return path below. It is still set while the event is dispatched, so
    // a handler that calls this method again returns at once.
    struct TDone
    {
        bool &Flag;
        ~TDone() { Flag = false; }
    } done{FIsShowAddDlg};
    IUserLibWidgets *w = Widgets();
    TAddComToLibChoice choice;
    if (!w || !w->ShowAddComToLibDialog(AParent, FGroup.get(), AProposedName, choice))
        return;
    TZorvUserLibAsset *lib = choice.NewLibrary ? FGroup->CreateLib(choice.NewLibName.trimmed(), QString())
                                               : FGroup->FindLib(choice.LibGuid);
    if (!lib)
        return;
    // Strictly less: a library already holding MaxComCount components gets the message and no
    // event is raised.
    if (lib->GetAvailableComCount() < TZorvUserLibAsset::MaxComCount)
        FEvent->DispatchAddComToLibEvent(lib, choice.ComName.trimmed());
    else
        ToastOrLog(MessageTable[msgUserLibExceedMaxComsHint]);
}

TZorvUserLibAsset *TZorvUserLibManager::ImportLib()
{
    IUserLibWidgets *w = Widgets();
    if (!w)
        return nullptr;
    return FGroup->ImportLib([w] { return w->PickLibraryFile(); }, [w](const QString &AText) { w->Toast(AText); });
}

int TZorvUserLibManager::ImportPictures(TZorvUserLibAsset *ALib, const std::function<bool(const QString &)> &AImportOne)
{
    IUserLibWidgets *w = Widgets();
    if (!ALib || !w)
        return 0;
    TImportPicturesUI ui;
    ui.PickFiles = [w] { return w->PickPictureFiles(); };
    ui.ShowProgress = [w](const QString &ATitle, const QString &ADetail) { w->ShowProgress(ATitle, ADetail); };
    ui.CloseProgress = [w] { w->CloseProgress(); };
    ui.Alert = [w](const QString &AText) { w->Alert(AText); };
    ui.Toast = [w](const QString &AText) { w->Toast(AText); };
    // The id is copied so that the rebuild callback does not need ALib to be alive when it runs.
    const QString id = ALib->Info().ID;
    ui.Rebuild = [this, id] { BuildLibrary(true, id); };
    return ALib->ImportPictures(AImportOne, ui);
}

TZorvUserLibManager &UserLibManager()
{
    static TZorvUserLibManager manager;
    return manager;
}

QString TZorvUserLibManager::PublicLibThumbDir() const
{
    return FLibRoot.isEmpty() ? GetPublicLibThumbDir() : FLibRoot + QStringLiteral("/publicthumb");
}

QString GetPublicLibThumbDir()
{
    return GetUserLibsDir() + QStringLiteral("/publicthumb");
}

// ---- pinyin -------------------------------------------------------------------

namespace {

/** The number a circled, bracketed or full-stop number or a Roman numeral stands for; 0 for none. */
int NumberOfSymbol(char32_t c)
{
    if (c >= 0x2460 && c <= 0x2473) // circled 1-20
        return int(c - 0x2460 + 1);
    if (c >= 0x2474 && c <= 0x2487) // bracketed 1-20
        return int(c - 0x2474 + 1);
    if (c >= 0x2488 && c <= 0x249B) // 1.-20.
        return int(c - 0x2488 + 1);
    if (c >= 0x2160 && c <= 0x216B) // Roman I-XII
        return int(c - 0x2160 + 1);
    if (c >= 0x2170 && c <= 0x2179) // Roman i-x
        return int(c - 0x2170 + 1);
    if (c >= 0x3220 && c <= 0x3229) // bracketed ideographic one to ten
        return int(c - 0x3220 + 1);
    return 0;
}

const char *GreekName(char32_t c)
{
    static const char *const names[24] = {"a", "b", "g", "d", "e", "z", "e", "th", "i", "k", "l", "m",
                                          "n", "x", "o", "p", "r", "s", "t", "u", "ph", "kh", "ps", "o"};
    // Each Greek range spans 25 code points for 24 names. Offset 17 is the gap, and later offsets
    // move down by one: small sigma U+03C3 has offset 18 and takes names[17], "s"; omega has
    // offset 24 and takes names[23], "o".
    auto index = [](char32_t AFrom, char32_t c) {
        int i = int(c - AFrom);
        if (i == 17)
            return -1; // final sigma: no letter of its own
        return i > 17 ? i - 1 : i;
    };
    int i = -1;
    if (c >= 0x391 && c <= 0x3A9)
        i = index(0x391, c);
    else if (c >= 0x3B1 && c <= 0x3C9)
        i = index(0x3B1, c);
    return i >= 0 && i < 24 ? names[i] : nullptr;
}

} // namespace

QString ChineseToPinyin(const QString &AText, bool AFull, bool AUpper)
{
    QString out;
    // UCS-4 joins surrogate pairs, so a character outside the basic plane is looked up once and
    // gives at most one "?".
    const QList<uint> codes = AText.toUcs4();
    for (const uint code : codes) {
        const char32_t c = char32_t(code);
        if (c < 0x80) {
            out += QChar(char16_t(c)).toUpper();
            continue;
        }
        if (const int n = NumberOfSymbol(c)) {
            out += QString::number(n);
            continue;
        }
        if (c >= 0xFF01 && c <= 0xFF5E) {
            // The full-width forms lie 0xFEE0 above ASCII: U+FF21 becomes 0x41, "A".
            out += QChar(char16_t(c - 0xFEE0));
            continue;
        }
        if (c == 0xFFE5 || c == 0xFFE3) { // full-width yen and macron share that row
            out += c == 0xFFE5 ? QLatin1Char('$') : QLatin1Char('~');
            continue;
        }
        if (const char *greek = GreekName(c)) {
            // The whole name is added even when AFull is false, so theta gives "th" in both modes.
            const QString s = QString::fromLatin1(greek);
            out += AUpper ? s.toUpper() : s;
            continue;
        }
        const QLatin1String syllable = GetPinyinSyllable(c);
        if (syllable.isEmpty()) {
            out += QLatin1Char('?');
            continue;
        }
        // front() needs a non-empty syllable, which the check above ensures. A syllable "zhong"
        // adds "zhong" when AFull, otherwise "z"; nothing separates it from its neighbours.
        const QString s = AFull ? QString(syllable) : QString(syllable.front());
        out += AUpper ? s.toUpper() : s;
    }
    return out;
}
