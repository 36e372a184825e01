/*
 * Builds a catalogue of font families and their faces, and answers lookups by family, bold and
 * italic flags, style name or display name. TFontManager::Load drives the work: a loader lists the
 * families and fills in their faces, then Prepare orders them, adds the missing basic styles and
 * marks the default. Families own their faces, while the manager's flat list and its default
 * family are borrowed pointers into them, so pointers handed out die at the next Clear or Load.
 * Prepare has to run after the faces are collected, because the default marks and the style names
 * come from it.
 */
#include <foundation/HalvikFonts.h>

#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>

// A null source leaves the target as it was; otherwise all fields are copied, IsDefault and IsUser
// included.
void TFontInfo::Assign(const TFontInfo *AFontInfo)
{
    if (AFontInfo)
        *this = *AFontInfo;
}

// IsDefault is left out on purpose of the comparison: Prepare computes it later, so it says
// nothing about whether two reported faces are the same. Null compares as unequal.
bool TFontInfo::IsEqual(const TFontInfo *AFontInfo) const
{
    return AFontInfo && Family == AFontInfo->Family && Family2 == AFontInfo->Family2 &&
           DisplayName == AFontInfo->DisplayName && PostScript == AFontInfo->PostScript &&
           StyleName == AFontInfo->StyleName && Weight == AFontInfo->Weight && IsBold == AFontInfo->IsBold &&
           IsItalic == AFontInfo->IsItalic && IsUser == AFontInfo->IsUser;
}

// IsDefault and IsUser are not printed. Empty fields keep their place, so a bold Arial without a
// second family or PostScript name reads "Arial, , , Bold, 700, True, False, Arial Bold".
QString TFontInfo::ToString() const
{
    const auto B = [](bool V) { return V ? QStringLiteral("True") : QStringLiteral("False"); };
    return QStringList{Family, Family2, PostScript, StyleName, QString::number(Weight), B(IsBold), B(IsItalic),
                       DisplayName}
        .join(QStringLiteral(", "));
}

// Tries an upright marked face, then the first marked one, then the front of the list; the result
// is null only for a family without faces. The family keeps ownership.
TFontInfo *TFontFamilyMember::Default() const
{
    // Several faces can be marked (every installed one of weight 400); an upright one
    // comes first, since the marked faces sort by name and a family may name its
    // upright face "Normal" or "Roman", after "Italic".
    TFontInfo *first = nullptr;
    for (const auto &I : FList)
        if (I->IsDefault) {
            if (!I->IsItalic)
                return I.get();
            if (!first)
                first = I.get();
        }
    if (first)
        return first;
    return FList.empty() ? nullptr : FList.front().get();
}

// Both flags must match exactly, so a request for bold does not return a bold italic face.
// Underline and strike-out in AStyles are ignored, and the first match in list order wins.
TFontInfo *TFontFamilyMember::GetFontInfoByStyle(const TFontStyles &AStyles) const
{
    const bool Bold = AStyles.contains(TFontStyle::fsBold);
    const bool Italic = AStyles.contains(TFontStyle::fsItalic);
    for (const auto &I : FList)
        if (I->IsBold == Bold && I->IsItalic == Italic)
            return I.get();
    return nullptr;
}

TFontInfo *TFontFamilyMember::GetFontInfoByWeightStyle(const QString &AWeightStyle) const
{
    for (const auto &I : FList)
        if (I->StyleName == AWeightStyle)
            return I.get();
    return nullptr;
}

// After Prepare the faces it added count here too, not just the installed ones.
bool TFontFamilyMember::IsContainFontStyle(TFontStyle AStyle) const
{
    return GetFontInfoByStyle({AStyle}) != nullptr;
}

