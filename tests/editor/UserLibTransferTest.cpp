/*
 * Checks how pictures and components are turned into user library entries, and how components are
 * copied to the clipboard as a bitmap. The fixture registers the components and kinds before each
 * test, writes PNG files into a temporary directory and passes in a library that only records what
 * it is given. The tests then read those records, the scripted alerts or the application's real
 * clipboard.
 */
#include "SheetHeaderStub.h"

#include <components/UZorvComFactory.h>
#include <components/UZorvComImage.h>
#include <components/ZvComponentsRegistration.h>
#include <kinds/ZvKindsRegistration.h>
#include <document/UComSheetPacker.h>
#include <editor/UUserLibTransfer.h>
#include <foundation/UMessageTable.h>

#include "ScriptedAlerts.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <pugixml.hpp>

namespace {

// Keeps the entries in the order they arrive, so a test can tell from the list's size that a
// failed transfer added nothing.
class TRecordingLib : public IZorvUserLibAsset
{
public:
    QList<TZorvUserLibComAssetEntry> Entries;
    void Add(const TZorvUserLibComAssetEntry &e) override { Entries << e; }
};

class UserLibTransfer : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    TPageWorkerContext Context;
    TRecordingLib Lib;
    void SetUp() override
    {
        ZvRegisterComponents();
        ZvRegisterKinds();
    }
    // PNG is lossless, so the dark cyan fill can be compared exactly after a round trip.
    QString Picture(const QString &name, QSize size)
    {
        QImage img(size, QImage::Format_ARGB32);
        img.fill(Qt::darkCyan);
        const QString p = Dir.filePath(name);
        EXPECT_TRUE(img.save(p, "PNG"));
        return p;
    }
};

TEST_F(UserLibTransfer, AnImageFileBecomesAnEntryNamedAfterIt)
{
    AddImageToUserLib(Lib, Picture("photo.png", {30, 20}), &Context);
    ASSERT_EQ(Lib.Entries.size(), 1);
    const TZorvUserLibComAssetEntry &e = Lib.Entries[0];
    EXPECT_EQ(e.Name, "photo");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(e.Source.toUtf8().constData()));
    EXPECT_STREQ(doc.document_element().name(), "ComponentLib");
    const pugi::xml_node c = doc.document_element().child("control");
    EXPECT_STREQ(c.attribute("controlTypeID").value(), "Image");
    EXPECT_EQ(c.attribute("w").as_int(), 30);
    EXPECT_EQ(c.attribute("h").as_int(), 20);
    EXPECT_TRUE(c.next_sibling("control").empty());
    EXPECT_LE(e.Thumb.width(), 100);
    EXPECT_LE(e.Thumb.height(), 100);

    // A large picture's thumbnail is shrunk to fit 100 x 100.
    AddImageToUserLib(Lib, Picture("wide.png", {400, 200}), &Context);
    EXPECT_LE(Lib.Entries[1].Thumb.width(), 100);
    EXPECT_LE(Lib.Entries[1].Thumb.height(), 100);
}

TEST_F(UserLibTransfer, ComponentsGoInAsALibrarySheetAndAGonePictureIsReported)
{
    zvtest::TScriptedAlerts alerts;
    // The message table is shared by the whole program, so the test swaps in one known text and
    // puts the saved list back once the last transfer has run.
    const QStringList saved = MessageTable.Strings();
    QStringList texts = saved;
    texts[msgAssetErrorByImageMissing] = "missing";
    MessageTable.Assign(texts);

    TSheetHeaderStub worker(MtMobile, QSizeF(360, 640));
    std::unique_ptr<TZorvComponent> img(GlobalFactory().CreateComponent("Image", nullptr, -1, &Context));
    EXPECT_TRUE(AddComToUserLib(Lib, "Logo", {img.get()}, worker));
    ASSERT_EQ(Lib.Entries.size(), 1);
    EXPECT_TRUE(Lib.Entries[0].Source.contains("ComponentLib"));
    EXPECT_EQ(Lib.Entries[0].Name, "Logo");

    // No file of this name was written, so the transfer must return false, raise a single alert
    // and leave the entry count at 1.
    qobject_cast<TZorvImage *>(img.get())->SetURL(Dir.filePath("gone.png"));
    EXPECT_FALSE(AddComToUserLib(Lib, "Gone", {img.get()}, worker));
    MessageTable.Assign(saved);
    EXPECT_EQ(Lib.Entries.size(), 1);
    EXPECT_EQ(alerts.Texts, QStringList{"missing"});
}

TEST_F(UserLibTransfer, APictureOfNothingLeavesTheClipboardAlone)
{
    QGuiApplication::clipboard()->setText("kept");
    EXPECT_FALSE(CopyComBitmapToClipboard({}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");

    std::unique_ptr<TZorvComponent> img(GlobalFactory().CreateComponent("Image", nullptr, -1, &Context));
    qobject_cast<TZorvImage *>(img.get())->SetURL(Picture("c.png", {40, 30}));
    // Takes the size from the picture, which is why the clipboard image must measure 40 x 30.
    qobject_cast<TZorvImage *>(img.get())->ActualSize();
    EXPECT_TRUE(CopyComBitmapToClipboard({img.get()}));
    const QImage got = QGuiApplication::clipboard()->image();
    EXPECT_EQ(got.size(), QSize(40, 30));
    EXPECT_EQ(QColor(got.pixel(20, 15)), QColor(Qt::darkCyan));
    QGuiApplication::clipboard()->clear();
}

} // namespace
