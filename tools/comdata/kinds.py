"""The component kinds of the catalogue, one compact row each.

Fields of a row (keyword arguments of K):
  id, cls          type identifier and panel classification ("" for none)
  plat             "all", "mobile" (phone and pad), "devices" (desktop, web, blank) or "none"
  size, msize      default size and its phone/pad override (None: no override)
  web, desktop, blank   per-platform size overrides
  ts, mts          text size and its phone/pad override (None: not a text kind)
  bg, border, text colours ("RRGGBB"), bga/bda/txa their opacities
  parse, multi     item markup / multi-line text
  pad              inner padding (l, t, r, b)
  assets           [(name, l, t, r, b, extra)] for both styles, or dict style -> list
  bgskin           skin picture name (first asset as "bg")
  skin             "bg": the first asset is the skin picture only ("bg" with its slices);
                   "both": it is the skin and stays asset 0 ("bg" and "source")
  extra            further entry keys read by the kinds
  base             default-values base ("ComTextBase", "ComBase", "__group__")
  defaults         the kind's own default values
  src              "piece" when the sizes and colours come from the kind's description
  search           extra quick-search text (set from SEARCH_TEXT below)
  draw             thumbnail description (see thumbs.py)
"""

ROWS = []


def K(id, cls, draw, plat="all", size=None, msize=None, ts=None, mts=None, **kw):
    row = dict(id=id, cls=cls, draw=draw, plat=plat, size=size, msize=msize, ts=ts, mts=mts)
    row.update(kw)
    ROWS.append(row)


T12 = dict(ts=12, mts=14)

# ---- McBasic
K("Button", "McBasic", "button", size=None, web=(100, 24), desktop=(72, 24), blank=(72, 24), msize=(78, 36), **T12,
  bg="FFFFFF", bga=1, border="444444", bda=1, text="000000", multi=True, use2x=True, src="piece")
K("Label", "McBasic", "label", **T12, text="000000", src="piece")
K("TextArea", "McBasic", "textarea", size=(200, 90), msize=(0, 126), **T12, bg="FFFFFF", bga=0, border="444444",
  bda=1, text="000000", multi=True, src="piece")
K("Shape", "McBasic", "shape", size=(120, 100), **T12, bg="FFFFFF", bga=1, border="444444", bda=1, text="000000",
  multi=True, src="piece")
K("Circle", "McBasic", "circle", size=(100, 100), **T12, bg="FFFFFF", bga=1, border="444444", bda=1, text="000000",
  multi=True)
K("Line", "McBasic", "line", size=(120, 120), multi=True, assets=[("arrowPoint.png", 0, 0, 0, 0)], src="piece")
K("Icon", "McBasic", "icon", size=(24, 24), msize=(32, 32), bg="444444", bga=1, bgskin="Icon.png", src="piece",
  base="ComBase", defaults={"Color": 0xFF666666})
K("Image", "McBasic", "image", size=(150, 150), bg="FFFFFF", bga=1, border="444444", bda=1, src="piece",
  base="ComBase")
K("TextInput", "McBasic", "textinput", size=(138, 24), msize=(0, 36), **T12, bg="FFFFFF", bga=1, border="444444",
  bda=1, text="000000", src="piece")

# ---- McExtention
K("HotSpot", "McExtention", "hotspot", size=(48, 48), base="ComBase", src="piece")
K("HRule", "McExtention", "hrule", size=(120, 12), base="ComBase", defaults={"Color": 0xFF666666}, src="piece")
K("VRule", "McExtention", "vrule", size=(12, 120), base="ComBase", defaults={"Color": 0xFF666666}, src="piece")
K("CheckBox", "McExtention", "checkbox", size=(91, 36), **T12, text="000000", src="piece")
K("CheckBoxGroup", "McExtention", "checkboxgroup", size=(130, 180), **T12, text="000000", parse=True, multi=True,
  defaults={"BorderColor": 0xFF666666}, src="piece")
K("LabelTextInput", "McExtention", "labeltextinput", size=(180, 24), msize=(280, 36), **T12, bg="FFFFFF", bga=1,
  border="444444", bda=1, text="000000", src="piece")
K("RadioButton", "McExtention", "radio", size=(114, 36), **T12, text="000000", src="piece")
K("RadioButtonGroup", "McExtention", "radiogroup", size=(130, 180), **T12, text="000000", parse=True, multi=True,
  defaults={"BorderColor": 0xFF666666}, src="piece")
K("CompositeComboBox", "McExtention", "combobox", size=(102, 24), msize=(102, 36), **T12, border="444444", bda=1,
  text="000000", parse=True, multi=True, base="__group__", src="piece")
K("List", "McExtention", "list", size=(168, 252), **T12, bg="FFFFFF", bga=1, border="444444", bda=1, text="000000",
  parse=True, multi=True, interlace="EEEEEE", extra={"itemHeight": 32}, defaults={"BorderColor": 0xFF666666},
  src="piece")
