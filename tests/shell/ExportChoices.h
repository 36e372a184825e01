#pragma once

// The choices an export dialog offers, taken as a user takes them, and what an
// export wrote, for the sweeps that check every choice writes something else.

#include <document/ZipFileEx.h>

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

namespace zvtest {

/** Every file below the folder by its path inside it, with its bytes; a zip by its entries. */
inline QMap<QString, QByteArray> Written(const QString &AFolder)
{
    QMap<QString, QByteArray> out;
    for (QDirIterator it(AFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        const QString name = QDir(AFolder).relativeFilePath(file);
        if (file.endsWith(QLatin1String(".zip"))) {
            TZipFileEx zip;
            zip.Open(file, zmRead);
            for (const QString &entry : zip.FileNames()) {
                QByteArray bytes;
                zip.Read(entry, bytes);
                out.insert(name + QLatin1Char('!') + entry, bytes);
            }
            zip.Close();
            continue;
        }
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            out.insert(name, f.readAll());
    }
    return out;
}

/**
 * The choices a dialog offers now: its check boxes, the radio buttons not chosen and the spin
 * boxes, shown and enabled, by object name; ANotWriting names those that write nothing (opening
 * the folder afterwards).
 */
inline QStringList Offered(QWidget *ADialog, const QStringList &ANotWriting)
{
    QStringList out;
    for (QWidget *c : ADialog->findChildren<QWidget *>()) {
        if (!c->isVisible() || !c->isEnabled() || ANotWriting.contains(c->objectName()))
            continue;
        auto *radio = qobject_cast<QRadioButton *>(c);
        if (qobject_cast<QCheckBox *>(c) || (radio && !radio->isChecked()) || qobject_cast<QSpinBox *>(c)) {
            EXPECT_FALSE(c->objectName().isEmpty()) << c->metaObject()->className();
            out << c->objectName();
        }
    }
    return out;
}

/** Takes the choice as a user does: a click on the box, or the up arrow in a spin box. */
inline void Choose(QWidget *ADialog, const QString &AName)
{
    QWidget *c = ADialog->findChild<QWidget *>(AName);
    ASSERT_NE(c, nullptr) << AName.toStdString();
    if (auto *spin = qobject_cast<QSpinBox *>(c)) {
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_Up);
    } else
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(6, c->height() / 2));
}

} // namespace zvtest
