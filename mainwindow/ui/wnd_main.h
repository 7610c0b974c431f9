#pragma once

#include "core/ui/mainaccess.h"

#include <QDeadlineTimer>
#include <QMainWindow>
#include <QUrl>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class PictureButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;

// The main window: search field, header list, corpus folder path, corpus
// file list, preview, the picture buttons and every main menu command.
//
// There is at most one; instance() returns it, building and opening a new
// one (with a new settings record holding the defaults) when there is none,
// also after the user closed the last one.
class wnd_main : public QMainWindow, public MainWindowAccess {
    Q_OBJECT
public:
    static wnd_main* instance();
    // The open main window, nullptr when there is none (does not create one).
    static wnd_main* existing();
    ~wnd_main() override;

    class_wnd_main_prefs& self_prefs() override;
    // st_path here is the corpus folder's plain path followed by "/" (what
    // runs join file names to); the label shows it the shell way.
    MainState mainState() override;

    // Controls, named as the rest of the program knows them.
    QLineEdit* ef_regex = nullptr;
    QLabel* StaticText6 = nullptr;
    QLabel* st_path = nullptr;
    PictureButton* cnv_searchprefs = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText7 = nullptr;
    PictureButton* cnv_samplingprefs = nullptr;
    QLabel* StaticText8 = nullptr;
    PictureButton* cnv_tagprefs = nullptr;
    QTreeWidget* lb_files = nullptr;
    QPlainTextEdit* ef_preview_file = nullptr;
    QTreeWidget* lb_headers = nullptr;
    PictureButton* cnv_search = nullptr;
    PictureButton* cnv_sample = nullptr;

    // header tags of the corpus as the header script printed them
    std::string header_str;
    // the row of lb_files the preview last showed
    int i_lb_files = 0;

    // The corpus file names of the list (bytes as the file system holds
    // them) and those of the selected rows, in list order.
    std::vector<std::string> fileNames() const;
    std::vector<std::string> selectedFileNames() const;

    // Commands.
    void doSearch();
    void doSample();
    // Asks for a folder and loads it.
    void getFilesFolder();
    // Loads a folder as the folder dialog's answer would (none: Cancel).
    // Returns at once; the load goes on on its own thread.
    void loadFolder(const std::optional<std::string>& folder);
    // True while a folder load is the active run.
    static bool folderLoadRunning();
    void getPreview(int row);
    void getEntireFile(int row);

    // Menu handlers, registered under their item names.
    bool _About_Action();
    bool _FileChooseadirectorytosearch_Action();
    bool _FileOpenaSQLitedatabase_Action();
    bool _OperationsViewsearchlog_Action();
    bool _HelpTavelinHelp_Action();
    bool _OperationsSample_Action();
    bool _OperationsSearch_Action();
    bool _OperationsRegexSnippets_Action();
    bool _OperationsGetTypeToken_Action();
    bool _OperationsGetTypeTokenFiltered_Action();
    bool _OperationsConcordanceCountsselectedfiles_Action();
    bool _HelpRegularexpressionstutorial_Action();
    bool _HelpTavelinsite_Action();

    // Picture-button and list handlers.
    bool cnv_searchprefs_MouseDown();
    bool cnv_samplingprefs_MouseDown();
    bool cnv_tagprefs_MouseDown();
    bool cnv_search_MouseDown();
    void cnv_search_MouseEnter();
    void cnv_search_MouseExit();
    bool cnv_sample_MouseDown();
    bool lb_files_CellClick(int row);
    bool lb_files_KeyDown(int key);
    void lb_files_DoubleClick();

    // Where the help pages open; tests replace the browser.
    using UrlOpener = std::function<void(const QUrl&)>;
    static void setUrlOpener(UrlOpener opener);
    // The local file of a help page ("corpus/index.html"), written out for
    // the browser; empty and the reason when it cannot be.
    static QString helpPage(const QString& relativePath, QString* error = nullptr);
    // The desktop's opener that shows a help page in the browser, as an
    // argument vector to which the page's path is added ("xdg-open").
    static void setHelpOpener(std::vector<std::string> argv);

    // Called by the folder load (on the UI thread).
    void setCorpusFolder(const std::string& folder);
    void setHeaders(const std::string& headers);
    void setFiles(const std::vector<std::string>& names);

protected:
    wnd_main();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // Asks nothing and saves nothing. From the close on, existing() no
    // longer finds the window, though Qt deletes it only later.
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void AddMenuHandlers();
    void Event_Open();
    void Event_EnableMenuItems();
    void openHelp(const QString& relativePath);
    std::string displayEncodingCode();

    class_wnd_main_prefs* m_prefs = nullptr;
    std::string m_folder; // plain path of the corpus folder, empty before one is chosen
    // Until this runs out, or a palette is shown, a move of the window is
    // the window system placing it, and the hidden palettes go along.
    QDeadlineTimer m_placementSettles;
};
