#pragma once

/** What the library windows' pages share: they lie over the top of the cassette window's display
    and let every click below it through to the instrument face. */
namespace LibraryWindowLayout
{
    /** Clicks at this y or below pass through the pages to the face beneath. */
    constexpr int clickableHeight = 405;
}
