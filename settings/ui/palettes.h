#pragma once

#include <QList>
#include <QWidget>

#include <string>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPoint;
class QTreeWidget;

// The floating settings palettes and the regex-snippets palette. Each
// exists once, reached through instance(), created hidden on first use.
// Values move between their controls and mainWindow().self_prefs(), reached
// anew at every load and commit; a palette keeps no copy of a setting.

// The main window's opening, as far as the palettes go: reaches each
// palette (creating and loading it), hides it, keeps it above mainWindow
// (the window system never stacks the main window over it) and puts it over
// the main window's top-left corner (content coordinates): search +10/+0,
// sampling +20/+20, tagged data +30/+30, snippets +40/+40.
void openPalettes(QWidget* mainWindow);

// Puts the hidden palettes at their places over mainWindow again: the window
// system places a new main window only after its opening. A palette on
// screen stays where it is.
void placeHiddenPalettes(QWidget* mainWindow);

// Whether the user can see the palette: shown and not minimized. A press of
// its toggle hides it only then; otherwise the press brings it up.
bool paletteIsShown(const QWidget* palette);

// Brings a palette up: shown, restored when minimized, raised.
void bringUpPalette(QWidget* palette);

// Palettes are tool windows without a menu bar: the main menu's actions are
// added to each of them, so their shortcuts work while a palette is the
// active window. Applies to the palettes that exist and to any created later
// (the search palette is created anew after its close box); a new call
// replaces the earlier list.
void setPaletteMenuActions(const QList<QAction*>& actions);

class wnd_search_prefs : public QWidget {
    Q_OBJECT
public:
    static wnd_search_prefs* instance();
    void update_prefs_class(); // controls -> record
    void update_controls();    // record -> controls

    QLabel* StaticText3 = nullptr;
    QCheckBox* cb_promptfordbfile = nullptr;
    QCheckBox* cb_useregex = nullptr;
    QLabel* StaticText4 = nullptr;
    QComboBox* pm_encoding = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText1 = nullptr;
    QLineEdit* ef_contextlength = nullptr;
    QCheckBox* cb_searchRegexPretext = nullptr;
    QLineEdit* ef_searchRegexPretext = nullptr;
    QCheckBox* cb_searchRegexPosttext = nullptr;
    QLineEdit* ef_searchRegexPosttext = nullptr;

protected:
    explicit wnd_search_prefs(QWidget* parent = nullptr);
    void closeEvent(QCloseEvent* event) override;

private:
    void commitUnlessLoading();
    void ef_contextlength_TextChange();

    bool m_loading = false;
};

class wnd_sampling_prefs : public QWidget {
    Q_OBJECT
public:
    static wnd_sampling_prefs* instance();
    void update_prefs_class();
    void update_controls();

    QCheckBox* cb_randomsample = nullptr;
    QLabel* StaticText4 = nullptr;
    QLabel* StaticText5 = nullptr;
    QLineEdit* ef_randomsample = nullptr;
    QLineEdit* ef_randomitemsperfile = nullptr;
    QCheckBox* cb_kwiksnotags = nullptr;

protected:
    explicit wnd_sampling_prefs(QWidget* parent = nullptr);

private:
    void commitUnlessLoading();
    void numberFieldChanged(QLineEdit* field);

    bool m_loading = false;
};

class wnd_tagged_data_prefs : public QWidget {
    Q_OBJECT
public:
    static wnd_tagged_data_prefs* instance();
    void update_prefs_class();
    void update_controls();

    QLabel* StaticText1 = nullptr;
    QLineEdit* ef_tagfield_separator = nullptr;
    QLabel* StaticText2 = nullptr;
    QLineEdit* ef_w = nullptr;
    QCheckBox* cb_autoparse = nullptr;
    QLabel* StaticText3 = nullptr;
    QLineEdit* ef_header_line_prefix = nullptr;

protected:
    explicit wnd_tagged_data_prefs(QWidget* parent = nullptr);

private:
    void commitUnlessLoading();

    bool m_loading = false;
};

class wnd_regex_snippets : public QWidget {
    Q_OBJECT
public:
    static wnd_regex_snippets* instance();

    // The search field that a double-clicked snippet goes into: the one set
    // here or, when none is set (or it is gone), the field "ef_regex" of the
    // main window reached through its accessor. Without either a
    // double-click does nothing.
    static void setInsertTarget(QLineEdit* field);
    static QLineEdit* insertTarget();

    // Replaces the rows with those of a snippets text (one row per line).
    void fillList(const std::string& snippetsText);

    // Inserts the selected row's pattern at the search field's caret (in
    // front of a selection), gives the field the focus and leaves the caret
    // in front of the pattern. Nothing happens without a selected row.
    void lb_regex_snippets_DoubleClick();

    QTreeWidget* lb_regex_snippets = nullptr;

protected:
    explicit wnd_regex_snippets(QWidget* parent = nullptr);
};
