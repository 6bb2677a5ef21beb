#pragma once
#include "user32/model.h"