void TFontFamilyMember::Prepare()
{
    std::stable_sort(FList.begin(), FList.end(), [](const auto &A, const auto &B) {
        if (A->Weight != B->Weight)
            return A->Weight < B->Weight;
        const bool ARegular = A->StyleName.startsWith(QLatin1String("Regular"));
        const bool BRegular = B->StyleName.startsWith(QLatin1String("Regular"));
        const bool AItalic = A->StyleName.startsWith(QLatin1String("Italic"));
        const bool BItalic = B->StyleName.startsWith(QLatin1String("Italic"));
        if (ARegular && BItalic)
            return true;
        if (AItalic && BRegular)
            return false;
        return A->StyleName < B->StyleName;
    });

    struct Basic { const char *Name; quint32 Weight; bool Bold; bool Italic; };
    static const Basic Basics[] = {
        {"Regular", 400, false, false}, {"Bold", 700, true, false},
        {"Italic", 400, false, true},   {"Bold Italic", 700, true, true}};
    for (const Basic &B : Basics) {
        TFontStyles Styles;
        if (B.Bold)
            Styles << TFontStyle::fsBold;
        if (B.Italic)
            Styles << TFontStyle::fsItalic;
        // Flags alone decide whether a basic style is present: an upright "Light" face of weight
        // 300 already fills the place of "Regular".
        if (GetFontInfoByStyle(Styles))
            continue;
        auto Info = std::make_unique<TFontInfo>();
        Info->Family = FFamily;
        Info->StyleName = QString::fromLatin1(B.Name);
        // The "_&_" keeps an added face apart from a reported one in lookups by display name: a
        // missing italic of Arial becomes "Arial_&_Italic", while the Qt loader would write "Arial
        // Italic".
        Info->DisplayName = FFamily + QStringLiteral("_&_") + Info->StyleName;
        Info->Weight = B.Weight;
        Info->IsBold = B.Bold;
        Info->IsItalic = B.Italic;
        Info->IsUser = true;
        // Added faces go behind the sorted ones; the list is not sorted again in this call.
        FList.push_back(std::move(Info));
    }

    // Rebuilt from nothing, so the names stay in step with FList, index by index, and do not pile
    // up when Prepare runs again.
    FWeigthStyles.clear();
    for (const auto &I : FList)
        FWeigthStyles << I->StyleName;

    bool Any = false;
    for (const auto &I : FList) {
        // Added faces are not marked in this pass, even though "Regular" and "Italic" carry weight
        // 400.
        I->IsDefault = !I->IsUser && I->Weight == 400;
        Any = Any || I->IsDefault;
    }
    // Without an installed face of weight 400 the first installed one is marked: a family of Light
    // 300 and Bold 700 gets Light. The front of the list serves when all faces were added here.
    if (!Any && !FList.empty()) {
        auto It = std::find_if(FList.begin(), FList.end(), [](const auto &I) { return !I->IsUser; });
        (It != FList.end() ? *It : FList.front())->IsDefault = true;
    }
}

// "Arial Bold" of family "Arial" gives "Bold", and "Arial-Bold" gives "Bold" once the dash is
// dropped. "Roboto Condensed Bold" gives "Condensed Bold", because the "Roboto" test comes before
// the family test. A name equal to the family leaves nothing, so AReported is used.
QString TFamilyLoader::MakeStyleName(const QString &ADisplayName, const QString &AFamily, const QString &AReported)
{
    QString S = ADisplayName;
    if (S.startsWith(QLatin1String("Roboto")))
        S = S.mid(6).trimmed();
    else if (!AFamily.isEmpty() && S.startsWith(AFamily, Qt::CaseInsensitive))
        S = S.mid(AFamily.size()).trimmed();
    if (S.startsWith(QLatin1Char('-')))
        S.remove(0, 1);
    return S.isEmpty() ? AReported : S;
}

// Takes ownership either way: a duplicate is destroyed on return, and the earlier entry stays.
void TFamilyLoader::AddUnique(std::vector<std::unique_ptr<TFontInfo>> &AList, std::unique_ptr<TFontInfo> AInfo)
{
    for (auto It = AList.rbegin(); It != AList.rend(); ++It)
        if ((*It)->IsEqual(AInfo.get()))
            return;
    AList.push_back(std::move(AInfo));
}

