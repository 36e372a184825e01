/*
 * Lets the running instances of the program share one XML state file (processes, open projects,
 * ports in use, login mark) and ask each other over local sockets to open or restore a project.
 * The lists in memory are a copy of that file, only as fresh as the last LoadState or Update.
 * Changes go through Update, which rereads, changes and rewrites the file under one lock. Each
 * instance listens on a socket named after its process ID, so the handle stored with a project
 * leads straight to the instance that holds it. CheckService compares a random code in the file
 * with its own to notice a login change made elsewhere.
 */
#include <foundation/UMultiInstanceService.h>

#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvLoggers.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTcpServer>

#include <pugixml.hpp>

#include <cerrno>
#include <csignal>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Not owned; the destructor clears it when the manager set here goes away.
TMultiInstanceManager *GManager = nullptr;
// Limits the wait for the file lock and also each single wait on a hand-over socket.
constexpr int LockWaitMs = 2000;
}

TMultiInstanceManager *MultiInstanceManager() { return GManager; }
void SetMultiInstanceManager(TMultiInstanceManager *AManager) { GManager = AManager; }

const QList<int> &TMultiInstanceManager::PortCandidates()
{
    static const QList<int> Ports = {6568, 6569, 6560, 6561, 6562, 6563, 6564, 6565, 6567, 6568,
                                     6569, 6570, 6572, 6573, 6574, 6575, 6576, 6577, 6578, 6579,
                                     6580, 6581, 6582, 6583, 6584, 6485, 6586, 6587, 6588, 6589,
                                     6590, 6591, 6592, 6593, 6594, 6595, 6596, 6597, 6598, 6599};
    return Ports;
}

// The fallback carries the user's number because the temporary folder is shared: user 1000 gets
// "zorvane-1000" there, with "zorvane-instances" inside.
QString TMultiInstanceManager::DefaultStateDir()
{
    QString Base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (Base.isEmpty() || !QFileInfo(Base).isDir())
        Base = QDir::tempPath() + QStringLiteral("/zorvane-") + QString::number(getuid());
    return Base + QStringLiteral("/zorvane-instances");
}

TMultiInstanceManager::TMultiInstanceManager(const QString &AStateDir, bool ARegisterService)
    : FDir(AStateDir.isEmpty() ? DefaultStateDir() : AStateDir), FPid(QCoreApplication::applicationPid())
{
    // LoadState does not replace this code; it reads the file's code into FConfigRandCode. The
    // first CheckService therefore sees a difference from the code of an earlier instance, reloads
    // the user and takes that code over.
    FRandCode = RandomString(10);
    // Only the user may enter the folder: it holds the hand-over sockets.
    QDir().mkpath(FDir);
    ::chmod(QFile::encodeName(FDir).constData(), 0700);
    FLock = std::make_unique<QLockFile>(FDir + QStringLiteral("/instances.lock"));
    // A lock older than ten seconds counts as left behind and may be taken over, so work done
    // under the lock has to stay short.
    FLock->setStaleLockTime(10000);
    // Binding shows whether the port is free at this moment only; the probe gives it back on
    // return.
    PortTest = [](int Port) {
        QTcpServer Probe;
        return Probe.listen(QHostAddress::LocalHost, static_cast<quint16>(Port));
    };
    StartServer();
    LoadState();
    if (ARegisterService)
        FRegistered = TZorvServices::RegisterService(this);
}

// Leaves this process's entries in the state file; DecrementProcessCount is what removes them.
TMultiInstanceManager::~TMultiInstanceManager()
{
    if (FRegistered)
        TZorvServices::UnRegisterService(this);
    if (GManager == this)
        GManager = nullptr;
    if (FServer)
        FServer->close();
}

QString TMultiInstanceManager::StateFile() const { return FDir + QStringLiteral("/instances.xml"); }

QString TMultiInstanceManager::HandOverSocketName() const
{
    return SocketName(FPid);
}

