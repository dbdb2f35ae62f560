// A window-layer header that reaches up into the shell: the layering check must refuse it.
#pragma once

#include "app/main_window.h"
