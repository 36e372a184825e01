/*
 * Turns a project's page tree into a picture, text, CSV, HTML, Markdown or XML file through a
 * dialog with live previews. Each kind has its own preview widget, and the saved file is made from
 * that preview: text from the label, diagrams by painting the worker's content. A change of kind
 * or scope runs RefreshDemo, which passes the scope on, rebuilds the visible preview and then
 * applies the diagram options to it. The first show restores the remembered options and done()
 * stores them. ShowExportTreeForm is the way in and allows one dialog at a time.
 */
#include "FormExportTree.h"

#include "FormExportSettingDlg.h"

#include <controls/UAlert.h>
#include <controls/UDialogRows.h>
#include <controls/ZorvColorboxs.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvProjectManager.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr quint32 CCaptionColor = 0xFF1A1A1A;
constexpr quint32 CTooLargeColor = 0xFFD73300;
// Largest width or height in pixels that is still exported: 6000 passes, while 6001 is refused by
// CanExport and changes the caption's colour in RefreshDemo.
constexpr int CMaxPictureSide = 6000;
// Counted in UTF-16 units of the label before escaping, so the escaped item can be longer than
// this in the file.
constexpr int CHtmlItemChars = 255;
const QString CRLF = QStringLiteral("\r\n");

TExportData &Options() { return *GetAppOption()->ExportData(); }

bool IsPictureKind(TExportKind AKind) { return AKind == etTreeViewImage || AKind == etMindMapImage; }

/** The children the export writes: in a team project no deleted node, nor what lies under it. */
QList<TZorvAbstractNode *> Children(const TZorvAbstractNode *ANode)
{
    // A copy: a team project's filtered list is rebuilt by the next call.
    QList<TZorvAbstractNode *> items = ANode->NodeItems();
    // Dropping a deleted node here also drops its branch, since the builders reach children only
    // through this function.
    if (CurrentProjectType == ptTeamProject)
        items.removeIf([](const TZorvAbstractNode *N) { return N->IsDeleted(); });
    return items;
}

// Brackets tell a module from a page: a module titled Home gives [Home]. They are part of the
// text, so they count towards the HTML length limit and appear in the XML titles.
QString Label(const TZorvAbstractNode *ANode)
{
    if (dynamic_cast<const TZorvModule *>(ANode))
        return QLatin1Char('[') + ANode->Title() + QLatin1Char(']');
    return ANode->Title();
}

// A negative count gives an empty string; Markdown passes Level() - 1, so the clamp keeps a level
// of 0 valid.
QString Tabs(int ACount) { return QString(std::max(ACount, 0), QLatin1Char('\t')); }

/** The markup characters as entities; with ANonAscii every character above 127
 *  as a decimal reference to its code point. */
QString EscapeMarkup(const QString &AText, bool ANonAscii)
{
    QString out;
    out.reserve(AText.size());
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText.at(i);
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            continue;
        case '<':
            out += QLatin1String("&lt;");
            continue;
        case '>':
            out += QLatin1String("&gt;");
            continue;
        case '"':
            out += QLatin1String("&quot;");
            continue;
        case '\t':
        case '\n':
        case '\r':
            // Kept through attribute normalisation.
            out += QStringLiteral("&#%1;").arg(int(c.unicode()));
            continue;
        default:
            break;
        }
        if (c.unicode() < 0x20)
            continue; // no XML version 1.0 document may hold them, not even as references
        if (ANonAscii && c.unicode() >= 128) {
            char32_t code = c.unicode();
            // A surrogate pair is one character and must give one reference: 0xD83D followed by
            // 0xDE00 becomes 128512. The ++i consumes the second half, so the loop does not write
            // it again.
            if (c.isHighSurrogate() && i + 1 < AText.size() && AText.at(i + 1).isLowSurrogate())
                code = QChar::surrogateToUcs4(c, AText.at(++i));
            out += QStringLiteral("&#%1;").arg(quint32(code));
            continue;
        }
        out += c;
    }
    return out;
}

/** The first ACount characters, without splitting a surrogate pair. */
QString Cut(const QString &AText, int ACount)
{
    if (AText.size() <= ACount)
        return AText;
    // If the third and fourth units form a pair, a limit of 3 would end on the first half, so the
    // cut is made at 2. For a longer text ACount has to be at least 1, because the unit before the
    // cut is read.
    int n = ACount;
    if (AText.at(n - 1).isHighSurrogate())
        --n;
    return AText.left(n);
}

