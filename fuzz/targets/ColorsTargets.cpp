// The shared colour lists' file ("GlobalColors.xml"), read as the program
// reads it at start-up.

#include "../FuzzSupport.h"
#include "../FuzzTargets.h"

#include <controls/UZorvColorsManager.h>
#include <foundation/HalvikSystemUtils.h>

#include <QFile>
#include <QFileInfo>

using namespace zvfuzz;

int ZvFuzz_global_colors(const uint8_t *data, size_t size)
{
    SetUp();
    const QString file = GetGlobalColorsFileName();
    ForceDirectoriesEx(QFileInfo(file).absolutePath());
    WriteFile(file, Bytes(data, size));
    TZorvColorsManager colors;
    colors.Load();
    const QByteArray saved = colors.SaveToBytes();
    // What is saved reads back as the same lists.
    Check(colors.Save(), "the colour lists save");
    TZorvColorsManager back;
    back.Load();
    Check(back.SaveToBytes() == saved, "the colour lists round-trip");
    QFile::remove(file);
    return 0;
}
