#pragma once

#include <QString>
#include <QtGlobal>

/** The publish and preview settings of a project, as the publishing dialogs fill them. */
struct THtmlOptions {
    bool ShowControlPanel = false;
    bool ShowQRCode = false;
    bool ShowInvitationInfo = false;
    bool ShowIOSGuide = false;
    QString ShellOS;
    quint32 BackgroundColor = 0xFFFFFFFF; // ARGB
    QString BrowserIcon;
    bool HintLinks = false;
    bool ScrollRemarks = false;
    bool AlwayDisplayLink = false;
    bool DisplayLinkWhenMouseOver = false;
    bool DisplayRemarkWhenMouseOver = false;
    bool DisplayMarkupCom = false;
    QString LogoURL;

    /** The compact JSON object sent to the web service; the invitation flag and the
     *  browser icon are not part of it. */
    QString ToJSONString() const;
};

/** "#RRGGBB" (alpha dropped), or with IsRGBA "rgba(r,g,b,a)" with alpha / 255 in two
 *  decimals written with the user's decimal separator. */
QString ColorToCSSText(quint32 Color, bool IsRGBA);
