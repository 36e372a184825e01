// The same name where it is the file's own, or a member, is no clash; a second TRowItem is.
#include <QString>

namespace {
class TRowItem { int Own = 0; };
}

struct TTable
{
    struct TCell { QString Text; };
    void Fill() { struct TRowItem { int Local; }; }
};

namespace zvrows {
struct TCell { QString Text; };   // clashes: zvrows::TCell of a/Rows.h
}

/* class TRowKind { }; in a comment */
const char *GText = "class TRowOf { }";

class TRowItem final : public QObject
{
    int FRow = 0;
};
