#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace juce { class AudioProcessorParameter; }

/*
    The free functions that every window uses: message boxes and popup menus parented to the
    editor's content, the byte-size text, the host check for unbounded drags, the tooltip preference
    and the two entry points of the value display. All of them run on the message thread unless
    their line says otherwise.
*/

/** Shows a warning box with the title, the message and one "OK" button inside the nearest
    ContentWrapper above the context component (on the desktop when there is none), and returns at
    once; nobody hears how it was closed. */
void showMessageBox (const juce::String& title, const juce::String& message, juce::Component& context);

/** Shows the menu at the target, parented to the nearest ContentWrapper above it, asynchronously
    and without a result callback (the items carry their own actions). */
void showPopupMenu (juce::PopupMenu menu, juce::Component& target);

/** As showPopupMenu; the chosen item's ID, or 0 when the menu is dismissed, reaches the callback
    later on the message thread. */
void showPopupMenuAsync (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> resultCallback);

/** The height that the text takes in the font when it is wrapped at the width, as the framework
    lays out text with line breaks in drawFittedText (and so in a Label): the lines from the top of
    the first to the bottom of the last, blank lines between them included. Any thread. */
float getWrappedTextHeight (const juce::Font& font, const juce::String& text, float width);

/** The count in decimal units with one decimal place: "999 B", "1.0 KB", "1.5 MB", "2.0 GB".
    Counts below 1000, negative ones included, are whole numbers of bytes. Any thread. */
juce::String formatByteSize (juce::int64 numBytes);

/** Whether drags may hide the cursor and move without bound: false in hosts that fight a warped
    pointer (GarageBand, Logic Pro, MainStage), true in every other host. Asked of the framework
    once per process; the answer never changes. Any thread. */
bool hostAllowsUnboundedMouseMovement();

/** The "tooltips" preference: whether widgets show their hover bubbles. */
bool areTooltipsEnabled();

/** The "circular_mode" preference: whether knobs follow a circular drag instead of a vertical one. */
bool isCircularKnobModeEnabled();

/** The bubble text of a control bound to a parameter: its name (at most 30 characters), ": "
    and its current value as text. */
juce::String getParameterPopupText (const juce::AudioProcessorParameter& parameter);

/** Whether controls show their value box while adjusted. The value display is switched off in
    this version: false whatever the preferences say. */
bool isValueHudEnabled();

/** Shows the control's value in the nearest value display above it, when the value display is
    enabled (it is not: see isValueHudEnabled). */
void showValueHud (juce::Component& control, const juce::String& text);

/** Tells the nearest value display at or above the control that the control let go; nothing when
    there is none. */
void hideValueHud (juce::Component& control);
