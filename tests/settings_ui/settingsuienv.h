#pragma once

#include "core/prefs.h"

// The settings record the palettes read and write in these tests, standing
// in for the main window's.
class_wnd_main_prefs& testRecord();

// The record back to its defaults and every existing palette loaded from it.
void resetRecordAndPalettes();