QString TQtFamilyLoader::GetDefaultFamily()
{
    // Qt's font database needs a running GUI application. The empty name returned without one lets
    // Load go on and normally leaves the default family null.
    if (!QGuiApplication::instance())
        return QString();
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

void TQtFamilyLoader::GetAvailableFontFamilies(QStringList &AList)
{
    if (!QGuiApplication::instance())
        return;
    // Names starting with "@" are the vertical-writing variants Windows lists beside the normal
    // families. Entries already in AList are kept and not repeated.
    for (const QString &F : QFontDatabase::families())
        if (!F.startsWith(QLatin1Char('@')) && !AList.contains(F))
            AList << F;
}

void TQtFamilyLoader::GetAvailableFamilyMembers(const QString &AFamily, std::vector<std::unique_ptr<TFontInfo>> &AList)
{
    if (!QGuiApplication::instance())
        return;
    for (const QString &Style : QFontDatabase::styles(AFamily)) {
        auto Info = std::make_unique<TFontInfo>();
        Info->Family = AFamily;
        Info->DisplayName = AFamily + QLatin1Char(' ') + Style;
        Info->Weight = static_cast<quint32>(QFontDatabase::weight(AFamily, Style));
        Info->IsItalic = QFontDatabase::italic(AFamily, Style);
        // The order matters from here: the style name is cut out of DisplayName, and IsBold is
        // then read from the style name.
        Info->StyleName = MakeStyleName(Info->DisplayName, AFamily, Style);
        // A case-sensitive search inside the name, so "SemiBold" and "ExtraBold" count as bold
        // too, whatever their Weight.
        Info->IsBold = Info->StyleName.contains(QLatin1String("Bold"));
        AddUnique(AList, std::move(Info));
    }
}

void TFontManager::Clear()
{
    FFamilyList.clear();
    // The borrowed pointers are dropped before FFamilyMembers destroys the faces and families they
    // point to.
    FAllFamilyMembers.clear();
    FDefaultFamilyMember = nullptr;
    FFamilyMembers.clear();
}

void TFontManager::Load(TFamilyLoader *ALoader)
{
    Clear();
    TQtFamilyLoader QtLoader;
    TFamilyLoader *Loader = ALoader ? ALoader : &QtLoader;
    Loader->GetAvailableFontFamilies(FFamilyList);
    // Repeated here because a loader passed in by the caller need not filter or remove duplicates
    // itself.
    FFamilyList.removeIf([](const QString &F) { return F.startsWith(QLatin1Char('@')); });
    FFamilyList.removeDuplicates();
    std::sort(FFamilyList.begin(), FFamilyList.end());
    for (const QString &Name : FFamilyList) {
        auto Member = std::make_unique<TFontFamilyMember>(Name);
        Loader->GetAvailableFamilyMembers(Name, Member->List());
        // Has to come before the faces are gathered below, or the added basic styles would be
        // absent from the flat list.
        Member->Prepare();
        for (const auto &I : Member->List())
            FAllFamilyMembers << I.get();
        // Only the owning pointer moves; the family and its faces stay where they are on the heap,
        // so the addresses just stored remain good.
        FFamilyMembers.push_back(std::move(Member));
    }
    // Done last, when all families are in place. It stays null when the loader's default family is
    // not in the catalogue.
    FDefaultFamilyMember = FindFamilyMember(Loader->GetDefaultFamily());
}

// Names are compared exactly, letter case included. The default family is tried first, which saves
// the walk through the list for it.
TFontFamilyMember *TFontManager::FindFamilyMember(const QString &AFamily) const
{
    if (FDefaultFamilyMember && FDefaultFamilyMember->Family() == AFamily)
        return FDefaultFamilyMember;
    for (const auto &M : FFamilyMembers)
        if (M->Family() == AFamily)
            return M.get();
    return nullptr;
}

// Looks in the named family first, then through all faces, so a face is still found when its
// family is unknown or spelled differently. Only DisplayName has to match; the result is the
// catalogue's own object, not the one passed in.
TFontInfo *TFontManager::FindFontInfo(const TFontInfo *AFontInfo) const
{
    if (!AFontInfo)
        return nullptr;
    if (TFontFamilyMember *M = FindFamilyMember(AFontInfo->Family))
        for (const auto &I : M->List())
            if (I->DisplayName == AFontInfo->DisplayName)
                return I.get();
    for (TFontInfo *I : FAllFamilyMembers)
        if (I->DisplayName == AFontInfo->DisplayName)
            return I;
    return nullptr;
}

// The one shared catalogue, made at the first call and empty until Load is called on it. The
// caller must not delete it.
TFontManager *GetFontManager()
{
    static TFontManager Manager;
    return &Manager;
}
