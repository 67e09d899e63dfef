/*
 * Holds the header's two SVG pictures as text and turns a text into a drawable. createDrawable
 * parses the text as XML, then as SVG, and falls back to an empty composite so a caller always
 * gets a drawable to pass on.
 */
#include "gui/editor/header/HeaderArtwork.h"

namespace HeaderArtwork
{
    const char* const helpIconSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="800" height="800" viewBox="0 0 24 24">
  <circle cx="12" cy="12" r="9.25" fill="none" stroke="#ffffff" stroke-width="1.5"/>
  <path d="M9.5 9.5 A2.5 2.5 0 1 1 13 11.8 C12.4 12.1 12 12.7 12 13.4 L12 14.2" fill="none" stroke="#ffffff"
        stroke-width="1.5" stroke-linecap="round"/>
  <circle cx="12" cy="17" r="1" fill="#ffffff"/>
</svg>)";

    const char* const makerLogoSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="480" height="480" viewBox="0 0 48 48">
  <rect x="5" y="5" width="38" height="38" rx="7" ry="7" fill="none" stroke="#ffffff" stroke-width="2.5"/>
  <path d="M17 13 L17 35 M31 13 L18.5 24 L31 35" fill="none" stroke="#ffffff" stroke-width="3.5"
        stroke-linecap="round" stroke-linejoin="round"/>
</svg>)";

    std::unique_ptr<juce::Drawable> createDrawable (const char* svgText)
    {
        // parseXML gives null for text that is not well-formed XML, and createFromSVG gives null
        // when the XML is not a usable SVG; either failure reaches the fallback.
        if (auto xml = juce::parseXML (juce::String (svgText)))
            if (auto drawable = juce::Drawable::createFromSVG (*xml))
                return drawable;
        // Never null, so callers can pass .get() straight to a button without a check.
        return std::make_unique<juce::DrawableComposite>();
    }
}
