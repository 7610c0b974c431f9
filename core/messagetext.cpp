#include "core/messagetext.h"

namespace messageText {

TextValue labelWithCode(const TextValue& text, std::string_view encodingCode)
{
    return text.defined(encodingFromCode(encodingCode));
}

std::optional<std::string> displayForm(const TextValue& text)
{
    return text.toUtf8();
}

std::optional<std::string> appendForm(const TextValue& text)
{
    auto utf8 = text.toUtf8();
    if (!utf8)
        return std::nullopt;
    utf8->insert(utf8->begin(), '\r');
    return utf8;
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
