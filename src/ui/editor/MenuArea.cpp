/*
 * Builds and runs the editor's top menu bar: picture buttons, the patch field, a cover for the
 * save page and a MIDI-learn banner with its own Exit button. The constructor registers the bar
 * with the processor, its undo manager and the tape transport. Each notification from them funnels
 * into updateWidgetStates, which recomputes every widget from the processor. Calls from other
 * threads only set a flag, which a 30 Hz timer picks up on the message thread. Clicks are routed
 * to actions, and menus and the file chooser go through the replaceable Presenter. Deferred
 * callbacks hold a SafePointer and do nothing once the bar is gone.
 */
#include "MenuArea.h"
#include "FaceWidgets.h"
#include "PatchMenu.h"
#include "WindowSizeSource.h"
#include "WindowSizes.h"
#include "core/EditorView.h"
#include "core/ParamIDs.h"
#include "ui/kit/GUIAssets.h"
#include "ui/kit/GUIHelpers.h"
#include <cmath>

namespace
{
    const juce::String backgroundImageName { "MenuBG_NoLogo.png" };
    const juce::String learnBannerImageName { "MidiLearnBG.png" };
    // Each bar button's picture is a filmstrip of two frames, which FaceWidgets::filmstrip cuts it
    // into.
    constexpr int buttonFrames = 2;

    // Colours for paint's plain bar, which the background artwork covers when it loads.
    const juce::Colour plainBackground { 0xff222222 };
    const juce::Colour plainEdge { 0xff111111 };
    const juce::Colour plainHighlight { 0xff2e2e2e };

    // Positions on the bar (top-left corners; the buttons' sizes come from their pictures).
    const juce::Point<int> hamburgerPosition { 10, 7 };
    const juce::Point<int> undoPosition { 90, 4 }, redoPosition { 134, 4 };
    const juce::Point<int> libraryPosition { 223, 4 };
    // Unlike the buttons, the patch field gets a full rectangle spanning the bar's whole height.
    const juce::Rectangle<int> presetBrowserBounds { 310, 0, 252, MenuArea::height };
    const juce::Point<int> navPrevPosition { 570, 4 }, navNextPosition { 582, 4 };
    const juce::Point<int> loadPosition { 604, 4 }, savePosition { 666, 4 };
    const juce::Point<int> monitorPosition { 750, 7 };
    const juce::Point<int> tapeEditorPosition { 850, 7 };
    const juce::Rectangle<int> learnLabelBounds { 170, 0, 500, MenuArea::height };
    // The Exit button's height follows the bar: at the 29-pixel height it is 29 - 4 = 25 pixels
    // tall, starting 2 pixels down.
    constexpr int exitX = 710, exitY = 2, exitWidth = 80, exitHeightReduction = 4;

    const juce::String learnText { "MIDI Learn: Select a knob, fader, or button, then move a control on your MIDI controller" };
    const juce::String learnFontName { "Arial" };
    constexpr float learnFontHeight = 14.0f;
    const juce::Colour learnTextColour { juce::Colours::white.withAlpha (0.8f) };

    // The tooltip pairs swap with the state: the tape editor's by whether it is shown, the
    // monitor's by whether monitoring is on.
    const juce::String showTapeEditorText { "Show Tape Editor" }, hideTapeEditorText { "Hide Tape Editor" };
    const juce::String enableMonitoringText { "Enable Monitoring" }, disableMonitoringText { "Disable Monitoring" };
    const juce::String previousPatchText { "Load Previous Patch" }, nextPatchText { "Load Next Patch" };

    const juce::String chooserTitle { "Browse for a cassette file" };
    const juce::String cassettePattern { "*.cassette" };

    const juce::String newerFormatTitle { "Newer Spoolwick version required" };

    // A stored window size within the tolerance of an offered one ticks it.
    constexpr double windowSizeTolerance = 0.1;
    // Turns a scale factor into its menu label: 1.25 * 100 rounds to "125%".
    constexpr double percent = 100.0;

    // Sets how soon an update requested off the message thread is applied: at most one tick, about
    // 33 ms.
    constexpr int updatesPerSecond = 30;

