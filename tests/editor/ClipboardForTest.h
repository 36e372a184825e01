#pragma once

// The clipboard and the paste settings a copy-and-paste test starts from.

#include <document/UZorvPageWorkerCopyHelper.h>
#include <foundation/UZorvaneOptions.h>

#include <QClipboard>
#include <QGuiApplication>

/**
 * For one test: pastes land offset from the copy, the clipboard is empty and the
 * copies are counted from zero. At the end the clipboard is emptied again and the
 * paste setting goes back to what it was, so the next suite starts as this one did.
 */
class TClipboardForTest
{
public:
    TClipboardForTest() : FOldSamePlace(GetAppOption()->Worker()->IsPasteComAtSamePlace)
    {
        GetAppOption()->Worker()->IsPasteComAtSamePlace = false;
        QGuiApplication::clipboard()->clear();
        CopyHelper().ResetCounter();
    }
    ~TClipboardForTest()
    {
        QGuiApplication::clipboard()->clear();
        CopyHelper().ResetCounter();
        GetAppOption()->Worker()->IsPasteComAtSamePlace = FOldSamePlace;
    }
    TClipboardForTest(const TClipboardForTest &) = delete;
    TClipboardForTest &operator=(const TClipboardForTest &) = delete;

private:
    bool FOldSamePlace;
};
