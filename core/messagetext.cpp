#include "core/messagetext.h"

namespace messageText {

TextValue labelWithCode(const TextValue& text, std::string_view encodingCode)
{
    return text.defined(encodingFromCode(encodingCode));
}

std::string displayForm(const TextValue& text)
{
    return text.toUtf8();
}

std::string appendForm(const TextValue& text)
{
    return '\r' + text.toUtf8();
}

namespace {
// Per thread: the UI thread is the only writer of windows, and a worker's
// report is carried there as a new, outermost report.
thread_local int reportDepth = 0;
} // namespace

ReportGuard::ReportGuard() : m_outermost(reportDepth == 0)
{
    ++reportDepth;
}

ReportGuard::~ReportGuard()
{
    --reportDepth;
}

} // namespace messageText
