#pragma once

#include <QString>

#include <memory>

class TProjectManager;

/** Where an exported viewer's package was restored; all empty when there was nothing. */
struct TAppRestoreParams
{
    QString PreviewDir;   ///< the folder made for this viewer run
    QString ProjectPath;  ///< the restored project file
    QString IconLibPath;  ///< the icon-library base folder of the viewer
};

struct TExportAppParams
{
    QString SavePath;              ///< the folder the package goes to (required)
    bool IsExportSelected = false; ///< only the pages selected in the project tree
};

/**
 * A demo package of a project: the viewer program with the project appended
 * (Linux), or a viewer bundle holding the project (Mac); and, in the program
 * that carries one, finding and unpacking it at start-up.
 */
class IExportAppResource
{
public:
    virtual ~IExportAppResource() = default;
    /** Writes the package into AParams.SavePath and returns its path; raises
     *  EIngoreInfoError or EHalvikError with a message for the user. */
    virtual QString PackSource(TProjectManager *AProjectManager, const TExportAppParams &AParams) = 0;
    /** Unpacks the carried project into a fresh run folder, or clears AParams.
     *  Never raises: a damaged package gives a log line and a normal start. */
    virtual void ResotreSource(TAppRestoreParams &AParams) = 0;
    /** True when this program carries a package. */
    virtual bool GetIsPreview() = 0;
};

/**
 * The Linux package: "<name>-Linux.zip" holding the entry "<name>" (mode 0755),
 * whose bytes are the program, a zip of the icon libraries, the project's name
 * and extension, the project file and a 48-byte trailer of six little-endian
 * 64-bit values (their lengths E, I, N, X, P and the mark 1234567890).
 * The Mac package: the template bundle with the project at
 * "Zorvane.app/Contents/preview/demo.zv".
 */
class TZorvExportAppResource
{
public:
    static constexpr qint64 PackageMark = 1234567890;
    static constexpr int TrailerSize = 48;
    static constexpr qint64 MaxNameBytes = 1024;
    static constexpr const char *MacProjectEntry = "Zorvane.app/Contents/preview/demo.zv";

    /** AProgramFile: the program that packs and restores (empty: this program);
     *  AMacTemplate: the Mac viewer bundle (empty: "MacApp.zip" of the data folder). */
    explicit TZorvExportAppResource(const QString &AProgramFile = QString(), const QString &AMacTemplate = QString());
    /** The program packed when none is given (empty: this program); returns the previous one. */
    static QString SetDefaultProgramFile(const QString &AFile);
    /** Whether a Mac package can be made: its template ships. */
    static bool HasMacTemplate();

    IExportAppResource &Linux() { return *FLinux; }
    IExportAppResource &Mac() { return *FMac; }
    /** The resource of this platform. */
    IExportAppResource &Default() { return *FLinux; }
    std::shared_ptr<IExportAppResource> DefaultShared() const { return FLinux; }

    QString ProgramFile() const { return FProgramFile; }
    static QString GetMacTemplatePath();
    /** The name a project's packages carry ("<name>-Linux.zip", "<name>-Mac.zip"). */
    static QString PackageName(TProjectManager *AProjectManager);

private:
    QString FProgramFile;
    std::shared_ptr<IExportAppResource> FLinux;
    std::shared_ptr<IExportAppResource> FMac;
};
