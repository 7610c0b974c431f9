#pragma once

#include "engine/ui/wnd_processing_progress.h"

// The progress window of a concordance run: the file progress window of the
// searches without its matches line. Cancel sets `cancelled` and emits
// cancelRequested; the run reads the flag before each file.
class wnd_processing_concord : public wnd_processing_progress {
    Q_OBJECT
public:
    explicit wnd_processing_concord(QWidget* parent = nullptr);
};
