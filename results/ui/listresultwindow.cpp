#include "results/ui/listresultwindow.h"

const char* ListResultWindow::sqlFailureText() const
{
    return "Error processing SQL";
}
