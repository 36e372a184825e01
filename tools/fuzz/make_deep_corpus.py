#!/usr/bin/env python3
"""Writes the deep inputs of the fuzz corpus: for every reader of XML or JSON from
outside, files nested a million levels deep where that reader takes its input (a page's
controls, an index and its upgrades, a library, a team file, a reply, a request body).

Each is kept packed, as tests/fuzz-corpus/ keeps deep inputs: a ".gz" file that the replay
unpacks first; an archive holds its entries stored, so no entry passes the zip reader's
limit on how much an entry may expand.

    tools/fuzz/make_deep_corpus.py [LEVELS [FOLDER]]   (default 1000000, tests/fuzz-corpus)

Fewer levels into another folder show that each input reaches the reader it is meant for.

A reader must take each of them under the normal stack: walked, copied, freed and
upgraded without recursion, or refused with its error.
"""

import gzip
import io
import os
import sys
import zipfile

LEVELS = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
ROOT = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "fuzz-corpus")


def nest(name, levels=None, attrs=""):
    levels = LEVELS if levels is None else levels
    return ("<%s%s>" % (name, attrs)) * levels + ("</%s>" % name) * levels


def arrays(levels=None):
    levels = LEVELS if levels is None else levels
    return "[" * levels + "]" * levels


def objects(levels=None):
    levels = LEVELS if levels is None else levels
    return '{"a":' * levels + "1" + "}" * levels


def zipped(entries):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2026, 12, 17, 0, 0, 0))
            z.writestr(info, data.encode() if isinstance(data, str) else data)
    return out.getvalue()


