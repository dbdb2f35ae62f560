// The shell may include the window layer.
#pragma once

#include "gui/window_host.h"
