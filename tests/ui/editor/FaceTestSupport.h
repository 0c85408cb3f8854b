#pragma once

#include "ui/editor/EditorServices.h"
#include "ui/editor/MainArea.h"
#include "ui/kit/ContentWrapper.h"
#include "ui/kit/DesktopInput.h"
#include "core/ReelhouseAudioProcessor.h"
#include "support/TestSupport.h"
#include "ui/UiTestSupport.h"
#include <gtest/gtest.h>
#include <memory>
#include <optional>

/** The instrument face over a real processor, in a desktop window under a content wrapper (where
    its boxes and bubbles go), drawn with the build's own artwork. The mouse goes through the
    window's peer, as the window system's events do. */
class FaceWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestSupport::clearTestRoot();

        UiTestSupport::useBuiltArtwork (resources);

        processor = std::make_unique<ReelhouseAudioProcessor>();
        services = std::make_unique<EditorServices> (*processor);
    }

    /** Builds the face on the session as the test left it, with an empty undo history. */
    void openFace()
    {
        clearHistory();
        face = std::make_unique<MainArea> (*processor, processor->getParameterState(), *services);
        wrapper.setSize (face->getWidth(), face->getHeight());
        wrapper.addAndMakeVisible (*face);
        wrapper.setTopLeftPosition (10, 10);
        wrapper.addToDesktop (0);
        wrapper.setVisible (true);
    }

    void TearDown() override
    {
        UiTestSupport::dismissModalComponents();
        face.reset();
        wrapper.removeFromDesktop();
        services.reset();
        processor.reset();
        juce::ModifierKeys::currentModifiers = {};
    }

    /** Writes pending parameter changes into the history, then empties it. */
    void clearHistory()
    {
        processor->getParameterState().copyState();
        processor->getUndoManager().clearUndoHistory();
    }

    /** The undo steps' names, after pending parameter changes were written into them. */
    juce::StringArray undoSteps()
    {
        processor->getParameterState().copyState();
        return processor->getUndoManager().getUndoDescriptions();
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        for (auto* p : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getParameterID() == id)
                return *ranged;

        throw std::runtime_error (("no parameter " + id).toStdString());
    }

    void set (const juce::String& id, float value) { parameter (id).setValueNotifyingHost (value); }

    /** A mouse event through the peer at a point of the component; touchIndex >= 0 is a touch
        source of its own. */
    void mouse (juce::Component& target, juce::Point<float> position, bool buttonDown, int touchIndex = -1,
                juce::ModifierKeys modifiers = {})
    {
        auto* peer = wrapper.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto at = wrapper.getLocalPoint (&target, position);
        // The framework takes an event's keys from its record of the keyboard, its buttons from the
        // event.
        juce::ModifierKeys::currentModifiers = modifiers;
        auto mods = modifiers;
        if (buttonDown)
            mods = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
        eventTime += 50;
        peer->handleMouseEvent (touchIndex >= 0 ? juce::MouseInputSource::InputSourceType::touch
                                                : juce::MouseInputSource::InputSourceType::mouse,
                                at, mods, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                eventTime, {}, juce::jmax (0, touchIndex));
    }

    void press (juce::Component& target, int touchIndex = -1, juce::ModifierKeys modifiers = {})
    {
        const auto centre = target.getLocalBounds().getCentre().toFloat();
        if (touchIndex < 0)
            mouse (target, centre, false, touchIndex, modifiers);
        mouse (target, centre, true, touchIndex, modifiers);
    }

    void release (juce::Component& target, int touchIndex = -1, juce::ModifierKeys modifiers = {})
    {
        mouse (target, target.getLocalBounds().getCentre().toFloat(), false, touchIndex, modifiers);
    }

    void click (juce::Component& target, juce::ModifierKeys modifiers = {})
    {
        press (target, -1, modifiers);
        release (target, -1, modifiers);
    }

    /** Writes the window as drawn now into the build's snapshot folder, for people to look at. */
    void writeSnapshot (const juce::String& fileName)
    {
        ASSERT_TRUE (UiTestSupport::writeSnapshot (wrapper.createComponentSnapshot (wrapper.getLocalBounds(), true, 1.0f), fileName));
    }

    const DesktopInput::ScopedHardwareOff noPointerWarp;
    std::optional<UiTestSupport::ScopedResourceFolder> resources;
    std::unique_ptr<ReelhouseAudioProcessor> processor;
    std::unique_ptr<EditorServices> services;
    ContentWrapper wrapper;
    std::unique_ptr<MainArea> face;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};
