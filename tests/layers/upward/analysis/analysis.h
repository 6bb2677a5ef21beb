#pragma once
#include "outputs/report.h"
