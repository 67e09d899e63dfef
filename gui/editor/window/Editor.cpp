/*
 * The generic plug-in editor: it builds the design's header, pages and sections, creates a
 * container for each parameter whose description produces one, places it in its section, and then
 * works from a timer. Construction runs in a fixed order: rules and the identifier map, then
 * containers, then header wiring, pages and overlays, and sizing at the end. Parameter listeners
 * are added only on the first timer tick and feed the dim and switch rules; each tick also
 * refreshes the preset list, header, undo buttons, container styles and rules. The header's
 * delegate calls go on to the preset actions, the undo manager or the processor.
 */
#include "gui/editor/window/Editor.h"

#include "gui/editor/browser/PresetBrowserActions.h"
#include "gui/editor/design/Page.h"
#include "gui/editor/design/Section.h"
#include "gui/editor/window/EditorSizing.h"
#include "gui/toolkit/DropdownListContainer.h"

#include <algorithm>

namespace
{
    // The opaque fill painted behind the pages; setOpaque relies on it covering the whole editor.
    constexpr juce::uint32 backgroundColour = 0xff1d1d1d;
}

Editor::Editor (PluginProcessor& processorToUse, std::unique_ptr<PluginDesign> designToUse,
                std::unique_ptr<ContainerBuilder> builder)
    : juce::AudioProcessorEditor (processorToUse),
      pluginProcessor (processorToUse),
      design (std::move (designToUse)),
      presetManager (processorToUse.getPresetManager()),
      controlEditorOverlay (std::make_unique<ControlEditorOverlay>()),
      pageSelector (std::make_unique<PageSelector> (this))
{
    jassert (design != nullptr && builder != nullptr);
    setOpaque (true);
    // On for the editor's lifetime; the destructor turns it off again.
    pluginProcessor.getKernel().displayEnabled = true;

    design->build (pluginProcessor.productIdentifier);
    // The header stays owned by the design; the editor keeps a plain pointer to it.
    header = design->header.get();
    if (presetManager != nullptr)
        header->presetBrowser->categoriesSelector.setSelectedCategories (presetManager->categoryFilter);

    // Dim rules come from two sources: each section's own rule, in page and slot order, then the
    // design's list; the rules are sized by the parameter count.
    std::vector<DimRule*> dimRules;
    for (auto* page : design->pages)
        for (const auto& slot : page->slots)
            if (slot.section != nullptr && slot.section->dimRule != nullptr)
                dimRules.push_back (slot.section->dimRule.get());
    for (auto* rule : design->getDimRules())
        dimRules.push_back (rule);
    rules = std::make_unique<EditorRules> (std::move (dimRules), design->getSwitchRules(),
                                           pluginProcessor.getKernel().getParameterList()->size());
    // Only parameters the state knows enter the map, so listeners are later added for those alone.
    mapIdentifiers();

    buildContainers (*builder);
    builder.reset();

    header->presetManager = presetManager;
    if (presetManager != nullptr)
        header->setPresetName (PluginHeader::presetNameToShow (*presetManager));
    else
        header->presetBar.setVisible (false); // nothing to step through or browse
    header->delegate = this;

    // Without a frame rate there is no timer: the editor then shows the state it was built
    // with and follows no parameter change.
    if (const int rate = design->getFrameRate(); rate > 0)
        startTimer (1000 / rate);

    addAndMakeVisible (header);

    std::vector<std::string> pageNames;
    for (auto* page : design->pages)
    {
        addAndMakeVisible (page);
        pageNames.push_back (page->name);
    }

    // A stored page past the last one (a design with fewer pages) would show none.
    const int lastPage = std::max (0, (int) design->pages.size() - 1);
    pluginProcessor.currentPage = std::clamp (pluginProcessor.currentPage, 0, lastPage);
    // A single page gets no selector; resized also places it only from two pages on.
    if (design->pages.size() >= 2)
    {
        pageSelector->setPages (pageNames, pluginProcessor.currentPage);
        addAndMakeVisible (*pageSelector);
    }
    showPage (pluginProcessor.currentPage);

    addChildComponent (*controlEditorOverlay);
    // The browser stays hidden until the header opens it, over the same area as the control editor
    // overlay.
    addChildComponent (header->presetBrowser);

    if (presetManager != nullptr)
    {
        presetActions = std::make_unique<PresetBrowserActions> (*presetManager, *header->presetBrowser);
        // The actions' filtered list goes straight to the header, which steps its arrows through
        // it.
        presetActions->showPresets = [this] (std::vector<Preset*> presets) { header->setPresetList (std::move (presets)); };
        header->presetBrowser->setDirectories (presetManager->directories);
        header->setPresetList (presetManager->getFilteredPresets());
    }

    // Every parameter is read once so dimming is right on first display; the first tick reads them
    // all again.
    updateRulesFromParameters();
    chooseWindowSize();
    refreshPresetList();
    // Until this is set, resized leaves the processor's stored size alone; chooseWindowSize has
    // already stored what it chose.
    constructed = true;
}