/** One CSV field: quoted when it holds a separator, a quote or a line break. */
QString CsvCell(const QString &AText)
{
    // Text without any of these four characters goes out unchanged. Otherwise inner quotes are
    // doubled before the field is wrapped, so a"b becomes "a""b"; doubling after the wrapping
    // would damage the outer quotes.
    if (!AText.contains(QLatin1Char(',')) && !AText.contains(QLatin1Char('"')) &&
        !AText.contains(QLatin1Char('\r')) && !AText.contains(QLatin1Char('\n')))
        return AText;
    QString s = AText;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Walks the tree depth first and writes one line per node, the root first. Indents follow each
// node's own Level(), not its distance from ARoot: a node of level 2 gets two tabs in plain text,
// and one tab before its dash in Markdown.
QString BuildPlain(TZorvAbstractNode *ARoot, bool AMarkdown)
{
    QString out = (AMarkdown ? QStringLiteral("## ") : QString()) + Label(ARoot);
    // A std::function with a declared type, because the lambda has to call itself by name. It
    // captures by reference, so each level of the recursion appends to the same out.
    std::function<void(TZorvAbstractNode *)> walk = [&](TZorvAbstractNode *N) {
        for (TZorvAbstractNode *c : Children(N)) {
            out += CRLF;
            out += AMarkdown ? Tabs(c->Level() - 1) + QLatin1String("- ") + Label(c) : Tabs(c->Level()) + Label(c);
            walk(c);
        }
    };
    walk(ARoot);
    return out;
}

// Take a root R with children A and B, where A has A1 and A2. The walk gives "R,A,A1", then
// ",,A2", then ",B"; the padding turns the last line into ",B," so that it has two separators as
// well.
QString BuildCsv(TZorvAbstractNode *ARoot)
{
    // The columns stand for depths; a first child continues its parent's line.
    struct TLine
    {
        QString Text;
        // Counted while the line grows, because commas inside a quoted cell are not separators and
        // the finished text can no longer tell them apart.
        int Separators = 0;
    };
    const int rootDepth = ARoot->Level();
    int deepest = rootDepth;
    QList<TLine> lines;
    TLine cur{CsvCell(Label(ARoot)), 0};
    bool any = false;
    std::function<void(TZorvAbstractNode *)> walk = [&](TZorvAbstractNode *N) {
        const QList<TZorvAbstractNode *> items = Children(N);
        for (qsizetype i = 0; i < items.size(); ++i) {
            TZorvAbstractNode *c = items.at(i);
            any = true;
            const int depth = c->Level();
            deepest = std::max(deepest, depth);
            // A first child takes the column right after its parent on the same line. A later
            // sibling starts with an empty cur, since the leaf that ended the branch before it has
            // reset the line, and so needs one separator for each level below the root.
            const int prefix = i == 0 ? 1 : depth - rootDepth;
            cur.Text += QString(prefix, QLatin1Char(',')) + CsvCell(Label(c));
            cur.Separators += prefix;
            if (!Children(c).isEmpty())
                walk(c);
            else {
                // Only a leaf ends a line; a node with children leaves cur open for its first
                // child to continue.
                lines.append(cur);
                cur = TLine();
            }
        }
    };
    walk(ARoot);
    // A root without children never reaches a leaf in walk, so its cell is still waiting in cur.
    if (!any)
        return cur.Text;
    // The number of separators the deepest level needs: with the root at level 2 and the deepest
    // node at level 5 it is 3. Lines after the first are filled up to it.
    const int width = deepest - rootDepth;
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        TLine &l = lines[i];
        if (i > 0 && l.Separators < width)
            l.Text += QString(width - l.Separators, QLatin1Char(','));
        out.append(l.Text);
    }
    return out.join(CRLF);
}

// The root's title serves as page title and opening text, and its descendants become nested lists.
// Characters above 127 are written as references, so they do not depend on the encoding in which a
// browser reads the file.
QString BuildHtml(TZorvAbstractNode *ARoot)
{
    const QString title = EscapeMarkup(ARoot->Title(), true);
    QString out;
    for (const char *line :
         {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">",
          "<head>"}) {
        out += QLatin1String(line) + CRLF;
    }
    out += QLatin1String("<title>") + title + QLatin1String("</title>") + CRLF;
    for (const char *line : {"<style type=\"text/css\">", "li { list-style: none;  margin: 0; }", "p { margin: 0; }",
                             "span.l { color: red; font-weight: bold; }",
                             "a.mapnode:link {text-decoration: none; color: black; }",
                             "a.mapnode:visited {text-decoration: none; color: black; }",
                             "a.mapnode:active {text-decoration: none; color: black; }",
                             "a.mapnode:hover {text-decoration: none; color: black; background: #eeeee0; }", "</style>",
                             "<!-- ^ Position is not set to relative / absolute here because of Mozilla -->", "</head>"})
        out += QLatin1String(line) + CRLF;
    out += QLatin1String("<body><p>") + title + CRLF + QLatin1String("<ul>") + CRLF;
    std::function<void(TZorvAbstractNode *)> walk = [&](TZorvAbstractNode *N) {
        for (TZorvAbstractNode *c : Children(N)) {
            const QString tabs = Tabs(c->Level());
            // Cut before escaping so that no reference is split.
            const QString l = EscapeMarkup(Cut(Label(c), CHtmlItemChars), true);
            // A leaf is closed on its own line. A parent's item stays open around the nested list,
            // so the closing tags written after walk must mirror the opening ones.
            if (Children(c).isEmpty()) {
                out += tabs + QLatin1String("<li>") + l + QLatin1String("</li>") + CRLF;
                continue;
            }
            out += tabs + QLatin1String("<li>") + l + CRLF + tabs + QLatin1String("\t<ul>") + CRLF;
            walk(c);
            out += tabs + QLatin1String("\t</ul>") + CRLF + tabs + QLatin1String("</li>") + CRLF;
        }
    };
    walk(ARoot);
    out += CRLF + QLatin1String("</ul>") + CRLF + QLatin1String("</body>") + CRLF + QLatin1String("</html>");
    return out;
}

