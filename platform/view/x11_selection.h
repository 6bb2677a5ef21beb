// The X11 clipboard and primary selection read with a deadline of their own. Qt's read waits up
// to five seconds for an owner that does not answer, holding the window thread all the while;
// this one asks the X server on a connection of its own and gives up when its time is up or the
// text is too long.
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

enum class X11Selection {
    Clipboard,   // CLIPBOARD: what was copied
    Primary      // PRIMARY: what was last selected, which a middle click pastes
};

// The selection's text as UTF-8, asked for on the display of $DISPLAY, waiting at most timeoutMs
// for its owner and taking at most maxBytes. Only the answer to this very request is taken: one
// that an owner sends late for an earlier request is thrown away.
SelectionResult readX11Selection(X11Selection which, std::string& utf8, int timeoutMs, size_t maxBytes);

inline SelectionResult readX11Clipboard(std::string& utf8, int timeoutMs, size_t maxBytes) {
    return readX11Selection(X11Selection::Clipboard, utf8, timeoutMs, maxBytes);
}

}  // namespace view::qt
