/*
 * Checks how TFontManager turns the faces reported by a TFamilyLoader into a sorted catalogue of
 * families. FakeLoader feeds it chosen faces, with duplicates and an "@" family among them, so the
 * results can be stated exactly. Load asks the loader for families and members; the tests then
 * look at the faces added for missing styles, the default face and the lookups. The last test
 * loads the machine's own fonts and checks only what must hold for any set.
 */
#include <foundation/HalvikFonts.h>

#include <QMap>

#include <gtest/gtest.h>

namespace {

// Reported is the style name as the font system would give it; MakeStyleName weighs it against the
// display name.
struct FakeFace { QString Display; quint32 Weight; bool Italic; QString Reported; };

class FakeLoader : public TFamilyLoader
{
public:
    QMap<QString, QList<FakeFace>> Families;
    QString DefaultFamily;
    QString GetDefaultFamily() override { return DefaultFamily; }
    // QMap keys come sorted and unique, so the two extra entries supply what Load has to clean up:
    // a name with "@" and a repeated one.
    void GetAvailableFontFamilies(QStringList &AList) override
    {
        AList = Families.keys();
        AList << QStringLiteral("@Vertical");
        AList << QStringLiteral("Zeta"); // reported once more for another character set
    }
    void GetAvailableFamilyMembers(const QString &AFamily, std::vector<std::unique_ptr<TFontInfo>> &AList) override
    {
        for (const FakeFace &F : Families.value(AFamily)) {
            auto I = std::make_unique<TFontInfo>();
            I->Family = AFamily;
            I->DisplayName = F.Display;
            I->Weight = F.Weight;
            I->IsItalic = F.Italic;
            I->StyleName = MakeStyleName(F.Display, AFamily, F.Reported);
            // Follows from the style name alone, so a face of weight 700 whose name lacks "Bold"
            // would not count as bold here.
            I->IsBold = I->StyleName.contains(QLatin1String("Bold"));
            // The move empties I, so the duplicate below is copied from the entry now last in the
            // list.
            AddUnique(AList, std::move(I));
            // the same face reported again (another character set) is kept once
            auto Dup = std::make_unique<TFontInfo>(*AList.back());
            AddUnique(AList, std::move(Dup));
        }
    }
};

} // namespace