// Modules become Folder elements and other nodes Page, each with its label as the Title attribute.
// Characters above 127 stay as they are: the declaration names no encoding, for which XML readers
// take UTF-8, and SaveText writes UTF-8.
QString BuildXml(TZorvAbstractNode *ARoot)
{
    QString out = QStringLiteral("<?xml version=\"1.0\" ?>") + CRLF + QLatin1String("<Project Title=\"") +
                  EscapeMarkup(Label(ARoot), false) + QLatin1String("\">");
    std::function<void(TZorvAbstractNode *)> walk = [&](TZorvAbstractNode *N) {
        for (TZorvAbstractNode *c : Children(N)) {
            const QString tabs = Tabs(c->Level());
            const QLatin1String name(dynamic_cast<TZorvModule *>(c) ? "Folder" : "Page");
            // Chooses between a self-closing element and a start and end pair. A module with one
            // page gives a Folder start tag, a Page line one tab deeper and the Folder end tag.
            const bool parent = !Children(c).isEmpty();
            out += CRLF + tabs + QLatin1Char('<') + name + QLatin1String(" Title=\"") + EscapeMarkup(Label(c), false) +
                   (parent ? QLatin1String("\">") : QLatin1String("\"/>"));
            if (parent) {
                walk(c);
                out += CRLF + tabs + QLatin1String("</") + name + QLatin1Char('>');
            }
        }
    };
    walk(ARoot);
    return out + CRLF + QLatin1String("</Project>");
}

} // namespace

// DoExport uses the result for the file filter, the suggested name and the suffix it adds to a
// name typed without one, so it has no leading dot.
QString ExportKindExtension(TExportKind AKind)
{
    switch (AKind) {
    case etTreeViewImage:
    case etMindMapImage:
        return QStringLiteral("png");
    case etText:
        return QStringLiteral("txt");
    case etCsv:
        return QStringLiteral("csv");
    case etHtml:
        return QStringLiteral("html");
    case etMarkDown:
        return QStringLiteral("md");
    case etXML:
        return QStringLiteral("xml");
    }
    return QStringLiteral("txt");
}

// ---------------------------------------------------------------------------

TCustomDemo::TCustomDemo(TExportKind AKind, QWidget *AParent) : QWidget(AParent), FKind(AKind) {}

// Stores the project and notifies the subclass; no preview is rebuilt until Build() is called.
void TCustomDemo::SetProject(TProjectManager *AValue)
{
    FProject = AValue;
    DoProjectChanged();
}

void TCustomDemo::Build()
{
    FIsFirstDo = false;
    DoBuild();
}

// Scope 1 gives the main module, another value the first selected page. Null means there is
// nothing to export: no project or document, no display, an empty selection, or a query that
// threw.
TZorvAbstractNode *TCustomDemo::ExportRoot() const
{
    if (!FProject || !FProject->Document())
        return nullptr;
    if (FScope == 1)
        return FProject->Document()->MainModule();
    IProjectDisplay *display = FProject->Display();
    if (!display)
        return nullptr;
    try {
        // The selection is refreshed before it is read, so that a change since the last query is
        // seen.
        display->RefreshSelectedPages();
        const QList<TZorvAbstractNode *> sel = display->GetSelectedPages();
        return sel.isEmpty() ? nullptr : sel.first();
    } catch (const std::exception &) {
        return nullptr; // a tree that cannot tell its selection has none to export
    }
}

// ---------------------------------------------------------------------------

TTextDemo::TTextDemo(TExportKind AKind, QWidget *AParent) : TCustomDemo(AKind, AParent)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    FScroll = new QScrollArea(this);
    FScroll->setFrameShape(QFrame::NoFrame);
    FScroll->setWidgetResizable(true);
    FTextControl = new QLabel(FScroll);
    FTextControl->setObjectName(QStringLiteral("FTextControl"));
    FTextControl->setWordWrap(false);
    // Plain text is required here: the label could otherwise take the HTML source for rich text
    // and render it instead of showing it.
    FTextControl->setTextFormat(Qt::PlainText);
    FTextControl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FTextControl->setContentsMargins(10, 10, 0, 0);
    FTextControl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The family, size and colour are the preview's own, not the style's.
    QFont f(QStringLiteral("courier new"));
    // Asks for another fixed-width face when the named family is not installed.
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(14);
    FTextControl->setFont(f);
    FTextControl->setStyleSheet(QStringLiteral("color: #000000; background: transparent;"));
    FScroll->setWidget(FTextControl);
    FScroll->viewport()->setAutoFillBackground(false);
    lay->addWidget(FScroll);
}

QString TTextDemo::Text() const { return FTextControl->text(); }

// The label is the only store of the built text. SaveToFile reads it back from there, so the file
// holds what the preview shows, apart from the byte order mark and the line ends.
void TTextDemo::DoBuild() { FTextControl->setText(BuildText(FKind, ExportRoot())); }

// A null root gives an empty text instead of an error, which is how an empty selection clears the
// preview. Plain text is served by the default branch.
QString TTextDemo::BuildText(TExportKind AKind, TZorvAbstractNode *ARoot)
{
    if (!ARoot)
        return {};
    switch (AKind) {
    case etCsv:
        return BuildCsv(ARoot);
    case etHtml:
        return BuildHtml(ARoot);
    case etMarkDown:
        return BuildPlain(ARoot, true);
    case etXML:
        return BuildXml(ARoot);
    default:
        return BuildPlain(ARoot, false);
    }
}

