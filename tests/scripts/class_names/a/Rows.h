#pragma once
// Two libraries' list rows of one name: to the linker they are one class.
#include <QString>

class TRowItem
{
public:
    QString Email;
};

namespace zvrows {
struct TCell { int Column = 0; };
}

enum class TRowKind { Plain };
template <class T> struct TRowOf { T Value; };