TEST(FontCatalogue, StyleNamesFromFullNames)
{
    struct Case { const char *Display, *Family, *Reported, *Expected; };
    // The result can say more than the reported style: "Roboto Condensed Bold", reported as
    // "Bold", gives "Condensed Bold". When the full name equals the family, as with "Courier",
    // nothing is left over and the reported "Regular" is used.
    const Case Cases[] = {
        {"Roboto Condensed Bold", "Roboto Condensed", "Bold", "Condensed Bold"},
        {"Arial Bold Italic", "Arial", "Bold Italic", "Bold Italic"},
        {"arial Light", "Arial", "Light", "Light"},
        {"Noto-Medium", "Noto", "Medium", "Medium"},
        {"Courier", "Courier", "Regular", "Regular"},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(TFamilyLoader::MakeStyleName(QString::fromUtf8(C.Display), QString::fromUtf8(C.Family),
                                               QString::fromUtf8(C.Reported)),
                  QString::fromUtf8(C.Expected))
            << C.Display;
}

TEST(FontCatalogue, LoadPreparesFamilies)
{
    FakeLoader L;
    // Bold is given before Regular on purpose: the list has to come out by weight, 400 before 700.
    L.Families[QStringLiteral("Zeta")] = {{QStringLiteral("Zeta Bold"), 700, false, QStringLiteral("Bold")},
                                          {QStringLiteral("Zeta"), 400, false, QStringLiteral("Regular")}};
    L.Families[QStringLiteral("Alpha")] = {{QStringLiteral("Alpha Light"), 300, false, QStringLiteral("Light")}};
    L.DefaultFamily = QStringLiteral("Zeta");
    TFontManager M;
    M.Load(&L);

    // "@Vertical" is dropped and the second "Zeta" merged. The lookups below are case-sensitive,
    // so "zeta" finds nothing.
    EXPECT_EQ(M.AvailableFamilies(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Zeta")}));
    EXPECT_FALSE(M.ContainFamily(QStringLiteral("zeta")));
    EXPECT_EQ(M.FindFamilyMember(QStringLiteral("zeta")), nullptr);
    ASSERT_EQ(M.DefaultFamilyMember(), M.FindFamilyMember(QStringLiteral("Zeta")));

    TFontFamilyMember *Zeta = M.FindFamilyMember(QStringLiteral("Zeta"));
    EXPECT_EQ(Zeta->WeightStyles(),
              (QStringList{QStringLiteral("Regular"), QStringLiteral("Bold"), QStringLiteral("Italic"),
                           QStringLiteral("Bold Italic")}));
    // Two installed faces, Regular and Bold, come first, followed by the added Italic and Bold
    // Italic, which carry IsUser. The ASSERT guards the indexes used below.
    ASSERT_EQ(Zeta->List().size(), 4u);
    EXPECT_FALSE(Zeta->List()[1]->IsUser);
    EXPECT_TRUE(Zeta->List()[2]->IsUser);
    EXPECT_EQ(Zeta->List()[3]->DisplayName, QStringLiteral("Zeta_&_Bold Italic"));
    EXPECT_EQ(Zeta->Default()->StyleName, QStringLiteral("Regular"));
    EXPECT_TRUE(Zeta->IsContainFontStyle(TFontStyle::fsItalic));
    // No face exists for underline, so that flag does not hinder the match and bold alone decides.
    EXPECT_EQ(Zeta->GetFontInfoByStyle({TFontStyle::fsBold, TFontStyle::fsUnderline})->StyleName,
              QStringLiteral("Bold"));

    TFontFamilyMember *Alpha = M.FindFamilyMember(QStringLiteral("Alpha"));
    EXPECT_EQ(Alpha->Default()->StyleName, QStringLiteral("Light")); // no installed 400 face
    EXPECT_EQ(Alpha->GetFontInfoByWeightStyle(QStringLiteral("Light"))->Weight, 300u);
    EXPECT_EQ(Alpha->GetFontInfoByWeightStyle(QStringLiteral("light")), nullptr);

    // The family is unknown, so the match has to come from the display name.
    TFontInfo Probe;
    Probe.Family = QStringLiteral("Nope");
    Probe.DisplayName = QStringLiteral("Zeta Bold");
    ASSERT_NE(M.FindFontInfo(&Probe), nullptr);
    EXPECT_EQ(M.FindFontInfo(&Probe)->Family, QStringLiteral("Zeta"));
    // Four faces of Zeta and four of Alpha, although Alpha has only Light installed.
    EXPECT_EQ(M.AllFamilyMembers().size(), 8);
    EXPECT_EQ(M.FindFontInfo(&Probe)->ToString(), QStringLiteral("Zeta, , , Bold, 700, True, False, Zeta Bold"));
}

TEST(FontCatalogue, TheDefaultFaceIsUprightWhenTheFamilyHasOne)
{
    // Faces of equal weight sort by name: "Italic" before "Normal" or "Roman".
    FakeLoader L;
    // All three weigh 400, so the name decides the order: Italic, Normal, Oblique. Normal is the
    // first that is not italic and becomes the default.
    L.Families[QStringLiteral("Sans")] = {{QStringLiteral("Sans Italic"), 400, true, QStringLiteral("Italic")},
                                          {QStringLiteral("Sans Normal"), 400, false, QStringLiteral("Normal")},
                                          {QStringLiteral("Sans Oblique"), 400, false, QStringLiteral("Oblique")}};
    L.Families[QStringLiteral("Serif")] = {{QStringLiteral("Serif Roman"), 400, false, QStringLiteral("Roman")},
                                           {QStringLiteral("Serif Italic"), 400, true, QStringLiteral("Italic")}};
    // With no upright face installed, the italic one has to serve as default.
    L.Families[QStringLiteral("Slant")] = {{QStringLiteral("Slant Italic"), 400, true, QStringLiteral("Italic")}};
    TFontManager M;
    M.Load(&L);
    struct Case { const char *Family, *Default; };
    for (const Case &C : {Case{"Sans", "Normal"}, Case{"Serif", "Roman"}, Case{"Slant", "Italic"}}) {
        TFontFamilyMember *F = M.FindFamilyMember(QString::fromLatin1(C.Family));
        ASSERT_NE(F, nullptr) << C.Family;
        ASSERT_NE(F->Default(), nullptr) << C.Family;
        EXPECT_EQ(F->Default()->StyleName, QString::fromLatin1(C.Default)) << C.Family;
        // Shows that the default is chosen and is not simply the first entry of the list.
        EXPECT_TRUE(F->List().front()->IsItalic) << C.Family << ": the italic face sorts first";
    }
}

TEST(FontCatalogue, InstalledFamiliesAreListed)
{
    TFontManager M;
    // Without a loader the fonts of the machine are read, so no family name can be expected here.
    M.Load();
    ASSERT_FALSE(M.AvailableFamilies().isEmpty()) << "no font installed";
    // QString's own comparison goes by character code, so capitals sort before small letters; the
    // catalogue must use the same order.
    QStringList Sorted = M.AvailableFamilies();
    std::sort(Sorted.begin(), Sorted.end());
    EXPECT_EQ(Sorted, M.AvailableFamilies());
    for (const QString &F : M.AvailableFamilies()) {
        TFontFamilyMember *Member = M.FindFamilyMember(F);
        ASSERT_NE(Member, nullptr);
        // An empty set asks for neither bold nor italic, and a family with only a bold or italic
        // face must still answer.
        EXPECT_NE(Member->GetFontInfoByStyle({}), nullptr);
        EXPECT_NE(Member->Default(), nullptr);
    }
}
