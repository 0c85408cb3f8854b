#include "MidiLearnEngine.h"
#include <thread>

namespace
{
    const juce::String noMappingText { "No MIDI mapping" };

    constexpr float maxControllerValue = 127.0f;

    // Capture layout: generation in the low 32 bits, then channel, controller and value, 8 bits each.
    constexpr int channelShift = 32, controllerShift = 40, valueShift = 48;
    constexpr std::uint64_t byteMask = 0xff;

    float normalisedControllerValue (int rawValue) noexcept
    {
        return juce::jlimit (0.0f, 1.0f, (float) rawValue / maxControllerValue);
    }

    // A well-formed controller message; its number comes from the host's bytes, so it is checked
    // before it indexes anything.
    bool isUsableController (const juce::MidiMessage& message) noexcept
    {
        return message.getRawDataSize() >= 3 && message.isController()
            && juce::isPositiveAndNotGreaterThan (message.getControllerNumber(), MidiMapping::lastNumber);
    }
}

//==================================================================================================
const juce::String* MidiLearnEngine::ControllerLookup::find (int channel, int controller) const noexcept
{
    const auto channelIndex = channel - MidiMapping::firstChannel;

    if (! juce::isPositiveAndBelow (channelIndex, numChannels) || ! juce::isPositiveAndBelow (controller, numControllers))
        return nullptr;

    const auto& targetID = targets[(size_t) (channelIndex * numControllers + controller)];
    return targetID.isNotEmpty() ? &targetID : nullptr;
}

void MidiLearnEngine::ControllerLookup::set (int channel, int controller, const juce::String& targetID)
{
    const auto channelIndex = channel - MidiMapping::firstChannel;

    if (juce::isPositiveAndBelow (channelIndex, numChannels) && juce::isPositiveAndBelow (controller, numControllers))
        targets[(size_t) (channelIndex * numControllers + controller)] = targetID;
}

//==================================================================================================
MidiLearnEngine::LookupHandOver::~LookupHandOver()
{
    delete current.load();
}

void MidiLearnEngine::LookupHandOver::publish (std::unique_ptr<ControllerLookup> lookup)
{
    const juce::ScopedLock sl (publishLock);

    // Sequentially consistent on both sides: a reader that loaded the old pointer marked itself odd
    // before that load, so the load of readSequence after the swap sees its mark (or a later value).
    const std::unique_ptr<const ControllerLookup> previous (current.exchange (lookup.release()));
    const auto sequence = readSequence.load();

    if ((sequence & 1u) != 0)
        while (readSequence.load() == sequence)
            std::this_thread::yield();
}

MidiLearnEngine::LookupHandOver::ScopedRead::ScopedRead (LookupHandOver& o) noexcept
    : owner (o),
      sequence (o.readSequence.load (std::memory_order_relaxed) + 1)
{
    owner.readSequence.store (sequence);
    lookup = owner.current.load();
}

MidiLearnEngine::LookupHandOver::ScopedRead::~ScopedRead()
{
    owner.readSequence.store (sequence + 1);
}

//==================================================================================================
void MidiLearnEngine::CaptureSlot::open() noexcept
{
    // Zero means closed, so the generation skips it when it wraps.
    if (++lastGeneration == 0)
        ++lastGeneration;

    selection.store (lastGeneration, std::memory_order_release);
}

void MidiLearnEngine::CaptureSlot::close() noexcept
{
    selection.store (0, std::memory_order_release);
}

bool MidiLearnEngine::CaptureSlot::tryCapture (int channel, int controller, int rawValue) noexcept
{
    const auto generation = selection.load (std::memory_order_acquire);

    if (generation == 0)
        return false;

    capture.store ((std::uint64_t) generation
                       | (((std::uint64_t) channel & byteMask) << channelShift)
                       | (((std::uint64_t) controller & byteMask) << controllerShift)
                       | (((std::uint64_t) rawValue & byteMask) << valueShift),
                   std::memory_order_release);
    return true;
}

std::optional<MidiLearnEngine::CaptureSlot::Capture> MidiLearnEngine::CaptureSlot::read() const noexcept
{
    const auto generation = selection.load (std::memory_order_relaxed);
    const auto packed = capture.load (std::memory_order_acquire);

    if (generation == 0 || (std::uint32_t) packed != generation)
        return {};

    return Capture { (int) ((packed >> channelShift) & byteMask),
                     (int) ((packed >> controllerShift) & byteMask),
                     (int) ((packed >> valueShift) & byteMask) };
}

//==================================================================================================
MidiLearnEngine::MidiLearnEngine (MidiLearnEngineHost& h, MidiMappingStore& s)
    : host (h), store (s)
{
    rebuildControllerLookup();
    store.addListener (this);
}

MidiLearnEngine::~MidiLearnEngine()
{
    store.removeListener (this);
}

void MidiLearnEngine::setLearnMode (bool on)
{
    if (learnMode == on)
        return;

    learnMode = on;

    if (! on)
        dropTarget();

    listeners.call ([on] (Listener& l) { l.learnModeChanged (on); });
}

bool MidiLearnEngine::isLearnModeActive() const noexcept
{
    return learnMode;
}

void MidiLearnEngine::selectTarget (const juce::String& targetID)
{
    if (! learnMode)
    {
        learnMode = true;
        listeners.call ([] (Listener& l) { l.learnModeChanged (true); });
    }

    // An empty target means "none", so it can never be selected, whatever the host says.
    if (targetID.isEmpty() || ! host.isMidiLearnTarget (targetID))
        return;

    target = targetID;
    pendingCapture.open();
    listeners.call ([&targetID] (Listener& l) { l.targetSelected (targetID); });
}