QString TTextDemo::SaveToFile(const QString &AFileName) { return SaveText(Text(), AFileName); }

// Returns an empty string on success, else the error text. Line breaks of each style become CRLF
// and the last line gets one too, so "a", LF, "b" is saved as "a", CRLF, "b", CRLF behind the
// three-byte UTF-8 mark. An empty text leaves only the mark in the file.
QString TTextDemo::SaveText(const QString &AText, const QString &AFileName)
{
    // The two-character break stands first in the pattern; otherwise a CRLF would split twice and
    // add an empty line.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = AText.split(breaks);
    // A text ending in a line break has no empty line after it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &l : lines)
        bytes += l.toUtf8() + "\r\n";
    // The target is replaced only at commit(), so an existing file survives a failed write.
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly))
        return f.errorString();
    if (f.write(bytes) != bytes.size() || !f.commit())
        return f.errorString();
    return {};
}

// ---------------------------------------------------------------------------

TDiagramDemo::TDiagramDemo(TExportKind AKind, QWidget *AParent) : TCustomDemo(AKind, AParent)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    FWorker = new TDiagramWorker(this);
    FWorker->SetInnerPadding(4);
    FWorker->SetReadonly(true);
    FWorker->setFrameShape(QFrame::NoFrame);
    FWorker->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FWorker->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FWorker->viewport()->setAutoFillBackground(false);
    lay->addWidget(FWorker);
    // Comes after the worker is created, because SetMode passes the mode on to it.
    SetMode(AKind == etTreeViewImage ? dmTreeView : dmMindMap);
}

void TDiagramDemo::SetMode(TDiagramMode AValue)
{
    FMode = AValue;
    FWorker->SetMode(AValue);
}

void TDiagramDemo::DoProjectChanged() { FWorker->SetProjectManager(FProject); }

// The entry page is set before the build that uses it. Without a root neither call is made.
void TDiagramDemo::DoBuild()
{
    if (TZorvAbstractNode *entry = ExportRoot()) {
        FWorker->SetEntryPage(entry);
        FWorker->BuildFromProject();
    }
}

// Each side may be exactly 6000 pixels. A larger diagram brings a message that depends on the
// scope, and DoExport then stops before it asks for a file name.
bool TDiagramDemo::CanExport()
{
    const QSize s = Content()->size();
    if (s.width() <= CMaxPictureSide && s.height() <= CMaxPictureSide)
        return true;
    TAlert::Ok(MessageTable[FScope == 1 ? msgExportTreeCannotExportWholeProjectToImage : msgExportTreeCannotExportToImage]);
    return false;
}

// The image has the size of the content, not of the visible preview. At the largest size CanExport
// lets through, 6000 by 6000 pixels of 4 bytes, it takes 144,000,000 bytes.
QImage TDiagramDemo::Picture() const
{
    QImage img(Content()->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared. Where the content paints
    // nothing or a fully transparent background, the picture stays transparent.
    img.fill(Qt::transparent);
    QPainter p(&img);
    Content()->PaintTo(p, QRectF());
    p.end();
    return img;
}

QString TDiagramDemo::SaveToFile(const QString &AFileName)
{
    const QImage img = Picture();
    // The image is null when the content has an empty size or the pixels could not be allocated.
    if (img.isNull())
        return MessageTable[msgSaveFileFail];
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly))
        return f.errorString();
    // The picture's format follows the file's extension, PNG without one.
    const QByteArray suffix = QFileInfo(AFileName).suffix().toLower().toLatin1();
    QImageWriter w(&f, suffix.isEmpty() ? QByteArray("png") : suffix);
    // An extension that no image writer knows fails here, and returning before commit() leaves an
    // existing file as it was.
    if (!w.write(img))
        return w.errorString();
    if (!f.commit())
        return f.errorString();
    return {};
}

// ---------------------------------------------------------------------------