K("ButtonBar", "McExtention", "buttonbar", size=(180, 24), msize=(324, 36), **T12, bg="FFFFFF", bga=1,
  border="444444", bda=1, text="000000", parse=True, src="piece")
K("Menu", "McExtention", "menu", size=(210, 220), **T12, bg="FFFFFF", bga=1, border="444444", bda=1, text="000000",
  parse=True, multi=True, src="piece")
K("MenuBar", "McExtention", "menubar", size=(215, 24), msize=(255, 36), **T12, bg="FFFFFF", bga=1, border="444444",
  bda=1, text="000000", parse=True, src="piece")
K("ToolTip", "McExtention", "tooltip", size=(100, 64), msize=(200, 38), ts=12, bg="FFFFFF", bga=1, border="444444",
  bda=1, text="000000", multi=True, src="piece")
K("NumericStepper", "McExtention", "stepper", size=(43, 24), msize=(75, 36), **T12, bg="FFFFFF", bga=1,
  border="444444", bda=1, text="000000", src="piece")
K("DateTimePicker", "McExtention", "datepicker", size=(158, 24), msize=(175, 36), **T12, bg="FFFFFF", bga=1,
  border="444444", bda=1, text="000000", assets=[("Calendar_.png", 0, 0, 0, 0)], src="piece")
K("ColorPicker", "McExtention", "colorpicker", size=(24, 24), base="ComBase", defaults={"Color": 0xFF2B78E4},
  src="piece")
K("IconButton2", "McExtention", "iconbutton", size=(24, 24), msize=(32, 32), bg="FFFFFF", bga=1, border="444444",
  bda=1, extra={"iconColor": "444444", "iconAlpha": 1},
  assets=[("Circle.png", 0, 0, 0, 0), ("rectangleUp.png", 0, 0, 0, 0), ("roundRectangle.png", 0, 0, 0, 0),
          ("gt.png", 0, 0, 0, 0)], base="__group__", src="piece")
K("IconLabel2", "McExtention", "iconlabel", size=(24, 24), msize=(32, 32), **T12, bg="444444", bga=1, text="000000",
  assets=[("Empty.png", 0, 0, 0, 0)], base="__group__", src="piece")
K("HSlider", "McExtention", "hslider", size=(200, 15), base="ComBase", src="piece",
  defaults={"TrackColor": 0xFF666666, "SliderColor": 0xFF666666, "SliderShapeType": "SIncisive"})
K("VSlider", "McExtention", "vslider", size=(15, 200), base="ComBase", src="piece",
  defaults={"TrackColor": 0xFF666666, "SliderColor": 0xFF666666, "SliderShapeType": "SIncisive"})
K("ModalScreen", "McExtention", "modal", size=(318, 240), bg="000000", bga=0.4, base="ComBase",
  assets=[("modalScreen.png", 0, 0, 0, 0)], skin="bg",
  defaults={"Color": 0x66000000}, src="piece")
K("ProgressBar", "McExtention", "progress", size=(100, 20), border="444444", bda=1,
  assets={"sketch": [("Canvas.png", 2, 2, 187, 128), ("progressThumb.png", 0, 0, 0, 0)],
          "wireframe": [("Canvas.png", 1, 1, 39, 22), ("progressThumb.png", 0, 0, 0, 0)]}, base="ComBase", src="piece")
K("CircleProgressBar", "McExtention", "circleprogress", size=(60, 60), **T12, text="000000", src="piece")
K("Search", "McExtention", "search", size=(120, 24), msize=(300, 36), **T12, bg="FFFFFF", bga=1, border="444444",
  bda=1, text="000000",
  assets=[("searchbox.png", 0, 0, 0, 0), ("searchbox_disabled.png", 0, 0, 0, 0), ("searchbox_fill.png", 0, 0, 0, 0),
          ("Search.png", 0, 0, 0, 0)], src="piece")
K("Alert", "McExtention", "alert", size=(200, 130), **T12, bg="FFFFFF", bga=1, border="444444", bda=1,
  text="000000", parse=True, multi=True, assets=[("roundRectangle.png", 20, 12, 50, 28)], src="piece")
K("LinkBar", "McExtention", "linkbar", size=(270, 36), **T12, text="945308", parse=True,
  assets=[("VRule.png", 0, 0, 0, 0)], defaults={"Color": 0xFF666666}, src="piece")
K("Link", "McExtention", "link", size=(53, 36), **T12, text="9C6C0E", src="piece")
K("BreadCrumbs", "McExtention", "breadcrumbs", size=(240, 36), **T12, text="A96B25", parse=True, src="piece")
K("Tree", "McExtention", "tree", size=(300, 355), ts=12, bg="FFFFFF", bga=1, border="444444", bda=1,
  text="000000", parse=True, multi=True, extra={"itemHeight": 29}, src="piece")