bool MidiLearnEngine::hasTarget() const noexcept
{
    return target.isNotEmpty();
}

const juce::String& MidiLearnEngine::getTarget() const noexcept
{
    return target;
}

void MidiLearnEngine::clearTarget()
{
    const auto hadTarget = hasTarget();
    dropTarget();

    if (hadTarget)
        listeners.call ([] (Listener& l) { l.targetCleared(); });
}

void MidiLearnEngine::cancelTarget()
{
    dropTarget();
    listeners.call ([] (Listener& l) { l.targetCleared(); });
}

bool MidiLearnEngine::handleMidiMessage (const juce::MidiMessage& message)
{
    if (! isUsableController (message))
        return false;

    const auto channel = message.getChannel();
    const auto controller = message.getControllerNumber();
    const auto rawValue = message.getControllerValue();

    // With a target selected every controller is the user's answer, even one that drives another
    // target: consumed here, it moves nothing.
    if (pendingCapture.tryCapture (channel, controller, rawValue))
        return true;

    const LookupHandOver::ScopedRead read (controllerLookup);

    if (const auto* lookup = read.get())
    {
        if (const auto* targetID = lookup->find (channel, controller))
        {
            host.applyMidiLearnValue (*targetID, normalisedControllerValue (rawValue));
            return true;
        }
    }

    return false;
}

bool MidiLearnEngine::hasPendingMapping() const noexcept
{
    return pendingCapture.read().has_value();
}

std::optional<MidiMapping> MidiLearnEngine::getPendingMapping() const
{
    if (const auto captured = pendingCapture.read())
        return MidiMapping { target, MidiSourceType::cc, captured->channel, captured->controller };

    return {};
}

float MidiLearnEngine::getPendingValue() const noexcept
{
    if (const auto captured = pendingCapture.read())
        return normalisedControllerValue (captured->rawValue);

    return 0.0f;
}

std::optional<MidiMapping> MidiLearnEngine::findConflictingMapping() const
{
    if (const auto pending = getPendingMapping())
        return findConflictFor (*pending);

    return {};
}

void MidiLearnEngine::assignPendingMapping (bool undoable)
{
    if (const auto pending = getPendingMapping())
        assign (*pending, undoable);
}

void MidiLearnEngine::overwriteConflictingMapping (bool undoable)
{
    // One snapshot for both steps: a controller moved in between must not be assigned unchecked.
    const auto pending = getPendingMapping();

    if (! pending.has_value())
        return;

    if (const auto conflict = findConflictFor (*pending))
        store.clearMapping (conflict->parameterID, undoable);

    assign (*pending, undoable);
}

std::optional<MidiMapping> MidiLearnEngine::getMappingForParameter (const juce::String& targetID) const
{
    return store.findMappingForTarget (targetID);
}

juce::String MidiLearnEngine::getMappingDescription (const juce::String& targetID) const
{
    if (const auto mapping = store.findMappingForTarget (targetID))
        return getMidiMappingDescription (*mapping);

    return noMappingText;
}

void MidiLearnEngine::clearMapping (const juce::String& targetID, bool undoable)
{
    store.clearMapping (targetID, undoable);
    host.midiMappingsChanged();
}

void MidiLearnEngine::clearAllMappings (bool undoable)
{
    store.clearAllMappings (undoable);
    host.midiMappingsChanged();
    listeners.call ([] (Listener& l) { l.allMappingsCleared(); });
}

void MidiLearnEngine::refreshFromStore()
{
    rebuildControllerLookup();
}

void MidiLearnEngine::addListener (Listener* listener)     { listeners.add (listener); }
void MidiLearnEngine::removeListener (Listener* listener)  { listeners.remove (listener); }

//==================================================================================================
// Every change of the stored mappings arrives here, including undo and redo, so the controllers
// that drive targets are always the ones the overlay shows.
void MidiLearnEngine::midiMappingStoreChanged()
{
    rebuildControllerLookup();
}

void MidiLearnEngine::rebuildControllerLookup()
{
    auto lookup = std::make_unique<ControllerLookup>();

    // In node order, so of two mappings on one controller the later one drives its target.
    for (const auto& mapping : store.getMappings())
        if (mapping.sourceType == MidiSourceType::cc)
            lookup->set (mapping.channel, mapping.number, mapping.parameterID);

    controllerLookup.publish (std::move (lookup));
}

void MidiLearnEngine::dropTarget()
{
    target = {};
    pendingCapture.close();
}

void MidiLearnEngine::assign (const MidiMapping& pending, bool undoable)
{
    // The store tells us of the edit, which rebuilds the lookup before the host hears of it.
    store.setMapping (pending, undoable);
    host.midiMappingsChanged();
    dropTarget();
    listeners.call ([&pending] (Listener& l) { l.mappingAssigned (pending); });
}

std::optional<MidiMapping> MidiLearnEngine::findConflictFor (const MidiMapping& pending) const
{
    // Any other target on the source counts, even when the selected target holds it too and comes
    // first: leaving that other one would keep two targets on one controller.
    for (const auto& mapping : store.getMappings())
        if (mapping.sourceType == pending.sourceType && mapping.channel == pending.channel
            && mapping.number == pending.number && mapping.parameterID != pending.parameterID)
            return mapping;

    return {};
}
