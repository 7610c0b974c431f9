#pragma once

#include <QWidget>

class QComboBox;

// The floating settings palettes and the regex-snippets palette. Each
// exists once, reached through instance(), created on first use. Values
// move between their controls and wnd_main().self_prefs().

class wnd_search_prefs : public QWidget {
    Q_OBJECT
public:
    static wnd_search_prefs* instance();
    void update_prefs_class(); // controls -> record
    void update_controls();    // record -> controls
    QComboBox* pm_encoding = nullptr;
protected:
    explicit wnd_search_prefs(QWidget* parent = nullptr);
};

class wnd_sampling_prefs : public QWidget {
    Q_OBJECT
public:
    static wnd_sampling_prefs* instance();
    void update_prefs_class();
    void update_controls();
protected:
    explicit wnd_sampling_prefs(QWidget* parent = nullptr);
};

class wnd_tagged_data_prefs : public QWidget {
    Q_OBJECT
public:
    static wnd_tagged_data_prefs* instance();
    void update_prefs_class();
    void update_controls();
protected:
    explicit wnd_tagged_data_prefs(QWidget* parent = nullptr);
};

class wnd_regex_snippets : public QWidget {
    Q_OBJECT
public:
    static wnd_regex_snippets* instance();
protected:
    explicit wnd_regex_snippets(QWidget* parent = nullptr);
};