K("SiteMap", "McExtention", "sitemap", size=(120, 120), ts=12, text="000000", parse=True, multi=True,
  assets={"sketch": [("siteMap.png", 0, 0, 0, 0, {"thickness": 2})],
          "wireframe": [("siteMap.png", 0, 0, 0, 0, {"thickness": 1})]}, src="piece")
K("DataGrid", "McExtention", "datagrid", size=(260, 192), **T12, bg="FFFFFF", bga=1, border="444444", bda=1,
  text="000000", parse=True, multi=True, extra={"padding": 6, "itemHeight": 30, "showHLine": True,
                                                  "showVLine": True}, src="piece")
K("AvatarEx", "McExtention", "avatar", size=(48, 48), bg="DDDDDD", bga=1, border="444444", bda=1, base="ComBase")

# ---- McLayout
K("VSplitter", "McLayout", "vsplitter", size=(8, 180),
  assets=[("vsplitter.png", 0, 4, 8, 176), ("vsplitter_thumb.png", 0, 0, 0, 0)], skin="bg", base="ComBase",
  src="piece")
K("HSplitter", "McLayout", "hsplitter", size=(180, 8),
  assets=[("hsplitter.png", 4, 0, 176, 8), ("hsplitter_thumb.png", 0, 0, 0, 0)], skin="bg", base="ComBase",
  src="piece")
K("GroupBox", "McLayout", "groupbox", size=(200, 170), ts=12, bg="FFFFFF", bga=1, border="444444", bda=1,
  text="000000", src="piece")
K("HorizontalScrollBar", "McLayout", "hscroll", size=(180, 14),
  assets={"sketch": [("horizontalScrollbar.png", 14, 3, 45, 11), ("horizontalScrollbar_thumb.png", 0, 0, 0, 0)],
          "wireframe": [("horizontalScrollbar.png", 13, 2, 45, 12), ("horizontalScrollbar_thumb.png", 0, 0, 0, 0)]},
  skin="bg", base="ComBase", src="piece")
K("VerticalScrollbar", "McLayout", "vscroll", size=(14, 180),
  assets={"sketch": [("verticalScrollbar.png", 3, 14, 11, 46), ("verticalScrollbar_thumb.png", 0, 0, 0, 0)],
          "wireframe": [("verticalScrollbar.png", 2, 14, 12, 46), ("verticalScrollbar_thumb.png", 0, 0, 0, 0)]},
  skin="bg", base="ComBase", src="piece")
K("PageControlEx", "McLayout", "pagecontrol", size=(170, 10), base="ComBase", defaults={"Color": 0xFF999999},
  src="piece")
K("VerticalTabBar", "McLayout", "vtabbar", size=(200, 238), ts=12, bg="FFFFFF", bga=1, border="444444", bda=1,
  text="000000", parse=True, multi=True, base="__group__", src="piece")
K("Tab", "McLayout", "tab", size=(260, 120), ts=12, bg="FFFFFF", bga=1, border="444444", bda=1, text="000000",
  parse=True, base="__group__", src="piece")
K("Accordion", "McLayout", "accordion", size=(150, 216), ts=12, bg="FFFFFF", bga=1, border="444444", bda=1,
  text="000000", parse=True, multi=True, extra={"itemHeight": 29},
  assets={"sketch": [("Canvas.png", 2, 2, 187, 128)], "wireframe": [("Canvas.png", 1, 1, 39, 22)]}, skin="bg",
  src="piece")
K("TitleWindow", "McLayout", "titlewindow", size=(450, 400), bg="FFFFFF", bga=1, border="444444", bda=1,
  assets={"sketch": [("Canvas.png", 2, 2, 187, 128), ("window_min.png", 0, 0, 0, 0), ("window_max.png", 0, 0, 0, 0),
                     ("window_close.png", 0, 0, 0, 0), ("window_drag.png", 0, 0, 0, 0)],
          "wireframe": [("TitleWindow.png", 2, 2, 39, 27), ("window_min.png", 0, 0, 0, 0),
                        ("window_max.png", 0, 0, 0, 0), ("window_close.png", 0, 0, 0, 0),
                        ("window_drag.png", 0, 0, 0, 0)]}, skin="bg", base="__group__", src="piece")
K("BrowserWindow", "McLayout", "browser", size=(445, 396), ts=12, bg="FFFFFF", bga=1, text="000000", multi=True,
  assets={"sketch": [("browserWindow.png", 188, 69, 383, 363), ("url_rect", 0, 0, 0, 0, {"url_rect": "(188,27,62,43)"}),
                     ("vscrollbar_rect", 0, 0, 0, 0, {"vscrollbar_rect": "(0,69,0,32)"})],
          "wireframe": [("browserWindow.png", 148, 73, 416, 375),
                        ("url_rect", 0, 0, 0, 0, {"url_rect": "(148,42,38,60)"}),
                        ("vscrollbar_rect", 0, 0, 0, 0, {"vscrollbar_rect": "(0,72,0,30)"})]}, src="piece")


