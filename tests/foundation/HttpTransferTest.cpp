/*
 * Runs downloads to a file or to memory, and uploads, against the local service. A test sets the
 * target and the handlers, calls Start and waits for a TTransferOutcome; received bytes are
 * compared with Pattern, which must produce the same sequence as the service. Transfers free
 * themselves at their end by default, so results are copied out inside OnComplete while the sender
 * still exists. Folder listings then show whether a failed or cancelled download left anything
 * behind.
 */
#include "HttpTestSupport.h"

#include <QDir>
#include <QFile>
#include <QCryptographicHash>
#include <QTemporaryDir>
#include <foundation/HalvikError.h>

using zvtest::WaitFor;

namespace {

class HttpTransfer : public ServiceTest
{
};

// Byte i is (i * 7 + 3) % 251: 3, 10, 17 and so on, wrapping at i = 36 where 255 becomes 4. The
// sequence repeats every 251 bytes, which is out of step with block sizes that are powers of two,
// so a lost, doubled or swapped block changes the data.
QByteArray Pattern(qint64 size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 7 + 3) % 251);
    return data;
}

// Counters and not flags, so a result that is reported twice is noticed.
struct TTransferOutcome {
    int Completed = 0;
    int Failed = 0;
    QList<int> Progress;
    bool Done() const { return Completed + Failed > 0; }
};

// Uses only the handlers without a sender; OnComplete and OnFailed stay free for a test that has
// to reach the transfer itself.
void Observe(TDownloader *Request, TTransferOutcome *Outcome)
{
    Request->OnCompleteProc = [Outcome] { ++Outcome->Completed; };
    Request->OnFailedProc = [Outcome] { ++Outcome->Failed; };
    Request->OnProgressProc = [Outcome](int percent) { Outcome->Progress << percent; };
}

// Hidden entries are listed too, so a leftover working file cannot escape the checks.
QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST_F(HttpTransfer, FileDownloadWritesTheWholeBody)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("sub/file.bin"); // one missing folder level is made
    TTransferOutcome outcome;
    QString savedPath;
    auto *download = new TFileDownloader(Api("/test/download?size=300000"));
    download->SavePath = target;
    Observe(download, &outcome);
    // OnComplete runs before OnCompleteProc, so the path is already stored when the outcome counts
    // as done.
    download->OnComplete = [&](TDownloader *sender) { savedPath = static_cast<TFileDownloader *>(sender)->SavePath; };
    download->Start();
    ASSERT_TRUE(WaitFor([&] { return outcome.Done(); }));
    ASSERT_EQ(outcome.Completed, 1);
    EXPECT_EQ(savedPath, target);
    EXPECT_EQ(zvtest::ReadAll(target), Pattern(300000));
    ASSERT_FALSE(outcome.Progress.isEmpty());
    EXPECT_EQ(outcome.Progress.last(), 100);
    // Nothing but the target may remain in the folder, so any working file must be gone by now.
    EXPECT_EQ(Entries(dir.filePath("sub")), QStringList{"file.bin"});
}

TEST_F(HttpTransfer, ExistingFileIsReplacedWhole)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("f.bin");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old text has 44 bytes and the new body 10. Writing over it without cutting the file
    // would leave 34 old bytes at the end.
    old.write("old content that is longer than the new body");
    old.close();
    TTransferOutcome outcome;
    auto *download = new TFileDownloader(Api("/test/download?size=10"));
    download->SavePath = target;
    Observe(download, &outcome);
    download->Start();
    ASSERT_TRUE(WaitFor([&] { return outcome.Done(); }));
    EXPECT_EQ(outcome.Completed, 1);
    EXPECT_EQ(zvtest::ReadAll(target), Pattern(10));
}

