/*
 * Builds the preset browser overlay and relays its children's events. The constructor adds the
 * search field, both lists with their models, the category selector, the pack view, the four
 * action buttons and three hidden dialogs. It makes the browser the delegate of the models and the
 * selector, and the confirm and save-as dialogs receive it on construction. User actions come back
 * through the delegate methods and go on to PresetBrowserDelegate, while the library's state comes
 * in through setDirectories, setPresets and setCurrentPreset. resized sizes everything in
 * proportion to the bounds, and every closing dialog returns the focus to the preset list.
 */
#include "gui/editor/browser/PresetBrowser.h"

#include "gui/toolkit/UIScale.h"

#include <algorithm>

namespace
{
    constexpr juce::uint32 accent = 0xff00b8f8;
    constexpr juce::uint32 darkGrey = 0xff1d1d1d;
    constexpr juce::uint32 brightenedGrey = 0xff252525;
    constexpr juce::uint32 grey = 0xff808080;
    constexpr juce::uint32 warning = 0xffff6759;

    // Each float is truncated towards zero to whole pixels.
    void place (juce::Component& c, float x, float y, float width, float height)
    {
        c.setBounds ((int) x, (int) y, (int) width, (int) height);
    }
}

PresetBrowser::PresetBrowser (std::vector<juce::String> categoryNamesToUse, bool showsPackInfoToUse)
    : showsPackInfo (showsPackInfoToUse), categoryNames (std::move (categoryNamesToUse))
{
    opacity = 0.85f;

    if (showsPackInfo)
        addAndMakeVisible (packInfoView);

    // With no category names the selector stays hidden and has no buttons, so layoutButtons
    // returns 0 and the directory list runs down to the action buttons.
    if (! categoryNames.empty())
    {
        categoriesSelector.delegate = this;
        categoriesSelector.setCategories (categoryNames);
        saveAsDialog.categoriesSelector.setCategories (categoryNames);
        addAndMakeVisible (categoriesSelector);
    }

    addAndMakeVisible (searchField);
    searchField.setColour (juce::TextEditor::backgroundColourId, juce::Colour (brightenedGrey));
    searchField.setColour (juce::TextEditor::outlineColourId, juce::Colour (darkGrey));
    searchField.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (accent));
    searchField.setTextToShowWhenEmpty ("SEARCH...", juce::Colour (grey));
    searchField.setSelectAllWhenFocused (true);
    // Every edit sends the whole text.
    searchField.onTextChange = [this]
    {
        if (delegate != nullptr)
            delegate->searchTextChanged (searchField.getText());
    };

    for (auto* list : { &directoryList, &presetList })
    {
        addAndMakeVisible (*list);
        list->setColour (juce::ListBox::backgroundColourId, juce::Colour (0xb21d1d1d));
        list->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (accent));
    }
    directoryListModel.delegate = this;
    presetListModel.delegate = this;
    directoryList.setModel (&directoryListModel);
    presetList.setModel (&presetListModel);

    for (auto* button : actionButtons())
    {
        addAndMakeVisible (*button);
        button->setLookAndFeel (&lookAndFeel);
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (brightenedGrey));
        button->setColour (juce::TextButton::textColourOnId, juce::Colour (accent));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (darkGrey));
    }
    deleteButton.setColour (juce::TextButton::textColourOnId, juce::Colour (warning));
    doneButton.setColour (juce::TextButton::textColourOnId, juce::Colour (grey));
    saveButton.setButtonText ("SAVE");
    saveAsButton.setButtonText ("SAVE AS...");
    deleteButton.setButtonText ("DELETE");
    doneButton.setButtonText ("DONE");

    // SAVE and DELETE only open the confirm dialog; its mode comes back in confirmed.
    saveButton.onClick = [this]
    {
        confirmDialog.setMode (ConfirmDialog::overwriteMode);
        confirmDialog.setVisible (true);
    };
    deleteButton.onClick = [this]
    {
        confirmDialog.setMode (ConfirmDialog::deleteMode);
        confirmDialog.setVisible (true);
    };
    saveAsButton.onClick = [this] { saveAsDialog.setVisible (true); };
    doneButton.onClick = [this] { setVisible (false); };

    // Both stay off until setCurrentPreset is given a user file.
    saveButton.setEnabled (false);
    deleteButton.setEnabled (false);

    for (auto* dialog : std::initializer_list<Dialog*> { &confirmDialog, &saveAsDialog, &noticeDialog })
    {
        addChildComponent (*dialog);
        dialog->setVisible (false);
        dialog->onClose = [this, dialog] { handFocusToList (*dialog); };
    }
}

