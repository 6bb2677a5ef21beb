// What the tests may ask of the null view beyond the backend table: the answer to the next
// shortcut menu, and what the last one offered.
#pragma once

#include <vector>

#include "user32/view.h"

namespace view::null {

// The identifier that the next shortcut menu chooses; a greyed or absent item dismisses it.
void chooseInNextMenu(int id);
const std::vector<Backend::MenuItem>& lastMenu();
int menusShown();

}  // namespace view::null
