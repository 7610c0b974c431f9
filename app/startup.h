#pragma once

// Hands the main window the runs and windows it starts without knowing them
// (type/token, concordance, the saved-database viewer). Once, before the
// main window opens; the end-to-end tests call it the same way.
void installSubsystems();