    Filmstrip barButtonImage (const juce::String& name) { return FaceWidgets::filmstrip (name, buttonFrames); }

    // Buttons given this show their popup both on click and on hover, and hide it after the shared
    // FaceWidgets timeout.
    void setPopups (THButton& button)
    {
        button.showPopupOnClick = button.showPopupOnHover = true;
        button.popupTimeoutMs = FaceWidgets::popupTimeoutMs;
    }

    // Builds one menu entry in a single call. An empty action leaves the item without one, so
    // choosing it runs nothing.
    juce::PopupMenu::Item menuItem (const juce::String& text, bool enabled, bool ticked, std::function<void()> action)
    {
        juce::PopupMenu::Item item (text);
        item.setEnabled (enabled);
        item.setTicked (ticked);
        if (action != nullptr)
            item.setAction (std::move (action));
        return item;
    }
}

//==================================================================================================
void MenuArea::Presenter::showMenu (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onClose)
{
    // The default presenter shows the menu asynchronously, so showMenu returns before the user
    // chooses and onClose runs later.
    showPopupMenuAsync (std::move (menu), target, std::move (onClose));
}

void MenuArea::Presenter::chooseFile (juce::FileChooser& chooser, std::function<void (const juce::File&)> onChosen)
{
    // Opens for one existing file to read. getResult gives a default File when the user cancels,
    // and that is passed on unchanged.
    chooser.launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                         [onChosen = std::move (onChosen)] (const juce::FileChooser& fc) { onChosen (fc.getResult()); });
}

