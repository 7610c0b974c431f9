#pragma once

#include "core/host.h"

#include <string>
#include <vector>

// Records what the logic asks of the UI side.
class RecordingHost : public Host {
public:
    void output(const std::string& text) override { lines.push_back(text); }
    void messageBox(const std::string& text) override { boxes.push_back(text); }

    std::vector<std::string> lines;
    std::vector<std::string> boxes;
};
