#include "mainwindow/otherruns.h"

namespace otherRuns {

namespace {
TypeTokenStarter& typeToken() { static TypeTokenStarter s; return s; }
ConcordStarter& concord() { static ConcordStarter s; return s; }
ViewerOpener& viewer() { static ViewerOpener s; return s; }
std::vector<RunningQuery>& queries() { static std::vector<RunningQuery> q; return q; }
} // namespace

void setTypeTokenStarter(TypeTokenStarter starter) { typeToken() = std::move(starter); }
void setConcordStarter(ConcordStarter starter) { concord() = std::move(starter); }
void setViewerOpener(ViewerOpener opener) { viewer() = std::move(opener); }
void addRunningQuery(RunningQuery query) { queries().push_back(std::move(query)); }

const TypeTokenStarter& typeTokenStarter() { return typeToken(); }
const ConcordStarter& concordStarter() { return concord(); }
const ViewerOpener& viewerOpener() { return viewer(); }

bool anyRunning()
{
    for (const RunningQuery& query : queries())
        if (query && query())
            return true;
    return false;
}

} // namespace otherRuns