//==================================================================================================
MenuArea::MenuArea (ReelhouseAudioProcessor& processorToUse, juce::AudioProcessorValueTreeState& parameterStateToUse,
                    EditorServices& servicesToUse)
    : processor (processorToUse),
      parameterState (parameterStateToUse),
      services (servicesToUse),
      monitorButton (barButtonImage ("Monitor_2frames.png"), nullptr, nullptr),
      tapeEditorButton (barButtonImage ("TapeEditor_2frames.png"), nullptr, nullptr),
      presetBrowser (&processorToUse, &parameterStateToUse, servicesToUse),
      loadButton (barButtonImage ("Load_2frames.png"), nullptr, nullptr),
      saveButton (barButtonImage ("Save_2frames.png"), nullptr, nullptr),
      libraryButton (barButtonImage ("Library_2frames.png"), nullptr, nullptr),
      undoButton (barButtonImage ("Undo_2frames.png"), nullptr, nullptr),
      redoButton (barButtonImage ("Redo_2frames.png"), nullptr, nullptr),
      hamburgerButton (barButtonImage ("Hamburger_2frames.png"), nullptr, nullptr),
      navPrevButton (barButtonImage ("NavPrev_2frames.png"), nullptr, nullptr),
      navNextButton (barButtonImage ("NavNext_2frames.png"), nullptr, nullptr),
      exitButton ("Exit"),
      preferences (Preferences::getInstance()),
      presenter (std::make_unique<Presenter>())
{
    // paint fills every pixel, so declaring the bar opaque lets JUCE skip painting what lies
    // behind it.
    setOpaque (true);

    background.setImage (GUIAssets::getImage (backgroundImageName), juce::RectanglePlacement::fillDestination);
    // Clicks on the bare artwork go to the bar rather than being swallowed by the image.
    background.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (background);

    // These four act once per press instead of staying lit like a toggle.
    for (auto* momentary : { &undoButton, &redoButton, &navPrevButton, &navNextButton })
        momentary->isMomentary = true;

    for (auto* withPopups : { &monitorButton, &tapeEditorButton, &undoButton, &redoButton, &navPrevButton, &navNextButton })
        setPopups (*withPopups);

    FaceWidgets::setTooltip (monitorButton, enableMonitoringText);
    FaceWidgets::setTooltip (tapeEditorButton, showTapeEditorText);
    FaceWidgets::setTooltip (navPrevButton, previousPatchText);
    FaceWidgets::setTooltip (navNextButton, nextPatchText);

    // Added hidden: updateWidgetStates shows it only while some track is record-enabled.
    addChildComponent (monitorButton);
    for (auto* visible : std::initializer_list<juce::Component*> { &tapeEditorButton, &presetBrowser, &loadButton, &saveButton,
                                                                    &libraryButton, &undoButton, &redoButton, &hamburgerButton,
                                                                    &navPrevButton, &navNextButton })
        addAndMakeVisible (visible);

    presetBrowser.setComponentID ("Preset Browser");

    // All ten picture buttons report to this bar's THButton::Listener overloads; Exit is a
    // juce::Button and reaches the other buttonClicked.
    for (auto id : { ButtonID::monitor, ButtonID::tapeEditor, ButtonID::load, ButtonID::save, ButtonID::library,
                     ButtonID::undo, ButtonID::redo, ButtonID::hamburger, ButtonID::navPrev, ButtonID::navNext })
        getButton (id).addListener (this);
    exitButton.addListener (this);

    // Added after the buttons, so it lies above them in z-order and takes their clicks while the
    // save page is open.
    addChildComponent (blocker);

    learnBanner.setImage (GUIAssets::getImage (learnBannerImageName), juce::RectanglePlacement::fillDestination);
    learnLabel.setText (learnText, juce::dontSendNotification);
    learnLabel.setFont (juce::Font (learnFontName, learnFontHeight, juce::Font::plain));
    learnLabel.setColour (juce::Label::textColourId, learnTextColour);
    learnBanner.addAndMakeVisible (learnLabel);
    exitButton.setLookAndFeel (&menuLookAndFeel);
    learnBanner.addAndMakeVisible (exitButton);
    // Added last, so it is topmost and covers the buttons and the blocker while learn mode is on.
    addChildComponent (learnBanner);

    processor.addUIListener (this);
    // On the message thread this runs updateWidgetStates at once, so the banner and cover are
    // right before the first paint.
    viewStateChanged();

    auto& undoManager = processor.getUndoManager();
    undoManager.addChangeListener (this);
    undoButton.setEnabled (undoManager.canUndo());
    redoButton.setEnabled (undoManager.canRedo());

    processor.getTapeTransport().addListener (this);
    // Runs a second full pass now that every listener is in place, applying the busy rule to undo
    // and redo as well.
    updateWidgetStates();
    setLookAndFeel (&menuLookAndFeel);

    // setSize triggers resized, which lays out every child.
    setSize (width, height);
    startTimerHz (updatesPerSecond);
}

MenuArea::~MenuArea()
{
    // Stopping the timer first means no timerCallback can run against a half-destroyed bar.
    stopTimer();
    // The bar and Exit point at menuLookAndFeel, a member destroyed before the Component base, so
    // they let go of it here.
    setLookAndFeel (nullptr);
    exitButton.setLookAndFeel (nullptr);
    processor.getTapeTransport().removeListener (this);
    processor.removeUIListener (this);
    processor.getUndoManager().removeChangeListener (this);
    // Destroys a chooser that may still be open; its callback then finds weakThis empty.
    fileChooser.reset();
    // Drops this bar's share of the preferences; lambdas in a menu still on screen keep their own
    // copies alive.
    preferences.reset();
}

// navNext breaks out to the final return, so every path, including a value outside the enum,
// yields a button.
THButton& MenuArea::getButton (ButtonID id) noexcept
{
    switch (id)
    {
        case ButtonID::monitor:    return monitorButton;
        case ButtonID::tapeEditor: return tapeEditorButton;
        case ButtonID::load:       return loadButton;
        case ButtonID::save:       return saveButton;
        case ButtonID::library:    return libraryButton;
        case ButtonID::undo:       return undoButton;
        case ButtonID::redo:       return redoButton;
        case ButtonID::hamburger:  return hamburgerButton;
        case ButtonID::navPrev:    return navPrevButton;
        case ButtonID::navNext:    break;
    }

    return navNextButton;
}

