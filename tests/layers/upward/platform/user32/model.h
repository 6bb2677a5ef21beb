#pragma once
#include "view/qt_view.h"