def device(id, cls, draw, w, h, frame, screen, phone):
    assets = [(frame, *screen)]
    extra = {}
    if phone:
        assets += [("statusbar(ios).png" if "IPhone" in id else "statusbar(android).png", 0, 0, 0, 0),
                   ("HLine_1.png", 1, 0, 2, 1)]
        extra = {"stateBarHeight": 20, "topBarHeight": 40}
    K(id, cls, draw, plat="devices", size=(w, h), assets=assets, extra=extra, base="ComBase", src="piece")


# Vector frames: drawn in code, no pictures; light grey body with a grey outline.
SHELL = {"Color": 0xFFF8F9F9, "BorderColor": 0xFF999999}
K("IPhone2", "McLayout", "iphone", plat="devices", size=(340, 702), base="ComBase", defaults=SHELL, src="piece")
K("IPad2", "McLayout", "ipad", plat="devices", size=(491, 702), base="ComBase", defaults=SHELL, src="piece")
K("Android", "McLayout", "android", plat="devices", size=(344, 702), base="ComBase", defaults=SHELL, src="piece")
K("TabletPC2", "McLayout", "tablet", plat="devices", size=(521, 702), base="ComBase", defaults=SHELL, src="piece")

# ---- McMobile
K("TableView", "McMobile", "tableview", size=(342, 437), **T12, bg="FFFFFF", bga=1, border="444444", bda=1,
  text="000000", parse=True, multi=True, extra={"itemHeight": 48},
  assets=[(n, 0, 0, 0, 0) for n in ("CheckMark.png", "DocEmpty.png", "Folder.png", "Pencil.png", "Plus.png",
                                    "RightTriangle.png", "Gt.png")], src="piece")
K("TextField", "McMobile", "textfield", size=(340, 24), msize=(0, 36), **T12, bg="FFFFFF", bga=1, text="000000",
  assets=[("TextField.png", 0, 0, 0, 0), ("Send.png", 0, 0, 0, 0)], src="piece")
K("Tabs", "McMobile", "tabs", size=(340, 48), msize=(0, 42), **T12, bg="FFFFFF", bga=1, text="000000", parse=True,
  assets={"sketch": [("hline.png", 20, 0, 80, 0), ("verticalLine.png", 0, 0, 0, 0), ("vtab_right_fill.png", 0, 0, 0, 0)],
          "wireframe": [("hline.png", 0, 0, 0, 0), ("verticalLine.png", 0, 0, 0, 0),
                        ("vtab_right_fill.png", 0, 0, 0, 0)]}, src="piece")
K("Switch", "McMobile", "switch", size=(78, 24), **T12, text="000000", src="piece")
K("SwitchIOS", "McMobile", "switchios", size=(47, 28), base="ComBase", src="piece")
K("Slider", "McMobile", "slider", size=(240, 26), base="ComBase",
  assets={"sketch": [("black_point.png", 0, 0, 0, 0), ("left_line.png", 0, 0, 0, 0), ("right_line.png", 0, 0, 0, 0)],
          "wireframe": [("android_progress_thumb.png", 0, 0, 0, 0), ("left_line.png", 0, 0, 0, 0),
                        ("right_line.png", 0, 0, 0, 0)]}, extra={"minSize": 29}, src="piece")
K("ScopeBar", "McMobile", "scopebar", size=(340, 48), msize=(0, 42), **T12, bg="FFFFFF", bga=1, border="444444",
  bda=1, text="000000", parse=True,
  assets={"sketch": [("roundRectangle.png", 30, 15, 40, 25, {"leftRadius": ",30,10", "rightRadius": ",10,10"})],
          "wireframe": [("roundRectangle.png", 30, 15, 40, 25, {"leftRadius": ",8,8", "rightRadius": ",8,8"})]},
  src="piece")
K("Spinner", "McMobile", "spinner", size=(340, 36), **T12, text="000000", parse=True, multi=True,
  assets={"sketch": [("Spinner.png", 11, 1, 183, 18)], "wireframe": [("Spinner.png", 1, 1, 187, 22)]}, src="piece")
K("AlarmIcon2", "McMobile", "alarmicon", size=(60, 60),
  assets=[("alarmIcon.png", 10, 10, 50, 50), ("alarm.png", 0, 0, 0, 0), ("Email.png", 0, 0, 0, 0)],
  base="__group__", src="piece")
K("Top ActionBar", "McMobile", "topactionbar", size=(342, 48), **T12, bg="DDDDDD", bga=1, text="000000",
  assets=[("Top ActionBar.png", 0, 0, 0, 0), ("Back.png", 0, 0, 0, 0), ("AndroidMenu.png", 0, 0, 0, 0)],
  src="piece")