PresetBrowser::~PresetBrowser()
{
    for (auto* button : actionButtons())
        button->setLookAndFeel (nullptr);
    // The models are declared after the lists and so are destroyed before them; detaching them
    // first keeps the lists from holding a destroyed model.
    directoryList.setModel (nullptr);
    presetList.setModel (nullptr);
}

void PresetBrowser::setDirectories (const std::vector<PresetDirectory*>& directories)
{
    directoryListModel.setItems (asPresetObjects (directories));
    // Both lists are refreshed whichever one changed.
    directoryList.updateContent();
    presetList.updateContent();
    presetList.repaint();
}

void PresetBrowser::setPresets (const std::vector<Preset*>& presets)
{
    presetListModel.setItems (asPresetObjects (presets));
    directoryList.updateContent();
    presetList.updateContent();
    presetList.repaint();
}

void PresetBrowser::setCurrentPreset (Preset* preset)
{
    const int row = presetListModel.indexOf (preset);
    const int last = presetList.getLastRowSelected();
    const int selected = presetList.isRowSelected (last) ? last : -1;
    // Selecting a row notifies the model, which asks the delegate to load that preset; changing
    // the selection only when it differs stops a shown preset from being loaded again.
    if (row != selected)
    {
        if (row >= 0)
            presetList.selectRow (row);
        else
            presetList.deselectAllRows();
    }

    // Only the user's own files can be overwritten or deleted.
    const bool isUserFile = preset != nullptr && preset->kind == PresetKind::UserFile;
    saveButton.setEnabled (isUserFile);
    deleteButton.setEnabled (isUserFile);

    // A category button is ringed, with white off text, when the preset carries that category;
    // with a null preset all of them go transparent.
    for (auto& button : categoriesSelector.buttons)
    {
        const auto category = button->getButtonText().toLowerCase();
        const bool ringed = preset != nullptr
                            && std::find (preset->categories.begin(), preset->categories.end(), category) != preset->categories.end();
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (ringed ? 0xffffffff : 0x00000000));
    }

    // With no preset, the pack view and the save-as dialog keep what they last showed.
    if (preset == nullptr)
        return;

    packInfoView.setPack (preset->directory);

    // A default preset shows its pack but leaves the save-as dialog's name and categories
    // unchanged.
    if (preset->kind == PresetKind::Default)
        return;

    saveAsDialog.setName (preset->name);
    saveAsDialog.categoriesSelector.setSelectedCategories (preset->categories);
}

void PresetBrowser::showFailure (const juce::String& message)
{
    noticeDialog.show (message);
}

void PresetBrowser::visibilityChanged()
{
    if (! isVisible())
        return;

    // The dialogs are raised after the list, so any open one stays above it.
    presetList.toFront (true);
    confirmDialog.toFront (true);
    saveAsDialog.toFront (true);
    noticeDialog.toFront (true);
}

void PresetBrowser::paint (juce::Graphics& g)
{
    const auto area = contentArea.toFloat();
    g.setColour (juce::Colour (0xe6003d52));
    g.fillRoundedRectangle (area, 0.015f * area.getHeight());
}

