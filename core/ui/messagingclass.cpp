// Stand-in until the message window lands.
#include "core/ui/messagingclass.h"

#include <cstdio>

void MessagingClass::put(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
}

void MessagingClass::put_sample(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
}