TEST_F(HttpTransfer, AutoRenameWhenTheTargetCannotBeReplaced)
{
    // A folder in the way cannot be replaced by a file: the download takes a free name.
    struct Case {
        QString name;
        QStringList taken;
        QString expected;
    };
    // The counter goes before the extension, or at the end when there is none, and rises until a
    // name is free.
    const QList<Case> cases = {
        {"report.zip", {}, "report(1).zip"},
        {"report.zip", {"report(1).zip"}, "report(2).zip"},
        {"report", {}, "report(1)"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString target = dir.filePath(c.name);
        // The inner folder keeps the blocking one from being empty, so it cannot simply be removed
        // to make room.
        ASSERT_TRUE(QDir().mkpath(target + "/inside"));
        for (const QString &t : c.taken) {
            QFile f(dir.filePath(t));
            // Opening for writing is enough to create the file and occupy the name.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        TTransferOutcome outcome;
        QString savedPath;
        auto *download = new TFileDownloader(Api("/test/download?size=1000"));
        download->SavePath = target;
        Observe(download, &outcome);
        download->OnComplete = [&](TDownloader *s) { savedPath = static_cast<TFileDownloader *>(s)->SavePath; };
        download->Start();
        ASSERT_TRUE(WaitFor([&] { return outcome.Done(); }));
        ASSERT_EQ(outcome.Completed, 1) << c.name.toStdString();
        // SavePath is updated to the name really used, so a completion handler must read it from
        // there and not rely on the path it asked for.
        EXPECT_EQ(savedPath, dir.filePath(c.expected));
        EXPECT_EQ(zvtest::ReadAll(dir.filePath(c.expected)), Pattern(1000));
        EXPECT_TRUE(QFileInfo(target).isDir());
    }
}

TEST_F(HttpTransfer, WithoutAutoRenameTheDownloadFailsAndWritesNothing)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("report.zip");
    ASSERT_TRUE(QDir().mkpath(target + "/inside"));
    TTransferOutcome outcome;
    auto *download = new TFileDownloader(Api("/test/download?size=1000"));
    download->SavePath = target;
    // Renaming is on by default, as the test before this one relies on it.
    download->AutoRename = false;
    Observe(download, &outcome);
    download->Start();
    ASSERT_TRUE(WaitFor([&] { return outcome.Done(); }));
    EXPECT_EQ(outcome.Failed, 1);
    EXPECT_EQ(outcome.Completed, 0);
    // Only the blocking folder is left: neither a renamed file nor a partial one.
    EXPECT_EQ(Entries(dir.path()), QStringList{"report.zip"});
}

TEST_F(HttpTransfer, CancelAtHalfLeavesNothingBehind)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("big.bin");
    int completed = 0, failed = 0, lastPercent = -1, afterCancel = 0;
    bool cancelled = false;
    // The body is 32 MiB, large enough to be reported in several steps, so that the cancel can
    // fall in the middle of the transfer.
    QPointer<TFileDownloader> download = new TFileDownloader(Api("/test/download?size=33554432"));
    download->SavePath = target;
    download->OnCompleteProc = [&] { ++completed; };
    download->OnFailedProc = [&] { ++failed; };
    download->OnProgressProc = [&](int percent) {
        // Any report after the cancel is counted, and the final check demands that there was none.
        if (cancelled) {
            ++afterCancel;
            return;
        }
        lastPercent = percent;
        // Under load the first report past half may already be the last one; the
        // reply has not finished then, so the cancel still has to win.
        if (percent >= 50) {
            cancelled = true;
            // Cancel is called from inside a callback of the same download, so the object has to
            // survive until that callback returns.
            download->Cancel();
        }
    };
    download->Start();
    // A cancelled download reports neither success nor failure, so its release is the only sign of
    // its end. The wait gets a wider limit because of the large body.
    ASSERT_TRUE(WaitFor([&] { return download.isNull(); }, 30000));
    // Handles what is still queued, so a late callback would be counted before the checks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(cancelled) << "last progress " << lastPercent;
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(afterCancel, 0);
    EXPECT_TRUE(Entries(dir.path()).isEmpty()) << Entries(dir.path()).join(",").toStdString();
}

TEST_F(HttpTransfer, ErrorPagesAndDeadHostsFailDownloads)
{
    const zvtest::RefusingPort refusing;
    const QString dead = QStringLiteral("http://127.0.0.1:%1/x").arg(refusing.port());
    // Unlike a THttpRequest, a file download treats an error status as a failure; otherwise the
    // text of the error page would be saved as the wanted file.
    for (const QString &url : {Api("/test/text?status=404&body=missing"), dead, QString()}) {
        QTemporaryDir dir;
        TTransferOutcome outcome;
        auto *download = new TFileDownloader(url);
        download->SavePath = dir.filePath("x.bin");
        Observe(download, &outcome);
        download->Start();
        ASSERT_TRUE(WaitFor([&] { return outcome.Done(); }));
        EXPECT_EQ(outcome.Failed, 1) << url.toStdString();
        EXPECT_TRUE(Entries(dir.path()).isEmpty());
    }
}

TEST_F(HttpTransfer, RaisingCompletionHandlerTurnsIntoFailure)
{
    QTemporaryDir dir;
    QStringList order;
    auto *download = new TFileDownloader(Api("/test/download?size=10"));
    download->SavePath = dir.filePath("x.bin");
    download->OnComplete = [&](TDownloader *) { order << "complete"; };
    download->OnCompleteProc = [&] {
        order << "completeProc";
        // An exception from a completion handler does not escape: the transfer turns to its
        // failure handlers. A caller can therefore see both "complete" and "failed" for the same
        // download.
        throw EHalvikError("handler failed");
    };
    download->OnFailed = [&](TDownloader *) { order << "failed"; };
    download->OnFailedProc = [&] { order << "failedProc"; };
    download->Start();
    // Waits for the last handler in the chain, since stopping at the first completion could miss
    // the failure that follows.
    ASSERT_TRUE(WaitFor([&] { return order.contains("failedProc"); }));
    EXPECT_EQ(order, (QStringList{"complete", "completeProc", "failed", "failedProc"}));
}

