// The chain shares its walks of the page between steps; running every step
// with a context of its own, which walks afresh each time, must give the same
// page, whatever the page holds.
#include "UpgradeTestSupport.h"

#include <document/UComDataUpdate.h>

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>

using namespace zvtest;

namespace {

/** Random old pages: every kind and property the steps look at, odd values,
 *  duplicates, controls hidden in properties and links, text in CDATA. */
const char *const kKinds[] = {"Button", "Label", "Shape", "Canvas", "TextInput", "CheckBoxGroup", "CheckBox",
                              "RadioButton", "RadioButtonGroup", "Image", "List", "Tree", "ProgressBar", "Panel",
                              "ScrollView", "ContentPanel", "ImageCarousel", "Line", "Arrow", "Tabs", "ScopeBar",
                              "ButtonBar", "Phone", "IPhone", "StatusBar(IOS)", "COM_NAVIGATIONBAR", "LabelTextInput",
                              "Search", "Form", "DateTimePicker", "NumericStepper", "ComboBox", "LinkBar",
                              "LetterNavigation", "StickyNote", "TextArea", "HCurly", "SwitchIOS", "Switch",
                              "CircleProgressBar", "HelpButton", "Tab", "VerticalTabBar", "Top ActionBar",
                              "TableView", "Accordion", "DataGrid", "Keyboard", "BrowserWindow", "HSlider",
                              "VSlider", "AlertWindow", "PopupMenu", "Alert", "Menu", "__group__", "Icon", "", "x"};

// Names are drawn from here with replacement, so one control may carry the same property twice or
// more, and a property may turn up on a kind it doesn't suit.
const char *const kProps[] = {
    "text", "remarkText", "title", "textColor", "textAlpha", "textSize", "textFontFamily", "textAlign",
    "textVAlign", "useDefaultTextSize", "backgroundColor", "backgroundAlpha", "borderColor", "borderAlpha",
    "selectedColor", "selectedAlpha", "iconColor", "iconAlpha", "ForegroundColor", "ForegroundAlpha",
    "textBackgroundColor", "textBackgroundAlpha", "textBorderColor", "textBorderAlpha", "opacity", "isAutoSize",
    "status", "isCommentCom", "canMove", "alias", "borderVisiable", "interlaceColor", "shapeBorderType",
    "borderType", "radius", "switchStatus", "radioDirection", "layout", "gap", "externalURL", "ShowHLine",
    "indicatorColor", "indicatoAlpha", "trackColor", "trackAlpha", "selectedIndex", "textDirection",
    "keyboardType", "isTransparent", "URL", "ID", "other"};

// One pool feeds numbers, flags, colours, links and names alike, so a numeric property often gets
// text and the other way round. The extremes matter: 4294967295 is the largest unsigned 32-bit
// value, 99999999999 no longer fits in 32 bits, and 1.5e400 is beyond the range of a double.
const char *const kValues[] = {"", "0", "1", "-1", "2", "6", "7", "255", "16777215", "0.5", "1.0", "0.25", "$FF",
                               "0x1F", "abc", "True", "false", " 12 ", "1e3", "\xE4\xB8\xAD\xE6\x96\x87",
                               "a b&c", "clRed", "clwhite", "SbRoundRectangle", "sbrectangle", "SbRoundDotRectangle",
                               "SbEllipse", "BtDottedLine", "BtRoundRectangle", "BtRectangle", "vertical",
                               "(o)x\n(O)y\n", "-(o)a\r\nb", "(1,2,3,40)", "(0,0,10,5)", "www.example.com",
                               "http://x.y/z?a=b", "rdRadioRight", "atClick", "Line", "Arrow", "%E4%B8", "a+b%20c",
                               "4294967295", "-16777216", "99999999999", "1.5e400", "  ", "x\ny"};

// Builds one page from a seed. Every choice comes from the single generator in rng, so equal seeds
// give equal pages, and adding, removing or reordering one draw changes everything generated after
// it.
struct TGen
{
    std::mt19937 rng;
    explicit TGen(unsigned seed) : rng(seed) {}
    // Gives 0 to n - 1, so N(4) is 0, 1, 2 or 3. n must be above zero, because the remainder by
    // zero is undefined.
    int N(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
    // True for the lowest percent values of 0 to 99: P(5) holds for 0 to 4. It uses up one number
    // whatever the outcome.
    bool P(int percent) { return N(100) < percent; }
    const char *V() { return kValues[N(sizeof(kValues) / sizeof(kValues[0]))]; }
    const char *Kind() { return kKinds[N(sizeof(kKinds) / sizeof(kKinds[0]))]; }
    const char *Prop() { return kProps[N(sizeof(kProps) / sizeof(kProps[0]))]; }

    // Gives n a text in one of three forms: CDATA in 5% of cases, plain text in 90% of the
    // remaining 95% (about 85.5%), and no text at all in the other 9.5% or so. The comment node is
    // drawn separately, so it can follow any of the three.
    void Text(pugi::xml_node n)
    {
        if (P(5))
            n.append_child(pugi::node_cdata).set_value(V());
        else if (P(90))
            n.append_child(pugi::node_pcdata).set_value(V());
        if (P(3))
            n.append_child(pugi::node_comment).set_value("c");
    }

    // Appends one control and, through properties, links and child groups, further controls below
    // it. Each of those calls passes depth + 1 and is made only while depth is below 3, which is
    // what ends the recursion: starting from 0, the deepest control has depth 3.
    void Control(pugi::xml_node parent, int depth)
    {
        pugi::xml_node c = parent.append_child("control");
        // Drawn before the attributes because it is needed again below: a control that loses its
        // controlTypeID still gets children according to this kind.
        const char *kind = Kind();
        // Repeated ids are made on purpose, and "DUP" differs from "dup" only in case. The string
        // from to_string lives until the end of the whole statement, so its c_str() is still valid
        // when the attribute is assigned.
        if (P(90))
            c.append_attribute("controlID") = P(10) ? "dup" : (P(5) ? "DUP" : std::to_string(rng()).c_str());
        if (P(97))
            c.append_attribute("controlTypeID") = kind;
        for (const char *a : {"caption", "x", "y", "w", "h", "isShow", "zOrder"})
            if (P(60))
                c.append_attribute(a) = V();
        if (P(5))
            c.append_child("radius").text() = V();
        // About 8% of the controls end here without controlProperties, and so without links, icon
        // or child controls, which the steps have to cope with.
        if (P(8))
            return;
        pugi::xml_node props = c.append_child("controlProperties");
        const int count = N(18);
        for (int i = 0; i < count; ++i) {
            pugi::xml_node p = props.append_child(Prop());
            Text(p);
            // Hides a whole control inside an ordinary property, next to its text. A step that
            // removes or rewrites the property then also affects a control that an earlier walk
            // may have collected.
            if (depth < 3 && P(3))
                Control(p, depth + 1);
        }
        if (P(30)) {
            pugi::xml_node ts = props.append_child("textStyles");
            for (const char *a : {"bold", "italic", "underLine", "strikeOut"})
                if (P(50))
                    ts.append_attribute(a) = V();
        }
        if (P(20)) {
            pugi::xml_node b = props.append_child("basic");
            for (const char *a : {"color", "alias", "borderVisible"})
                if (P(50))
                    b.append_attribute(a) = V();
        }
        if (P(20)) {
            pugi::xml_node ts = props.append_child("textSet");
            for (const char *a : {"textColor", "textFontFamily", "textSize"})
                if (P(50))
                    ts.append_attribute(a) = V();
            if (P(50))
                Text(ts.append_child("text"));
        }
        if (P(60)) {
            pugi::xml_node links = props.append_child("links");
            if (P(80))
                links.append_attribute("animate") = V();
            // N(4) is drawn once, in the loop's start, so there are 0 to 3 links. The same pattern
            // is used for the other counted loops.
            for (int k = N(4); k > 0; --k) {
                pugi::xml_node l = links.append_child("link");
                l.append_attribute("targetPageID") = V();
                if (P(30)) {
                    pugi::xml_node area = l.append_child("area");
                    // The coordinates come either as an attribute or as a child element, never
                    // both in one area.
                    if (P(50))
                        area.append_attribute("coords") = V();
                    else
                        area.append_child("coords").text() = V();
                }
                if (depth < 3 && P(3))
                    Control(l, depth + 1);
            }
        }
        if (P(40)) {
            pugi::xml_node data = props.append_child("interactiveData");
            for (int k = N(3); k > 0; --k) {
                pugi::xml_node e = data.append_child("entry");
                if (P(80))
                    e.append_attribute("title") = V();
                pugi::xml_node ev = e.append_child("events");
                if (P(80))
                    ev.append_attribute("title") = V();
                // Half of the event types are arbitrary values; the other half is split evenly
                // between "atClick" and "ATLONGPRESS", whose capitals test how case is handled.
                for (int j = N(3); j > 0; --j)
                    ev.append_child("event").append_attribute("eventType") =
                        P(50) ? (P(50) ? "atClick" : "ATLONGPRESS") : V();
            }
        }
        if (P(15)) {
            pugi::xml_node icon = props.append_child("icon");
            // "ic1" is the one id the test's icon manager knows, so some icons find a picture
            // while the rest name an id it may not have.
            if (P(70))
                icon.append_child("ID").text() = P(30) ? "ic1" : V();
            if (P(40))
                icon.append_child("iconFontName").text() = V();
            if (P(40))
                icon.append_child("iconCode").text() = V();
            // Text placed straight in the icon element, beside its child elements, so the icon has
            // mixed content.
            if (P(40))
                icon.append_child(pugi::node_pcdata).set_value(P(50) ? "\xE6\xB7\x98\xE5\xAE\x9D, taobao.png" : V());
        }
        if (P(10)) {
            pugi::xml_node sb = props.append_child("scrollbar");
            for (const char *n : {"verticalScrollbar", "horizontalScrollbar"})
                if (P(60)) {
                    pugi::xml_node s = sb.append_child(n);
                    s.append_child("isShow").text() = V();
                    s.append_child("progress").text() = V();
                }
        }
        if (P(10)) {
            pugi::xml_node f = props.append_child("filter");
            for (const char *n : {"filterType", "filterPencilValue", "filterSketchValue"})
                f.append_child(n).text() = V();
        }
        if (P(10)) {
            pugi::xml_node st = props.append_child("states");
            for (int k = N(3); k > 0; --k)
                st.append_child("state").append_attribute("propName") = P(50) ? "Text" : V();
        }
        // The six kinds named here get a child group whenever depth allows it, even if it ends up
        // empty (N(5) may be 0); other kinds get one in 15% of cases. P(15) comes first, so it is
        // drawn for each control above the depth limit.
        if (depth < 3 && (P(15) || Is(kind, "Panel") || Is(kind, "__group__") || Is(kind, "AlertWindow")
                          || Is(kind, "PopupMenu") || Is(kind, "ContentPanel"))) {
            pugi::xml_node g = props.append_child("groupChildrenDescriptors");
            for (int k = N(5); k > 0; --k)
                Control(g, depth + 1);
        }
    }
    static bool Is(const char *a, const char *b) { return std::strcmp(a, b) == 0; }

    // Builds the root, an optional param and the controls in doc, which is expected to be empty. A
    // null version leaves the attribute out, which differs from an empty one.
    void Page(pugi::xml_document &doc, const char *version)
    {
        pugi::xml_node root = doc.append_child("zizaze");
        if (version)
            root.append_attribute("version") = version;
        // Mixed case, an unknown name and, in a fifth of the pages, no platform attribute at all.
        const char *platforms[] = {"MtMobile", "MtWeb", "mtdesktop", "MtBlank", "MtCustom", "junk"};
        if (P(80))
            root.append_attribute("platform") = platforms[N(6)];
        if (P(70)) {
            pugi::xml_node param = root.append_child("param");
            if (P(50))
                param.append_attribute("a") = V();
            for (const char *n : {"backgroundColor", "remark", "fontFamily"})
                if (P(50))
                    param.append_child(n).text() = V();
            // A control outside the normal list. Starting at depth 2 leaves room for just one more
            // level below it.
            if (P(10))
                Control(param, 2);
        }
        // In 15% of the pages there is no controls element and the controls hang directly from the
        // root, beside param.
        pugi::xml_node controls = P(85) ? root.append_child("controls") : root;
        for (int k = 1 + N(12); k > 0; --k)
            Control(controls, 0);
    }
};

// Raw format adds no indentation or line breaks, so two equal strings mean the same nodes,
// attributes and order, and nothing is hidden by formatting.
std::string Save(const pugi::xml_document &doc)
{
    std::ostringstream os;
    doc.print(os, "", pugi::format_raw);
    return os.str();
}

// Compares 120 seeds with 8 versions, 960 pairs of pages. For one seed the pages differ only in
// the version attribute, so the same content enters the chain at different steps.
TEST(PageUpgradeSharedWalks, GiveWhatFreshWalksGive)
{
    QTemporaryDir temp;
    TFakeIconManager icons;
    QImage red(2, 2, QImage::Format_ARGB32);
    red.fill(Qt::red);
    icons.Add(QStringLiteral("ic1"), red);
    const char *versions[] = {nullptr, "2.1", "2.7", "3.0", "3.3", "3.5", "3.9", "4.2"};
    for (unsigned seed = 1; seed <= 120; ++seed) {
        for (const char *version : versions) {
            pugi::xml_document shared, fresh;
            // Two generators with the same seed are needed: one generator used for both pages
            // would go on drawing and make the second page different.
            TGen(seed).Page(shared, version);
            TGen(seed).Page(fresh, version);

            // Both sides get the same folder, so any path written into the page matches. Each has
            // its own services object, so ids handed out to one page don't shift those of the
            // other.
            TFakeUpdateServices sharedServices(temp.path() + QStringLiteral("/a"));
            TFakeUpdateServices freshServices(temp.path() + QStringLiteral("/a"));
            for (TFakeUpdateServices *s : {&sharedServices, &freshServices}) {
                // Seeds 1 to 6 already cover all four combinations: 1 has icons only, 2 neither, 3
                // both, 6 Chinese only.
                s->Chinese = seed % 3 == 0;
                s->IconLibrary = seed % 2 ? &icons : nullptr;
            }
            pugi::xml_node root = shared.document_element();
            // Version and platform are read before the upgrade can alter the root, and the same
            // values then drive the fresh side.
            const QString v = QString::fromUtf8(root.attribute("version").value());
            const int platform = PlatformOrdinalFromName(QString::fromUtf8(root.attribute("platform").value()));
            UpgradePageXml(v, root, platform, &sharedServices);

            pugi::xml_node freshRoot = fresh.document_element();
            const QStringList steps = PageUpgradeStepsFor(v);
            for (const TPageUpgradeStep &step : PageUpgradeSteps()) {
                if (!steps.contains(QLatin1String(step.Version)))
                    continue;
                // Declared inside the loop so that nothing one step collected reaches the next;
                // moving it out would make this side share its walks too and leave the test
                // without a reference.
                TPageUpgradeContext ctx;
                ctx.Root = freshRoot;
                ctx.Platform = platform;
                ctx.Services = &freshServices;
                // The controls node is looked up again for each step, since an earlier step may
                // have changed the tree.
                step.Run(step.OnRoot ? freshRoot : PageControlsNode(freshRoot), ctx);
            }
            // Stops at the first difference; the seed and version in the message are enough to
            // rebuild that page.
            ASSERT_EQ(Save(shared), Save(fresh)) << "seed " << seed << " version " << (version ? version : "none");
            // Equal pages are not enough: the steps must also report the same problems in the same
            // order.
            ASSERT_EQ(sharedServices.LogLines, freshServices.LogLines);
        }
    }
}

} // namespace