bool TMultiInstanceManager::SendOpenRequest(const QString &ASocketName, const QString &APath)
{
    QLocalSocket S;
    S.connectToServer(ASocketName);
    if (!S.waitForConnected(LockWaitMs))
        return false;
    // The path travels URL-encoded and the newline ends the request. An "open" request gets no
    // answer, so true means only that the bytes were written.
    S.write("open " + URLEncodeSafe(APath).toLatin1() + "\n");
    const bool Written = S.waitForBytesWritten(LockWaitMs);
    S.disconnectFromServer();
    return Written;
}

QString TMultiInstanceManager::SocketName(qint64 Pid) const
{
    return FDir + QStringLiteral("/instance-") + QString::number(Pid) + QStringLiteral(".sock");
}

void TMultiInstanceManager::StartServer()
{
    FServer = new QLocalServer(this);
    // Must come before listen, which creates the socket with these access rights.
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    const QString Name = SocketName(FPid);
    // An ended process with the same ID may have left its socket file behind, and listen fails
    // while one is there.
    QLocalServer::removeServer(Name);
    if (!FServer->listen(Name)) {
        WriteLog(QStringLiteral("instance hand-over socket not available: ") + FServer->errorString());
        return;
    }
    connect(FServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *S = FServer->nextPendingConnection()) {
            connect(S, &QLocalSocket::disconnected, S, &QObject::deleteLater);
            connect(S, &QLocalSocket::readyRead, this, [this, S] {
                // A request may arrive in pieces, so this waits for the newline, but no longer
                // than 4096 bytes, which keeps a sender without one from filling the buffer.
                if (!S->canReadLine() && S->bytesAvailable() < 4096)
                    return;
                const QByteArray Line = S->readLine(4096).trimmed();
                if (Line.startsWith("restore ")) {
                    const QString Path = URLDecodeSafe(QString::fromLatin1(Line.mid(8)));
                    // Without a handler nothing is answered, and the asking instance then treats
                    // the hand-over as failed.
                    if (OnRestoreRequest) {
                        OnRestoreRequest(Path);
                        // The asking instance ends quietly only on this answer.
                        S->write("ok\n");
                        S->flush();
                    }
                    S->disconnectFromServer();
                    return;
                }
                // The line is already copied, so the sender need not stay connected while the
                // handler runs.
                S->disconnectFromServer();
                if (Line.startsWith("open ")) {
                    const QString Path = URLDecodeSafe(QString::fromLatin1(Line.mid(5)));
                    if (OnOpenRequest && !Path.isEmpty())
                        OnOpenRequest(Path);
                }
            });
        }
    });
}

bool TMultiInstanceManager::IsProcessAlive(qint64 Pid)
{
    // A handle from a damaged state file may not fit a process ID: cut down, it
    // could name a process group (-1: every process) that always answers.
    if (Pid <= 0 || Pid > std::numeric_limits<pid_t>::max())
        return false;
    // Signal 0 delivers nothing and only tests for the process; EPERM means it exists but belongs
    // to another user.
    return ::kill(static_cast<pid_t>(Pid), 0) == 0 || errno == EPERM;
}

// A path that does not exist has no canonical form, so it is only made absolute and cleaned: a
// missing "/p/a/../b" gives "/p/b". Opening and closing a project both build their key here and so
// can match.
QString TMultiInstanceManager::CanonicalPath(const QString &Path)
{
    const QFileInfo Info(Path);
    const QString Canonical = Info.canonicalFilePath();
    return Canonical.isEmpty() ? QDir::cleanPath(Info.absoluteFilePath()) : Canonical;
}

bool TMultiInstanceManager::Lock() { return FLock->tryLock(LockWaitMs); }
void TMultiInstanceManager::Unlock() { FLock->unlock(); }