void MenuArea::setPresenter (std::unique_ptr<Presenter> newPresenter)
{
    // A null presenter is asserted in debug builds and ignored in release, keeping the old one, so
    // presenter is never null.
    jassert (newPresenter != nullptr);
    if (newPresenter != nullptr)
        presenter = std::move (newPresenter);
}

//==================================================================================================
void MenuArea::paint (juce::Graphics& g)
{
    // Under the artwork, and all there is without it: a plain dark bar with a lit top edge and a
    // dark bottom edge.
    g.fillAll (plainBackground);
    // One-pixel lines: a lighter one along the top row and a darker one along the bottom row.
    g.setColour (plainHighlight);
    g.fillRect (0, 0, getWidth(), 1);
    g.setColour (plainEdge);
    g.fillRect (0, getHeight() - 1, getWidth(), 1);
}

void MenuArea::resized()
{
    background.setBounds (getLocalBounds());

    // Each button is placed by its top-left corner only; its size comes from its picture.
    const std::pair<THButton*, juce::Point<int>> placed[] {
        { &hamburgerButton, hamburgerPosition }, { &undoButton, undoPosition }, { &redoButton, redoPosition },
        { &libraryButton, libraryPosition }, { &navPrevButton, navPrevPosition }, { &navNextButton, navNextPosition },
        { &loadButton, loadPosition }, { &saveButton, savePosition }, { &monitorButton, monitorPosition },
        { &tapeEditorButton, tapeEditorPosition },
    };

    for (const auto& [button, position] : placed)
    {
        // Insets are cleared so the picture fills the button exactly, then it is repainted at the
        // new spot.
        button->imageInsets = {};
        button->setTopLeftPosition (position);
        button->repaint();
    }

    presetBrowser.setBounds (presetBrowserBounds);
    blocker.setBounds (getLocalBounds());
    learnBanner.setBounds (getLocalBounds());
    // learnLabel is a child of the banner, so these bounds are in the banner's coordinates, which
    // match the bar's.
    learnLabel.setBounds (learnLabelBounds);
    exitButton.setBounds (exitX, exitY, exitWidth, getHeight() - exitHeightReduction);
}

//==================================================================================================
bool MenuArea::isBusy() const
{
    // The bar counts as busy exactly while any track is recording; that disables loading, saving,
    // patch changes, undo and some menu items.
    return services.isAnyTrackRecording();
}

void MenuArea::updateWidgetStates()
{
    learnBanner.setVisible (services.isMidiLearnModeActive());

    // Each block below reads one processor state and sets both the widget's light and its tooltip
    // from it, so the two never disagree.
    const auto tapeEditorShown = processor.isTapeEditorVisible();
    tapeEditorButton.setToggleState (tapeEditorShown);
    FaceWidgets::setTooltip (tapeEditorButton, tapeEditorShown ? hideTapeEditorText : showTapeEditorText);

    const auto savePageOpen = processor.getCurrentView() == EditorView::saveCassette;
    blocker.setVisible (savePageOpen);
    saveButton.setToggleState (savePageOpen);

    const auto monitoring = processor.isInputMonitoring();
    monitorButton.setVisible (processor.isAnyTrackRecordEnabled());
    // The monitor button is lit when monitoring is off, the inverse of the processor's flag.
    monitorButton.setToggleState (! monitoring);
    FaceWidgets::setTooltip (monitorButton, monitoring ? disableMonitoringText : enableMonitoringText);

    const auto idle = ! isBusy();
    for (auto* component : std::initializer_list<juce::Component*> { &loadButton, &saveButton, &presetBrowser, &libraryButton,
                                                                      &navPrevButton, &navNextButton })
        component->setEnabled (idle);

    auto& undoManager = processor.getUndoManager();
    // Undo and redo need both an idle bar and history in that direction.
    undoButton.setEnabled (idle && undoManager.canUndo());
    redoButton.setEnabled (idle && undoManager.canRedo());

    repaint();
}

void MenuArea::updateWidgetStatesAsync()
{
    // On the message thread the update runs now; elsewhere only the flag is set, and the timer's
    // next tick takes it and runs the update.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        updateWidgetStates();
    else
        updateRequested.set();
}

