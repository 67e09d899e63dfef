/*
 * Builds and drives the plug-in's top bar: app name or update notice, a preset bar with previous,
 * next and name buttons, randomise, undo and redo, and the help and logo buttons. Button clicks go
 * to the delegate, each guarded against a null delegate, and the browser's events reach the header
 * through the methods it implements as the browser's delegate, since it passes itself to the
 * overlays manager. refresh picks up preset-name changes on each tick and reveals the help and
 * update buttons once their text appears. presetManager is dereferenced without a check in
 * refresh, stepPreset and the save and delete paths, so it must be set first.
 */
#include "gui/editor/header/PluginHeader.h"

#include "gui/editor/header/HeaderArtwork.h"
#include "gui/editor/header/Version.h"

#include "gui/toolkit/IconPaths.h"
#include "gui/toolkit/UIScale.h"

#include <algorithm>

namespace
{
    constexpr juce::uint32 transparent = 0x00000000;
    constexpr juce::uint32 panelGrey = 0xff1d1d1d;
    constexpr juce::uint32 warning = 0xffff6759;
    constexpr juce::uint32 outlineGrey = 0xff808080;

    // The icons are drawn once at this size and scaled with their buttons.
    constexpr float iconSize = 100.0f;

    // The outline colour is stored under textColourOnId and the pressed colour under
    // buttonOnColourId.
    void setButtonColours (juce::TextButton& button, juce::uint32 fill, juce::uint32 outline, juce::uint32 pressed)
    {
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (fill));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (outline));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (pressed));
    }

    void setIcon (juce::ImageButton& button, const juce::Image& image)
    {
        // The same image serves all three states and only its opacity changes: 1.0 normal, 0.9
        // under the mouse, 0.6 pressed.
        button.setImages (true, true, true,
                          image, 1.0f, juce::Colours::transparentBlack,
                          image, 0.9f, juce::Colours::transparentBlack,
                          image, 0.6f, juce::Colours::transparentBlack, 0.0f);
    }

    juce::Path iconPath (IconPath&& icon)
    {
        // Every icon path is scaled into a square of iconSize, so the redo mirror below can flip
        // around that width.
        return icon.createPath (0.0f, 0.0f, iconSize, iconSize);
    }
}

// Fixed texts and addresses the header shows or opens.
juce::String getCompanyName() { return "Keltro"; }
juce::String getNewVersionText() { return "NEW VERSION AVAILABLE"; }
juce::String getMakerWebAddress() { return {}; }
juce::String getUpdatePageAddress() { return {}; }

PluginHeader::PluginHeader (std::vector<juce::String> categoryNames, bool showsPackInfo, std::string identifier)
    : overlaysManager (this, std::move (categoryNames), showsPackInfo),
      presetBrowser (overlaysManager.presetBrowser.get()),
      productIdentifier (std::move (identifier))
{
    // DrawableButton::setImages keeps its own copies, so the temporary drawable may be destroyed
    // right after the call.
    helpButton.setImages (HeaderArtwork::createDrawable (HeaderArtwork::helpIconSvg).get());
    logoButton.setImages (HeaderArtwork::createDrawable (HeaderArtwork::makerLogoSvg).get());

    const auto undoPath = iconPath (UndoPath());
    // Undo and redo are stroked 1.5 times thicker than the dice: at iconSize 100 the widths are
    // about 3.3 and 5 pixels.
    setIcon (randomiseButton, createIconImage (iconPath (DicePath()), iconSize, 1.0f));
    setIcon (undoButton, createIconImage (undoPath, iconSize, 1.5f));
    // Redo is the undo arrow mirrored: (x, y) -> (size - x, y).
    auto redoPath = undoPath;
    redoPath.applyTransform (juce::AffineTransform (-1.0f, 0.0f, iconSize, 0.0f, 1.0f, 0.0f));
    setIcon (redoButton, createIconImage (redoPath, iconSize, 1.5f));

    for (auto* child : std::initializer_list<juce::Component*> { &appNameButton, &helpButton, &logoButton, &updateButton,
                                                                 &randomiseButton, &undoButton, &redoButton })
        addAndMakeVisible (child);
    // Help and update stay hidden until refresh finds a help address or a newer version; undo and
    // redo start disabled.
    helpButton.setVisible (false);
    updateButton.setVisible (false);
    undoButton.setEnabled (false);
    redoButton.setEnabled (false);

    addAndMakeVisible (presetBar);
    // The arrows and name button are children of the preset bar, so their bounds in resized are
    // relative to it.
    presetBar.addAndMakeVisible (previousButton);
    presetBar.addAndMakeVisible (presetNameButton);
    presetBar.addAndMakeVisible (nextButton);

    appNameButton.setLookAndFeel (&appNameLookAndFeel);
    presetNameButton.setLookAndFeel (&presetLookAndFeel);
    updateButton.setLookAndFeel (&presetLookAndFeel);
    // The update notice shares the app name's bounds and is shown over it only once a newer
    // version is known.
    updateButton.setButtonText (getNewVersionText());
    setButtonColours (appNameButton, transparent, transparent, panelGrey);
    setButtonColours (updateButton, warning, warning, panelGrey);
    setButtonColours (presetNameButton, panelGrey, outlineGrey, panelGrey);

    presetNameButton.onClick = [this] { togglePresetBrowser(); };
    nextButton.onClick = [this] { stepPreset (1); };
    previousButton.onClick = [this] { stepPreset (-1); };
    randomiseButton.onClick = [this] { if (delegate != nullptr) delegate->randomiseParameters(); };
    undoButton.onClick = [this] { if (delegate != nullptr) delegate->undo(); };
    redoButton.onClick = [this] { if (delegate != nullptr) delegate->redo(); };
    logoButton.onClick = [this] { openWebPage (getMakerWebAddress()); };
    updateButton.onClick = [this] { openUpdatePage (productIdentifier); };
    helpButton.onClick = [this] { openWebPage (helpAddress); };
}

