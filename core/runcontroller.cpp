/*
 * Hands out the one run slot: begin lowers the cancel flag and stores the kind before it marks the
 * slot active.
 */
#include "core/runcontroller.h"

bool RunController::begin(RunKind kind)
{
    if (m_active.load())
        return false;
    m_cancel.store(false);
    m_kind.store(kind);
    m_active.store(true);
    return true;
}

void RunController::end()
{
    m_active.store(false);
}

std::optional<RunKind> RunController::kind() const
{
    if (!m_active.load())
        return std::nullopt;
    return m_kind.load();
}
