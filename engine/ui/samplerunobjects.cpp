// Stand-in until the sample runs land.
#include "engine/ui/runobjects.h"

void th_2::Run() {}
bool th_2::isRunning() const { return false; }
void th_2_regex_context::Run() {}
bool th_2_regex_context::isRunning() const { return false; }