K("Contexual ActionBar", "McMobile", "contextbar", size=(342, 48), ts=20, bg="FFFFFF", bga=0, text="000000",
  assets=[(n, 0, 0, 0, 0) for n in ("VRule.png", "AndroidCut.png", "AndroidPaste.png", "AndroidSelectedAll.png",
                                    "CheckMark.png")], src="piece")
K("Control PopOver", "McMobile", "popover", size=(340, 48), **T12, text="FFFFFF", parse=True,
  assets={"sketch": [(n, 0, 0, 0, 0) for n in ("ios_selected_thumb.png", "ios_select_left.png",
                                               "ios_select_center.png", "ios_select_right.png", "VRule.png")],
          "wireframe": [(n, 0, 0, 0, 0) for n in ("ios_selected_thumb.png", "ios_select_left.png",
                                                  "ios_select_center.png", "ios_select_right.png", "VLine_1.png")]},
  src="piece")
K("StatusBar(Android)", "McMobile", "statusbar", size=(342, 20), base="ComBase",
  assets={"sketch": [("StatusBar(Android).png", 1, 0, 211, 20)], "wireframe": [("StatusBar(Android).png", 1, 0, 222, 20)]},
  defaults={"Color": 0xFF000000, "ForegroundColor": 0xFFFFFFFF, "IsAutoTextColor": True}, src="piece")
K("StatusBar(IOS)", "McMobile", "statusbarios", size=(342, 20), base="ComBase",
  assets=[("StatusBar(IOS).png", 105, 0, 250, 20)],
  defaults={"Color": 0xFF000000, "ForegroundColor": 0xFFFFFFFF, "IsAutoTextColor": True}, src="piece")
K("NavigationBar", "McMobile", "navbar", size=(342, 46), **T12, text="000000",
  assets=[("navigationbar.png", 0, 0, 0, 0)],
  defaults={"Color": 0xFF000000, "ForegroundColor": 0xFFFFFFFF, "IsAutoTextColor": True}, skin="both", src="piece")
K("Keyboard", "McMobile", "keyboard", size=(342, 240), base="ComBase",
  extra={"landscapeWidth": 522, "landscapeHeight": 178},
  assets=[(f"iphoneKeyboard_{o}_{k}.png", 0, 0, 0, 0) for o in ("landscape", "portrait")
          for k in ("symbol", "letter", "number")], src="piece")
K("PointyButton", "McMobile", "pointy", size=(80, 24), msize=(100, 42), **T12, bg="FFFFFF", bga=1, text="000000",
  assets=[(n, 0, 0, 0, 0) for n in ("pointy_left.png", "pointy_left_fill.png", "pointy_center.png",
                                    "pointy_center_fill.png", "pointy_right.png", "pointy_right_fill.png",
                                    "DownFilledInTriangle.png")], src="piece")
K("TimePicker", "McMobile", "timepicker", size=(300, 283), assets=[("timepicker.png", 0, 0, 0, 0)], base="ComBase",
  skin="both", src="piece")
K("LetterNavigation", "McMobile", "letters", size=(16, 502), base="ComBase", defaults={"Color": 0xFF666666},
  src="piece")
K("Avatar(Mobile)", "McMobile", "avatarmobile", size=(48, 48), assets=[("Avatar(Mobile).png", 0, 0, 0, 0)],
  base="ComBase", src="piece")
K("QuickContact", "McMobile", "quickcontact", size=(300, 463), assets=[("quickcontact.png", 0, 0, 0, 0)],
  base="ComBase", skin="both", src="piece")

# ---- McStatic
K("QRCode", "McStatic", "qrcode", size=(120, 120), assets=[("QRCode.png", 0, 0, 0, 0)], base="ComBase", skin="both", src="piece")
K("Calendar", "McStatic", "calendar", size=(180, 150), assets=[("calendar.png", 0, 0, 0, 0)], base="ComBase",
  src="piece")
K("VolumeSlider", "McStatic", "volume", size=(68, 18),
  assets={"sketch": [("volumeslider.png", 60, 0, 65, 18)], "wireframe": [("volumeslider.png", 49, 0, 65, 18)]},
  base="ComBase", src="piece")
K("VideoPlayer", "McStatic", "video", size=(295, 195),
  assets={"sketch": [("videoplayer.png", 145, 3, 147, 162)], "wireframe": [("videoplayer.png", 146, 2, 148, 166)]},
  base="ComBase", src="piece")
K("Media_Control", "McStatic", "media", size=(108, 34), assets=[("media_control.png", 0, 0, 0, 0)], base="ComBase",
  skin="both", src="piece")