Editor::~Editor()
{
    // Listeners and timer stop first, so no callback reaches the parts destroyed below.
    stopListening();
    stopTimer();
    pluginProcessor.getKernel().displayEnabled = false;

    // Containers go before the design, whose sections were handed plain pointers to them.
    presetActions.reset();
    containers.clear();
    // The design deletes the header with the browser, its pages and sections, and its rules.
    rules.reset();
    design.reset();
    pageSelector.reset();
    controlEditorOverlay.reset();
}

void Editor::mapIdentifiers()
{
    // Ids without a descriptor are skipped, and a descriptor with no host parameter in the state
    // gets no entry.
    for (const auto& descriptor : pluginProcessor.getKernel().getParameterList()->parametersById)
    {
        if (descriptor == nullptr)
            continue;
        const juce::String identifier (descriptor->name);
        if (pluginProcessor.parameters.getParameter (identifier) != nullptr)
            idsByIdentifier.emplace (identifier, descriptor->id);
    }
}

void Editor::startListening()
{
    // The flag makes start and stop each run at most once in a row, so a derived destructor and
    // this one can both call stop.
    if (listening)
        return;
    listening = true;
    for (const auto& [identifier, id] : idsByIdentifier)
        pluginProcessor.parameters.addParameterListener (identifier, this);
}

void Editor::stopListening()
{
    if (! listening)
        return;
    listening = false;
    // Removing a listener waits for a call in progress on another thread; none comes after.
    for (const auto& [identifier, id] : idsByIdentifier)
        pluginProcessor.parameters.removeParameterListener (identifier, this);
}

void Editor::buildContainers (ContainerBuilder& builder)
{
    const auto& descriptors = pluginProcessor.getKernel().getParameterList()->parametersById;
    // The parameter count bounds the linked ids accepted below.
    const int count = (int) descriptors.size();
    std::vector<Parameter*> destinationParameters;

    for (const auto& owned : descriptors)
    {
        auto* descriptor = owned.get();
        if (descriptor == nullptr)
            continue;
        const int id = descriptor->id;
        // getOrInsert adds an entry for an id the design does not describe; only descriptions that
        // produce a container go on.
        auto& description = design->controlDescriptions.getOrInsert (id);
        if (! description.producesContainer())
            continue;

        // A linked id outside the list names nothing: it is left out.
        std::vector<ParameterBase*> extras;
        for (const int linked : description.linkedParameterIds)
            if (linked >= 0 && linked < count)
                extras.push_back (descriptors[(std::size_t) linked].get());

        auto options = description.optionNames;
        auto* hostDescriptor = dynamic_cast<Parameter*> (descriptor);
        // A drop-down with no option names of its own takes the host parameter's choice names;
        // those with a destinations table are kept for colouring once sections have their colours.
        if (description.containerType == ContainerType::DropdownList && options.empty() && hostDescriptor != nullptr)
        {
            options = hostDescriptor->choiceNames;
            if (hostDescriptor->destinations != nullptr)
                destinationParameters.push_back (hostDescriptor);
        }

        std::unique_ptr<UIContainer> container;
        if (description.customContainer != nullptr)
        {
            // A custom container is taken over here and only given its parameter; the extras,
            // options and values go to the builder alone.
            container.reset (description.customContainer);
            container->setParameter (descriptor);
        }
        else
        {
            container.reset (builder.createContainer (descriptor, description.label, (unsigned) description.containerType,
                                                      std::move (extras), std::move (options), description.values));
        }
        // When the builder makes nothing for the type, the id has no container and getContainer
        // returns null for it.
        if (container == nullptr)
            continue;

        container->delegate = this;
        container->attach (pluginProcessor.parameters);
        container->separators = { description.separators[0], description.separators[1] };
        // Placing writes the section's colour into the description, which colourDestinationMenus
        // reads later.
        placeContainer (id, *container);
        containers[id] = std::move (container);
    }

    // Sections apply their colours only after every container is placed, and destination menus are
    // coloured last from the colours placement recorded.
    for (auto* page : design->pages)
        for (const auto& slot : page->slots)
            if (slot.section != nullptr)
                slot.section->applyColours();

    colourDestinationMenus (destinationParameters);
}

