/*
 * Checks the desktop alert object and the process-wide registration that makes the factory hand it
 * out. The first test drives the alert directly, with files of chosen sizes and a panel that
 * records its calls. The second registers the desktop classes, then follows the effects through
 * the factory, the font manager and the HTTP request hook. Factory instance, info panel and API
 * base are shared state, so the tests put each of them back or release it.
 */
#include <document/UZorvPageFactory.h>
#include <document/UZorvPagesDesktop.h>

#include <foundation/HalvikError.h>
#include <foundation/HalvikFonts.h>
#include <foundation/UURLHelper.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <TestSupport.h>

namespace {

// Feeds a font manager a fixed list of names, so the filtering can be checked without depending on
// the fonts installed on the machine.
class NamesOnly : public TFamilyLoader
{
public:
    QStringList Names;
    QString GetDefaultFamily() override { return QString(); }
    void GetAvailableFontFamilies(QStringList &AList) override { AList = Names; }
    void GetAvailableFamilyMembers(const QString &, std::vector<std::unique_ptr<TFontInfo>> &) override {}
};

class RecordingPanel : public IProjectInfoPanel
{
public:
    QStringList Calls;
    void Show(const QString &C) override { Calls << QStringLiteral("Show:") + C; }
    void Hide() override { Calls << QStringLiteral("Hide"); }
};

} // namespace

TEST(DesktopAlert, LoadingPanelFromTwoHundredKiB)
{
    QTemporaryDir Dir;
    struct Case { qint64 Size; bool Prompt; };
    // The limit is inclusive: 200 * 1024 = 204800 bytes prompts, one byte less does not. Size -1
    // creates no file, so that round asks about a path that does not exist and expects no prompt.
    for (const Case C : {Case{204799, false}, Case{204800, true}, Case{-1, false}}) {
        const QString Path = Dir.path() + QStringLiteral("/p%1.zv").arg(C.Size);
        if (C.Size >= 0) {
            QFile F(Path);
            ASSERT_TRUE(F.open(QIODevice::WriteOnly));
            ASSERT_TRUE(F.resize(C.Size));
        }
        EXPECT_EQ(TProjectDesktopManagerAlert().IsOpenProjectShowPrompt(Path), C.Prompt) << C.Size;
    }
    RecordingPanel Panel;
    SetProjectInfoPanel(&Panel);
    TProjectDesktopManagerAlert A;
    A.ShowOpenPropInfo(QStringLiteral("Loading"));
    // The convert alert leaves no entry in Calls: only the Show and Hide around it are expected.
    A.ShowProjectConvertAlert(QStringLiteral("x.zv"));
    A.HideOpenPropInfo();
    // Panel is a local object, so it is unregistered before it goes out of scope.
    SetProjectInfoPanel(nullptr);
    EXPECT_EQ(Panel.Calls, (QStringList{QStringLiteral("Show:Loading"), QStringLiteral("Hide")}));
    EXPECT_THROW(A.ShowOpenProgressPropInfo(QStringLiteral("x"), 5), EZvException);
}

TEST(DesktopRegistration, FactoryHookAndFontList)
{
    // The start-up registration (factory class, request hook, fonts) lasts as
    // long as the process: this runs in a process of its own.
    if (!zvtest::InOwnProcess())
        return;
    // An instance already in use would survive a new registration, so it is released first.
    ReleaseFactoryInstance();
    RegisterDesktopClasses();
    IProjectAlertPtr Alert = GetFactoryInstance()->CreateProjectAlert();
    EXPECT_NE(dynamic_cast<TProjectDesktopManagerAlert *>(Alert.get()), nullptr);
    EXPECT_FALSE(GetFontManager()->AvailableFamilies().isEmpty());
    ReleaseFactoryInstance();

    const QString SavedBase = TURLHelper::ApiBase;
    TURLHelper::ApiBase = QStringLiteral("http://127.0.0.1:9/v3");
    TBeforeRequestCallback Hook;
    THttpRequest Api(QStringLiteral("http://127.0.0.1:9/v3/user/info"));
    // Same host as Api but outside the API base path, so the hook must leave its URL alone.
    THttpRequest Other(QStringLiteral("http://127.0.0.1:9/files/a.png"));
    Hook.BeforeRequest(&Api);
    Hook.BeforeRequest(&Other);
    EXPECT_TRUE(Api.URL().contains(QStringLiteral("clientversion=3.1.2"))) << Api.URL().toStdString();
    EXPECT_FALSE(Other.URL().contains(QStringLiteral("clientversion")));
    TURLHelper::ApiBase = SavedBase;

    NamesOnly Loader;
    // Two of the four names are expected to be dropped, whatever their letter case, and the
    // remaining two come back sorted.
    Loader.Names = {QStringLiteral("Zed"), QStringLiteral("HKFONTAWESOME"), QStringLiteral("Arial"),
                    QStringLiteral("hkIcoFont")};
    TFontManager M;
    M.Load(&Loader);
    EXPECT_EQ(GetAvailableFontFamilies(&M), (QStringList{QStringLiteral("Arial"), QStringLiteral("Zed")}));
}