K("Map", "McStatic", "map", size=(200, 180), assets=[("map.png", 0, 0, 0, 0)], base="ComBase", skin="both", src="piece")
K("CoverFlow", "McStatic", "coverflow", size=(482, 197),
  assets={"sketch": [("coverFlow.png", 285, 52, 653, 341)], "wireframe": [("coverFlow.png", 310, 45, 683, 337)]},
  base="ComBase", src="piece")
K("EditToolbar", "McStatic", "edittoolbar", size=(146, 27),
  assets={"sketch": [("editToolbar.png", 140, 2, 141, 24)], "wireframe": [("editToolbar.png", 140, 2, 141, 25)]},
  base="ComBase", skin="both", src="piece")
K("FormattingToolbar", "McStatic", "formattoolbar", size=(270, 27),
  assets={"sketch": [("formatting.png", 248, 3, 250, 24)], "wireframe": [("formatting.png", 248, 2, 250, 25)]},
  base="ComBase", skin="both", src="piece")

# ---- McChart
K("ColumnChartEx", "McChart", "columnchart", size=(190, 176), **T12, text="000000", multi=True, src="piece")
K("BarChartEx", "McChart", "barchart", size=(176, 190), **T12, text="000000", multi=True, src="piece")
K("LineChartEx", "McChart", "linechart", size=(183, 164), **T12, text="000000", multi=True, src="piece")
K("PieChartEx", "McChart", "piechart", size=(180, 180), **T12, text="000000", multi=True, src="piece")

# ---- McComment
K("StickyNote", "McComment", "sticky", size=(109, 123), ts=12, bg="32C2F1", bga=1, text="000000", multi=True,
  assets={"sketch": [("stickyNote.png", 0, 0, 0, 0), ("stickyNoteTab.png", 0, 0, 42, 22)],
          "wireframe": [("stickyNote.png", 0, 0, 0, 0), ("stickyNoteTab.png", 0, 0, 43, 22)]}, src="piece")
K("Arrow", "McComment", "arrow", size=(120, 120), multi=True, assets=[("arrowPoint.png", 0, 0, 0, 0)], src="piece")
K("CallOut", "McComment", "callout", size=(28, 28), ts=12, bg="00CCFF", bga=1, text="000000",
  assets=[("callOut.png", 17, 19, 19, 20)], src="piece")
K("HCurly", "McComment", "hcurly", size=(182, 44), **T12, text="000000", multi=True,
  assets=[("hcurly.png", 0, 0, 0, 0)], src="piece")
K("VCurly", "McComment", "vcurly", size=(180, 182), **T12, text="000000", multi=True,
  assets=[("vcurly.png", 0, 0, 0, 0)], src="piece")
K("Graffiti", "McComment", "graffiti", size=(400, 400), base="ComBase", defaults={"Color": 0xFFFF0000}, src="piece")
K("RedX", "McComment", "redx", size=(120, 120), assets=[("redx.png", 0, 0, 0, 0)], base="ComBase", skin="both", src="piece")
K("ScratchOut", "McComment", "scratchout", size=(265, 132), assets=[("scratchOut.png", 0, 0, 0, 0)], base="ComBase",
  skin="both", src="piece")

# ---- McInteractive (containers; sizes chosen here)
K("PopupMenu", "McInteractive", "popupmenu", plat="mobile", size=(200, 240), msize=(0, 0), **T12, bg="FFFFFF",
  bga=1, border="444444", bda=1, text="000000", parse=True, multi=True, base="__group__")
K("AlertWindow", "McInteractive", "alertwindow", plat="mobile", size=(270, 150), **T12, bg="FFFFFF", bga=1,
  border="444444", bda=1, text="000000", base="__group__")
K("SlidingDrawer", "McInteractive", "drawer", plat="mobile", size=(260, 600), bg="FFFFFF", bga=1, border="444444",
  bda=1, base="__group__")
K("PopupPanel", "McInteractive", "popuppanel", size=(300, 200), bg="FFFFFF", bga=1, border="444444", bda=1,
  base="__group__")
K("ImageCarousel", "McInteractive", "carousel", base="__group__", src="piece")
K("ContentPanel", "McInteractive", "contentpanel", base="__group__", src="piece")
K("ScrollView", "McInteractive", "scrollview", size=(300, 300), bg="FFFFFF", bga=1, border="444444", bda=1,
  base="__group__", defaults={"BorderColor": 0xFF666666})
K("Panel", "McInteractive", "panel", size=(300, 300), bg="FFFFFF", bga=1, border="444444", bda=1, base="__group__")

# ---- outside the panel
K("TopField", "McRapid", "topfield", plat="mobile", size=(120, 48), bg="FFFFFF", bga=1,
  assets=[("TopField.png", 0, 0, 0, 0)], base="__group__", src="piece")
K("BottomField", "McRapid", "bottomfield", plat="mobile", size=(120, 48), bg="FFFFFF", bga=1,
  assets=[("BottomField.png", 0, 0, 0, 0)], base="__group__", src="piece")
