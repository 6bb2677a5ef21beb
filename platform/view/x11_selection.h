// The X11 clipboard read with a deadline of its own. Qt's read waits up to five seconds for an
// owner that does not answer, holding the window thread all the while; this one asks the X server
// on a connection of its own and gives up when its time is up or the text is too long.
#pragma once

#include <cstddef>
#include <string>

namespace view::qt {

enum class SelectionResult {
    Text,        // the owner's text, in UTF-8
    NoText,      // no owner, or the owner has no text to give
    GaveUp,      // the owner did not answer in time, or its text is larger than the limit
    NoServer     // no X server to ask
};

// The CLIPBOARD selection's text as UTF-8, asked for on the display of $DISPLAY, waiting at most
// timeoutMs for its owner and taking at most maxBytes.
SelectionResult readX11Clipboard(std::string& utf8, int timeoutMs, size_t maxBytes);

}  // namespace view::qt
