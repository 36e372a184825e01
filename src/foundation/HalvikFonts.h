#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

/** One installed member of a font family (a weight and slant). */
class TFontInfo
{
public:
    QString Family;
    QString Family2;
    QString DisplayName;
    QString PostScript;
    QString StyleName;
    quint32 Weight = 400;
    bool IsBold = false;
    bool IsItalic = false;
    bool IsDefault = false;
    bool IsUser = false; // added by the catalogue for a missing basic style

    void Assign(const TFontInfo *AFontInfo);
    bool IsEqual(const TFontInfo *AFontInfo) const;
    QString ToString() const;
};

enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = QList<TFontStyle>;

/** One family with its members. */
class TFontFamilyMember
{
public:
    explicit TFontFamilyMember(const QString &AFamily) : FFamily(AFamily) {}
    QString Family() const { return FFamily; }
    std::vector<std::unique_ptr<TFontInfo>> &List() { return FList; }
    const QStringList &WeightStyles() const { return FWeigthStyles; }
    TFontInfo *Default() const;
    TFontInfo *GetFontInfoByStyle(const TFontStyles &AStyles) const;
    TFontInfo *GetFontInfoByWeightStyle(const QString &AWeightStyle) const;
    bool IsContainFontStyle(TFontStyle AStyle) const;
    /** Sorts the members, adds the missing basic styles, collects the style names, marks the default. */
    void Prepare();

private:
    QString FFamily;
    std::vector<std::unique_ptr<TFontInfo>> FList;
    QStringList FWeigthStyles;
};

/** Where the catalogue gets the installed fonts from. */
class TFamilyLoader
{
public:
    virtual ~TFamilyLoader() = default;
    virtual QString GetDefaultFamily() = 0;
    virtual void GetAvailableFontFamilies(QStringList &AList) = 0;
    /** Appends the family's members; each reported font once. */
    virtual void GetAvailableFamilyMembers(const QString &AFamily, std::vector<std::unique_ptr<TFontInfo>> &AList) = 0;

    /** The style name of a reported font: its full name without the family name
     *  (a leading "Roboto" is tried first), without a leading "-", else AReported. */
    static QString MakeStyleName(const QString &ADisplayName, const QString &AFamily, const QString &AReported);
    /** Appends AInfo unless an equal member is already there. */
    static void AddUnique(std::vector<std::unique_ptr<TFontInfo>> &AList, std::unique_ptr<TFontInfo> AInfo);
};

/** The installed fonts as Qt's font database reports them. */
class TQtFamilyLoader : public TFamilyLoader
{
public:
    QString GetDefaultFamily() override;
    void GetAvailableFontFamilies(QStringList &AList) override;
    void GetAvailableFamilyMembers(const QString &AFamily, std::vector<std::unique_ptr<TFontInfo>> &AList) override;
};

class TFontManager
{
public:
    /** Clears, then fills the catalogue from ALoader (the Qt loader when null). */
    void Load(TFamilyLoader *ALoader = nullptr);
    void Clear();
    const QStringList &AvailableFamilies() const { return FFamilyList; }
    TFontFamilyMember *FindFamilyMember(const QString &AFamily) const;
    bool ContainFamily(const QString &AFamily) const { return FFamilyList.contains(AFamily); }
    TFontInfo *FindFontInfo(const TFontInfo *AFontInfo) const;
    TFontFamilyMember *DefaultFamilyMember() const { return FDefaultFamilyMember; }
    const QList<TFontInfo *> &AllFamilyMembers() const { return FAllFamilyMembers; }

private:
    QStringList FFamilyList;
    QList<TFontInfo *> FAllFamilyMembers;
    TFontFamilyMember *FDefaultFamilyMember = nullptr;
    std::vector<std::unique_ptr<TFontFamilyMember>> FFamilyMembers;
};

TFontManager *GetFontManager();
