/*
 * Mirrors the three delay parameters into atomics through parameter listener callbacks and
 * repaints on a timer only after a change has been flagged. A click either resets a value, opens
 * the note-value menu in sync mode, or starts a drag that moves the free time inside one host
 * change gesture, which mouseUp or the destructor closes.
 */
#include "DelayDisplay.h"
#include "core/ParamIDs.h"
#include "base/SharedConstants.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/GUIHelpers.h"

namespace
{
    constexpr int repaintHz = 30;
    constexpr float fontHeight = 7.0f;
    constexpr int rightMargin = 7;
    constexpr float textAlpha = 0.8f;
    constexpr float defaultDelayTime = 0.5f;  // 500 ms

    // Asserts in debug builds that the ID exists, then returns a reference that the members keep
    // for the display's lifetime.
    juce::RangedAudioParameter& parameterOf (juce::AudioProcessorValueTreeState& state, const juce::String& id)
    {
        auto* parameter = state.getParameter (id);
        jassert (parameter != nullptr);
        return *parameter;
    }
}

DelayDisplay::DelayDisplay (juce::AudioProcessorValueTreeState& parameterState)
    : syncParameter (parameterOf (parameterState, ParamIDs::delaySync)),
      timeParameter (parameterOf (parameterState, ParamIDs::delayTime)),
      syncedParameter (parameterOf (parameterState, ParamIDs::delayTimeSynced)),
      font (Fonts::getDisplayFont (fontHeight))
{
    // Seeds the mirrors so the first paint is right before any change arrives; values are
    // normalised, so sync counts as on above 0.5.
    syncOn = syncParameter.getValue() > 0.5f;
    delayTime = timeParameter.getValue();
    syncedValue = syncedParameter.getValue();

    for (auto* p : { &syncParameter, &timeParameter, &syncedParameter })
        p->addListener (this);

    startTimerHz (repaintHz);
}

DelayDisplay::~DelayDisplay()
{
    stopTimer();

    // Closes a drag that is still in progress so the host is not left with an open gesture.
    if (dragging)
        timeParameter.endChangeGesture();

    for (auto* p : { &syncParameter, &timeParameter, &syncedParameter })
        p->removeListener (this);
}

void DelayDisplay::parameterValueChanged (int parameterIndex, float newValue)
{
    if (parameterIndex == syncParameter.getParameterIndex())
        syncOn = newValue > 0.5f;
    else if (parameterIndex == timeParameter.getParameterIndex())
        delayTime = newValue;
    else if (parameterIndex == syncedParameter.getParameterIndex())
        syncedValue = newValue;

    // No repaint here, because this can run on the audio thread; the timer repaints on the message
    // thread instead.
    dirty.set();
}

void DelayDisplay::timerCallback()
{
    // take clears the flag, so several changes within one 33 ms tick cause only one repaint.
    if (dirty.take())
        repaint();
}

juce::String DelayDisplay::getDisplayText() const
{
    if (syncOn)
        return syncedParameter.getText (syncedValue, 0);

    // The normalised time times 1000 and then rounded: 0.1234 becomes "123ms".
    return juce::String ((int) std::round (delayTime * 1000.0f)) + "ms";
}

void DelayDisplay::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black.withAlpha (textAlpha));
    g.setFont (font);

    if (syncOn)
        g.drawText (getDisplayText(), getLocalBounds(), juce::Justification::centred, true);
    else
        g.drawText (getDisplayText(), getLocalBounds().withTrimmedRight (rightMargin), juce::Justification::centredRight, true);
}

juce::PopupMenu DelayDisplay::createSyncMenu() const
{
    const auto shown = getDisplayText();
    const auto& names = SharedConstants::delaySyncNoteNames;

    juce::PopupMenu menu;
    // Item IDs start at 1 because 0 means the menu was dismissed; an item is ticked only when its
    // name matches the parameter's text exactly.
    for (size_t i = 0; i < names.size(); ++i)
        menu.addItem ((int) i + 1, names[i], true, names[i] == shown);

    return menu;
}

void DelayDisplay::applySyncMenuResult (int result)
{
    const auto count = (int) SharedConstants::delaySyncNoteNames.size();
    if (result < 1 || result > count)
        return;

    // Spreads the results evenly over 0 to 1: with 10 names, result 4 gives 3 / 9, about 0.333.
    syncedParameter.setValueNotifyingHost ((float) (result - 1) / (float) (count - 1));
}

void DelayDisplay::showSyncMenu()
{
    auto menu = createSyncMenu();
    menu.setLookAndFeel (&delayLookAndFeel);
    showPopupMenuAsync (std::move (menu), *this, [weak = juce::Component::SafePointer<DelayDisplay> (this)] (int result)
    {
        if (auto* display = weak.getComponent())
            display->applySyncMenuResult (result);
    });
}

void DelayDisplay::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isCommandDown())
    {
        if (syncOn)
            syncedParameter.setValueNotifyingHost (syncedParameter.getDefaultValue());
        else
            timeParameter.setValueNotifyingHost (defaultDelayTime);
        return;
    }

    if (syncOn)
    {
        showSyncMenu();
        return;
    }

    // The gesture opened here stays open until mouseUp or destruction.
    timeParameter.beginChangeGesture();
    dragging = true;
    lastDragY = e.position.y;
}

void DelayDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    // Screen y grows downward, so dragging up gives a positive step: 10 pixels up adds 0.1 (100
    // ms), or 0.001 (1 ms) with Shift.
    auto dy = lastDragY - e.position.y;
    if (e.mods.isShiftDown())
        dy *= fineFactor;

    // Each move adds its step to the last stored value, clamps the result to 0 to 1, and then
    // resets the reference point.
    const auto value = juce::jlimit (0.0f, 1.0f, delayTime.load() + dy / pixelsForRange);
    timeParameter.setValueNotifyingHost (value);
    lastDragY = e.position.y;
}

void DelayDisplay::mouseUp (const juce::MouseEvent&)
{
    // Clicks that only opened the menu or reset a value never started a drag, so there is nothing
    // to end.
    if (! dragging)
        return;

    timeParameter.endChangeGesture();
    dragging = false;
}