// Replaces only the sections present in the text; empty or unreadable text leaves the whole view
// as it was.
void TMultiInstanceManager::ParseState(const QByteArray &Text)
{
    if (Text.isEmpty())
        return;
    pugi::xml_document Doc;
    if (!XmlLoadFromBytes(Doc, Text))
        return;
    pugi::xml_node Root = Doc.child("Zorvane");
    if (pugi::xml_node N = Root.child("multiProcess")) {
        FProcessList.clear();
        FCount = XmlGetAttrInt(N, "count", 0);
        for (pugi::xml_node P : N.children())
            FProcessList << XmlGetAttrInt64(P, "handle", 0);
    }
    if (pugi::xml_node N = Root.child("user")) {
        // Kept apart from FHasLogin and FRandCode, so that CheckService can compare the file's
        // values with this instance's own.
        FConfigLogin = XmlGetAttrBool(N, "hasLogin", false);
        FConfigRandCode = XmlGetAttrStr(N, "rand");
    }
    if (pugi::xml_node N = Root.child("projects")) {
        FProjectList.clear();
        for (pugi::xml_node P : N.children()) {
            TProjectEntry E{URLDecodeSafe(XmlGetAttrStr(P, "path")), XmlGetAttrInt64(P, "handle", 0),
                            XmlGetAttrStr(P, "device").toULongLong(), XmlGetAttrStr(P, "inode").toULongLong()};
            // An entry without a path or a handle can neither be matched nor reached, so it is
            // dropped.
            if (!E.Path.isEmpty() && E.Handle != 0)
                FProjectList << E;
        }
    }
    if (pugi::xml_node N = Root.child("webs")) {
        FPorts.clear();
        for (pugi::xml_node P : N.children())
            FPorts << XmlGetAttrInt(P, "port", 0);
    }
}

QByteArray TMultiInstanceManager::BuildState() const
{
    pugi::xml_document Doc;
    pugi::xml_node Root = Doc.append_child("Zorvane");
    pugi::xml_node Proc = Root.append_child("multiProcess");
    XmlSetAttrInt(Proc, "count", FCount);
    for (qint64 H : FProcessList)
        XmlSetAttrInt64(Proc.append_child("process"), "handle", H);
    pugi::xml_node User = Root.append_child("user");
    // Writes this instance's own login mark and code, not the FConfig values last read.
    XmlSetAttrBool(User, "hasLogin", FHasLogin);
    XmlSetAttrStr(User, "rand", FRandCode);
    pugi::xml_node Projects = Root.append_child("projects");
    for (const TProjectEntry &E : FProjectList) {
        pugi::xml_node P = Projects.append_child("project");
        XmlSetAttrStr(P, "path", URLEncodeSafe(E.Path));
        XmlSetAttrInt64(P, "handle", E.Handle);
        // Inode 0 stands for no recorded identity; leaving both attributes out reads back as 0.
        if (E.Inode != 0) {
            XmlSetAttrStr(P, "device", QString::number(E.Device));
            XmlSetAttrStr(P, "inode", QString::number(E.Inode));
        }
    }
    pugi::xml_node Webs = Root.append_child("webs");
    for (int Port : FPorts)
        XmlSetAttrInt(Webs.append_child("web"), "port", Port);
    return XmlSaveToBytes(Doc, true, true);
}

// When the lock cannot be had or reading fails, the instance goes on with the view it has.
void TMultiInstanceManager::LoadState()
{
    if (!FEnable || !Lock())
        return;
    try {
        QFile F(StateFile());
        if (F.open(QIODevice::ReadOnly))
            ParseState(F.read(MaxStateBytes + 1).left(MaxStateBytes));
    } catch (...) {
    }
    Unlock();
}

// Writes the present view without rereading the file; a change that must be merged with those of
// other instances belongs in Update.
void TMultiInstanceManager::SaveState()
{
    if (!FEnable || !Lock())
        return;
    try {
        RemoveDeadProcesses();
        const QByteArray Text = BuildState();
        if (Text.size() > MaxStateBytes) {
            WriteLog(QStringLiteral("instance state too large; not written"));
        } else {
            // QSaveFile writes beside the target and replaces it on commit, so a failed write
            // leaves the earlier state in place.
            QSaveFile F(StateFile());
            if (F.open(QIODevice::WriteOnly)) {
                F.write(Text);
                if (!CommitSaveFile(F))
                    WriteLog(QStringLiteral("instance state not written: ") + F.errorString());
            }
        }
    } catch (...) {
    }
    Unlock();
}