namespace {

// AName is both the object name and the style selector, which keeps the border off the child
// widgets. AFill 0 means no background. The alpha byte is masked off, so 0xFFB9B9B9 is written as
// b9b9b9, with leading zeros where six digits need them.
QWidget *Box(QWidget *AParent, const char *AName, quint32 AStroke, quint32 AFill)
{
    auto *w = new QWidget(AParent);
    w->setObjectName(QLatin1String(AName));
    // Lets a plain QWidget draw the border given in its style sheet.
    w->setAttribute(Qt::WA_StyledBackground);
    QString css = QStringLiteral("#%1 { border: 1px solid #%2; ").arg(QLatin1String(AName)).arg(AStroke & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    if (AFill)
        css += QStringLiteral("background: #%1; ").arg(AFill & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    w->setStyleSheet(css + QLatin1Char('}'));
    return w;
}

// The colour is also kept as a number in a property, where it can be read without parsing the
// style sheet.
void SetCaptionColor(QLabel *ALabel, quint32 AColor)
{
    ALabel->setStyleSheet(QStringLiteral("color: #%1;").arg(AColor & 0xFFFFFF, 6, 16, QLatin1Char('0')));
    ALabel->setProperty("CaptionColor", AColor);
}

// True while ShowExportTreeForm runs, so a second call from within the dialog's event loop returns
// at once.
bool GShowing = false;

} // namespace

TFrm_ExportTree::TFrm_ExportTree(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("TFrm_ExportTree"));
    auto *root = new QHBoxLayout(ContentArea());
    root->setContentsMargins(16, 10, 16, 16);
    root->setSpacing(12);

    Lst_Type = new QListWidget(ContentArea());
    Lst_Type->setObjectName(QStringLiteral("Lst_Type"));
    Lst_Type->setFixedWidth(170);
    root->addWidget(Lst_Type);

    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    root->addLayout(right, 1);
    Rect_Demo_top = Box(ContentArea(), "Rect_Demo_top", 0xFFB9B9B9, 0xFFC7C7C7);
    auto *topLay = new QHBoxLayout(Rect_Demo_top);
    topLay->setContentsMargins(10, 4, 10, 4);
    Lab_DemoInfo = new QLabel(Rect_Demo_top);
    Lab_DemoInfo->setObjectName(QStringLiteral("Lab_DemoInfo"));
    topLay->addWidget(Lab_DemoInfo);
    right->addWidget(Rect_Demo_top);
    Rect_Demo = Box(ContentArea(), "Rect_Demo", 0xFFB9B9B9, 0xFFFAFAFA);
    auto *demoLay = new QGridLayout(Rect_Demo);
    demoLay->setContentsMargins(1, 1, 1, 1);
    right->addWidget(Rect_Demo, 1);

    Rect_Options = Box(ContentArea(), "Rect_Options", 0xFFB9B9B9, 0xFFFAFAFA);
    auto *opt = new QVBoxLayout(Rect_Options);
    opt->setContentsMargins(12, 8, 12, 8);
    right->addSpacing(10);
    right->addWidget(Rect_Options);

    // Has to run before InitStringResource, which writes to the controls made there.
    BuildOptions(opt);

    // The seven kinds, each with its preview filling the demo area.
    for (int k = etTreeViewImage; k <= etXML; ++k) {
        // The nth list row, the nth entry of FDemos and the nth kind belong together; CurrentDemo
        // and the texts in InitStringResource depend on it, so a new kind has to take the same
        // place in each.
        const auto kind = TExportKind(k);
        TCustomDemo *demo = IsPictureKind(kind) ? static_cast<TCustomDemo *>(new TDiagramDemo(kind, Rect_Demo))
                                                : new TTextDemo(kind, Rect_Demo);
        demo->setObjectName(QStringLiteral("Demo%1").arg(k));
        demo->hide();
        // The demos share one grid cell; RefreshDemo shows the chosen one and hides the rest.
        demoLay->addWidget(demo, 0, 0);
        FDemos.append(demo);
        auto *item = new QListWidgetItem(Lst_Type);
        item->setSizeHint(QSize(0, 40));
    }
    if (auto *d = CurrentDiagram())
        OldDiagramDemoBackgroundColor = d->Content()->FillColor();
    Color_background->SetColor(0xFFFFFFFF);
    Chk_ShowBackground->setChecked(true);
    Chk_Gradient->setChecked(true);

    // The dialog sizes itself by the screen: three halves as wide as high.
    const QScreen *screen = AParent && AParent->screen() ? AParent->screen() : QGuiApplication::primaryScreen();
    const int sh = screen ? screen->geometry().height() : 800;
    // A screen 1080 pixels high gives a height of 918 and a width of 1377. Without a screen the
    // height is taken as 800, which gives 1020 by 680.
    const int h = std::min(int(std::nearbyint(sh * 0.85)), sh);
    SetFormSize(int(std::nearbyint(h * 3.0 / 2)), h);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, false);
    InitStringResource();
    Cmb_Theme->setCurrentIndex(0);

    // Comes last, so that the initial values set above do not run the handlers.
    ConnectControls();
}

