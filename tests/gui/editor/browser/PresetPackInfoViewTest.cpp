/*
 * Tests for PresetPackInfoView: which of a directory's name, preset count, description, picture
 * and web button it shows, and that the button hands the pack's address to its WebPageOpener. They
 * also check which addresses WebPageOpener::isWebAddress accepts and where the parts sit at 300 by
 * 500. RecordingOpener keeps the addresses it is given instead of opening them.
 */
#include "tests/gui/editor/browser/BrowserTestSupport.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    struct RecordingOpener : WebPageOpener
    {
        // toString (true) keeps the query parameters, so whole addresses can be compared.
        void open (const juce::URL& address) override { opened.add (address.toString (true)); }
        juce::StringArray opened;
    };

    juce::Image picture (juce::Colour colour)
    {
        // A 64 by 64 ARGB image filled with one colour is enough for the view to have a picture to
        // show.
        juce::Image image (juce::Image::ARGB, 64, 64, true);
        image.clear (image.getBounds(), colour);
        return image;
    }
}

TEST (PresetPackInfoView, ShowsTheDirectoryItIsGiven)
{
    BrowserRecords records;
    auto* pack = records.pack();
    pack->packInfo.packName = "Keys";
    pack->packInfo.packDescription = "Pianos and more.";
    pack->setImage (picture (juce::Colours::orange));
    records.user()->packInfo.packName = "User Presets";
    records.user()->packInfo.packDescription = "Your own amazing presets!";
    records.user()->setImage (picture (juce::Colours::green));

    // Twelve archive entries give a count of 12, and the http address gives a web button.
    auto* twelve = records.directories.emplace_back (std::make_unique<PresetDirectory> (PresetDirectoryType::Pack, "TWELVE")).get();
    twelve->packInfo.packName = "Twelve";
    twelve->packInfo.webUrl = juce::URL ("https://packs.invalid/twelve");
    for (int i = 0; i < 12; ++i)
        records.addPreset ("P" + juce::String (i), twelve, {}, PresetKind::ArchiveEntry);
    auto* one = records.directories.emplace_back (std::make_unique<PresetDirectory> (PresetDirectoryType::Pack, "ONE")).get();
    records.addPreset ("SOLO", one, {}, PresetKind::ArchiveEntry);
    // A file address is not a web page, so this pack shows no web button.
    one->packInfo.webUrl = juce::URL ("file:///etc/passwd");

    struct Case { const char* what; PresetDirectory* directory; const char* name; const char* count; const char* description;
                  bool picture; bool webButton; const char* webUrl; };
    // The webUrl column stays at the twelve pack's address in later rows because the view keeps
    // the last web address when a directory has none. The count has no singular form, and ALL and
    // the empty favourites show no count at all.
    const Case cases[] = {
        { "12 presets with an address", twelve, "Twelve", "12 presets", "", false, true, "https://packs.invalid/twelve" },
        { "one preset, an address that is no web page", one, "", "1 presets", "", false, false, "https://packs.invalid/twelve" },
        { "a pack of two without an address", pack, "Keys", "2 presets", "Pianos and more.", true, false, "https://packs.invalid/twelve" },
        { "ALL: no description of its own", records.all(), "", "", "", false, false, "https://packs.invalid/twelve" },
        { "USER with its picture", records.user(), "User Presets", "1 presets", "Your own amazing presets!", true, false, "https://packs.invalid/twelve" },
        { "an empty pack", records.favourites(), "", "", "", false, false, "https://packs.invalid/twelve" },
    };

    PresetPackInfoView view;
    view.setBounds (0, 0, 300, 500);
    for (const auto& c : cases)
    {
        view.setPack (c.directory);
        // packInfo must point at the directory's own record, not at a copy.
        EXPECT_EQ (view.packInfo, &c.directory->packInfo) << c.what;
        EXPECT_EQ (view.nameLabel.getText(), c.name) << c.what;
        EXPECT_EQ (view.countLabel.getText(), c.count) << c.what;
        EXPECT_EQ (view.descriptionLabel.getText(), c.description) << c.what;
        EXPECT_EQ (view.image.isVisible(), c.picture) << c.what;
        EXPECT_EQ (view.webButton.isVisible(), c.webButton) << c.what;
        EXPECT_EQ (view.webUrl.toString (true), c.webUrl) << c.what;
    }

    view.setPack (pack);
    GuiTest::writeSnapshot (GuiTest::render (view), "pack-info-view");
}

TEST (PresetPackInfoView, TheWebButtonOpensThePacksAddressThroughTheOpener)
{
    BrowserRecords records;
    // The address carries a query with two parameters and characters such as $ and parentheses,
    // which must reach the opener unchanged.
    records.pack()->packInfo.webUrl = juce::URL ("https://packs.invalid/keys?a=1&b=$(touch x)");

    PresetPackInfoView view;
    RecordingOpener opener;
    view.webPageOpener = &opener;
    view.setBounds (0, 0, 300, 500);
    view.setPack (records.pack());
    ASSERT_TRUE (view.webButton.isVisible());

    GuiTest::SyntheticMouse (view).click (view.webButton.getBounds().getCentre().toFloat());
    // The opener gets exactly one address, the pack's own.
    EXPECT_EQ (opener.opened, juce::StringArray { records.pack()->packInfo.webUrl.toString (true) });
    EXPECT_TRUE (opener.opened[0].startsWith ("https://packs.invalid/keys?a=1"));
}

TEST (WebPageOpener, OnlyWebAddressesAreOpened)
{
    struct Case { const char* address; bool web; };
    // Only http and https with a host count, in any letter case. File and javascript schemes, a
    // bare path, text starting with an option, an empty string and a scheme with no host are all
    // refused.
    for (const auto& c : { Case { "https://packs.invalid/page", true }, Case { "http://packs.invalid", true },
                           Case { "HTTPS://PACKS.INVALID", true }, Case { "file:///etc/passwd", false },
                           Case { "javascript:alert(1)", false }, Case { "/usr/bin/xterm", false },
                           Case { "-e https://packs.invalid", false }, Case { "", false }, Case { "https://", false } })
        EXPECT_EQ (WebPageOpener::isWebAddress (juce::URL (c.address)), c.web) << c.address;
}

TEST (PresetPackInfoView, ItsPartsAreLaidOutFromItsSize)
{
    PresetPackInfoView view;
    view.setBounds (0, 0, 300, 500);
    // The 15-pixel web button sits inside the image's bottom-right corner, 86 to 101 within 18 to
    // 102. The labels start at 106, 4 past the image, and the description runs the full 270 width
    // beneath it.
    EXPECT_EQ (view.image.getBounds(), juce::Rectangle<int> (18, 18, 84, 84));
    EXPECT_EQ (view.webButton.getBounds(), juce::Rectangle<int> (86, 86, 15, 15));
    EXPECT_EQ (view.nameLabel.getBounds(), juce::Rectangle<int> (106, 15, 178, 91));
    EXPECT_EQ (view.countLabel.getBounds(), juce::Rectangle<int> (106, 56, 178, 50));
    EXPECT_EQ (view.descriptionLabel.getBounds(), juce::Rectangle<int> (15, 106, 270, 314));
}