// Rereading under the lock keeps what others wrote: if the file lists port 6568 and Change adds
// 6570, both are written back. Change works on the freshly parsed lists and must not call Update,
// LoadState or SaveState, since the lock is not recursive.
void TMultiInstanceManager::Update(const std::function<void()> &Change)
{
    if (!FEnable) {
        Change();
        return;
    }
    if (!Lock()) {
        // Without the lock this instance keeps working on its own view.
        Change();
        return;
    }
    try {
        QFile F(StateFile());
        if (F.open(QIODevice::ReadOnly))
            ParseState(F.read(MaxStateBytes + 1).left(MaxStateBytes));
        F.close();
        Change();
        RemoveDeadProcesses();
        const QByteArray Text = BuildState();
        if (Text.size() <= MaxStateBytes) {
            QSaveFile Out(StateFile());
            if (Out.open(QIODevice::WriteOnly)) {
                Out.write(Text);
                if (!CommitSaveFile(Out))
                    WriteLog(QStringLiteral("instance state not written: ") + Out.errorString());
            }
        } else {
            WriteLog(QStringLiteral("instance state too large; not written"));
        }
    } catch (...) {
        // An exception from Change reaches the caller, but the lock must be released first or the
        // other instances would wait for it.
        Unlock();
        throw;
    }
    Unlock();
}

void TMultiInstanceManager::RemoveDeadProcesses()
{
    // Runs backwards so that a removal does not shift entries still to be checked.
    for (int I = FProcessList.size() - 1; I >= 0; --I)
        if (!IsProcessAlive(FProcessList.at(I)))
            FProcessList.removeAt(I);
}

// Cleans the list in memory only. Update can read entries of ended processes back from the file,
// which is why IsProjectOpened calls this each time.
void TMultiInstanceManager::RemoveDeadProjects()
{
    for (int I = FProjectList.size() - 1; I >= 0; --I)
        if (!IsProcessAlive(FProjectList.at(I).Handle))
            FProjectList.removeAt(I);
}

// Takes over only a logout from the file; a login there shows as a changed code and leads to
// ReloadUserInfo. If the file holds "B" and this instance "A", it reloads once and keeps "B", so
// the next check finds them equal.
void TMultiInstanceManager::CheckService()
{
    try {
        LoadState();
        // user
        if (!FConfigLogin)
            FHasLogin = false;
        FIsRefresh = false;
        if (!FConfigRandCode.isEmpty() && FConfigRandCode != FRandCode) {
            // Set before the reload so that a SetUserLogin it leads to keeps the file's code. A
            // new code there would make the other instances reload in turn.
            FIsRefresh = true;
            if (FUserNotification)
                FUserNotification->ReloadUserInfo();
            FRandCode = FConfigRandCode;
        }
    } catch (const std::exception &E) {
        WriteLog(QStringLiteral("call TMultiInstanceManager.CheckService function error. ") + ExceptionMessage(E));
        TZorvLogger::Submit(QStringLiteral("TMultiInstanceManager.CheckService"), ExceptionMessage(E));
    }
}

// Takes the first candidate that is neither listed nor busy, but does not reserve it; the caller
// does that with SetUsePort. The fallback is returned untested.
int TMultiInstanceManager::GetAvailablePort()
{
    LoadState();
    for (int Port : PortCandidates())
        if (!FPorts.contains(Port) && (!PortTest || PortTest(Port)))
            return Port;
    return FallbackPort;
}

// A port entry names no process, so it is not cleared when its user ends; ReleaseProt takes it
// off.
void TMultiInstanceManager::SetUsePort(int Port)
{
    Update([&] {
        if (!FPorts.contains(Port))
            FPorts << Port;
    });
}

void TMultiInstanceManager::ReleaseProt(int Port)
{
    Update([&] { FPorts.removeAll(Port); });
}

// Tells whether an entry means the same project, even when it was opened under another path, such
// as through a hard link.
bool TMultiInstanceManager::IsEntryFor(const TProjectEntry &AEntry, const QString &AKey, const TFileIdentity &AId)
{
    if (AEntry.Path == AKey)
        return true;
    if (!AId.Valid)
        return false;
    // What the holder's path reaches now decides; the identity it recorded counts only
    // when that path reaches nothing from here (another user's view of the folders).
    const TFileIdentity Held = FileIdentityOf(AEntry.Path);
    // A valid identity settles it even if the recorded numbers would match, because the file at
    // that path may have been replaced since.
    if (Held.Valid)
        return Held == AId;
    return AEntry.Inode != 0 && AEntry.Device == AId.Device && AEntry.Inode == AId.Inode;
}

