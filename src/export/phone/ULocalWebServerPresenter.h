#pragma once

#include <foundation_ui/MvpFramework.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TLocalWebServerManager;
class TProjectManager;

enum class TLocalWebServerStatus { lwLaunchBefore, lwLaunchSuccess, lwLaunchError };

class ILocalWebServerView : public IMVPView
{
public:
    /** The project changed since the last copy: offer to copy it again. */
    virtual void NotifyRefresh() = 0;
    virtual void UpdateWebServerStatus(TLocalWebServerStatus AStatus, const QString &AErrorInfo) = 0;
};

/**
 * The phone preview: keeps a copy of the saved project where the local preview
 * server serves it, runs the server while its panel is open and holds the
 * server's port for its whole life.
 */
class TLocalWebServerPresenter : public TMVPPresenter
{
    Q_OBJECT
public:
    static constexpr int DefaultPort = 6568;

    explicit TLocalWebServerPresenter(QObject *AOwner = nullptr);
    ~TLocalWebServerPresenter() override;

    TProjectManager *ProjectManager() const { return FProjectManager; }
    void SetProjectManager(TProjectManager *AValue);
    bool Active() const;
    void SetActive(bool AValue);
    QStringList IPList() const;
    /** The address the QR code shows. */
    QString RunURL() const;
    QString PreviewFilename() const { return FPreviewFilename; }
    QString ErrorMessage() const { return FErrorMessage; }
    int WebPort() const { return FWebPort; }
    TLocalWebServerManager &Server() { return *FServerManager; }
    ILocalWebServerView *LocalWebView() const { return FLocalWebView; }

    /** Called when the user closes the panel. */
    std::function<void()> OnCloseProc;

    /** Saves a modified project and copies it where the server serves it; false when the copy failed. */
    bool PreparePreviewFile();
    void RefreshWebServer();
    void GoRefresh();
    void GoClose();
    void GoHelpError();
    void GoShowIPListView();

protected:
    IMVPView *DoCreateView(QObject *AParent) override;
    void DoShow() override;

private:
    void InitServer();
    void DoServerError();
    void ShowStatus(TLocalWebServerStatus AStatus, const QString &AErrorInfo = QString());

    QString FPreviewFilename;
    ILocalWebServerView *FLocalWebView = nullptr;
    std::unique_ptr<TLocalWebServerManager> FServerManager;
    QString FErrorMessage;
    int FWebPort = DefaultPort;
    TProjectManager *FProjectManager = nullptr;
};
