// Stand-ins until the field dialogs land.
#include "settings/ui/fielddialogs.h"

wnd_clone_field::wnd_clone_field(QWidget* parent) : QDialog(parent) {}
std::string wnd_clone_field::getInput(const std::string&) { return {}; }
wnd_add_field::wnd_add_field(QWidget* parent) : QDialog(parent) {}
std::string wnd_add_field::getInput(const std::string&) { return {}; }