TEST_F(HttpTransfer, MemoryDownloads)
{
    for (int size : {0, 1, 70000}) {
        TTransferOutcome outcome;
        // The starting text differs from an empty body, so the case of size 0 proves that the
        // handler ran and delivered no bytes.
        QByteArray received("untouched");
        auto *download = new TMemoryDownload(Api("/test/download?size=%1").arg(size));
        Observe(download, &outcome);
        download->OnComplete = [&](TDownloader *s) { received = static_cast<TMemoryDownload *>(s)->MemoryStream(); };
        download->Start();
        ASSERT_TRUE(WaitFor([&] { return outcome.Done(); }));
        EXPECT_EQ(outcome.Completed, 1);
        EXPECT_EQ(received, Pattern(size));
    }
}

TEST_F(HttpTransfer, UploadSendsFilesAndKeepsTheReply)
{
    QTemporaryDir dir;
    const QByteArray a = Pattern(200000), b("second");
    for (auto [name, data] : {std::pair{"a.bin", a}, std::pair{"b.txt", b}}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    TTransferOutcome outcome;
    QString response;
    auto *upload = new TFileUploader(Api("/test/echo"));
    // Parameters travel in the query, apart from the form that holds the files.
    upload->AddParameter("Token", "t");
    upload->AddFormHeader("first", dir.filePath("a.bin"), FhFile);
    upload->AddFormHeader("second", dir.filePath("b.txt"), FhFile);
    upload->AddFormHeader("note", "plain", FhText);
    Observe(upload, &outcome);
    upload->OnComplete = [&](TDownloader *s) { response = static_cast<TFileUploader *>(s)->Response(); };
    upload->Start();
    ASSERT_TRUE(WaitFor([&] { return outcome.Done(); }));
    ASSERT_EQ(outcome.Completed, 1);
    const QJsonObject echo = Json(response);
    const auto form = FormOf(echo);
    // The service answers with the MD5 of each file, so the whole content is checked without
    // sending it back.
    EXPECT_EQ(form.value("first"), QString::fromLatin1(QCryptographicHash::hash(a, QCryptographicHash::Md5).toHex()));
    EXPECT_EQ(form.value("second"), QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex()));
    EXPECT_EQ(form.value("note"), "plain");
    EXPECT_EQ(echo["query"].toObject()["Token"].toString(), "t");
    ASSERT_FALSE(outcome.Progress.isEmpty());
    EXPECT_EQ(outcome.Progress.last(), 100);

    // The reply of an error page is still the upload's reply; the caller reads it.
    TTransferOutcome pageOutcome;
    auto *page = new TFileUploader(Api("/test/text?status=500&body=page"));
    page->AddFormHeader("first", dir.filePath("b.txt"), FhFile);
    Observe(page, &pageOutcome);
    page->OnComplete = [&](TDownloader *s) { response = static_cast<TFileUploader *>(s)->Response(); };
    page->Start();
    ASSERT_TRUE(WaitFor([&] { return pageOutcome.Done(); }));
    // An upload completes on any reply, even status 500, which is where it differs from a file
    // download.
    EXPECT_EQ(pageOutcome.Completed, 1);
    EXPECT_EQ(response, "page");

    // A file that cannot be read fails the upload.
    TTransferOutcome missing;
    auto *bad = new TFileUploader(Api("/test/echo"));
    bad->AddFormHeader("first", dir.filePath("missing.bin"), FhFile);
    Observe(bad, &missing);
    bad->Start();
    ASSERT_TRUE(WaitFor([&] { return missing.Done(); }));
    EXPECT_EQ(missing.Failed, 1);
}

struct CapCase
{
    qint64 Size;
    // The largest body accepted, in bytes; -1 switches the limit off.
    qint64 Cap;
    bool Completes;
};

class HttpTransferCap : public HttpTransfer, public ::testing::WithParamInterface<CapCase>
{
};

TEST_P(HttpTransferCap, ABodyPastTheCapFailsTheDownload)
{
    TTransferOutcome outcome;
    auto *download = new TMemoryDownload(Api(QStringLiteral("/test/download?size=%1").arg(GetParam().Size)));
    download->SetMaxBytes(GetParam().Cap);
    // The buffer is inspected after the outcome, also when the download failed, so the test keeps
    // the object and deletes it itself.
    download->SetAutoRelease(false);
    Observe(download, &outcome);
    download->Start();
    ASSERT_TRUE(WaitFor([&] { return outcome.Done(); }));
    EXPECT_EQ(outcome.Completed, GetParam().Completes ? 1 : 0);
    EXPECT_EQ(outcome.Failed, GetParam().Completes ? 0 : 1);
    // A failed download may still hold some bytes, but not more than the cap, so an oversized body
    // cannot fill the memory.
    if (GetParam().Completes)
        EXPECT_EQ(download->MemoryStream(), Pattern(GetParam().Size));
    else
        EXPECT_LE(download->MemoryStream().size(), GetParam().Cap);
    delete download;
}

// The cap is inclusive: 1000 bytes pass a cap of 1000 and 1001 do not. The third case sends 5 MiB
// against 1 MiB, so the limit is passed long before the body ends.
INSTANTIATE_TEST_SUITE_P(Sizes, HttpTransferCap,
                         ::testing::Values(CapCase{1000, 1000, true}, CapCase{1001, 1000, false},
                                           CapCase{5 << 20, 1 << 20, false}, CapCase{300000, -1, true}));