void MenuArea::timerCallback()
{
    // take reports whether a request was pending; without one the tick does nothing.
    if (updateRequested.take())
        updateWidgetStates();
}

//==================================================================================================
void MenuArea::viewStateChanged()            { updateWidgetStatesAsync(); }
// These processor notifications carry no detail; each just asks for a full recompute, which is
// safe from any thread.
void MenuArea::trackRecordingStateChanged()  { updateWidgetStatesAsync(); }
void MenuArea::inputMonitoringChanged()      { updateWidgetStatesAsync(); }
void MenuArea::recordEnabledChanged()        { updateWidgetStatesAsync(); }

void MenuArea::unsupportedPatchVersionEncountered (int formatVersion)
{
    // The format version is copied into the lambda, and the box opens later on the message thread,
    // only if the bar still exists then.
    juce::MessageManager::callAsync ([weak = weakThis, formatVersion]
    {
        if (auto* bar = weak.getComponent())
            showMessageBox (newerFormatTitle,
                            "This patch uses state format " + juce::String (formatVersion)
                                + ", while this version of Spoolwick supports formats up to "
                                + juce::String (ReelhouseAudioProcessor::currentStateFormatVersion)
                                + ".\n\nUpdate Spoolwick to load it. The current patch has not been changed.",
                            *bar);
    });
}

void MenuArea::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto& undoManager = processor.getUndoManager();
    // Only the undo manager's broadcasts matter here; any other source is ignored.
    if (source != &undoManager)
        return;

    // The buttons are enabled for the history as it is now before their tooltips are chosen: taken
    // from the enablement before the change, the first step would leave an enabled Undo without a
    // tooltip, and the last undo a disabled one still naming a step.
    updateWidgetStates();
    // trim drops the trailing space when the history has no description, so an unnamed step reads
    // "Undo" rather than "Undo ".
    FaceWidgets::setTooltip (undoButton, undoButton.isEnabled() ? ("Undo " + undoManager.getUndoDescription()).trim() : juce::String());
    FaceWidgets::setTooltip (redoButton, redoButton.isEnabled() ? ("Redo " + undoManager.getRedoDescription()).trim() : juce::String());
}

//==================================================================================================
void MenuArea::buttonClicked (THButton* button)
{
    // The processor is set to whatever light the tape editor button shows once the click has been
    // handled.
    if (button == &tapeEditorButton)
        processor.setTapeEditorVisible (tapeEditorButton.getToggleState());
    else if (button == &libraryButton)
        showLibraryMenu();
    else if (button == &undoButton)
        undoOrRedo (false);
    else if (button == &redoButton)
        undoOrRedo (true);
    else if (button == &navPrevButton)
        stepPreset (-1);
    else if (button == &navNextButton)
        stepPreset (1);
    else if (button == &loadButton)
        browseForCassette();
    else if (button == &saveButton)
        processor.showOverlay (EditorView::saveCassette);
    else if (button == &hamburgerButton)
        showSettingsMenu();
    else if (button == &monitorButton)
        processor.setInputMonitoring (! processor.isInputMonitoring());
}

void MenuArea::buttonReleased (THButton* button)
{
    // The value HUD that undoOrRedo opened on press stays up until the button is let go.
    if (button == &undoButton || button == &redoButton)
        hideValueHud (*button);
}

void MenuArea::buttonClicked (juce::Button* button)
{
    if (button == &exitButton)
        services.setMidiLearnMode (false);
}

void MenuArea::undoOrRedo (bool isRedo)
{
    // Parameter changes reach the state tree from a timer; pending ones are written first, so that
    // they stay in the step they belong to instead of becoming one after it.
    parameterState.copyState();

    auto& undoManager = processor.getUndoManager();
    // A single path serves both directions: isRedo picks the button, the check, the description
    // and the call.
    auto& button = isRedo ? redoButton : undoButton;

    // With nothing to step through, no HUD is shown and the history is left untouched.
    if (isRedo ? ! undoManager.canRedo() : ! undoManager.canUndo())
        return;

    // The description is read before stepping, because afterwards the manager would name the
    // following step instead.
    showValueHud (button, isRedo ? "Redo " + undoManager.getRedoDescription() : "Undo " + undoManager.getUndoDescription());

    if (isRedo)
        undoManager.redo();
    else
        undoManager.undo();
}

