#pragma once

// The image import dialog against our local service: the photo settings point at it
// while a test runs, and helpers drive the dialog's own widgets.

#include "ServiceTestSupport.h"

#include <panels/FormImportImage.h>
#include <panels/UZorvImageGrid.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace zvtest {

/** Sets an environment variable and puts the old value back. */
class TScopedSetting
{
public:
    TScopedSetting(const char *AName, const QString &AValue) : FName(AName), FHad(qEnvironmentVariableIsSet(AName)),
                                                                 FOld(qgetenv(AName))
    {
        if (AValue.isNull())
            qunsetenv(AName);
        else
            qputenv(AName, AValue.toUtf8());
    }
    ~TScopedSetting()
    {
        if (FHad)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }
    TScopedSetting(const TScopedSetting &) = delete;
    TScopedSetting &operator=(const TScopedSetting &) = delete;

private:
    const char *FName;
    bool FHad;
    QByteArray FOld;
};

/** The three photo settings pointing at a service (null key: no key). */
struct TPhotoSettings {
    TPhotoSettings(const TLocalService &AService, const QString &AKey)
        : Api("ZORVANE_PHOTO_API", AService.Root() + QStringLiteral("/photo")),
          Images("ZORVANE_PHOTO_IMAGES", AService.Root() + QStringLiteral("/photo/static")), Key("ZORVANE_PHOTO_KEY", AKey)
    {
    }
    TScopedSetting Api, Images, Key;
};

template <typename T>
T *Child(QWidget *AParent, const char *AName)
{
    return AParent->findChild<T *>(QString::fromLatin1(AName));
}

/** Clicks the source row of the chooser as a user would. */
inline void ChooseSource(TFrm_ImportImage &ADialog, int ARow)
{
    auto *list = Child<QListWidget>(&ADialog, "ListBox1");
    const QRect r = list->visualItemRect(list->item(ARow));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

/** Types into a box (emptied first) and presses Enter there, or clicks AButton. */
inline void TypeAnd(TFrm_ImportImage &ADialog, const char *AEdit, const QString &AText, const char *AButton = nullptr)
{
    auto *edit = Child<QLineEdit>(&ADialog, AEdit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, AText);
    if (AButton)
        QTest::mouseClick(Child<QPushButton>(&ADialog, AButton), Qt::LeftButton);
    else
        QTest::keyClick(edit, Qt::Key_Return);
}

/** Waits until the web download of the dialog ended; true when its preview shows a picture. */
inline bool WebEnded(TFrm_ImportImage &ADialog)
{
    WaitFor([&] { return !ADialog.IsWebLoading(); }, 20000);
    return !ADialog.IsWebLoading() && !Child<QWidget>(&ADialog, "Img_Web")->isHidden();
}

} // namespace zvtest