/** The options under the preview: the scope, the diagram's look, and what follows the export. */
void TFrm_ExportTree::BuildOptions(QVBoxLayout *AOptions)
{
    using namespace DialogRows;
    auto *scopeRow = new QHBoxLayout;
    Lab_Scope = new QLabel(Rect_Options);
    Rad_Whole = Radio(Rect_Options, "Rad_Whole");
    Rad_Sel = Radio(Rect_Options, "Rad_Sel");
    Group(this, {Rad_Whole, Rad_Sel});
    // This is the default until showEvent applies the remembered scope, and showEvent allows for
    // the button being checked already.
    Rad_Whole->setChecked(true);
    Fill(scopeRow, {Lab_Scope, Rad_Whole, Rad_Sel, nullptr});
    AOptions->addLayout(scopeRow);

    QHBoxLayout *diag = nullptr;
    // One container for the diagram options lets RefreshDemo hide them together for the text
    // kinds.
    Lay_Options_Diagram = Named(Line(Rect_Options, diag), "Lay_Options_Diagram");
    Chk_ShowBackground = Check(Lay_Options_Diagram, "Chk_ShowBackground");
    Lab_BackgroundColor = new QLabel(Lay_Options_Diagram);
    Color_background = new TVaskComboColorBox(Lay_Options_Diagram);
    Color_background->setObjectName(QStringLiteral("Color_background"));
    Color_background->SetIsUseGradient(false);
    // The box offers no alpha, because Chk_ShowBackground decides whether the background is opaque
    // or fully transparent.
    Color_background->SetIsUseAlpha(false);
    Color_background->SetShowPicker(false);
    Color_background->ShowRecentColors = false;
    Color_background->ShowFavoriteolors = false;
    Color_background->setFixedSize(60, 24);
    Lab_theme = new QLabel(Lay_Options_Diagram);
    Cmb_Theme = new QComboBox(Lay_Options_Diagram);
    Cmb_Theme->setObjectName(QStringLiteral("Cmb_Theme"));
    Chk_Gradient = Check(Lay_Options_Diagram, "Chk_Gradient");
    Fill(diag,
         {Chk_ShowBackground, Lab_BackgroundColor, Color_background, Lab_theme, Cmb_Theme, Chk_Gradient, nullptr});
    AOptions->addWidget(Lay_Options_Diagram);

    Rect_Setting = Box(Rect_Options, "Rect_Setting", 0xFFE0E0E0, 0);
    auto *setting = new QHBoxLayout(Rect_Setting);
    setting->setContentsMargins(0, 6, 0, 0);
    Chk_OpenFolder = Check(Rect_Setting, "Chk_OpenFolder", true);
    Chk_OpenFile = Check(Rect_Setting, "Chk_OpenFile", true);
    Fill(setting, {Chk_OpenFolder, Chk_OpenFile, nullptr});
    Btn_Export = new QPushButton(Rect_Setting);
    Btn_Export->setObjectName(QStringLiteral("Btn_Export"));
    Btn_Export->setProperty("StyleLookup", QStringLiteral("buttonredStyle"));
    Btn_Export->setStyleSheet(QStringLiteral("QPushButton { background: #D73300; color: white; border: none; "
                                             "border-radius: 3px; padding: 5px 18px; }"));
    Btn_Close = new QPushButton(Rect_Setting);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    Fill(setting, {Btn_Export, Btn_Close});
    AOptions->addWidget(Rect_Setting);
}

