// The plug-in's GUI kit: everything in one include.
#pragma once

#include "vstgui/base.h"
#include "vstgui/controls.h"
#include "vstgui/draw.h"
#include "vstgui/scroll.h"
#include "vstgui/services.h"
#include "vstgui/view.h"
