/*
 * Builds the output-routing page: a background, labels, one row per logical output (name,
 * destination button, "!" conflict button, highlight overlay) and three action buttons. Nothing is
 * cached; refresh() reads every assignment back from the processor after construction, after each
 * write and when the processor reports an audio I/O change. Conflicts are found by turning each
 * assignment into a bit mask of host channels, two bits per bus, and AND-ing masks. Holding a "!"
 * records highlightedOutput, and refresh overlays every row whose channels overlap that output's.
 * Menu item IDs and assignments convert both ways through fixed per-type bases plus the bus index.
 */
#include "AssignOutputsComponent.h"
#include "core/EditorView.h"
#include "ui/kit/GUIAssets.h"
#include "ui/kit/GUIHelpers.h"

namespace
{
    // As many buses are offered as there are logical outputs; channelMask gives an empty mask to
    // any index outside this range.
    constexpr int numOutputs = ReelhouseAudioProcessor::numLogicalOutputs;
    constexpr int numBuses = numOutputs;

    // The display's size when its picture is missing.
    constexpr int fallbackWidth = 950, fallbackHeight = 450;

    constexpr float unavailableAlpha = 0.5f;
    constexpr float highlightAlpha = 0.5f;

    const juce::String description { "Assign each logical Spoolwick output to a host or hardware output.\n\n"
                                     "Unavailable outputs can still be selected and will be used when they become available." };
    const juce::String unavailableSuffix { " (unavailable)" };

    // Layout: the rows at y 95 + 30 i.
    constexpr int rowTop = 95, rowPitch = 30, rowHeight = 26;
    constexpr int nameX = 390, nameWidth = 120;
    constexpr int assignX = 530, assignWidth = 230;
    constexpr int conflictX = 768, conflictSize = 26;

    juce::Font arial (float height, int style = juce::Font::plain)
    {
        return juce::Font ("Arial", height, style);
    }

    void setUpLabel (juce::Label& label, const juce::String& text, juce::Font font, juce::Justification justification)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (font);
        label.setJustificationType (justification);
        label.setInterceptsMouseClicks (false, false);
    }

    juce::String busName (int bus)
    {
        return "Output " + juce::String (bus + 1);
    }
}

//==================================================================================================
AssignOutputsComponent::OutputRow::OutputRow (int logicalOutput) : output (logicalOutput) {}