PluginHeader::~PluginHeader()
{
    // The look and feels are members, so they are detached here before they are destroyed; JUCE
    // asserts when a look and feel in use is deleted.
    presetNameButton.setLookAndFeel (nullptr);
    appNameButton.setLookAndFeel (nullptr);
    updateButton.setLookAndFeel (nullptr);
}

juce::Image PluginHeader::createIconImage (juce::Path path, float size, float strokeFactor)
{
    juce::Image image (juce::Image::ARGB, (int) size, (int) size, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    // The stroke width scales with the image: size / 30 times the factor, so 100 / 30 × 1.5 = 5
    // pixels.
    g.strokePath (path, juce::PathStrokeType (size / 30.0f * strokeFactor, juce::PathStrokeType::mitered,
                                              juce::PathStrokeType::butt));
    return image;
}

void PluginHeader::setPresetList (std::vector<Preset*> presets)
{
    // The browser gets the list first; the header keeps its own copy for the name lookup in
    // directorySelected.
    presetBrowser->setPresets (presets);
    presetList = std::move (presets);
}

void PluginHeader::setPresetName (juce::String name)
{
    const bool modified = presetManager != nullptr && presetManager->isModified;
    // A modified preset shows with a leading asterisk, so "PAD" becomes "*PAD".
    presetNameButton.setButtonText (modified ? "*" + name : name);
}

juce::String PluginHeader::presetNameToShow (const PresetManager& manager)
{
    // A current preset's own name wins; otherwise a stored name is shown in capitals, and with
    // neither the text is "DEFAULT".
    if (manager.currentPreset != nullptr)
        return manager.currentPreset->name;
    if (manager.presetName.isNotEmpty())
        return manager.presetName.toUpperCase();
    return "DEFAULT";
}

void PluginHeader::refresh()
{
    // Cleared before the name is read, so a change raised meanwhile (the audio thread raises
    // it during automation) shows on the next tick instead of being lost.
    if (presetManager->currentPresetChanged.exchange (false))
        setPresetName (presetNameToShow (*presetManager));

    // Both buttons are only ever revealed here, never hidden again, so the checks run once per
    // tick at little cost.
    if (helpAddress.isNotEmpty() && ! helpButton.isVisible())
        helpButton.setVisible (true);

    if (latestVersion.isNotEmpty() && ! updateButton.isVisible()
        && isNewerVersion (ILVEX_VERSION_STRING, latestVersion.toStdString()))
        updateButton.setVisible (true);
}

void PluginHeader::resized()
{
    // With a margin of 10 and a 1000 by 100 header: t = 20, e = 10, W = 980, H = 60; the logo is a
    // 60 square at x = 910 and the help icon a 30 square at (850, 35).
    const float m = UIScale::scaledMargin();
    const int t = (int) (2.0f * m);
    const int e = (int) m;
    const int W = std::max (0, getWidth() - 2 * e);
    const int H = std::max (0, getHeight() - 2 * t);
    const auto w = (float) W;
    const auto h = (float) H;

    const int helpSize = (int) (0.5f * h);
    // The help icon is half the bar height, centred vertically in it.
    helpButton.setBounds ((int) (w - 2.0f * h - (float) e), (int) ((h - 0.5f * h) * 0.5f + (float) t), helpSize, helpSize);
    logoButton.setBounds ((int) (w - h - (float) e), t, H, H);

    // The preset bar takes a quarter of the inner width and is centred: P = 245, X = 377 in the
    // example.
    const int P = (int) (0.25f * w);
    const int X = (int) ((float) (W - P) * 0.5f + (float) e);
    presetBar.setBounds (X, t, P, H);

    // Arrows are 0.6 of the bar height, A = 36, at each end of the preset bar; the name button
    // spans x 38 to 209 between them.
    const int A = (int) (0.6f * h);
    const int arrowY = t + (H - A) / 2;
    previousButton.setBounds (0, arrowY, A, A);
    nextButton.setBounds (P - A, arrowY, A, A);
    presetNameButton.setBounds (juce::Rectangle<int> ({ A + 2, 0 }, { P - A - 4, H }));

    // The app name starts past a margin and a square of height h and ends 4 pixels short of the
    // preset bar: x 94, width 279 in the example.
    const int appNameX = (int) (2.0f * m + (float) e + h + 4.0f);
    appNameButton.setBounds (appNameX, t, X - appNameX - 4, H);
    updateButton.setBounds (appNameButton.getBounds());

    // Randomise, undo and redo follow the preset bar after a gap of one arrow width: x 658, 754
    // and 814 in the example.
    randomiseButton.setBounds (X + P + A, t, H, H);
    undoButton.setBounds (randomiseButton.getRight() + A, t, H, H);
    redoButton.setBounds (undoButton.getRight(), t, H, H);
}

void PluginHeader::openWebPage (const juce::String& address)
{
    // Only secure web addresses: the text comes from outside the plug-in.
    const juce::URL url (address);
    // Nothing opens without an opener, so a header whose opener is unset ignores every link.
    if (webPageOpener != nullptr && address.startsWithIgnoreCase ("https://") && WebPageOpener::isWebAddress (url))
        webPageOpener->open (url);
}

void PluginHeader::openUpdatePage (const std::string& identifier)
{
    // The product identifier is escaped before it is appended, so characters special in a URL
    // cannot change the address's structure.
    const auto base = getUpdatePageAddress();
    if (base.isNotEmpty())
        openWebPage (base + juce::URL::addEscapeChars (juce::String (identifier), false));
}

void PluginHeader::togglePresetBrowser()
{
    // The delegate hears only of closing, when the toggle leaves the browser hidden, not of
    // opening.
    if (! overlaysManager.togglePresetBrowser() && delegate != nullptr)
        delegate->presetBrowserClosed();
}

void PluginHeader::selectPresetRow (int row)
{
    // Rows outside the model's range are ignored.
    if (row >= 0 && row < presetBrowser->presetListModel.getNumRows())
        presetBrowser->presetList.selectRow (row);
}

void PluginHeader::stepPreset (int step)
{
    // With an empty list there is nothing to step to, and indexOf is never consulted.
    const int rows = presetBrowser->presetListModel.getNumRows();
    if (rows == 0)
        return;

    const int row = presetBrowser->presetListModel.indexOf (presetManager->selectedPreset) + step;
    // Stepping wraps: with 5 rows, next from row 4 goes to row 0 and previous from row 0 goes to
    // row 4.
    if (step > 0)
        selectPresetRow (row < rows ? row : 0);
    else
        selectPresetRow (row >= 0 && row < rows ? row : rows - 1);
}

void PluginHeader::directorySelected (PresetDirectory* directory)
{
    if (delegate == nullptr)
        return;

    delegate->directorySelected (directory);

    // The delegate may change the selected preset while switching directory, so it is read
    // afterwards.
    auto* selected = presetManager->selectedPreset;
    if (selected == nullptr)
        return;
    // Matched by name, not pointer, so an equal-named preset object in the new list still counts
    // as listed.
    const bool listed = std::any_of (presetList.begin(), presetList.end(),
                                     [selected] (Preset* p) { return p->name == selected->name; });
    if (listed)
        presetBrowser->setCurrentPreset (selected);
}

void PluginHeader::presetSelected (Preset* preset)
{
    if (delegate != nullptr)
        delegate->presetSelected (preset);
}

void PluginHeader::saveCurrentPreset()
{
    if (delegate == nullptr)
        return;

    if (auto* current = presetManager->currentUserPreset())
    {
        delegate->savePreset (current);
        return;
    }

    // Nothing of the user's own to overwrite: ask for a name rather than save under an empty
    // or stale one.
    auto& dialog = presetBrowser->saveAsDialog;
    // The last name typed into the dialog is offered again; the first time the dialog keeps its
    // own text.
    if (lastSaveAsName.isNotEmpty())
        dialog.setName (lastSaveAsName);
    // The dialog starts with the categories currently used as the browser's filter.
    dialog.categoriesSelector.setSelectedCategories (presetManager->categoryFilter);
    dialog.setVisible (true);
}

void PluginHeader::savePresetAs (juce::String name, std::vector<juce::String> categories)
{
    // Kept even when no delegate is set, so the next save dialog still offers it.
    lastSaveAsName = name;
    if (delegate != nullptr)
        delegate->savePresetAs (name, std::move (categories));
}

void PluginHeader::deleteCurrentPreset()
{
    if (delegate == nullptr)
        return;
    // Only a user preset can be deleted; with none current the request is dropped.
    if (auto* current = presetManager->currentUserPreset())
        delegate->deletePreset (current);
}

void PluginHeader::categoryFilterChanged (std::vector<juce::String> categories)
{
    if (delegate != nullptr)
        delegate->categoryFilterChanged (std::move (categories));
}

void PluginHeader::searchTextChanged (juce::String text)
{
    if (delegate != nullptr)
        delegate->searchTextChanged (text);
}

void PluginHeader::favouritesChanged()
{
    if (delegate != nullptr)
        delegate->favouritesChanged();
}