void MenuArea::stepPreset (int direction)
{
    const auto entries = presetBrowser.getPresetList();
    // An empty list leaves the current patch as it is.
    if (entries.empty())
        return;

    const auto count = (int) entries.size();
    const auto current = std::find_if (entries.begin(), entries.end(), [] (const PresetBrowser::Entry& e) { return e.current; });

    // Without a current entry the first step forward lands on the first patch and the first step
    // back on the last, as from a position just before the list's start.
    int target;
    if (current == entries.end())
        target = direction > 0 ? 0 : count - 1;
    else
        target = ((int) std::distance (entries.begin(), current) + direction + count) % count;

    // An entry without a load action is skipped silently.
    if (const auto& load = entries[(size_t) target].load)
        load();
}

void MenuArea::showLibraryMenu()
{
    auto* registry = processor.getCrateKitRegistry();
    // Without a registry the menu is built from an empty Patches tree instead of failing.
    auto menu = createPatchMenu (registry != nullptr ? registry->getPatchTree() : juce::ValueTree (IDs::Patches), processor, true);
    menu.setLookAndFeel (&getLookAndFeel());

    // Whatever is chosen, or if nothing is, the Library button goes dark when the menu closes.
    presenter->showMenu (std::move (menu), libraryButton, [weak = weakThis] (int)
    {
        if (auto* bar = weak.getComponent())
            bar->libraryButton.setToggleState (false);
    });
}

void MenuArea::showSettingsMenu()
{
    // Lit while the menu is open; onClose turns it off again.
    hamburgerButton.setToggleState (true);

    presenter->showMenu (createSettingsMenu(), hamburgerButton, [weak = weakThis] (int)
    {
        if (auto* bar = weak.getComponent())
            bar->hamburgerButton.setToggleState (false);
    });
}

void MenuArea::browseForCassette()
{
    loadButton.setToggleState (true);
    // The chooser is kept as a member because the async launch needs it to outlive this call. It
    // starts in the last cassette folder, filters to .cassette and uses the native dialog.
    fileChooser = std::make_unique<juce::FileChooser> (chooserTitle, processor.getLastCassetteFolder(), cassettePattern, true);

    presenter->chooseFile (*fileChooser, [weak = weakThis] (const juce::File& file)
    {
        if (auto* bar = weak.getComponent())
            bar->cassetteFileChosen (file);
    });
}

void MenuArea::cassetteFileChosen (const juce::File& file)
{
    // A cancel yields a default File, and a missing file is skipped too; in both cases the button
    // goes dark and the chooser is released.
    if (file != juce::File() && file.existsAsFile())
        presetBrowser.openCassetteFile (file);

    loadButton.setToggleState (false);
    fileChooser.reset();
}

