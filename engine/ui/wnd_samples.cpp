#include "engine/ui/wnd_samples.h"

#include "core/ui/menubars.h"
#include "core/ui/messagingclass.h"
#include "core/ui/textarea.h"

#include <QPalette>

namespace {

// The message channel hands sample text to this window; core knows it only
// through the sink.
[[maybe_unused]] const bool sinkRegistered = [] {
    setSampleWindowSink(&wnd_samples::showSample);
    return true;
}();

} // namespace

wnd_samples::wnd_samples()
    : TextWindow({"wnd_samples", "Samples", &MenuBar_gen, 600, 12},
                 Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                     | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)
{
    TextArea* area = EditField1();
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette colours = area->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    // The selection shows only while the area has the focus.
    colours.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    area->setPalette(colours);
}

void wnd_samples::showSample(const QString& text)
{
    instance()->EditField1()->setText(text);
    instance()->showInFront();
}