// Answers from the list as last read and does not load the file itself. This process's own entries
// count only while FHasMainWindow is false.
bool TMultiInstanceManager::IsProjectOpened(const QString &Path)
{
    RemoveDeadProjects();
    const QString Key = CanonicalPath(Path);
    const TFileIdentity Id = FileIdentityOf(Path);
    for (const TProjectEntry &E : FProjectList)
        if (IsEntryFor(E, Key, Id) && (!FHasMainWindow || E.Handle != FPid))
            return true;
    return false;
}

void TMultiInstanceManager::SetOpenProject(const QString &Path)
{
    const QString Key = CanonicalPath(Path);
    const TFileIdentity Id = FileIdentityOf(Path);
    Update([&] {
        // Removes this process's earlier entry first, so opening twice leaves one; entries of
        // other processes for the same path stay.
        FProjectList.removeIf([&](const TProjectEntry &E) { return E.Path == Key && E.Handle == FPid; });
        FProjectList << TProjectEntry{Key, FPid, Id.Valid ? Id.Device : 0, Id.Valid ? Id.Inode : 0};
    });
}

void TMultiInstanceManager::SetCloseProject(const QString &Path)
{
    const QString Key = CanonicalPath(Path);
    Update([&] { FProjectList.removeIf([&](const TProjectEntry &E) { return E.Path == Key && E.Handle == FPid; }); });
}

// The first matching entry of another process decides the result; no further holder is tried after
// a failure.
bool TMultiInstanceManager::OpenProjectByExternalInstance(const QString &Path)
{
    const QString Key = CanonicalPath(Path);
    const TFileIdentity Id = FileIdentityOf(Path);
    for (const TProjectEntry &E : FProjectList) {
        if (E.Handle == FPid || !IsEntryFor(E, Key, Id))
            continue;
        QLocalSocket S;
        S.connectToServer(SocketName(E.Handle));
        if (!S.waitForConnected(LockWaitMs))
            return false;
        // Sends the holder's own path rather than the caller's, since the two may differ for the
        // same project.
        S.write("restore " + URLEncodeSafe(E.Path).toLatin1() + "\n");
        if (!S.waitForBytesWritten(LockWaitMs))
            return false;
        // The other instance answers once its window came forward; without the answer the
        // hand-over counts as failed and this start goes on.
        while (!S.canReadLine() && S.waitForReadyRead(LockWaitMs)) {
        }
        const bool Answered = S.canReadLine() && S.readLine().trimmed() == "ok";
        S.disconnectFromServer();
        return Answered;
    }
    return false;
}

void TMultiInstanceManager::IncrementProcessCount()
{
    Update([&] {
        // Makes a repeated call harmless: the count rises once per process.
        if (!FProcessList.contains(FPid)) {
            FProcessList << FPid;
            ++FCount;
        }
    });
}

void TMultiInstanceManager::DecrementProcessCount()
{
    Update([&] {
        // Lowers the count only if this process was listed, so a second call changes nothing.
        if (FProcessList.removeAll(FPid) > 0)
            --FCount;
        FProjectList.removeIf([&](const TProjectEntry &E) { return E.Handle == FPid; });
    });
}

// Counts the living entries instead of using FCount, which does not fall when a process ends
// without DecrementProcessCount.
int TMultiInstanceManager::GetProcessCount()
{
    RemoveDeadProcesses();
    return FProcessList.size();
}

void TMultiInstanceManager::SetUserLogin(bool Login)
{
    Update([&] {
        FHasLogin = Login;
        // During a refresh the login came from another instance, so its code is kept, as just
        // reread by Update.
        if (FIsRefresh) {
            FRandCode = FConfigRandCode;
            FIsRefresh = false;
        } else {
            // The code must differ from the last one, or CheckService in the other instances would
            // see no change.
            FRandCode = RandomStringOtherThan(FRandCode, 10);
        }
    });
}
