#pragma once

/** What checking or applying a state tree, loading a patch or opening a cassette found: the status
    and the state format version. */
struct StateFormatResult
{
    enum Status { applicable = 0, invalid = 1, newerFormat = 2 };

    int status = invalid;
    int version = 1;

    bool operator== (const StateFormatResult& other) const noexcept { return status == other.status && version == other.version; }
};