def write(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    raw = data.encode() if isinstance(data, str) else data
    with open(os.path.join(folder, "deep%d-%s.gz" % (LEVELS, name)), "wb") as f:
        # mtime 0: the same levels always give the same bytes.
        f.write(gzip.compress(raw, 9, mtime=0))


PROJECT_ID = 'ID="B7800000-0000-4000-8000-0000000000AA"'


def index(version, body, page_version="4.6", team=False):
    kind = ' projectType="ptTeamProject"' if team else ""
    return ('<project version="%s" name="Deep" %s><params><pageParam version="%s" minAllowVersion="%s"/>'
            '<projectParam version="%s" minAllowVersion="%s" platform="MtWeb" pageSize="(1200,800)"%s/>'
            "</params>%s</project>" % (version, PROJECT_ID, page_version, page_version, version, version, kind, body))


def page(version, controls, param=""):
    return ('<zizaze version="%s" minAllowVersion="%s" platform="MtMobile" defaultW="320" defaultH="568">%s'
            "<controls>%s</controls></zizaze>" % (version, version, param, controls))


def control(kind, props="", cid="c1"):
    return '<control controlID="%s" controlTypeID="%s" x="0" y="0" w="10" h="10">' \
           "<controlProperties>%s</controlProperties></control>" % (cid, kind, props)


def groups(levels=None):
    """Groups inside groups, a million elements deep: every third level a control holding
    the next in its children."""
    levels = LEVELS // 3 if levels is None else levels
    head = '<control controlID="g" controlTypeID="__group__"><controlProperties><groupChildrenDescriptors>'
    tail = "</groupChildrenDescriptors></controlProperties></control>"
    return head * levels + tail * levels


def stored(deep):
    """Where a component of a registered kind keeps what its element holds beyond what it
    reads, each holding @p deep: its properties, a state, an interaction's parameter and
    entry, its links. A kind no component is built for is refused before anything of it is
    kept, compared or written back."""
    return {
        "properties": deep,
        "state": '<states><state propName="Color" stateType="Hover" value="1" varType="3">%s</state></states>' % deep,
        "interaction": '<interactiveData><entry title="E"><events title="t"><event eventType="atClick">'
                       '<behaviour title="b"><target targetID="c1"><command name="SetShow">'
                       '<param name="p" value="1" varType="3">%s</param></command></target></behaviour>'
                       '</event></events></entry></interactiveData>' % deep,
        "entry": '<interactiveData><entry title="E">%s</entry></interactiveData>' % deep,
        "links": '<links><link targetPageID="" linkType="ltPageLink">%s</link></links>' % deep,
    }


PAGE_ENTRY = "ZBX/A1000000-0000-4000-8000-000000000001.zbx"
PAGE_ROW = '<page name="p" ID="A1000000-0000-4000-8000-000000000001" isfolder="False"/>'


def project(index_text, entries=()):
    return zipped([("Main.zvk", index_text)] + list(entries))


def main():
    deep = nest("a")
    # Opening a project: the index at the current version and older ones (each upgrade
    # step's walk), the page entries at the current version and an older one.
    write("project_open", "index-unknown-element.zv", project(index("2.4", "<pages>%s</pages><masters/>%s" % (PAGE_ROW, deep))))
    write("project_open", "index-page-tree.zv", project(index("2.4", "<pages>%s</pages><masters/>" % nest("page", attrs=' ID="d"'))))
    write("project_open", "index-modules-v1.4.zv", project(index("1.4", "<_images_>%s</_images_><modules>%s</modules><masters/>" % (deep, nest("module")), "3.2")))
    write("project_open", "index-others-v2.0.zv", project(index("2.0", "<pages/><masters/><others><favoriteColors>%s</favoriteColors>%s</others>" % (deep, deep))))
    write("project_open", "index-modules-any-v2.1.zv", project(index("2.1", "<modules>%s</modules><masters>%s</masters>" % (deep, deep))))
    write("project_open", "page-current.zv", project(index("2.4", "<pages>%s</pages><masters/>" % PAGE_ROW),
                                                     [(PAGE_ENTRY, page("4.6", control("Rect", deep)))]))
    write("project_open", "page-button-state.zv", project(index("2.4", "<pages>%s</pages><masters/>" % PAGE_ROW),
                                                          [(PAGE_ENTRY, page("4.6", control("Button", stored(deep)["state"])))]))
    write("project_open", "page-groups-current.zv", project(index("2.4", "<pages>%s</pages><masters/>" % PAGE_ROW),
                                                            [(PAGE_ENTRY, page("4.6", groups()))]))
    write("project_open", "page-v2.0.zv", project(index("2.4", "<pages>%s</pages><masters/>" % PAGE_ROW, "2.0"),
                                                  [(PAGE_ENTRY, page("2.0", control("Button", deep), "<param>%s</param>" % deep))]))
    write("project_open", "link-sources.zv", project(index("2.4", "<pages>%s</pages><masters/>" % PAGE_ROW),
                                                     [("Config/ComLinkSource.xml", '<LinkSources version="1.02">%s</LinkSources>' % deep),
                                                      ("Config/Colors.xml", '<colors version="1.0">%s</colors>' % deep)]))

    # The index alone (the first byte picks a normal document, a backup or a fragment).
    for kind, first in (("normal", b"\0"), ("backup", b"\1"), ("fragment", b"\2")):
        write("index_xml", "v1.3-%s.xml" % kind, first + index("1.3", "<_images_>%s</_images_><modules>%s</modules><masters>%s</masters><others><favoriteColors/>%s</others>"
                                                               % (deep, nest("module"), deep, deep), "3.2").encode())
    write("index_xml", "v2.1-modules-any.xml", b"\0" + index("2.1", "<modules>%s</modules>" % deep).encode())
    write("index_xml", "v2.2-page-tree.xml", b"\0" + index("2.2", "<modules>%s</modules>" % nest("page")).encode())
    write("index_xml", "current.xml", b"\0" + index("2.4", "<pages>%s</pages>%s" % (nest("page"), deep)).encode())

    # A page and its upgrade: deep in a control's properties, in the page's parameters,
    # in an icon's text, and groups nested in groups.
    # Version 2.0 runs every step of the chain, 4.6 none.
    for version in ("2.0", "4.6"):
        write("page_xml", "v%s-properties.xml" % version, page(version, control("Button", deep)))
        write("page_xml", "v%s-groups.xml" % version, page(version, groups()))
    write("page_xml", "v2.0-param-and-icon.xml", page("2.0", control("Icon", "<icon><ID>x</ID>%s</icon>" % deep), "<param>%s</param>" % deep))
    write("page_xml", "v3.1-popup.xml", page("3.1", control("PopupMenu", deep)))

    # The canvas: a page's controls built, and the same pasted from the clipboard.
    write("canvas_page", "properties.xml", "<controls>%s</controls>" % control("Rect", deep))
    for place, props in stored(deep).items():
        write("canvas_page", "button-%s.xml" % place, "<controls>%s</controls>" % control("Button", props))
    write("canvas_page", "groups.xml", "<controls>%s</controls>" % groups())
    write("canvas_page", "unknown-kind.xml", "<controls>%s</controls>" % control("NoSuchKind", deep))
    write("canvas_page", "kept-groups.xml", "<controls>%s</controls>" % control("NoSuchKind", groups()))
    write("canvas_page", "bare-controls.xml", "<controls>%s</controls>" % nest("control"))
    sheet = ('<zorvanette_coms_sheet_EF393D76-9776-46DC-8480-5D1348813801 version="4.6" minAllowVersion="4.6" platform="MtWeb" '
             'pageID="@page" projectID="BECE4C73-B212-449E-8FA1-90185FC1771E">%s</zorvanette_coms_sheet_EF393D76-9776-46DC-8480-5D1348813801>')
    write("canvas_paste", "properties.xml", sheet % control("Rect", deep))
    for place, props in stored(deep).items():
        write("canvas_paste", "button-%s.xml" % place, sheet % control("Button", props))
    write("canvas_paste", "groups.xml", sheet % groups())
    write("canvas_paste", "kept-groups.xml", sheet % control("NoSuchKind", groups()))
    write("canvas_paste", "root.xml", deep)

    # Files the program keeps, read at start-up or on use.
    write("global_colors", "lists.xml", "<GlobalColors>%s</GlobalColors>" % deep)
    write("icon_recent", "recent.xml", "<recent>%s</recent>" % deep)
    write("instances_state", "state.xml", "<instances>%s</instances>" % deep)
    write("sync_record", "record.xml", "<zorvane_sync_record>%s</zorvane_sync_record>" % deep)
    write("sync_record", "bases.json", objects())
    write("snapshot_cache", "index.xml", '<Index version="1">%s</Index>' % deep)
    write("html_embed", "page.xml", page("4.6", control("Rect", deep)))
    write("html_embed", "button-state.xml", page("4.6", control("Button", stored(deep)["state"])))

    # The user libraries: a store's files, old libraries, archives and patches.
    write("userlib_store", "component.xml", '<ComponentLib version="4.6">%s</ComponentLib>' % control("Rect", deep))
    write("userlib_store", "button-state.xml", '<ComponentLib version="4.6">%s</ComponentLib>' % control("Button", stored(deep)["state"]))
    write("userlib_store", "index.xml", '<lib id="L-1" name="L">%s</lib>' % deep)
    write("old_library", "template.xml", '<Template name="Tpl"><zizaze version="3.1"><controls>%s</controls></zizaze></Template>'
          % control("Rect", deep))
    write("old_library", "button-links.xml", '<Template name="Tpl"><zizaze version="3.1"><controls>%s</controls></zizaze></Template>'
          % control("Button", stored(deep)["links"]))
    library = [("index.xml", '<lib id="AB-CD" name="Deep" version="2"><component id="C-1" name="c" isdeleted="False"/>%s</lib>' % deep),
               ("C-1.xml", '<ComponentLib version="4.6">%s</ComponentLib>' % control("Rect", deep))]
    write("userlib_archive", "library.zvl", zipped(library))
    write("userlib_archive", "button-state.zvl", zipped([library[0], ("C-1.xml", '<ComponentLib version="4.6">%s</ComponentLib>'
                                                                      % control("Button", stored(deep)["state"]))]))
    write("userlib_archive", "template.zvb", zipped([("zizaze.property", "LibType=LtTemplete\r\n")] + library))
    write("userlib_patch", "patch.zip", zipped(library))
    write("icon_library", "index.zvi2", zipped([("index.xml", '<Assets><params Name="deep" LibType="LtIcon" SkinType="ptSvg"/>%s</Assets>' % deep)]))
    write("icon_library", "glyph.zvi2", zipped([("E900.svg", '<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">%s</svg>' % nest("g")),
                                               ("index.xml", '<Assets><params Name="deep" LibType="LtIcon" SkinType="ptSvg"/><groups/><items>'
                                                             '<item id="E900.svg"><group>Symbol</group></item></items></Assets>')]))

    # The personal cloud and the team: records, replies, patches, merges and conversions.
    write("pull_patch", "index.bin", b"\0" + zipped([("Main.zvk", index("2.4", "<pages>%s</pages>%s" % (PAGE_ROW, deep))),
                                                     ("ZBX/p2.xml", page("4.6", control("Rect", deep)))]))
    team_index = index("2.4", '<enterprise id="E">%s</enterprise><pages>%s</pages><masters>%s</masters>' % (deep, PAGE_ROW, deep), team=True)
    # (A merge takes a "masters" list holding what is no master, which opening then refuses.)
    merged_index = index("2.4", '<enterprise id="E">%s</enterprise><pages>%s</pages><masters/>' % (deep, PAGE_ROW), team=True)
    write("team_merge", "index.bin", b"\1" + merged_index.encode())
    write("team_merge", "patch.bin", b"\0" + zipped([("Main.zvk", merged_index), (PAGE_ENTRY, page("4.6", control("Rect", deep)))]))
    write("team_merge", "patch-button-state.bin", b"\0" + zipped([("Main.zvk", merged_index),
                                                                  (PAGE_ENTRY, page("4.6", control("Button", stored(deep)["state"])))]))
    write("team_to_personal", "enterprise-pages-masters.zvt", zipped([("Main.zvk", team_index)]))

    # The service: a pushed project, a team index and change list, library uploads.
    write("service_sync", "project.bin", zipped([("Main.zvk", index("2.4", "<pages>%s</pages>%s" % (PAGE_ROW, deep))),
                                                 (PAGE_ENTRY, page("4.6", control("Rect", deep)))]))
    write("service_sync", "project-button-state.bin", zipped([("Main.zvk", index("2.4", "<pages>%s</pages>" % PAGE_ROW)),
                                                              (PAGE_ENTRY, page("4.6", control("Button", stored(deep)["state"])))]))
    write("service_team_check", "index.bin", b"\0" + team_index.encode())
    write("service_team_check", "diff.bin", b"\0" + index("2.4", "<pages>%s</pages>" % PAGE_ROW, team=True).encode() + b"\0" + arrays().encode())
    write("service_lib", "upload.bin", b"\0" + zipped(library))
    write("service_lib", "index.bin", b"\2" + library[0][1].encode())
    write("service_lib", "component.bin", b"\3" + library[1][1].encode())

    # Replies and JSON files: arrays and objects nested past what the parsers take.
    for target, first in (("http_reply", b""), ("old_options", b"\0"), ("options", b""), ("photo_answer", b""),
                          ("userlib_reply", b""), ("user_reply", b""), ("presync_reply", b""),
                          ("team_records", b"\0"), ("team_replies", b"\0"), ("cloud_replies", b"\0"),
                          ("user_profile", b"\0")):
        write(target, "arrays.json", first + ('{"code":0,"data":%s}' % arrays()).encode())
        write(target, "objects.json", first + ('{"code":0,"data":%s}' % objects()).encode())


if __name__ == "__main__":
    main()
