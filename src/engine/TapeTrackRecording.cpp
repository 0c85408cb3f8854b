// Recording: the record arm and the take render's notices.
#include "TapeTrack.h"
#include "RecordingTakeFileAllocator.h"

void TapeTrack::setRecordArmed (bool armed)
{
    if (recordArmed.exchange (armed) == armed)
        return;

    if (isMessageThread())
    {
        finishRecordArmChange (armed);
        return;
    }

    // Automation and MIDI learn arrive here on the audio thread: the flag is in force at once, the
    // disk and listener work waits for the message thread.
    Notice notice;
    notice.type = Notice::recordArmChanged;
    notice.first = armed;
    post (notice);
}

void TapeTrack::finishRecordArmChange (bool armed)
{
    if (armed)
        takeAllocator->prepare();

    callListeners ([this, armed] (Listener& l) { l.recordArmedChanged (*this, armed); });
}

void TapeTrack::notifyRecordingRenderStarted()
{
    Notice notice;
    notice.type = Notice::renderStarted;
    post (notice);
}

void TapeTrack::notifyRecordingRenderFinished()
{
    Notice notice;
    notice.type = Notice::renderFinished;
    post (notice);
}
