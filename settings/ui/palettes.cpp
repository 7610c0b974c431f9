// Stand-ins until the palettes land.
#include "settings/ui/palettes.h"

wnd_search_prefs::wnd_search_prefs(QWidget* parent) : QWidget(parent) {}
wnd_search_prefs* wnd_search_prefs::instance() { static auto* w = new wnd_search_prefs; return w; }
void wnd_search_prefs::update_prefs_class() {}
void wnd_search_prefs::update_controls() {}

wnd_sampling_prefs::wnd_sampling_prefs(QWidget* parent) : QWidget(parent) {}
wnd_sampling_prefs* wnd_sampling_prefs::instance() { static auto* w = new wnd_sampling_prefs; return w; }
void wnd_sampling_prefs::update_prefs_class() {}
void wnd_sampling_prefs::update_controls() {}

wnd_tagged_data_prefs::wnd_tagged_data_prefs(QWidget* parent) : QWidget(parent) {}
wnd_tagged_data_prefs* wnd_tagged_data_prefs::instance() { static auto* w = new wnd_tagged_data_prefs; return w; }
void wnd_tagged_data_prefs::update_prefs_class() {}
void wnd_tagged_data_prefs::update_controls() {}

wnd_regex_snippets::wnd_regex_snippets(QWidget* parent) : QWidget(parent) {}
wnd_regex_snippets* wnd_regex_snippets::instance() { static auto* w = new wnd_regex_snippets; return w; }
