#pragma once

#include <QString>

#include <functional>
#include <string>

// The message channel: put appends one message to the message window and
// shows it; put_sample replaces the samples window's text. Both may be
// called from any thread: the work is done on the UI thread.
class MessagingClass {
public:
    virtual ~MessagingClass() = default;
    // The text is UTF-8, like every text inside the program; a byte that is
    // not shows as U+FFFD.
    // A CR and the message at the end of the message window (created when
    // none is open), which comes to the front. A failure of reaching the
    // window goes to the caller. The main window's accessor is reached
    // first, so a main window the user closed comes back with the message.
    virtual void put(const std::string& text);
    // The samples window's whole text becomes the text, and the window comes
    // to the front. The sample run has already converted its text from the
    // corpus encoding: it comes in UTF-8 (a byte that is not shows as
    // U+FFFD). A text that cannot be shown is reported as ERR102.
    virtual void put_sample(const std::string& utf8Text);
};

// The samples window lives with the runs, which core must not depend on:
// the runs' UI registers what put_sample does with the converted text
// (replace the text of wnd_samples' EditField1 and show the window). Without
// a sink put_sample reports ERR102.
void setSampleWindowSink(std::function<void(const QString& utf8Text)> sink);
