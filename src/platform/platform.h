// Everything the game calls on the platform.
#pragma once

#include "platform/audio.h"
#include "platform/bitmap.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/locations.h"
#include "platform/resources.h"
#include "platform/types.h"
#include "platform/window.h"