void Editor::placeContainer (int id, UIContainer& container)
{
    // The first section of each page that lists the id takes it; a section on several pages
    // keeps it. A container no section lists is built but never shown.
    for (auto* page : design->pages)
    {
        for (const auto& slot : page->slots)
        {
            auto* section = slot.section;
            if (section == nullptr)
                continue;
            const auto ids = section->getParameterIds();
            if (std::find (ids.begin(), ids.end(), id) == ids.end())
                continue;

            section->addContainer (id, &container);
            const auto colour = section->description.colour;
            auto& description = design->controlDescriptions.getOrInsert (id);
            description.colour = colour;
            // The linked ids are read from a copy while getOrInsert may add entries to the
            // description table.
            for (const int linked : std::vector<int> (description.linkedParameterIds))
                design->controlDescriptions.getOrInsert (linked).colour = colour;
            break;
        }
    }
}

void Editor::colourDestinationMenus (const std::vector<Parameter*>& destinationParameters)
{
    const auto* list = pluginProcessor.getKernel().getParameterList();
    for (auto* parameter : destinationParameters)
    {
        auto* menu = dynamic_cast<DropdownListContainer*> (getContainer (parameter->id));
        // Menus with fixed item colours are left to colour themselves.
        if (menu == nullptr || menu->fixedItemColours)
            continue;

        std::vector<juce::Colour> colours;
        for (const auto& destination : parameter->destinations->entries)
        {
            // One colour per destination entry, in order: a host parameter's name takes its
            // control colour, any other name the design's colour for that name.
            if (auto* named = list->findHostParameter (destination.name))
                colours.push_back (design->controlDescriptions.get (named->id).colour);
            else
                colours.push_back (design->getColourForName (destination.name));
        }
        menu->setItemColours (colours);
    }
}

void Editor::showPage (int pageIndex)
{
    for (int i = 0; i < (int) design->pages.size(); ++i)
    {
        auto* page = design->pages[(std::size_t) i];
        // Sections are added to the page when it is shown; a section listed on several pages moves
        // to the shown one, since adding a child takes it from its previous parent.
        if (i == pageIndex)
            for (const auto& slot : page->slots)
                if (slot.section != nullptr)
                    page->addAndMakeVisible (slot.section);
        page->setVisible (i == pageIndex);
    }
}

std::optional<float> Editor::mainDisplayWidth()
{
    // Without a primary display there is no width to give the sizing.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return (float) display->userArea.getWidth();
    return std::nullopt;
}

