// Stand-in until the message window lands.
#include "core/ui/mymodule.h"

#include "core/ui/messagingclass.h"

#include <cstdio>

namespace myModule {

void initializeMyModule() {}

MessagingClass& m()
{
    static MessagingClass channel;
    return channel;
}

class_db& db_searchlog()
{
    static class_db holder;
    return holder;
}

std::string& searchFolder()
{
    static std::string folder;
    return folder;
}

void output(const std::string& text)
{
    m().put(text);
}

std::string getInputBox(const std::string&)
{
    return {};
}

} // namespace myModule
