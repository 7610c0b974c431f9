/*
 * Holds one installed callback for each kind of command. Each callback lives in a static local
 * that starts empty; a setter replaces it, and a getter returns a reference to it.
 */
#include "mainwindow/otherruns.h"

namespace otherRuns {

namespace {
// A static local is made on its first call, so a setter run during another file's static
// initialisation still finds it built.
TypeTokenStarter& typeToken() { static TypeTokenStarter s; return s; }
ConcordStarter& concord() { static ConcordStarter s; return s; }
ViewerOpener& viewer() { static ViewerOpener s; return s; }
} // namespace

void setTypeTokenStarter(TypeTokenStarter starter) { typeToken() = std::move(starter); }
void setConcordStarter(ConcordStarter starter) { concord() = std::move(starter); }
void setViewerOpener(ViewerOpener opener) { viewer() = std::move(opener); }

const TypeTokenStarter& typeTokenStarter() { return typeToken(); }
const ConcordStarter& concordStarter() { return concord(); }
const ViewerOpener& viewerOpener() { return viewer(); }

} // namespace otherRuns