K("BigTitle", "McWord", "bigtitle", size=(232, 83), ts=40, text="000000", src="piece")
K("Subtitle", "McWord", "subtitle", size=(93, 35), ts=18, text="000000", src="piece")
K("IconLabel", "", "iconlabel", size=(24, 24), msize=(32, 32), **T12, bg="444444", bga=1, text="000000",
  assets=[("Empty.png", 0, 0, 0, 0)], src="piece")
K("ComboBox", "", "combobox", size=(102, 24), msize=(102, 36), **T12, bg="FFFFFF", bga=1, border="444444", bda=1,
  text="000000", parse=True, multi=True,
  assets={"sketch": [("Canvas.png", 2, 3, 187, 127), ("DownTriangle.png", 0, 0, 0, 0)],
          "wireframe": [("Canvas.png", 1, 1, 39, 22), ("DownTriangle.png", 0, 0, 0, 0)]}, src="piece")
K("Form", "", "form", size=(300, 300), **T12, bg="FFFFFF", bga=1, border="444444", bda=1, text="000000",
  parse=True, multi=True,
  assets={"sketch": [(n, 0, 0, 0, 0) for n in ("checkBoxUp.png", "checkBoxSelected.png", "radioButtonUp.png",
                                               "radioButtonSelected.png", "DownTriangle.png")] + [("Canvas.png", 2, 2, 187, 128)],
          "wireframe": [(n, 0, 0, 0, 0) for n in ("checkBoxUp.png", "checkBoxSelected.png", "radioButtonUp.png",
                                                  "radioButtonSelected.png", "DownTriangle.png")] + [("Canvas.png", 1, 1, 39, 22)]},
  src="piece")
K("IconButton", "", "iconbutton", size=(24, 24), msize=(32, 32), bg="FFFFFF", bga=1, border="444444", bda=1,
  extra={"iconColor": "444444", "iconAlpha": 1},
  assets=[("Circle.png", 0, 0, 0, 0), ("rectangleUp.png", 0, 0, 0, 0), ("roundRectangle.png", 0, 0, 0, 0),
          ("gt.png", 0, 0, 0, 0)], base="ComBase", src="piece")
K("PageControl", "", "pagecontrol", plat="none", size=(80, 12), base="ComBase", src="piece")
device("IPhone", "", "iphone", 400, 702, "iphone.png", (30, 87, 372, 609), True)
device("IPad", "", "ipad", 537, 702, "ipad.png", (34, 53, 506, 635), False)
device("Phone", "", "android", 400, 702, "phone.png", (30, 60, 372, 607), True)
device("TabletPC", "", "tablet", 537, 702, "TabletPC.png", (33, 35, 505, 637), False)
K("AlarmIcon", "", "alarmicon", size=(60, 60),
  assets=[("alarmIcon.png", 10, 10, 50, 50), ("alarm.png", 0, 0, 0, 0), ("Email.png", 0, 0, 0, 0)], base="ComBase",
  src="piece")
K("TimePicker2", "", "timepicker", size=(300, 389), assets=[("timepicker2.png", 0, 0, 0, 0)], base="ComBase",
  skin="both", src="piece")
K("Webcam", "", "webcam", size=(200, 180), assets=[("webcam.png", 0, 0, 0, 0)], base="ComBase", skin="both", src="piece")
K("ColumnChart", "", "columnchart", size=(190, 176), base="ComBase", src="piece")
K("BarChart", "", "barchart", size=(176, 190), base="ComBase", src="piece")
K("LineChart", "", "linechart", size=(183, 164), assets=[("lineChart.png", 0, 0, 0, 0)], base="ComBase", skin="both", src="piece",
  defaults={"Color": 0xFF666666})
K("PieChart", "", "piechart", size=(180, 180), assets=[("pieChart.png", 0, 0, 0, 0)], base="ComBase", skin="both", src="piece")


