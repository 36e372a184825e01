/*
 * Fixes the exact text that publishing options and colours are turned into, including key order,
 * escaping and number format. The JSON is compared as a string because a parsed object would not
 * show the order of its keys.
 */
#include <document/UHtmlOptions.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <gtest/gtest.h>

TEST(PublishSettings, JsonHasTheKeysInOrder)
{
    THtmlOptions options;
    options.LogoURL = "http://x/logo \"1\".png";
    // The top byte is alpha: 0x80FF8000 is written as #FF8000, with the 0x80 dropped.
    options.BackgroundColor = 0x80FF8000;
    options.ShellOS = "iPhone";
    options.ShowControlPanel = true;
    options.ShowIOSGuide = false;
    options.AlwayDisplayLink = true;
    options.DisplayLinkWhenMouseOver = false;
    options.DisplayRemarkWhenMouseOver = true;
    options.DisplayMarkupCom = false;
    options.ShowQRCode = true;
    options.HintLinks = false;
    options.ScrollRemarks = true;
    options.ShowInvitationInfo = true;
    options.BrowserIcon = "icon.png";
    const QString json = options.ToJSONString();
    EXPECT_EQ(json, "{\"logo\":\"http://x/logo \\\"1\\\".png\",\"background\":\"#FF8000\",\"shell\":\"iPhone\","
                    "\"showControlPanel\":true,\"iOSGuide\":false,\"alwaysShowLinks\":true,\"hoverShowLinks\":false,"
                    "\"hoverShowRemarks\":true,\"showComments\":false,\"showQRCode\":true,\"hintLinks\":false,"
                    "\"scrollRemarks\":true}");
    // Parsing the text back confirms that the escaped quotes in the logo address form valid JSON.
    // ShowInvitationInfo and BrowserIcon are set above but add no key, which leaves 12.
    QJsonParseError error;
    const QJsonObject parsed = QJsonDocument::fromJson(json.toUtf8(), &error).object();
    EXPECT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(parsed.size(), 12);
    EXPECT_FALSE(parsed.contains("BrowserIcon"));
}

TEST(PublishSettings, CssColours)
{
    // The default locale is shared by the whole process, so it is kept here and put back at the
    // end; EXPECT checks do not leave the test early.
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(ColorToCSSText(0x80FF8000, false), "#FF8000");
    // Alpha 0x80 is 128, and 128 / 255 = 0.502, written with two decimals as 0.50.
    EXPECT_EQ(ColorToCSSText(0x80FF8000, true), "rgba(255,128,0,0.50)");
    EXPECT_EQ(ColorToCSSText(0xFF0A0B0C, false), "#0A0B0C");
    EXPECT_EQ(ColorToCSSText(0x00000000, true), "rgba(0,0,0,0.00)");
    // The alpha follows the user's decimal separator.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(ColorToCSSText(0x80FF8000, true), "rgba(255,128,0,0,50)");
    QLocale::setDefault(saved);
}