void Editor::chooseWindowSize()
{
    const auto initial = EditorSizing::initialSizeFor (*design, mainDisplayWidth());
    // Reopened only when the processor holds a size and a positive initial height from an earlier
    // editor.
    const bool reopened = pluginProcessor.hasEditorSize && pluginProcessor.editorInitialHeight > 0.0f;
    // A reopened editor draws with the units of this processor's first editor, whatever other
    // instances wrote since. The units are in place before the first layout.
    scale = EditorSizing::scaleFor (reopened ? pluginProcessor.editorInitialHeight : initial.y,
                                    design->pages.size() >= 2, pluginProcessor.hasOnScreenKeyboard());
    scale.apply();

    const auto limits = EditorSizing::limitsFor (*design);
    setResizable (true, true);
    setResizeLimits (limits.minimumWidth, limits.minimumHeight, limits.maximumWidth, limits.maximumHeight);
    // The ratio is that of the initial size: 1200 by 800 gives 1.5, and resizing keeps it.
    getConstrainer()->setFixedAspectRatio (std::max (0.0, (double) initial.x / (double) initial.y));

    if (reopened)
    {
        // A reopened editor takes the last stored size and keeps the stored initial height.
        setSize ((int) pluginProcessor.editorWidth, (int) pluginProcessor.editorHeight);
        return;
    }

    setSize ((int) initial.x, (int) initial.y);
    pluginProcessor.editorWidth = initial.x;
    pluginProcessor.editorHeight = initial.y;
    pluginProcessor.editorInitialHeight = initial.y;
    pluginProcessor.hasEditorSize = true;
}

void Editor::paint (juce::Graphics& g)
{
    // Applied again before each paint, so drawing uses this editor's units.
    scale.apply();
    g.fillAll (juce::Colour (backgroundColour));
}

void Editor::resized()
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    scale.currentHeight = H;
    scale.apply();
    if (header == nullptr)
        return;

    // Every band grows with the height relative to the initial height: at twice that height,
    // header, selector and keyboard band are twice as tall.
    const float s = H / UIScale::initialHeight;
    const float hh = s * UIScale::headerHeight;
    const float ps = s * UIScale::pageSelectorHeight;
    const float kh = s * UIScale::keyboardHeight;

    header->setBounds (0, 0, (int) W, (int) hh);
    for (auto* page : design->pages)
        page->setBounds (0, (int) (hh + ps), (int) W, (int) (H - hh - ps - kh));
    if (design->pages.size() >= 2)
        pageSelector->setBounds (0, (int) hh, (int) W, (int) ps);

    // The overlays cover from under the header to above the keyboard band, the page selector
    // included.
    const juce::Rectangle<int> overlayArea (0, juce::roundToInt (hh), juce::roundToInt (W), juce::roundToInt (H - hh - kh));
    controlEditorOverlay->setBounds (overlayArea);
    header->presetBrowser->setBounds (overlayArea);

    // Only a size the user or host sets after construction is stored back.
    if (constructed)
    {
        pluginProcessor.editorWidth = W;
        pluginProcessor.editorHeight = H;
    }
}

void Editor::timerCallback()
{
    scale.apply();

    if (! listening)
    {
        // The first tick comes after the whole editor, derived parts included, is built. A
        // change made before the listeners were added is caught by reading every value again.
        startListening();
        // Listeners go on before the values are reread: a change before this tick is caught by the
        // reread, one after by the listener.
        updateRulesFromParameters();
        // Runs once, as listening stays on from here.
        listeningStarted();
    }

    // exchange clears the flag as it reads it, so a burst of changes gives one refresh.
    if (presetManager != nullptr && presetManager->presetListChanged.exchange (false))
        refreshPresetList();

    // The version and help address are copied into the header, which acts on them in refresh.
    if (header->latestVersion != pluginProcessor.latestVersion)
        header->latestVersion = pluginProcessor.latestVersion;
    if (header->helpAddress != pluginProcessor.helpAddress)
        header->helpAddress = pluginProcessor.helpAddress;
    if (presetManager != nullptr)
        header->refresh();

    auto& undoManager = pluginProcessor.getUndoManager();
    // The undo buttons follow the undo manager on each tick.
    header->undoButton.setEnabled (undoManager.canUndo());
    header->redoButton.setEnabled (undoManager.canRedo());

    // Styles are refreshed before the rules are applied on each tick.
    refreshContainerStyles();
    applyRules();
}

void Editor::refreshContainerStyles()
{
    for (const auto& [id, container] : containers)
    {
        if (container->styleChanged)
        {
            const auto white = juce::Colour (0xffffffff);
            // A dimmed label is white at alpha 0x66, about 40%.
            container->label.setColour (juce::Label::textColourId, container->dimmed ? white.withAlpha ((juce::uint8) 0x66) : white);
            container->repaint();
            container->styleChanged = false;
        }
        // Containers that ask for it refresh on every tick, whether their style changed or not.
        if (container->refreshOnTimer)
            container->refresh();
    }
}

