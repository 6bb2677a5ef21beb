// The display going away while the program runs.
#pragma once

namespace view::qt {

// From the first window on: should the program be made to end because its display went away
// (Qt's X11 connection broke and Qt calls exit), it ends at once with status 1, its windows and
// the view left as they are, rather than tearing them down under the event loop that runs them.
// Called again, it does nothing.
void endAtOnceOnDisplayLoss();

// Whether the display went away (the X11 connection reports an error).
bool displayLost();

}  // namespace view::qt
