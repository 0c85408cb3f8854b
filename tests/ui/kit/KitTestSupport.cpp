/*
 * Implements the widget test helpers. A plug-in keeps its parameter tree in its own UndoManager,
 * and an edit history flushes that tree before each new transaction. A parameter listener counts
 * gesture begins and ends. Synthetic mouse event builders also set the framework's current
 * modifiers. Tests drive components with press, drag, release and doubleClick, then read values,
 * undo steps and gesture counts through these helpers.
 */
#include "KitTestSupport.h"
#include <gtest/gtest.h>

namespace KitTestSupport
{
    namespace
    {
        juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
        {
            using Float = juce::AudioParameterFloat;
            using Bool = juce::AudioParameterBool;
            using ID = juce::ParameterID;

            juce::AudioProcessorValueTreeState::ParameterLayout layout;
            layout.add (std::make_unique<Float> (ID { "gain", 1 }, "Gain", juce::NormalisableRange<float> (0.0f, 1.0f), 0.25f));
            layout.add (std::make_unique<Bool> (ID { "toggle", 1 }, "Toggle", false));
            // A discrete parameter stepping by 1 over 0 to 2, so it takes only the values 0, 1 and
            // 2.
            layout.add (std::make_unique<juce::AudioProcessorValueTreeState::Parameter> (
                ID { "steps", 1 }, "Steps", juce::NormalisableRange<float> (0.0f, 2.0f, 1.0f), 0.0f,
                juce::AudioProcessorValueTreeStateParameterAttributes().withDiscrete (true)));
            layout.add (std::make_unique<Float> (ID { "long", 1 }, "A Parameter Whose Name Runs Past Thirty Characters",
                                                 juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));

            for (int track = 1; track <= 4; ++track)
            {
                const auto number = juce::String (track);
                layout.add (std::make_unique<Float> (ID { "level_" + number, 1 }, "Channel " + number + " Level",
                                                     juce::NormalisableRange<float> (0.0f, 1.0f), 0.7079449892044067f));
                layout.add (std::make_unique<Bool> (ID { "auto_fader_" + number, 1 }, "Channel " + number + " Auto Fade On", true));
            }

            return layout;
        }

        const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
    }

    TestPlugin::TestPlugin() : state (*this, &undoManager, "KitTest", makeLayout()) {}

    TestPlugin::~TestPlugin() = default;

    juce::RangedAudioParameter& TestPlugin::parameter (const juce::String& id)
    {
        auto* p = state.getParameter (id);
        // Throwing makes a missing ID fail the calling test instead of forming a reference through
        // a null pointer.
        if (p == nullptr)
            throw std::runtime_error (("no parameter " + id).toStdString());
        return *p;
    }

    juce::StringArray TestPlugin::undoSteps()
    {
        // copyState flushes pending parameter values into the value tree, which records them in
        // the undo manager, so the list includes the latest edits.
        state.copyState();
        return undoManager.getUndoDescriptions();
    }

    void TestPlugin::setUndoneValue (const juce::String& id, float value)
    {
        parameter (id).setValueNotifyingHost (value);
        state.copyState();
        // Clearing after the flush drops the step that the change just created, so the value
        // counts as the starting state.
        undoManager.clearUndoHistory();
    }

    TestEditHistory::TestEditHistory (juce::AudioProcessorValueTreeState& stateToUse) : state (stateToUse) {}

    void TestEditHistory::beginUndoableEdit (const juce::String& transactionName)
    {
        // The flush comes before the new transaction, so pending changes land in the step still
        // open rather than the new one.
        state.copyState();
        state.undoManager->beginNewTransaction (transactionName);
    }

    //==============================================================================================
    GestureLog::GestureLog (juce::AudioProcessor& processorToUse) : processor (processorToUse)
    {
        for (auto* p : processor.getParameters())
            p->addListener (this);
    }

    GestureLog::~GestureLog()
    {
        for (auto* p : processor.getParameters())
            p->removeListener (this);
    }

    void GestureLog::parameterGestureChanged (int index, bool starting)
    {
        // A begin while already open, or an end while not open, counts as a mismatch; an index not
        // yet seen reads as not open, so a first end is a mismatch.
        if (open[index] == starting)
            ++mismatched;

        open[index] = starting;
        // Picks the begin or end map by the flag and increments that parameter's count, which
        // starts at 0.
        ++(starting ? beginCount : endCount)[index];
    }

    int GestureLog::begins (const juce::AudioProcessorParameter& p) const
    {
        const auto found = beginCount.find (p.getParameterIndex());
        return found != beginCount.end() ? found->second : 0;
    }

    int GestureLog::ends (const juce::AudioProcessorParameter& p) const
    {
        const auto found = endCount.find (p.getParameterIndex());
        return found != endCount.end() ? found->second : 0;
    }

    bool GestureLog::isOpen (const juce::AudioProcessorParameter& p) const
    {
        const auto found = open.find (p.getParameterIndex());
        return found != open.end() && found->second;
    }

    //==============================================================================================
    juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys keys,
                                 int clicks, bool down)
    {
        // A pressed event carries the left button flag on top of the given keys; a release carries
        // only the keys.
        const auto modifiers = down ? keys.withFlags (leftButton.getRawFlags()) : keys;
        // Code that reads the current modifiers instead of the event's then sees the same keys.
        juce::ModifierKeys::currentModifiers = modifiers;
        const auto now = juce::Time::getCurrentTime();

        // The target is both event and originating component, and the mouse-down position and time
        // equal the current ones, so the event shows no drag distance.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now,
                                 clicks, false);
    }

    void press (juce::Component& c, juce::Point<float> p, juce::ModifierKeys keys)   { c.mouseDown (mouseEvent (c, p, keys)); }
    void drag (juce::Component& c, juce::Point<float> p, juce::ModifierKeys keys)    { c.mouseDrag (mouseEvent (c, p, keys)); }
    void release (juce::Component& c, juce::Point<float> p, juce::ModifierKeys keys) { c.mouseUp (mouseEvent (c, p, keys, 1, false)); }

    void doubleClick (juce::Component& c, juce::Point<float> p)
    {
        press (c, p);
        release (c, p);
        // The second press and release carry a click count of 2, as the framework sends them
        // before mouseDoubleClick.
        c.mouseDown (mouseEvent (c, p, {}, 2));
        c.mouseUp (mouseEvent (c, p, {}, 2, false));
        c.mouseDoubleClick (mouseEvent (c, p, {}, 2, false));
    }
}