void Editor::parameterChanged (const juce::String& identifier, float value)
{
    // Can run on any thread; an identifier outside the map is ignored, a known one reaches the
    // rules by engine id.
    if (const auto it = idsByIdentifier.find (identifier); it != idsByIdentifier.end())
        rules->parameterChanged (it->second, value);
}

void Editor::updateRulesFromParameters()
{
    // Each value is read through the processor by engine id.
    rules->readAll ([this] (int id) { return pluginProcessor.getParameterValue (id); });
    applyRules();
}

void Editor::applyRules()
{
    rules->apply (containers);
}

void Editor::refreshPresetList()
{
    if (presetActions != nullptr)
        presetActions->refreshPresetList();
}

UIContainer* Editor::getContainer (int parameterId) const noexcept
{
    const auto it = containers.find (parameterId);
    return it != containers.end() ? it->second.get() : nullptr;
}

void Editor::directorySelected (PresetDirectory* directory)
{
    if (presetActions != nullptr)
        presetActions->directorySelected (directory);
}

void Editor::presetSelected (Preset* preset)
{
    if (presetActions != nullptr)
        presetActions->presetSelected (preset);
}

void Editor::savePreset (Preset* preset)
{
    // Overwriting a user preset is saving it again under its own name.
    if (preset != nullptr)
        savePresetAs (preset->name, preset->categories);
}

void Editor::savePresetAs (juce::String name, std::vector<juce::String> categories)
{
    if (presetActions != nullptr)
        presetActions->savePresetAs (name, std::move (categories));
}

void Editor::deletePreset (Preset* preset)
{
    // The header asks only for the current preset; the actions delete only a user's own.
    if (presetActions != nullptr && preset != nullptr && preset == presetManager->currentPreset)
        presetActions->deleteCurrentPreset();
}

void Editor::categoryFilterChanged (std::vector<juce::String> categories)
{
    if (presetActions != nullptr)
        presetActions->categoryFilterChanged (std::move (categories));
}

void Editor::searchTextChanged (juce::String text)
{
    if (presetActions != nullptr)
        presetActions->searchTextChanged (text);
}

void Editor::favouritesChanged()
{
    if (presetActions != nullptr)
        presetActions->favouritesChanged();
}

void Editor::randomiseParameters()
{
    pluginProcessor.randomiseParameters();
}

void Editor::undo()
{
    if (auto& undoManager = pluginProcessor.getUndoManager(); undoManager.canUndo())
        undoManager.undo();
}

void Editor::redo()
{
    if (auto& undoManager = pluginProcessor.getUndoManager(); undoManager.canRedo())
        undoManager.redo();
}

void Editor::presetBrowserClosed()
{
    // Closing the browser restores the favourites and then filters the list again.
    pluginProcessor.restoreFavourites();
    refreshPresetList();
}

void Editor::showControlEditor (std::vector<ControlEditorEntry> entries)
{
    std::vector<ControlEditorTarget> targets;
    for (auto& entry : entries)
    {
        // Entries without a parameter, or whose parameter the state lacks, are dropped; nothing
        // opens when none remain.
        if (entry.parameter == nullptr)
            continue;
        if (auto* host = pluginProcessor.parameters.getParameter (juce::String (entry.parameter->name)))
            targets.push_back ({ host, std::move (entry), &pluginProcessor.getUndoManager() });
    }
    if (targets.empty())
        return;

    // The overlay shows two values at most, brought to the front with the first value's field
    // focused; further entries are left out.
    controlEditorOverlay->showTargets (std::move (targets));
}

void Editor::pageSelected (int pageIndex)
{
    // Only an index naming an existing page is shown and stored.
    if (pageIndex < 0 || pageIndex >= (int) design->pages.size())
        return;
    showPage (pageIndex);
    pluginProcessor.currentPage = pageIndex;
}
