#pragma once

#include "core/OutputAssignment.h"
#include "core/ReelhouseAudioProcessor.h"
#include "ui/kit/DisplayLookAndFeel.h"
#include "ui/kit/NonFocusableTextButton.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>
#include <optional>

/**
    The cassette window's page that routes the seven logical outputs (the main mix, the four tracks,
    the delay and the reverb) to the host's output buses: one row per output with a button that
    opens a menu of destinations and a "!" on every row whose channels collide with another row's,
    plus "Auto-assign outputs", "Disable separate outs" and "Close".

    Every change is written into the output's "output_bus_" and "output_mode_" parameters and then
    stored as the default routing of new instances. Routing is the instance's set-up rather than an
    edit of the session, so these writes stay out of the undo history. Message thread.
*/
class AssignOutputsComponent : public juce::Component,
                               public juce::Button::Listener,
                               public ReelhouseAudioProcessor::UIListener
{
public:
    /** Menu item IDs of the destinations: "None", and the stereo pair, left or right channel of a
        bus index 0 to 6 added to its base. */
    static constexpr int noneMenuId = 4000, stereoMenuBase = 1000, leftMenuBase = 2000, rightMenuBase = 3000;

    /** Clicks at or below this line fall through to the face under the page. */
    static constexpr int clickableHeight = 405;

    /** One logical output's row. */
    struct OutputRow
    {
        explicit OutputRow (int logicalOutput);

        int output;
        juce::Label nameLabel;
        NonFocusableTextButton assignButton { juce::String() };
        NonFocusableTextButton conflictButton { "!" };
        double progress = -1.0;   // the framework's "unknown": an animated bar
        juce::ProgressBar overlay { progress };
    };

    explicit AssignOutputsComponent (ReelhouseAudioProcessor& processor);
    ~AssignOutputsComponent() override;

    /** Opens the destination menu of the output at its button; the choice reaches
        handleOutputMenuResult. */
    void showOutputMenu (int output, juce::Component& button);

    /** The destination menu of the output: "None", then "Stereo Outputs" and "Mono Outputs", the
        current destination ticked and the buses the host lacks marked " (unavailable)". */
    juce::PopupMenu createOutputMenu (int output) const;

    /** A menu answer for the output: 0 (dismissed) changes nothing, anything else becomes an
        assignment stored with the defaults. */
    void handleOutputMenuResult (int output, int result);

    /** Writes the output's two routing parameters (outside the undo history), stores the routing
        as the defaults when asked, and refreshes. Outputs outside 0 to 6 are skipped. */
    void setOutputAssignment (int output, OutputAssignment assignment, bool storeAsDefaults);

    /** True when the output has a destination whose channels another output's share. */
    bool hasConflict (int output) const;

    /** Brings every row, "!" and the conflict label up to date from the processor. */
    void refresh();

    /** Every output on its own bus as a stereo pair, stored as the defaults. */
    void autoAssignOutputs();

    /** The main mix on the first bus, every other output on none, stored as the defaults. */
    void disableSeparateOutputs();

    /** The assignment a menu item ID stands for; unknown IDs give none on bus 0. */
    static OutputAssignment assignmentForMenuResult (int result);

    /** The menu item ID of an assignment. */
    static int menuIdFor (OutputAssignment assignment);

    /** The host channels an assignment covers, as bits 2b (left) and 2b + 1 (right) of bus b. */
    static juce::uint32 channelMask (OutputAssignment assignment);

    // For tests ----------------------------------------------------------------------------------
    OutputRow& getRow (int output) { return *rows[(size_t) output]; }
    juce::Label& getConflictLabel() noexcept { return conflictLabel; }
    juce::TextButton& getAutoAssignButton() noexcept { return autoAssignButton; }
    juce::TextButton& getDisableSeparateOutsButton() noexcept { return disableSeparateOutsButton; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }

    // Component, Button::Listener, UIListener -----------------------------------------------------
    bool hitTest (int x, int y) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void audioIOConfigurationChanged() override;

private:
    OutputAssignment assignmentOf (int output) const;
    void conflictButtonStateChanged (int output);

    ReelhouseAudioProcessor& processor;
    DisplayLookAndFeel displayLookAndFeel;
    juce::ImageComponent background;
    juce::Label titleLabel, descriptionLabel, conflictLabel;
    std::array<std::unique_ptr<OutputRow>, ReelhouseAudioProcessor::numLogicalOutputs> rows;
    std::optional<int> highlightedOutput;
    NonFocusableTextButton autoAssignButton { "Auto-assign outputs" };
    NonFocusableTextButton disableSeparateOutsButton { "Disable separate outs" };
    NonFocusableTextButton closeButton { "Close" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AssignOutputsComponent)
};
