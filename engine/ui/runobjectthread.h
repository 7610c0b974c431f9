#pragma once

#include "core/ui/runthread.h"

// The worker thread of the run object of kind RunObject: one per kind,
// alive as long as the program (a run may still be going when the program
// ends).
template <class RunObject>
RunThread& runThreadOf()
{
    static RunThread* thread = new RunThread;
    return *thread;
}