AssignOutputsComponent::AssignOutputsComponent (ReelhouseAudioProcessor& p) : processor (p)
{
    const auto image = GUIAssets::getImage ("LumaframeBG.png");
    background.setImage (image, juce::RectanglePlacement::fillDestination);
    background.setInterceptsMouseClicks (false, false);
    // The background is shown at half the picture's pixel size, for example a 1900 by 900 picture
    // gives 950 by 450; the page's own size is taken from it at the end of the constructor.
    background.setSize (image.isValid() ? image.getWidth() / 2 : fallbackWidth, image.isValid() ? image.getHeight() / 2 : fallbackHeight);
    addAndMakeVisible (background);

    setUpLabel (titleLabel, "Assign Outputs", arial (20.0f, juce::Font::bold), juce::Justification::left);
    addAndMakeVisible (titleLabel);

    setUpLabel (descriptionLabel, description, arial (14.0f), juce::Justification::topLeft);
    descriptionLabel.setColour (juce::Label::textColourId, juce::Colours::black);
    addAndMakeVisible (descriptionLabel);

    setUpLabel (conflictLabel, "Conflicting assignments", arial (14.0f), juce::Justification::centredLeft);
    conflictLabel.setColour (juce::Label::textColourId, juce::Colours::black);
    addChildComponent (conflictLabel);

    for (int output = 0; output < numOutputs; ++output)
    {
        // Rows are created in output order, so rows[i]->output == i; resized() places rows by that
        // number.
        auto& row = *(rows[(size_t) output] = std::make_unique<OutputRow> (output));

        setUpLabel (row.nameLabel, {}, arial (16.0f), juce::Justification::left);
        row.nameLabel.setColour (juce::Label::textColourId, juce::Colours::black);
        addAndMakeVisible (row.nameLabel);

        row.assignButton.setTriggeredOnMouseDown (true);
        // Capturing the row by reference holds because each row is owned through rows for the
        // page's whole life.
        row.assignButton.onClick = [this, output, &row] { showOutputMenu (output, row.assignButton); };
        addAndMakeVisible (row.assignButton);

        // onStateChange fires on both press and release, so the highlight follows the "!" only
        // while it is held down.
        row.conflictButton.onStateChange = [this, output] { conflictButtonStateChanged (output); };
        addAndMakeVisible (row.conflictButton);

        // The overlay is an indeterminate progress bar at half alpha, hidden until refresh finds
        // its row highlighted.
        row.overlay.setAlpha (highlightAlpha);
        row.overlay.setInterceptsMouseClicks (false, false);
        addChildComponent (row.overlay);
    }

    for (auto* button : { &autoAssignButton, &disableSeparateOutsButton, &closeButton })
    {
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    // The destructor clears this look-and-feel again before the displayLookAndFeel member is
    // destroyed.
    setLookAndFeel (&displayLookAndFeel);
    processor.addUIListener (this);
    refresh();
    setSize (background.getWidth(), background.getHeight());
}

AssignOutputsComponent::~AssignOutputsComponent()
{
    // Unregistering stops the processor from calling audioIOConfigurationChanged on a destroyed
    // page.
    processor.removeUIListener (this);
    setLookAndFeel (nullptr);
}

//==================================================================================================
OutputAssignment AssignOutputsComponent::assignmentOf (int output) const
{
    return OutputAssignment::unpack (processor.getOutputAssignment (output));
}

juce::uint32 AssignOutputsComponent::channelMask (OutputAssignment assignment)
{
    // An out-of-range index gives an empty mask, so such an assignment never conflicts and never
    // gets highlighted.
    if (! juce::isPositiveAndBelow (assignment.index, numBuses))
        return 0;

    // Each bus owns two adjacent bits: bus 2 gives shift 4, so stereo is 0x30, left 0x10 and right
    // 0x20; left and right of one bus don't collide, but either collides with that bus's stereo
    // pair.
    const auto shift = (juce::uint32) (2 * assignment.index);

    switch (assignment.type)
    {
        case OutputAssignment::stereoPair:   return 3u << shift;
        case OutputAssignment::leftChannel:  return 1u << shift;
        case OutputAssignment::rightChannel: return 2u << shift;
        default:                             return 0;
    }
}

// For example, the left channel of bus 3 gives 2003; any other type gives noneMenuId, which ticks
// "None".
int AssignOutputsComponent::menuIdFor (OutputAssignment assignment)
{
    switch (assignment.type)
    {
        case OutputAssignment::stereoPair:   return stereoMenuBase + assignment.index;
        case OutputAssignment::leftChannel:  return leftMenuBase + assignment.index;
        case OutputAssignment::rightChannel: return rightMenuBase + assignment.index;
        default:                             return noneMenuId;
    }
}

OutputAssignment AssignOutputsComponent::assignmentForMenuResult (int result)
{
    // Each base is tried in turn and the first one leaving an offset in bus range wins: 2003 fails
    // against 1000 (offset 1003) and matches 2000 with bus 3 left. noneMenuId and 0 match no base
    // and fall through to the default assignment.
    for (const auto& [base, type] : { std::pair { stereoMenuBase, OutputAssignment::stereoPair },
                                      std::pair { leftMenuBase, OutputAssignment::leftChannel },
                                      std::pair { rightMenuBase, OutputAssignment::rightChannel } })
        if (juce::isPositiveAndBelow (result - base, numBuses))
            return { result - base, type };

    return {};
}

bool AssignOutputsComponent::hasConflict (int output) const
{
    const auto own = channelMask (assignmentOf (output));

    // A row with no channels can't conflict, so "None" rows never show "!".
    if (own == 0)
        return false;

    // Every other row is compared, so refresh does a quadratic number of mask checks over the
    // rows.
    for (int other = 0; other < numOutputs; ++other)
        if (other != output && (channelMask (assignmentOf (other)) & own) != 0)
            return true;

    return false;
}

void AssignOutputsComponent::refresh()
{
    // With no "!" held the mask is 0, so no overlay can show.
    const auto highlightMask = highlightedOutput.has_value() ? channelMask (assignmentOf (*highlightedOutput)) : 0u;
    auto anyHighlighted = false;

    for (auto& row : rows)
    {
        const auto assignment = assignmentOf (row->output);
        // Only a row with a destination can be unavailable; its button text drops to half alpha.
        const auto unavailable = assignment.type != OutputAssignment::none && ! processor.isOutputBusAvailable (assignment.index);
        const auto textColour = juce::Colours::black.withAlpha (unavailable ? unavailableAlpha : 1.0f);

        row->nameLabel.setText (ReelhouseAudioProcessor::getLogicalOutputName (row->output), juce::dontSendNotification);
        row->assignButton.setButtonText (processor.getOutputAssignmentText (row->output));
        row->assignButton.setColour (juce::TextButton::textColourOffId, textColour);
        row->assignButton.setColour (juce::TextButton::textColourOnId, textColour);
        row->conflictButton.setVisible (hasConflict (row->output));

        // The held row overlaps itself, so it is highlighted along with each row it collides with,
        // and the conflict label appears whenever any overlay does.
        const auto highlighted = (channelMask (assignment) & highlightMask) != 0;
        row->overlay.setVisible (highlighted);
        anyHighlighted = anyHighlighted || highlighted;
    }

    conflictLabel.setVisible (anyHighlighted);
}

//==================================================================================================
juce::PopupMenu AssignOutputsComponent::createOutputMenu (int output) const
{
    // The current ID ticks the matching item, while the current type ticks the submenu that holds
    // it.
    const auto current = menuIdFor (assignmentOf (output));
    const auto currentType = assignmentOf (output).type;

    const auto entry = [this, current] (juce::PopupMenu& menu, int bus, int id, const juce::String& text)
    {
        // Unavailable buses stay selectable and only get the suffix.
        menu.addItem (id, text + (processor.isOutputBusAvailable (bus) ? juce::String() : unavailableSuffix), true, id == current);
    };

    juce::PopupMenu stereo, mono;
    for (int bus = 0; bus < numBuses; ++bus)
    {
        entry (stereo, bus, stereoMenuBase + bus, busName (bus) + " L/R");
        entry (mono, bus, leftMenuBase + bus, busName (bus) + " Left");
        entry (mono, bus, rightMenuBase + bus, busName (bus) + " Right");
    }

    juce::PopupMenu menu;
    menu.addItem (noneMenuId, "None", true, current == noneMenuId);
    menu.addSeparator();
    menu.addSubMenu ("Stereo Outputs", stereo, true, nullptr, currentType == OutputAssignment::stereoPair);
    menu.addSubMenu ("Mono Outputs", mono, true, nullptr,
                     currentType == OutputAssignment::leftChannel || currentType == OutputAssignment::rightChannel);
    return menu;
}

void AssignOutputsComponent::showOutputMenu (int output, juce::Component& button)
{
    auto menu = createOutputMenu (output);
    menu.setLookAndFeel (&displayLookAndFeel);

    // The menu answers later; if the button or the page has been deleted by then, the answer is
    // dropped.
    showPopupMenuAsync (menu, button, [safeButton = juce::Component::SafePointer<juce::Component> (&button),
                                       safePage = juce::Component::SafePointer<AssignOutputsComponent> (this), output] (int result)
    {
        if (safeButton != nullptr && safePage != nullptr)
            safePage->handleOutputMenuResult (output, result);
    });
}

void AssignOutputsComponent::handleOutputMenuResult (int output, int result)
{
    // 0 means the menu was dismissed, so the routing stays as it is.
    if (result != 0)
        setOutputAssignment (output, assignmentForMenuResult (result), true);
}

void AssignOutputsComponent::setOutputAssignment (int output, OutputAssignment assignment, bool storeAsDefaults)
{
    // The bus parameter holds the index plus one, so bus 0 is written as 1; the mode parameter
    // holds the type as a number, and a missing parameter is skipped.
    if (auto* bus = processor.getOutputBusParameter (output))
        processor.setRoutingParameter (*bus, (float) (assignment.index + 1));

    if (auto* mode = processor.getOutputModeParameter (output))
        processor.setRoutingParameter (*mode, (float) assignment.type);

    // Batch changes pass false and store the defaults once at the end rather than after every row.
    if (storeAsDefaults)
        processor.storeOutputAssignmentsAsDefaults();

    refresh();
}

void AssignOutputsComponent::autoAssignOutputs()
{
    // Output i goes to bus i as a stereo pair, which leaves no conflicts.
    for (int output = 0; output < numOutputs; ++output)
        setOutputAssignment (output, { output, OutputAssignment::stereoPair }, false);

    processor.storeOutputAssignmentsAsDefaults();
    refresh();
}

void AssignOutputsComponent::disableSeparateOutputs()
{
    setOutputAssignment (0, { 0, OutputAssignment::stereoPair }, false);

    // The remaining outputs get no destination, keeping their own index.
    for (int output = 1; output < numOutputs; ++output)
        setOutputAssignment (output, { output, OutputAssignment::none }, false);

    processor.storeOutputAssignmentsAsDefaults();
    refresh();
}

void AssignOutputsComponent::conflictButtonStateChanged (int output)
{
    // On press this row becomes the highlighted one; a release clears the highlight only when it
    // belongs to this row.
    if (rows[(size_t) output]->conflictButton.isDown())
    {
        highlightedOutput = output;
        refresh();
    }
    else if (highlightedOutput == output)
    {
        highlightedOutput.reset();
        refresh();
    }
}

//==================================================================================================
bool AssignOutputsComponent::hitTest (int, int y)
{
    // Clicks at or below clickableHeight are refused so they reach whatever lies under the page.
    return y < clickableHeight;
}

void AssignOutputsComponent::resized()
{
    background.setTopLeftPosition (0, 0);
    titleLabel.setBounds (50, 90, 225, 30);
    descriptionLabel.setBounds (50, 125, 225, 105);
    autoAssignButton.setBounds (50, 245, 165, 26);
    disableSeparateOutsButton.setBounds (50, 275, 165, 26);
    conflictLabel.setBounds (530, 65, 230, 26);

    for (auto& row : rows)
    {
        // Rows are 30 pixels apart from y 95: output 2 sits at y 155.
        const auto y = rowTop + rowPitch * row->output;
        row->nameLabel.setBounds (nameX, y, nameWidth, rowHeight);
        row->assignButton.setBounds (assignX, y, assignWidth, rowHeight);
        row->overlay.setBounds (assignX, y, assignWidth, rowHeight);
        row->conflictButton.setBounds (conflictX, y, conflictSize, conflictSize);
    }

    closeButton.setBounds (810, 320, 80, 30);
}

void AssignOutputsComponent::buttonClicked (juce::Button* button)
{
    if (button == &autoAssignButton)
        autoAssignOutputs();
    else if (button == &disableSeparateOutsButton)
        disableSeparateOutputs();
    else if (button == &closeButton)
        processor.closeView (EditorView::assignOutputs);
}

void AssignOutputsComponent::audioIOConfigurationChanged()
{
    // Bus availability may have changed, so rows are re-dimmed and conflicts redrawn.
    refresh();
}
