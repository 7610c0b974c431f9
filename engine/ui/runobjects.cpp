// Stand-in until the runs land.
#include "engine/ui/runobjects.h"

void th_1::Run() {}
bool th_1::isRunning() const { return false; }
void th_1_regex_context::Run() {}
bool th_1_regex_context::isRunning() const { return false; }

namespace myModule {
th_1& searchThread() { static th_1 t; return t; }
th_1_regex_context& searchRegexContextThread() { static th_1_regex_context t; return t; }
th_2& sampleThread() { static th_2 t; return t; }
th_2_regex_context& searchRegexContextSampleThread() { static th_2_regex_context t; return t; }
bool searchOrSampleRunning() { return false; }
} // namespace myModule
