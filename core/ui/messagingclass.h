#pragma once

#include <string>

// The message channel: put appends one message to the message window and
// shows it; put_sample replaces the samples window's text.
class MessagingClass {
public:
    virtual ~MessagingClass() = default;
    virtual void put(const std::string& text);
    virtual void put_sample(const std::string& text);
};