void PresetBrowser::resized()
{
    contentArea = getLocalBounds();
    const auto x = (float) contentArea.getX();
    const auto y = (float) contentArea.getY();
    const auto W = (float) contentArea.getWidth();
    const auto H = (float) contentArea.getHeight();

    // Worked for 1000 by 600 with the pack view: m is 18, P is 300, and the list area A starts 300
    // to the right and is 700 wide.
    const float m = 0.03f * H;
    const float P = 0.3f * W;
    place (packInfoView, x + m / 2.0f, y + m / 2.0f, P - m, H - m);

    auto A = juce::Rectangle<float> (x, y, W, H);
    if (showsPackInfo)
        A = { (float) (int) (x + P), y, (float) (int) (W - P), H };

    // L is the part above the button row (534 in the example), and S is the search field's height,
    // about 58.7.
    const float L = 0.89f * A.getHeight();
    const float S = 0.11f * L;
    // The left column gets the 35% of A not taken by the preset list, less a margin: 700 - 455 -
    // 18 = 227.
    const float sideWidth = A.getWidth() - 0.65f * A.getWidth() - m;
    const auto n = (float) categoriesSelector.layoutButtons (sideWidth);
    // Each category row takes another 11% of L from the directory list: 2 rows give f = 0.67, so
    // the list is about 349 high and the selector starts about 426 below the top.
    const float f = 0.89f - 0.11f * n;

    place (searchField, A.getX() + m / 2.0f, A.getY() + m / 2.0f, A.getWidth() - m, S - m / 2.0f);
    searchField.applyFontToAllText (juce::Font (getEmbeddedTypeface()).withHeight (0.75f * S));
    place (directoryList, A.getX() + m / 2.0f, A.getY() + S + m / 2.0f, sideWidth, f * L - m / 2.0f);
    place (presetList, A.getX() + A.getWidth() - 0.65f * A.getWidth() + m / 2.0f, A.getY() + S + m / 2.0f,
           0.65f * A.getWidth() - m, L - S - m / 2.0f);
    place (categoriesSelector, A.getX() + m / 2.0f, A.getY() + (f + 0.11f) * L + m / 2.0f, sideWidth,
           (1.0f - (f + 0.11f)) * L - m / 2.0f);

    // Rows are 10% of L and at least one pixel: 53 in the example.
    const int rowHeight = std::max (1, (int) (0.1f * L));
    directoryList.setRowHeight (rowHeight);
    presetList.setRowHeight (rowHeight);

    const float g = UIScale::scaledMargin();
    // The four buttons share A's width in quarters, 175 each in the example, less the scaled
    // margin and a quarter of m.
    const int quarter = (int) A.getWidth() / 4;
    int i = 0;
    for (auto* button : actionButtons())
    {
        place (*button, A.getX() + (float) (i * quarter) + m / 2.0f, A.getY() + L + m / 2.0f,
               (float) quarter - g - 0.25f * m, A.getHeight() - L - m);
        ++i;
    }

    // Each dialog covers the whole browser.
    for (auto* dialog : std::initializer_list<juce::Component*> { &confirmDialog, &saveAsDialog, &noticeDialog })
        dialog->setBounds (contentArea);
}

void PresetBrowser::itemSelected (BrowserListBoxModel* model, PresetObject* item, int)
{
    if (model == &directoryListModel)
    {
        // Clearing the preset selection reports row -1, which the model drops, so no preset is
        // loaded.
        presetList.deselectAllRows();
        if (delegate != nullptr)
            delegate->directorySelected (static_cast<PresetDirectory*> (item));
    }
    else if (model == &presetListModel)
    {
        if (delegate != nullptr)
            delegate->presetSelected (static_cast<Preset*> (item));
    }
}

void PresetBrowser::favouriteToggled (Preset*)
{
    if (delegate != nullptr)
        delegate->favouritesChanged();
}

void PresetBrowser::confirmed (int mode)
{
    if (mode == ConfirmDialog::deleteMode)
    {
        // Like any deselection, clearing the selection here sends nothing to the delegate.
        presetList.deselectAllRows();
        if (delegate != nullptr)
            delegate->deleteCurrentPreset();
    }
    else if (mode == ConfirmDialog::overwriteMode)
    {
        if (delegate != nullptr)
            delegate->saveCurrentPreset();
    }
    handFocusToList (confirmDialog);
}

void PresetBrowser::handFocusToList (const Dialog& closing)
{
    // The arrow keys step through the presets again, and the search field keeps its hint.
    presetList.toFront (true);
    // A failure the delegate reported stays above the list.
    if (&closing != &noticeDialog && noticeDialog.isVisible())
        noticeDialog.toFront (true);
}

void PresetBrowser::saveRequested (juce::String name, std::vector<juce::String> categories)
{
    if (delegate != nullptr)
        delegate->savePresetAs (name, std::move (categories));
}

void PresetBrowser::categoriesChanged (std::vector<juce::String> categories)
{
    if (delegate != nullptr)
        delegate->categoryFilterChanged (std::move (categories));
}