# Toneless pinyin of each kind's Chinese title for the quick search, so "anniu"
# finds the button in a Chinese interface. Latin letters and digits of a title
# stay as they are, lower-cased; titles without Chinese characters need none.
SEARCH_TEXT = {
    "Button": "anniu", "Label": "biaoqian", "TextArea": "duohangwenben", "Shape": "xingzhuang",
    "Circle": "yuanxing", "Line": "xianduan", "Icon": "tubiao", "Image": "tupian", "TextInput": "wenbenkuang",
    "HotSpot": "requ", "HRule": "shuipingxian", "VRule": "chuizhixian", "CheckBox": "fuxuankuang",
    "CheckBoxGroup": "fuxuankuangzu", "LabelTextInput": "daibiaoqiandewenbenkuang", "RadioButton": "danxuananniu",
    "RadioButtonGroup": "danxuananniuzu", "CompositeComboBox": "fuhexialakuang", "List": "liebiao",
    "ButtonBar": "anniulan", "Menu": "caidan", "MenuBar": "caidanlan", "ToolTip": "tishikuang",
    "NumericStepper": "shuzibujinqi", "DateTimePicker": "riqixuanzeqi", "ColorPicker": "yansexuanzeqi",
    "IconButton2": "tubiaoanniu", "IconLabel2": "tubiaobiaoqian", "HSlider": "shuipinghuakuai",
    "VSlider": "chuizhihuakuai", "ModalScreen": "zhezhaoceng", "ProgressBar": "jindutiao",
    "CircleProgressBar": "huanxingjindutiao", "Search": "sousuokuang", "Alert": "jinggaokuang",
    "LinkBar": "lianjielan", "Link": "lianjie", "BreadCrumbs": "mianbaoxie", "Tree": "shu",
    "SiteMap": "zhandianditu", "DataGrid": "shujubiaoge", "AvatarEx": "touxiang",
    "VSplitter": "chuizhifengetiao", "HSplitter": "shuipingfengetiao", "GroupBox": "fenzukuang",
    "HorizontalScrollBar": "shuipinggundongtiao", "VerticalScrollbar": "chuizhigundongtiao",
    "PageControlEx": "yemianzhishiqi", "VerticalTabBar": "chuizhibiaoqianlan", "Tab": "biaoqianye",
    "Accordion": "zhediemianban", "TitleWindow": "biaotichuangkou", "BrowserWindow": "liulanqichuangkou",
    "TabletPC2": "pingbandiannao", "TableView": "biaogeshitu", "TextField": "shurukuang", "Tabs": "xuanxiangka",
    "Switch": "kaiguan", "SwitchIOS": "ioskaiguan", "Slider": "huakuai", "ScopeBar": "fenduankongjian",
    "Spinner": "jiazaizhishiqi", "AlarmIcon2": "jiaobiaotubiao", "Top ActionBar": "dingbucaozuolan",
    "Contexual ActionBar": "shangxiawencaozuolan", "Control PopOver": "qipaocaidan",
    "StatusBar(Android)": "zhuangtailanandroid", "StatusBar(IOS)": "zhuangtailanios", "NavigationBar": "daohanglan",
    "Keyboard": "jianpan", "PointyButton": "jianjiaoanniu", "TimePicker": "shijianxuanzeqi",
    "LetterNavigation": "zimusuoyin", "Avatar(Mobile)": "lianxirentouxiang", "QuickContact": "kuaisulianxiren",
    "QRCode": "erweima", "Calendar": "rili", "VolumeSlider": "yinlianghuakuai", "VideoPlayer": "shipinbofangqi",
    "Media_Control": "meitikongzhitiao", "Map": "ditu", "CoverFlow": "fengmianliu", "EditToolbar": "bianjigongjulan",
    "FormattingToolbar": "geshigongjulan", "ColumnChartEx": "zhuzhuangtu", "BarChartEx": "tiaoxingtu",
    "LineChartEx": "zhexiantu", "PieChartEx": "bingtu", "StickyNote": "bianqian", "Arrow": "jiantou",
    "CallOut": "biaozhukuang", "HCurly": "shuipingdakuohao", "VCurly": "chuizhidakuohao", "Graffiti": "tuya",
    "RedX": "hongsechahao", "ScratchOut": "huachu", "PopupMenu": "tanchucaidan", "AlertWindow": "jinggaochuangkou",
    "SlidingDrawer": "chouti", "PopupPanel": "tanchumianban", "ImageCarousel": "tupianlunbo",
    "ContentPanel": "neirongmianban", "ScrollView": "gundongmianban", "Panel": "dongtaimianban",
    "TopField": "dingbugudinglan", "BottomField": "dibugudinglan", "BigTitle": "dabiaoti", "Subtitle": "fubiaoti",
    "IconLabel": "jingdiantubiaobiaoqian", "ComboBox": "xialakuang", "Form": "biaodan", "IconButton": "jingdiantubiaoanniu",
    "PageControl": "fenyekongjian", "Phone": "shouji", "TabletPC": "jingdianpingbandiannao", "AlarmIcon": "jingdianjiaobiaotubiao",
    "TimePicker2": "biaopanshijianxuanzeqi", "IPhone": "jingdianiphone", "IPad": "jingdianipad", "Webcam": "shexiangtou", "ColumnChart": "zhuzhuangtu",
    "BarChart": "tiaoxingtu", "LineChart": "zhexiantu", "PieChart": "bingtu",
}

_KNOWN = {r["id"] for r in ROWS}
assert set(SEARCH_TEXT) <= _KNOWN, sorted(set(SEARCH_TEXT) - _KNOWN)
for _r in ROWS:
    _r["search"] = SEARCH_TEXT.get(_r["id"], "")
