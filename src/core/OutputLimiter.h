#pragma once

/**
    The master's output limiter and soft saturator. A peak envelope that rises fast and falls very
    slowly (on the larger of the two channels and of their difference) pulls the level down once it
    passes 1; a rational curve then rounds off what is left. The envelope carries over from step to
    step. Audio thread.
*/
class OutputLimiter
{
public:
    /** Processes a stereo pair in place. */
    void process (float* left, float* right, int numSamples) noexcept;

    /** Forgets the envelope. */
    void reset() noexcept { envelope = 0.0f; }

    /** The current envelope. */
    float getEnvelope() const noexcept { return envelope; }

private:
    float envelope = 0.0f;
};
