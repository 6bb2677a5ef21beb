#pragma once
#include "analysis/analysis.h"