void TFrm_ExportTree::ConnectControls()
{
    // showEvent lowers the flag while it picks the first row, so that the preview is not built
    // before the remembered scope is known.
    connect(Lst_Type, &QListWidget::currentRowChanged, this, [this] {
        if (FNeedChangeDemoByListChange)
            RefreshDemo();
    });
    // A change of scope toggles both buttons, one off and one on. Reacting only to the one
    // switched on gives a single rebuild.
    connect(Rad_Sel, &QRadioButton::toggled, this, [this](bool AOn) {
        if (AOn)
            Rad_SelChange();
    });
    connect(Rad_Whole, &QRadioButton::toggled, this, [this](bool AOn) {
        if (AOn)
            Rad_SelChange();
    });
    connect(Chk_ShowBackground, &QCheckBox::toggled, this, [this] { ShowBackgroundChanged(); });
    Color_background->OnChanged = [this](QObject *) { BackgroundColorChanged(); };
    connect(Cmb_Theme, &QComboBox::currentIndexChanged, this, [this] { ThemeChanged(); });
    connect(Chk_Gradient, &QCheckBox::toggled, this, [this] { doSetDiagramIsGradient(); });
    connect(Btn_Export, &QPushButton::clicked, this, [this] { ExportClick(); });
    connect(Btn_Close, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TFrm_ExportTree::~TFrm_ExportTree() = default;

void TFrm_ExportTree::InitStringResource()
{
    SetTitle(MessageTable[msgExportProjectTree]);
    // Indexed by list row, so the order has to follow the kinds as the constructor adds them.
    static constexpr TZorvMessageID kinds[] = {msgExportTreeKind_TreeView, msgExportTreeKind_MindMap,
                                               msgExportTreeKind_Text,     msgExportTreeKind_Csv,
                                               msgExportTreeKind_Html,     msgExportTreeKind_MarkDown,
                                               msgExportTreeKind_XML};
    for (int i = 0; i < Lst_Type->count(); ++i)
        Lst_Type->item(i)->setText(MessageTable[kinds[i]]);
    Btn_Export->setText(MessageTable[msgExport]);
    Btn_Close->setText(MessageTable[msgClose]);
    Lab_Scope->setText(MessageTable[msgScope]);
    Rad_Whole->setText(MessageTable[msgWholeProject]);
    Rad_Sel->setText(MessageTable[msgCurrentSelection]);
    Chk_OpenFolder->setText(MessageTable[msgExportCompleteOpenFolder]);
    Chk_OpenFile->setText(MessageTable[msgExportCompleteOpenFile]);
    Lab_BackgroundColor->setText(MessageTable[msgBackColor]);
    Chk_ShowBackground->setText(MessageTable[msgShowBackground]);
    Lab_theme->setText(MessageTable[msgTheme]);
    Chk_Gradient->setText(MessageTable[msgGradient]);
    // Refilling the list loses the chosen entry, so its index is kept and put back; on the first
    // run the index is -1 and becomes 0. Signals are blocked because clearing and refilling would
    // otherwise run ThemeChanged with indexes in passing.
    const int theme = Cmb_Theme->currentIndex();
    const QSignalBlocker block(Cmb_Theme);
    Cmb_Theme->clear();
    // ThemeChanged casts the index to TWorkerTheme, so the order of these names has to follow that
    // type.
    for (TZorvMessageID id : {msgColorBlue, msgColorGreen, msgColorYellow, msgColorRed, msgColorGrey, msgColorBlack})
        Cmb_Theme->addItem(MessageTable[id]);
    Cmb_Theme->setCurrentIndex(std::max(theme, 0));
}

// Each demo gets the project but none is built here; the first build comes with showEvent, so set
// the project before the dialog is shown.
void TFrm_ExportTree::SetProjectManager(TProjectManager *AValue)
{
    FProjectManager = AValue;
    for (TCustomDemo *d : FDemos)
        d->SetProject(AValue);
}

// Null as long as no row is chosen, so callers have to check the result.
TCustomDemo *TFrm_ExportTree::CurrentDemo() const
{
    const int row = Lst_Type->currentRow();
    return row >= 0 && row < FDemos.size() ? FDemos.at(row) : nullptr;
}

// Null for the text kinds and also when no row is chosen, since qobject_cast passes a null
// through. The option handlers rely on this to do nothing in those cases.
TDiagramDemo *TFrm_ExportTree::CurrentDiagram() const { return qobject_cast<TDiagramDemo *>(CurrentDemo()); }

// The options are restored at the first show only, so hiding and showing the dialog again keeps
// the current choices.
void TFrm_ExportTree::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    if (FShown)
        return;
    FShown = true;
    FNeedChangeDemoByListChange = false;
    Lst_Type->setCurrentRow(0);
    FNeedChangeDemoByListChange = true;
    const TExportData &o = Options();
    Chk_OpenFolder->setChecked(o.IsTreeAfterOpenFolder);
    Chk_OpenFile->setChecked(o.IsTreeAfterOpenFile);
    QRadioButton *scope = o.TreeExportScope == esSelNodes ? Rad_Sel : Rad_Whole;
    // The toggled signal is sent only on a change. If the wanted button is checked already, the
    // preview has to be built by a direct call; otherwise checking it builds the preview through
    // the signal.
    if (scope->isChecked())
        Rad_SelChange();
    else
        scope->setChecked(true);
    Color_background->SetColor(o.TreeBackgroundColor);
    // This handler and the ones below are also called directly, since a stored value equal to the
    // current one need not send a signal.
    BackgroundColorChanged();
    Chk_ShowBackground->setChecked(o.IsTreeShowBackgrondColor);
    ShowBackgroundChanged();
    // A stored theme outside the list is brought back into the range from 0 to wtBlack.
    Cmb_Theme->setCurrentIndex(std::clamp(o.TreeBackgroundTheme, 0, int(wtBlack)));
    ThemeChanged();
    Chk_Gradient->setChecked(o.IsTreeGradient);
    doSetDiagramIsGradient();
}

// FScope is 0 for the selection and 1 for the whole project, the values that ExportRoot, CanExport
// and SaveOptions test for.
void TFrm_ExportTree::Rad_SelChange()
{
    // Qt reports only the button that became checked, so every call is a real change.
    FScope = Rad_Sel->isChecked() ? 0 : 1;
    RefreshDemo();
}

// Only the chosen demo is rebuilt; a hidden one keeps its old content until it is chosen. The
// order counts: the scope is set before Build, the options follow it because they apply to the
// nodes now in the diagram, and the size is read last.
void TFrm_ExportTree::RefreshDemo()
{
    TCustomDemo *demo = CurrentDemo();
    if (!demo)
        return;
    QString caption = Lst_Type->currentItem()->text();
    if (demo->Kind() == etCsv)
        caption += QStringLiteral(" (") + MessageTable[msgExportTreeCsvCanUseExcelOpen] + QLatin1Char(')');
    // Put back on each refresh, as an oversized diagram shown before may have left the warning
    // colour.
    SetCaptionColor(Lab_DemoInfo, CCaptionColor);
    for (TCustomDemo *d : FDemos)
        d->setVisible(d == demo);
    demo->SetScope(FScope);
    demo->Build();
    auto *diagram = qobject_cast<TDiagramDemo *>(demo);
    Lay_Options_Diagram->setVisible(diagram != nullptr);
    if (diagram) {
        ApplyDiagramOptions();
        // With content of 1200 by 800 a caption "Map" becomes "Map (1200 * 800)". The warning uses
        // the same limit as CanExport, so it announces a refused export in advance.
        const QSize s = diagram->Content()->size();
        caption = QStringLiteral("%1 (%2 * %3)").arg(caption).arg(s.width()).arg(s.height());
        if (s.width() > CMaxPictureSide || s.height() > CMaxPictureSide)
            SetCaptionColor(Lab_DemoInfo, CTooLargeColor);
    }
    Lab_DemoInfo->setText(caption);
}

void TFrm_ExportTree::ApplyDiagramOptions()
{
    ShowBackgroundChanged();
    ThemeChanged();
    doSetDiagramIsGradient();
}

void TFrm_ExportTree::ShowBackgroundChanged()
{
    const bool on = Chk_ShowBackground->isChecked();
    Color_background->setEnabled(on);
    Lab_BackgroundColor->setEnabled(on);
    if (TDiagramDemo *d = CurrentDiagram()) {
        // With the box off, 0xFFFFCC00 is passed on as 0x00FFCC00: the same colour with alpha 0.
        const quint32 c = Color_background->Color();
        // Without a background the colour stays, fully transparent: the picture shows through.
        d->Content()->SetFillColor(on ? c : (c & 0x00FFFFFF));
    }
}

// While the background is off, a new colour stays in the colour box and ShowBackgroundChanged
// picks it up later. Setting it here in that state would make the background visible again.
void TFrm_ExportTree::BackgroundColorChanged()
{
    if (Chk_ShowBackground->isChecked())
        if (TDiagramDemo *d = CurrentDiagram())
            d->Content()->SetFillColor(Color_background->Color());
}

// The clamp reads an index of -1, which a combo box gives when nothing is chosen, as the first
// theme.
void TFrm_ExportTree::ThemeChanged()
{
    if (TDiagramDemo *d = CurrentDiagram())
        d->Worker()->SetTheme(TWorkerTheme(std::clamp(Cmb_Theme->currentIndex(), 0, int(wtBlack))));
}

void TFrm_ExportTree::doSetDiagramIsGradient()
{
    if (TDiagramDemo *d = CurrentDiagram()) {
        const bool on = Chk_Gradient->isChecked();
        // The flag is kept in each node's style, so a rebuilt diagram needs it set again. One
        // repaint after the loop covers the changed nodes.
        d->Worker()->EnumItems(d->Worker()->RootNode(), [on](TNode *N) { N->Style().IsGradient = on; });
        d->Content()->Refresh();
    }
}

void TFrm_ExportTree::ExportClick()
{
    // The file is written while the dialog is up: a failure there must reach the
    // entry's own handling, not leave the click for the program's error report.
    if (FExportGuard)
        FExportGuard([this] { DoExport(); });
    else
        DoExport();
}

// The size check comes first, so nobody picks a file name for a picture that cannot be saved.
// Cancelling the file choice ends the export quietly; a save error is shown and skips both the
// success message and the opening of folder and file.
void TFrm_ExportTree::DoExport()
{
    TCustomDemo *demo = CurrentDemo();
    if (!demo || !demo->CanExport())
        return;
    const QString ext = ExportKindExtension(demo->Kind());
    const QString filter = QStringLiteral("%1 %2 (*.%3)").arg(ext.toUpper(), MessageTable[msgFile], ext);
    QString start;
    if (FProjectManager) {
        // For /home/u/plan.zv and CSV the file dialog starts at /home/u/plan.csv; completeBaseName
        // drops only the last suffix, so plan.v2.zv gives plan.v2. A team project takes the main
        // module's title instead, and a project without a file name suggests a name without a
        // folder.
        const QFileInfo project(FProjectManager->FileName());
        QString name = project.completeBaseName();
        if (CurrentProjectType == ptTeamProject && FProjectManager->Document())
            name = FProjectManager->Document()->MainModule()->Title();
        if (name.isEmpty())
            name = TProjectManager::GetDefaultProjectName();
        start = name + QLatin1Char('.') + ext;
        if (!FProjectManager->FileName().isEmpty())
            start = project.absoluteDir().filePath(start);
    }
    QString file = ExportFileDialogs().ChooseSaveFile(this, MessageTable[msgExportProjectTree], start, filter);
    if (file.isEmpty())
        return;
    // For CSV the typed name plan becomes plan.csv. A typed suffix is kept, and for a picture it
    // decides the format.
    if (QFileInfo(file).suffix().isEmpty())
        file += QLatin1Char('.') + ext;
    const QString error = demo->SaveToFile(file);
    if (!error.isEmpty()) {
        TAlert::Ok(MessageTable[msgSaveFileFail] + CRLF + error);
        return;
    }
    TAlert::Ok(MessageTable[msgExportCompleted]);
    if (Chk_OpenFolder->isChecked())
        ShowInExplorer(file);
    if (Chk_OpenFile->isChecked())
        ShellOpenFile(file);
}

// The counterpart of showEvent: each option restored there is stored here, so a new one has to be
// added in both places.
void TFrm_ExportTree::SaveOptions()
{
    TExportData &o = Options();
    o.IsTreeAfterOpenFolder = Chk_OpenFolder->isChecked();
    o.IsTreeAfterOpenFile = Chk_OpenFile->isChecked();
    o.TreeExportScope = FScope == 0 ? esSelNodes : esWhole;
    o.TreeBackgroundColor = Color_background->Color();
    o.IsTreeShowBackgrondColor = Chk_ShowBackground->isChecked();
    o.TreeBackgroundTheme = Cmb_Theme->currentIndex();
    o.IsTreeGradient = Chk_Gradient->isChecked();
}

// Stores the options for each result, so they last even when the dialog is left with Close and
// nothing was exported.
void TFrm_ExportTree::done(int AResult)
{
    SaveOptions();
    TFrm_Dialog::done(AResult);
}

// Does nothing without a project or while the dialog is already open. AShown runs before exec(),
// so the dialog it receives has its project but is not on the screen yet.
void ShowExportTreeForm(QWidget *AParent, TProjectManager *AProjectManager, TExportGuard AGuard,
                        const std::function<void(QWidget *)> &AShown)
{
    if (GShowing || !AProjectManager)
        return;
    GShowing = true;
    // Clears the flag even when an exception leaves this function. Being declared before dlg, it
    // runs after the dialog has been destroyed.
    const auto reset = qScopeGuard([] { GShowing = false; });
    TFrm_ExportTree dlg(AParent);
    dlg.SetExportGuard(std::move(AGuard));
    dlg.SetProjectManager(AProjectManager);
    if (AShown)
        AShown(&dlg);
    dlg.exec();
}