//==================================================================================================
juce::PopupMenu MenuArea::createSettingsMenu()
{
    // While busy, New Cassette and MIDI Learn are greyed; settings that cannot disturb a recording
    // stay enabled.
    const auto busy = isBusy();
    auto& prefs = *preferences;
    // The lambdas keep a raw processor pointer. Only the MIDI learn item goes through weakThis,
    // because it reaches services through the bar.
    auto* p = &processor;
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLookAndFeel);

    menu.addItem (menuItem ("New Cassette", ! busy, false, [p] { p->newCassette(); }));
    menu.addSeparator();

    auto* trimmers = parameterState.getParameter (ParamIDs::trimmers);
    // The parameter's normalized value above 0.5 counts as shown; a missing parameter counts as
    // hidden.
    const auto trimmersShown = trimmers != nullptr && trimmers->getValue() > 0.5f;
    // The tick state is captured when the menu is built, so choosing the item flips from what the
    // menu showed.
    menu.addItem (menuItem ("Show Trimmer Panel", true, trimmersShown, [trimmers, trimmersShown]
    {
        if (trimmers != nullptr)
            trimmers->setValueNotifyingHost (trimmersShown ? 0.0f : 1.0f);
    }));
    menu.addItem (menuItem ("MIDI Learn Mode", ! busy, false, [weak = weakThis]
    {
        if (auto* bar = weak.getComponent())
            bar->services.setMidiLearnMode (true);
    }));

    const auto keyboardShown = processor.isVirtualKeyboardVisible();
    menu.addItem (menuItem ("Virtual Keyboard", true, keyboardShown, [p, keyboardShown] { p->setVirtualKeyboardVisible (! keyboardShown); }));
    menu.addItem (menuItem ("Assign Outputs...", true, false, [p] { p->showView (EditorView::assignOutputs); }));

    juce::PopupMenu monitoring;
    const auto automatic = prefs.getMonitorSwitchingMode();
    const auto together = prefs.getMonitorTapeMode();
    // Each preference action holds its own shared_ptr copy, so it can still run if the bar has
    // been destroyed before the menu closes.
    monitoring.addItem (menuItem ("Automatic", true, automatic, [shared = preferences] { shared->setMonitorSwitchingMode (1); }));
    monitoring.addItem (menuItem ("Manual", true, ! automatic, [shared = preferences] { shared->setMonitorSwitchingMode (0); }));
    monitoring.addSeparator();
    monitoring.addItem (menuItem ("Hear Input Only", true, ! together, [shared = preferences] { shared->setMonitorTapeMode (0); }));
    monitoring.addItem (menuItem ("Hear Input and Tape Together", true, together, [shared = preferences] { shared->setMonitorTapeMode (1); }));
    menu.addSubMenu ("Monitoring", monitoring);
    menu.addSeparator();

    const auto tooltips = prefs.getShowTooltips();
    const auto snapping = prefs.getSnapToObjects();
    menu.addItem (menuItem ("Show Tooltips", true, tooltips, [shared = preferences, tooltips] { shared->setShowTooltips (! tooltips); }));
    menu.addItem (menuItem ("Snap to Objects", true, snapping, [shared = preferences, snapping] { shared->setSnapToObjects (! snapping); }));

    juce::PopupMenu knobs;
    const auto circular = prefs.getCircularMode();
    knobs.addItem (menuItem ("Vertical Drag", true, ! circular, [shared = preferences] { shared->setCircularMode (false); }));
    knobs.addItem (menuItem ("Circular Drag", true, circular, [shared = preferences] { shared->setCircularMode (true); }));
    menu.addSubMenu ("Knob Control", knobs);

    // The tick goes by the size on screen, which the window brings down from the stored one when
    // the screen is too small; sizes the screen has no room for are offered greyed, so that no
    // choice shows another size than the one chosen.
    juce::PopupMenu sizes;
    // Outside a window that can report sizes, the stored scale is used for the tick and every size
    // is offered as enabled.
    const auto* window = findParentComponentOfClass<WindowSizeSource>();
    const auto shown = window != nullptr ? (double) window->getContentScale() : (double) prefs.getScale();
    for (const auto factor : WindowSizes::offeredScales)
    {
        // With a tolerance of 0.1, a shown scale of 1.0 ticks the 100% entry but not 125%, whose
        // difference is 0.25.
        const auto current = std::abs (factor - shown) < windowSizeTolerance;
        const auto fits = window == nullptr || window->canShowScale ((float) factor);
        sizes.addItem (menuItem (juce::String (juce::roundToInt (factor * percent)) + "%", fits, current,
                                 current ? std::function<void()>() : [shared = preferences, factor] { shared->setScale ((float) factor); }));
    }
    menu.addSubMenu ("Window Size", sizes);
    menu.addSeparator();

    menu.addItem (menuItem ("Cratekits...", true, false, [p] { p->showView (EditorView::crateKitInstalled); }));
    menu.addSeparator();
    // The version label is joined to the macro at compile time and greyed, so it is only shown and
    // never chosen.
    menu.addItem (menuItem ("Version: " SPOOLWICK_VERSION_STRING, false, false, {}));

    return menu;
}
