/*
 * Describes the pack of a preset directory. setPack copies the directory's picture, name, preset
 * count and description into child components and keeps a pointer to its pack info. resized places
 * a square picture at the top left, the name and count beside it, and the description underneath.
 * The web button appears only when setPack finds an http or https address. The click handler
 * checks the address again before handing it to webPageOpener.
 */
#include "gui/editor/browser/PresetPackInfoView.h"

#include "gui/toolkit/IconPaths.h"
#include "gui/toolkit/UIScale.h"

PresetPackInfoView::PresetPackInfoView()
{
    image.setImagePlacement (juce::RectanglePlacement::centred);
    nameLabel.setJustificationType (juce::Justification::centred);
    // Long pack names may be squeezed down to a tenth of their width to fit.
    nameLabel.setMinimumHorizontalScale (0.1f);
    countLabel.setJustificationType (juce::Justification::centred);
    countLabel.setColour (juce::Label::textColourId, juce::Colour (0xff00b8f8));
    descriptionLabel.setJustificationType (juce::Justification::horizontallyJustified);

    const auto picture = createWebButtonImage();
    // One picture serves the normal, over and down states at opacity 1.0, 0.7 and 0.4. The three
    // flags size the button to the image, rescale the image with the button and keep its
    // proportions.
    webButton.setImages (true, true, true, picture, 1.0f, {}, picture, 0.7f, {}, picture, 0.4f, {}, 0.0f);
    webButton.setLookAndFeel (&lookAndFeel);
    webButton.onClick = [this]
    {
        // Opens nothing when no opener is set or when the stored address is not http or https.
        if (webPageOpener != nullptr && WebPageOpener::isWebAddress (webUrl))
            webPageOpener->open (webUrl);
    };

    addAndMakeVisible (nameLabel);
    addAndMakeVisible (countLabel);
    addAndMakeVisible (descriptionLabel);
    addAndMakeVisible (image);
    addAndMakeVisible (webButton);
}

PresetPackInfoView::~PresetPackInfoView()
{
    webButton.setLookAndFeel (nullptr);
}

juce::Image PresetPackInfoView::createWebButtonImage()
{
    // Drawn once at 40 x 40 with a stroke width of 40/14, about 2.86. The button rescales it to
    // its own size.
    juce::Image picture (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (picture);
    g.setColour (juce::Colour (0xe61d1d1d));
    g.fillRoundedRectangle (0.0f, 0.0f, 40.0f, 40.0f, 8.0f);
    g.setColour (juce::Colour (0xff00b8f8));
    g.strokePath (WebUrlPath().createPath (0.0f, 0.0f, 40.0f, 40.0f),
                  juce::PathStrokeType (40.0f / 14.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    return picture;
}

void PresetPackInfoView::setPack (PresetDirectory* directory)
{
    jassert (directory != nullptr);
    // A null directory trips the assertion in debug builds. Otherwise it is ignored and the
    // previous pack stays on screen.
    if (directory == nullptr)
        return;

    packInfo = &directory->packInfo;
    const auto count = directory->presets.size();

    // Without a valid image the picture component is hidden, leaving its square empty.
    image.setVisible (directory->getImage().isValid());
    if (directory->getImage().isValid())
        image.setImage (directory->getImage(), juce::RectanglePlacement::centred);

    nameLabel.setText (packInfo->packName, juce::dontSendNotification);
    // An empty directory shows no count rather than "0 presets"; 12 presets show as "12 presets".
    countLabel.setText (count == 0 ? juce::String() : juce::String ((juce::uint64) count) + " presets", juce::dontSendNotification);
    descriptionLabel.setText (packInfo->packDescription, juce::dontSendNotification);

    // Only a page of the web is offered; another scheme could name a file or a program.
    if (WebPageOpener::isWebAddress (packInfo->webUrl))
    {
        webUrl = packInfo->webUrl;
        webButton.setVisible (true);
    }
    else
    {
        webButton.setVisible (false);
    }
}

void PresetPackInfoView::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff1d1d1d));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 0.015f * (float) getHeight());
}

void PresetPackInfoView::resized()
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();

    // The margin e is 5% of the width. The picture square S is 34% of the inner width w, and the
    // row height g is 10% of H. With W 300 and H 400: e is 15, w is 270, x0 is 15, S is 91.8 and g
    // is 40.
    const float e = 0.05f * W;
    const auto w = (float) (int) (W - 2.0f * e);
    const auto h = (float) (int) (H - e - 1.0f);
    const auto x0 = (float) (int) e;

    const float S = 0.34f * w;
    const float g = 0.1f * H;
    const float p = 0.04f * S;
    // p insets the picture and q sizes the web button. With S 91.8, the button is about 15.8
    // square at 86.6 and sits inside the picture's lower-right corner.
    const float q = 0.22f * S;

    const auto typeface = getEmbeddedTypeface();
    nameLabel.setFont (juce::Font (typeface).withHeight (0.9f * g));
    countLabel.setFont (juce::Font (typeface).withHeight (0.6f * g));
    descriptionLabel.setFont (juce::Font (typeface).withHeight (0.6f * g));

    const auto place = [] (juce::Component& c, float x, float y, float width, float height)
    { c.setBounds ((int) x, (int) y, (int) width, (int) height); };

    // Both coordinates use x0, so the top margin equals the left margin whatever H is.
    place (image, x0 + p, x0 + p, S - 2.0f * p, S - 2.0f * p);
    place (webButton, x0 + S - q, x0 + S - q, q - 1.2f * p, q - 1.2f * p);
    place (nameLabel, x0 + S, x0, w - S, S);
    // The count takes the last g of the name label's S-high band, so it overlaps the bottom of
    // nameLabel.
    place (countLabel, x0 + S, x0 + S - g, w - S, g);
    // The description fills the rest of h, minus a further 16% of h at the bottom. With h 384 that
    // leaves about 231.
    place (descriptionLabel, x0, x0 + S, w, h - S - 0.1f * h - 0.06f * h);
}
