/*
 * Builds and drives the main search window: a pattern field, a header list, a file list with a
 * preview, picture buttons that toggle the preference palettes, and the shared menu actions bound
 * to this window's handlers. g_current holds the one open window; instance() builds one when it is
 * null and must call CreateControls, AddMenuHandlers, show and Event_Open in that order, while
 * closeEvent and the destructor clear it. Searches, samples and folder loads pass through
 * activeRun, which refuses a second run, and folder loads reach the window only through
 * UiFolderLoadHost, which posts each step to the UI thread.
 */
#include "mainwindow/ui/wnd_main.h"

#include "core/searchlog.h"
#include "core/tempfolder.h"
#include "core/textvalue.h"
#include "core/ui/activerun.h"
#include "core/ui/filedialogs.h"
#include "core/ui/labelfit.h"
#include "core/ui/messagingclass.h"
#include "core/ui/mymodule.h"
#include "core/ui/resources.h"
#include "core/ui/uihost.h"
#include "core/ui/uithread.h"
#include "core/ui/windowtitle.h"
#include "core/ui/wnd_about.h"
#include "engine/embeddedscripts.h"
#include "engine/ui/runobjects.h"
#include "mainwindow/corpusfolder.h"
#include "mainwindow/filetext.h"
#include "mainwindow/folderload.h"
#include "mainwindow/otherruns.h"
#include "mainwindow/searchcommand.h"
#include "mainwindow/texts.h"
#include "mainwindow/ui/menubar_main.h"
#include "mainwindow/ui/picturebutton.h"
#include "mainwindow/ui/stripedrowdelegate.h"
#include "mainwindow/ui/wnd_fileview.h"
#include "mainwindow/ui/wnd_header_progress.h"
#include "settings/ui/palettes.h"


#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QUrl>
#include <QTreeWidget>
#include <QWindow>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unistd.h>

namespace {

// The open main window: set in the constructor, cleared on an accepted close or on destruction,
// and read by instance() and existing().
wnd_main* g_current = nullptr;

std::vector<std::string>& helpOpener()
{
    // The command handed to resources::openHelpPage when no URL opener is set; setHelpOpener
    // replaces it.
    static std::vector<std::string> argv{"xdg-open"};
    return argv;
}

wnd_main::UrlOpener& urlOpener()
{
    // Empty until setUrlOpener gives it a function; while it is empty, openHelp falls back to the
    // help-opener command.
    static wnd_main::UrlOpener opener;
    return opener;
}

QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The length comes from the byte array, so a NUL character inside the text is kept in the string
// instead of ending it.
std::string bytesOf(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

// File names are the file system's bytes, normally UTF-8; anything else is
// read in the corpus encoding, as the runs store and report it, while the
// bytes stay in the row.
QString fileNameForDisplay(const std::string& name, Encoding corpus)
{
    return qs(nameToUtf8(name, corpus));
}

// Each file row keeps its name's raw bytes here; the shown text may have been converted from the
// corpus encoding, so every name sent to a run, a preview or the file view is read from this role.
constexpr int kRawNameRole = Qt::UserRole;

QFont pixelFont(int size)
{
    QFont font;
    font.setPixelSize(size);
    return font;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry, int size, bool multiLine)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(pixelFont(size));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(multiLine);
    // The label fills its own background and takes no mouse selection, so it covers whatever lies
    // behind its box.
    label->setAutoFillBackground(true);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    fitLabelToText(label);
    return label;
}

PictureButton* makeCanvas(QWidget* parent, const char* name, QRect geometry, const QPixmap& picture,
                          const QString& pictureName)
{
    auto* canvas = new PictureButton(parent);
    canvas->setObjectName(name);
    canvas->setGeometry(geometry);
    canvas->setBackdrop(picture, pictureName);
    return canvas;
}

QTreeWidget* makeList(QWidget* parent, const char* name, const QString& heading, QRect geometry,
                      QAbstractItemView::SelectionMode selection, const QColor& selectionColour)
{
    // A one-column tree used as a flat list: no root decoration, indentation or expanding, a fixed
    // header, no dragging, and uniform row heights so the view can size every row from one.
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setColumnCount(1);
    list->setHeaderLabels({heading});
    list->setFont(pixelFont(10));
    list->header()->setFont(pixelFont(10));
    list->setGeometry(geometry);
    list->setRootIsDecorated(false);
    list->setIndentation(0);
    list->setUniformRowHeights(true);
    list->setItemsExpandable(false);
    list->setSelectionMode(selection);
    list->setDragEnabled(false);
    list->setDragDropMode(QAbstractItemView::NoDragDrop);
    list->header()->setSectionsMovable(false);
    list->header()->setSectionsClickable(false);
    list->header()->setStretchLastSection(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The delegate is parented to the list, so it is deleted with it; its selection colour differs
    // between the file and the header list.
    list->setItemDelegate(new StripedRowDelegate(selectionColour, list));
    list->setPalette([&] {
        QPalette p = list->palette();
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Text, Qt::black);
        return p;
    }());
    return list;
}

// What a folder load does to the windows, carried to the UI thread. A main
// window closed meanwhile is not built again: the folder still becomes the
// corpus folder, and the next window shows nothing of it.
class UiFolderLoadHost : public FolderLoadHost {
public:
    void showProgress() override
    {
        // instance() builds the progress window only when none is open, so repeated calls still
        // show a single window.
        onUiThread([] { wnd_header_progress::instance(); });
    }
    void closeProgress() override
    {
        onUiThread([] {
            // existing() is null once the window has been closed, so a second closeProgress does
            // nothing.
            if (wnd_header_progress* w = wnd_header_progress::existing())
                w->close();
        });
    }
    void setCorpusFolder(const std::string& folder) override
    {
        // The lambda captures folder by reference, which holds only while the caller's string
        // lives, so this depends on onUiThread having run it by the time setCorpusFolder returns;
        // setHeaders, setFiles and put capture in the same way.
        onUiThread([&] {
            if (wnd_main* main = wnd_main::existing())
                main->setCorpusFolder(folder);
            else
                myModule::searchFolder() = folder;
        });
    }
    void setHeaders(const std::string& headers) override
    {
        onUiThread([&] {
            if (wnd_main* main = wnd_main::existing())
                main->setHeaders(headers);
        });
    }
    void setFiles(const std::vector<std::string>& names) override
    {
        onUiThread([&] {
            if (wnd_main* main = wnd_main::existing())
                main->setFiles(names);
        });
    }
    void put(const std::string& text) override
    {
        // The text goes to the module's output object rather than a window, so it appears even
        // with no main window open.
        onUiThread([&] { myModule::m().put(text); });
    }
};

void say(std::string_view text)
{
    myModule::output(std::string(text));
}

} // namespace

// ---------------------------------------------------------------- building

wnd_main* wnd_main::instance()
{
    // An open window is returned as it is; only when none is open is a new one built below.
    if (g_current)
        return g_current;
    // The accessor is registered once per process, on the first build; since it calls instance(),
    // a later request after the window closed builds a new window.
    static const bool registered = [] {
        registerMainWindowAccessor([]() -> MainWindowAccess& { return *wnd_main::instance(); },
                                   [] { return wnd_main::existing() != nullptr; });
        return true;
    }();
    (void)registered;
    auto* window = new wnd_main;
    window->CreateControls();
    window->AddMenuHandlers();
    // Shown before the opening, so the palettes go where the window stands.
    window->show();
    // Event_Open makes the preferences record and opens the palettes, which need the controls and
    // menu handlers made by the two calls above.
    window->Event_Open();
    return window;
}

wnd_main* wnd_main::existing()
{
    return g_current;
}

wnd_main::wnd_main()
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                               | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    // From here on the accessor finds this window, also while it opens.
    g_current = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setShownWindowTitle(this, QString());
    MenuBar_main(menuBar());
}

wnd_main::~wnd_main()
{
    // Released here as well as in closeEvent, for a window deleted without being closed; g_current
    // is cleared only while it still points here, so a newer window stays registered.
    activeRun::release(*this);
    if (g_current == this)
        g_current = nullptr;
    // The window owns m_prefs; it is null when neither Event_Open nor self_prefs ever ran, and
    // deleting null does nothing.
    delete m_prefs;
}

void wnd_main::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    // A close the base handler refused leaves the window registered and its run attached.
    if (!event->isAccepted())
        return;
    // Closed is gone, although Qt deletes the window only later: a run goes
    // on with the values this window last gave it, and whatever reaches the
    // accessor from now on gets a new window.
    activeRun::release(*this);
    if (g_current == this)
        g_current = nullptr;
}

void wnd_main::CreateControls()
{
    auto* content = new QWidget(this);
    content->setObjectName("content");
    // The fixed content size, together with SetFixedSize on the main window's layout below, keeps
    // the window at 882 × 714 plus the menu bar; every control is then placed at an absolute
    // position inside it.
    content->setFixedSize(882, 714);
    content->setAutoFillBackground(true);
    QPalette white = content->palette();
    white.setColor(QPalette::Window, QColor(255, 255, 255));
    white.setColor(QPalette::WindowText, QColor(0, 0, 0));
    content->setPalette(white);
    setCentralWidget(content);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    ef_regex = new QLineEdit(content);
    ef_regex->setObjectName("ef_regex");
    ef_regex->setFont(pixelFont(12));
    ef_regex->setGeometry(20, 38, 842, 30);
    // A search may be a long alternation of words pasted in; a line edit
    // would otherwise cut it at 32767 characters.
    ef_regex->setMaxLength(std::numeric_limits<int>::max());
    // A search logs the text the field shows when it ends.
    connect(ef_regex, &QLineEdit::textChanged, this, [this] { activeRun::publish(*this); });

    StaticText6 = makeLabel(content, "StaticText6", "Search Path:", {20, 189, 73, 20}, 11, false);
    st_path = makeLabel(content, "st_path", QString(), {92, 189, 629, 20}, 11, false);

    // The search preferences toggle starts with the picture togglePalette gives a shown palette,
    // the sampling and tag toggles with the one it gives a hidden palette.
    cnv_searchprefs = makeCanvas(content, "cnv_searchprefs", {804, 80, 36, 37}, button_close(), "button_close");
    StaticText1 = makeLabel(content, "StaticText1", "Search\nPreferences", {804, 120, 58, 27}, 10, true);
    StaticText1->setToolTip("Set features such as saving \nresults to a database and \nwhether you want to use \n"
                            "regular expressions");
    StaticText7 = makeLabel(content, "StaticText7", "Sampling\nPreferences", {804, 199, 58, 27}, 10, true);
    StaticText7->setToolTip("When just sampling,\nset features like number\nof files to search");
    cnv_samplingprefs = makeCanvas(content, "cnv_samplingprefs", {804, 159, 36, 37}, button_open(), "button_open");
    StaticText8 = makeLabel(content, "StaticText8", "Tag\nPreferences", {804, 278, 58, 27}, 10, true);
    StaticText8->setToolTip("For tagged data, set\nfeatures such as token/tag\nseparator");
    cnv_tagprefs = makeCanvas(content, "cnv_tagprefs", {804, 238, 36, 37}, button_open(), "button_open");

    // The file list allows several selected rows, which the concordance counts take; the header
    // list allows one.
    lb_files = makeList(content, "lb_files", "File name", {19, 220, 773, 155}, QAbstractItemView::ExtendedSelection,
                        StripedRowDelegate::kFileSelection);

    ef_preview_file = new QPlainTextEdit(content);
    ef_preview_file->setObjectName("ef_preview_file");
    ef_preview_file->setFont(pixelFont(10));
    ef_preview_file->setGeometry(20, 387, 772, 319);
    ef_preview_file->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ef_preview_file->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ef_preview_file->setTabChangesFocus(true);

    lb_headers = makeList(content, "lb_headers", "Headers", {20, 99, 772, 78}, QAbstractItemView::SingleSelection,
                          StripedRowDelegate::kHeaderSelection);

    cnv_search = makeCanvas(content, "cnv_search", {28, 2, 85, 31}, button_search(), "button_search");
    cnv_sample = makeCanvas(content, "cnv_sample", {138, 2, 85, 31}, button_sample(), "button_sample");

    // Tab runs pattern, files, preview, headers; the picture buttons never take the focus.
    setTabOrder(ef_regex, lb_files);
    setTabOrder(lb_files, ef_preview_file);
    setTabOrder(ef_preview_file, lb_headers);

    connect(cnv_searchprefs, &PictureButton::mouseDown, this, &wnd_main::cnv_searchprefs_MouseDown);
    connect(cnv_samplingprefs, &PictureButton::mouseDown, this, &wnd_main::cnv_samplingprefs_MouseDown);
    connect(cnv_tagprefs, &PictureButton::mouseDown, this, &wnd_main::cnv_tagprefs_MouseDown);
    connect(cnv_search, &PictureButton::mouseDown, this, &wnd_main::cnv_search_MouseDown);
    connect(cnv_search, &PictureButton::mouseEnter, this, &wnd_main::cnv_search_MouseEnter);
    connect(cnv_search, &PictureButton::mouseExit, this, &wnd_main::cnv_search_MouseExit);
    connect(cnv_sample, &PictureButton::mouseDown, this, &wnd_main::cnv_sample_MouseDown);
    // Keys arrive at the list itself but mouse presses at its viewport, so the filter watches
    // both.
    lb_files->installEventFilter(this);
    lb_files->viewport()->installEventFilter(this);
}

void wnd_main::AddMenuHandlers()
{
    // Pairs each menu item name with its handler; a name menuBarMain does not know is skipped
    // below without error.
    const struct {
        const char* name;
        bool (wnd_main::*handler)();
    } handlers[] = {
        {"About", &wnd_main::_About_Action},
        {"FileChooseadirectorytosearch", &wnd_main::_FileChooseadirectorytosearch_Action},
        {"FileOpenaSQLitedatabase", &wnd_main::_FileOpenaSQLitedatabase_Action},
        {"OperationsViewsearchlog", &wnd_main::_OperationsViewsearchlog_Action},
        {"HelpTavelinHelp", &wnd_main::_HelpTavelinHelp_Action},
        {"OperationsSample", &wnd_main::_OperationsSample_Action},
        {"OperationsSearch", &wnd_main::_OperationsSearch_Action},
        {"OperationsRegexSnippets", &wnd_main::_OperationsRegexSnippets_Action},
        {"OperationsGetTypeToken", &wnd_main::_OperationsGetTypeToken_Action},
        {"OperationsGetTypeTokenFiltered", &wnd_main::_OperationsGetTypeTokenFiltered_Action},
        {"OperationsConcordanceCountsselectedfiles", &wnd_main::_OperationsConcordanceCountsselectedfiles_Action},
        {"HelpRegularexpressionstutorial", &wnd_main::_HelpRegularexpressionstutorial_Action},
        {"HelpTavelinsite", &wnd_main::_HelpTavelinsite_Action},
    };
    // The actions are shared; binding them to this window ends with it.
    for (const auto& h : handlers) {
        QAction* action = menuBarMain::item(h.name);
        if (!action)
            continue;
        auto handler = h.handler;
        // The connection's context is this window, so Qt drops it when the window is deleted while
        // the shared action lives on; the handlers' bool results are ignored.
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    }
    // Each menu re-enables its commands just before it opens.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, &wnd_main::Event_EnableMenuItems);
}

void wnd_main::Event_Open()
{
    // The record is filled with defaults before the palettes open, since their openings read it.
    m_prefs = new class_wnd_main_prefs;
    assignDefaults(*m_prefs);
    // The palettes show the main menu's commands: their shortcuts reach this
    // window's handlers while a palette is the active window.
    setPaletteMenuActions(menuBarMain::commandItems());
    // The palettes' openings read the record just made.
    openPalettes(this);
    // An X window manager places a new window only once it is mapped, after
    // this opening: the palettes follow that first placement.
    m_placementSettles = QDeadlineTimer(3000);
}

void wnd_main::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // m_prefs is null until Event_Open, so moves during construction and the first show re-place
    // nothing.
    if (m_prefs && !m_placementSettles.hasExpired())
        placeHiddenPalettes(this);
}

void wnd_main::Event_EnableMenuItems()
{
    // Every listed command is enabled each time a menu opens; the regular expressions tutorial and
    // the site items are not in the list and keep their current state.
    for (const char* name : {"About", "FileChooseadirectorytosearch", "FileOpenaSQLitedatabase",
                             "OperationsViewsearchlog", "OperationsSearch", "OperationsSample",
                             "OperationsRegexSnippets", "OperationsGetTypeToken", "OperationsGetTypeTokenFiltered",
                             "OperationsConcordanceCountsselectedfiles", "HelpTavelinHelp"})
        if (QAction* action = menuBarMain::item(name))
            action->setEnabled(true);
}

// ---------------------------------------------------------------- state

class_wnd_main_prefs& wnd_main::self_prefs()
{
    // Made on demand, so a caller that arrives before Event_Open still gets a record with
    // defaults.
    if (!m_prefs) {
        m_prefs = new class_wnd_main_prefs;
        assignDefaults(*m_prefs);
    }
    return *m_prefs;
}

MainState wnd_main::mainState()
{
    MainState state;
    // With no folder st_path stays empty rather than "/"; a folder "/data/corpus" becomes
    // "/data/corpus/".
    if (!m_folder.empty())
        state.st_path = m_folder + "/";
    state.header_str = header_str;
    state.ef_regex = bytesOf(ef_regex->text());
    state.searchFolder = myModule::searchFolder();
    return state;
}

std::string wnd_main::displayEncodingCode()
{
    return self_prefs().str_pm_encoding;
}

std::vector<std::string> wnd_main::fileNames() const
{
    std::vector<std::string> names;
    // Reads the raw bytes from the data role, not the shown text, in row order.
    for (int row = 0; row < lb_files->topLevelItemCount(); ++row)
        names.push_back(lb_files->topLevelItem(row)->data(0, kRawNameRole).toByteArray().toStdString());
    return names;
}

std::vector<std::string> wnd_main::selectedFileNames() const
{
    std::vector<std::string> names;
    // The row count is read again for every row: a folder load may refill the list.
    for (int row = 0; row < lb_files->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = lb_files->topLevelItem(row);
        const QByteArray name = item->data(0, kRawNameRole).toByteArray();
        // Only selected rows with a stored name are returned, in list order.
        if (item->isSelected() && !name.isEmpty())
            names.push_back(name.toStdString());
    }
    return names;
}

void wnd_main::setCorpusFolder(const std::string& folder)
{
    myModule::searchFolder() = folder;
    m_folder = folder;
    // Trailing slashes are trimmed but a lone "/" is kept: "/data//" becomes "/data", and "/"
    // stays "/".
    while (m_folder.size() > 1 && m_folder.back() == '/')
        m_folder.pop_back();
    // A long path stays in its box: growing, it would cover the toggles.
    st_path->setText(fileNameForDisplay(corpusFolder::shellPath(m_folder) + "/", encodingFromCode(displayEncodingCode())));
    activeRun::publish(*this);
}

void wnd_main::setHeaders(const std::string& headers)
{
    // The raw header string is kept for mainState; the list shows each tag decoded in the display
    // encoding.
    header_str = headers;
    const Encoding encoding = encodingFromCode(displayEncodingCode());
    lb_headers->clear();
    QList<QTreeWidgetItem*> rows;
    for (const std::string& tag : corpusFolder::splitHeaderTags(headers))
        rows.append(new QTreeWidgetItem(QStringList{qs(fileText::displayText(tag, encoding))}));
    // The rows are built first and added in one call, not one at a time.
    lb_headers->addTopLevelItems(rows);
    activeRun::publish(*this);
}

void wnd_main::setFiles(const std::vector<std::string>& names)
{
    // The old rows and their selection go, but i_lb_files is left as it was, which is why
    // getPreview checks its range.
    lb_files->clear();
    const Encoding corpus = encodingFromCode(displayEncodingCode());
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(names.size()));
    for (const std::string& name : names) {
        auto* item = new QTreeWidgetItem(QStringList{fileNameForDisplay(name, corpus)});
        // The shown name may have been converted from the corpus encoding; the bytes stored here
        // are the ones the file system knows.
        item->setData(0, kRawNameRole, QByteArray::fromStdString(name));
        rows.append(item);
    }
    lb_files->addTopLevelItems(rows);
}

// ---------------------------------------------------------------- palettes

namespace {

template <class Palette>
void togglePalette(Palette* palette, PictureButton* toggle)
{
    // Hiding saves the palette's controls into its prefs first; showing brings the palette up and
    // then loads its controls from the prefs. The toggle then shows button_close for a shown
    // palette and button_open for a hidden one.
    if (paletteIsShown(palette)) {
        palette->update_prefs_class();
        palette->setVisible(false);
        toggle->setBackdrop(button_open(), "button_open");
    } else {
        bringUpPalette(palette);
        palette->update_controls();
        toggle->setBackdrop(button_close(), "button_close");
    }
}

} // namespace

bool wnd_main::cnv_searchprefs_MouseDown()
{
    // A zero deadline has already expired, so once the user toggles a palette, moves of the main
    // window no longer re-place the hidden palettes.
    m_placementSettles = QDeadlineTimer(0);
    togglePalette(wnd_search_prefs::instance(), cnv_searchprefs);
    return false;
}

bool wnd_main::cnv_samplingprefs_MouseDown()
{
    m_placementSettles = QDeadlineTimer(0);
    togglePalette(wnd_sampling_prefs::instance(), cnv_samplingprefs);
    return false;
}

bool wnd_main::cnv_tagprefs_MouseDown()
{
    m_placementSettles = QDeadlineTimer(0);
    togglePalette(wnd_tagged_data_prefs::instance(), cnv_tagprefs);
    return false;
}

bool wnd_main::_OperationsRegexSnippets_Action()
{
    m_placementSettles = QDeadlineTimer(0);
    wnd_regex_snippets* snippets = wnd_regex_snippets::instance();
    // The snippets palette is toggled without saving or loading any prefs and without a toggle
    // picture to update.
    if (paletteIsShown(snippets))
        snippets->hide();
    else
        bringUpPalette(snippets);
    return true;
}

// ---------------------------------------------------------------- search and sample

void wnd_main::doSearch()
{
    // One run at a time: refused before anything changes.
    if (activeRun::refuseWhileActive())
        return;
    // Any exception from planning, the file dialog or starting a thread ends in the failed-search
    // message.
    try {
        wnd_search_prefs* search = wnd_search_prefs::instance();
        // Each palette writes its controls into its prefs and is hidden before planning, so the
        // plan reads what the user last set.
        search->update_prefs_class();
        search->setVisible(false);
        wnd_sampling_prefs* sampling = wnd_sampling_prefs::instance();
        sampling->update_prefs_class();
        sampling->setVisible(false);

        // Planned once, before the file is asked for: a search that cannot
        // run asks for no file and leaves db_ alone.
        const std::optional<RunInputs> in =
            searchCommand::planSearch(self_prefs(), bytesOf(ef_regex->text()), bytesOf(st_path->text()));
        // A refusal is published and said, then the search stops; a null plan is no refusal, goes
        // through the file step and publish below, and stops only at the !in check.
        if (in && !in->refusal.empty()) {
            activeRun::publish(*this);
            say(in->refusal);
            return;
        }

        std::optional<std::string> f;
        if (self_prefs().bool_cb_promptfordbfile) {
            const QString chosen = fileDialogs::chooseSaveFile(this, "db_", "Save your file", "Enter a filename");
            // A cancelled dialog leaves f empty, and the run is then started without a results
            // file.
            if (!chosen.isEmpty())
                f = QFile::encodeName(chosen).toStdString();
        } else {
            // Without the folder, or with an old db_ that will not go, there
            // is nowhere to put the results.
            const bool haveFolder = !tempFolder::path().empty();
            const std::string db = tempFolder::file("db_");
            // A db_ that does not exist (ENOENT) counts as removed; any other failure to unlink it
            // stops the search before anything runs.
            if (!haveFolder || (::unlink(db.c_str()) != 0 && errno != ENOENT)) {
                say(mainTexts::kSearchFailed);
                return;
            }
            f = db;
        }

        activeRun::publish(*this);
        if (!in)
            return;
        // With context filters the run that also takes the text before and after each match is
        // used; the run objects come from myModule and their fields are refilled before every Run.
        if (in->contextFilters) {
            th_1_regex_context& run = myModule::searchRegexContextThread();
            run.searchPattern = in->searchPattern;
            run.searchPatternPretext = in->searchPatternPretext;
            run.searchPatternPosttext = in->searchPatternPosttext;
            run.f = f;
            run.Run();
        } else {
            th_1& run = myModule::searchThread();
            run.searchPattern = in->searchPattern;
            run.f = f;
            run.Run();
        }
    } catch (...) {
        say(mainTexts::kSearchFailed);
    }
}

void wnd_main::doSample()
{
    // Unlike doSearch, sampling neither saves nor hides the palettes and chooses no results file.
    if (activeRun::refuseWhileActive())
        return;
    try {
        const std::optional<RunInputs> in =
            searchCommand::planSample(self_prefs(), bytesOf(ef_regex->text()), bytesOf(st_path->text()));
        // A null plan stops without a message, before the refusal check.
        if (!in)
            return;
        if (!in->refusal.empty()) {
            say(in->refusal);
            return;
        }
        if (in->contextFilters) {
            th_2_regex_context& run = myModule::searchRegexContextSampleThread();
            run.searchPattern = in->searchPattern;
            run.searchPatternPretext = in->searchPatternPretext;
            run.searchPatternPosttext = in->searchPatternPosttext;
            run.Run();
        } else {
            th_2& run = myModule::sampleThread();
            run.searchPattern = in->searchPattern;
            run.Run();
        }
    } catch (...) {
        say(mainTexts::kSampleFailed);
    }
}

bool wnd_main::cnv_search_MouseDown()
{
    // The pressed picture stays until the pointer leaves the button, when cnv_search_MouseExit
    // restores the normal one.
    button().play();
    cnv_search->setBackdrop(button_search_down(), "button_search_down");
    doSearch();
    return false;
}

void wnd_main::cnv_search_MouseEnter()
{
    cnv_search->setBackdrop(button_search_over(), "button_search_over");
}

void wnd_main::cnv_search_MouseExit()
{
    cnv_search->setBackdrop(button_search(), "button_search");
}

bool wnd_main::cnv_sample_MouseDown()
{
    doSample();
    return false;
}


bool wnd_main::_OperationsSearch_Action()
{
    doSearch();
    return false;
}

bool wnd_main::_OperationsSample_Action()
{
    doSample();
    return false;
}

// ---------------------------------------------------------------- folder loading

bool wnd_main::folderLoadRunning()
{
    return activeRun::running(RunKind::FolderLoad);
}

void wnd_main::getFilesFolder()
{
    // The corpus folder stays put while a run reads it.
    if (activeRun::refuseWhileActive())
        return;
    const QString chosen = fileDialogs::chooseFolder(this);
    std::optional<std::string> folder;
    // A cancelled dialog still goes to loadFolder, with an empty optional instead of a folder.
    if (!chosen.isEmpty())
        folder = QFile::encodeName(chosen).toStdString();
    loadFolder(folder);
}

void wnd_main::loadFolder(const std::optional<std::string>& folder)
{
    FolderLoadInputs inputs;
    inputs.f = folder;
    inputs.scriptTemplate = engine::scriptTemplate("getheaders");
    const std::string temp = tempFolder::path();
    // Without a temp folder scriptPath is left unset for folderLoad::run.
    if (!temp.empty())
        inputs.scriptPath = tempFolder::file("getheaders.pl");

    // The inputs are copied into the job, which runs with its own UiFolderLoadHost so every window
    // update is posted to the UI thread; the cancel flag comes from activeRun and is passed to
    // folderLoad::run.
    activeRun::start(RunKind::FolderLoad, [inputs](const std::atomic<bool>& cancel) {
        UiFolderLoadHost host;
        folderLoad::run(inputs, host, &cancel);
    });
}

bool wnd_main::_FileChooseadirectorytosearch_Action()
{
    getFilesFolder();
    return false;
}

// ---------------------------------------------------------------- file list, preview, file view

bool wnd_main::eventFilter(QObject* watched, QEvent* event)
{
    if (lb_files && watched == lb_files->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // The position is in viewport coordinates, the ones indexAt expects; a press below the
            // last row gives an invalid index and is ignored.
            const QModelIndex index = lb_files->indexAt(mouse->position().toPoint());
            if (index.isValid())
                lb_files_CellClick(index.row());
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            // After the list has updated its selection for this click.
            QMetaObject::invokeMethod(this, &wnd_main::lb_files_DoubleClick, Qt::QueuedConnection);
        }
    } else if (lb_files && watched == lb_files && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        // A modifier key pressed alone neither moves the current row nor refreshes the preview.
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr:
        case Qt::Key_CapsLock:
            break;
        case Qt::Key_Up:
            // Up and Down become 30 and 31, the codes lb_files_KeyDown steps by; every other key
            // passes its Qt code and only refreshes the preview.
            lb_files_KeyDown(30);
            break;
        case Qt::Key_Down:
            lb_files_KeyDown(31);
            break;
        default:
            lb_files_KeyDown(key->key());
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool wnd_main::lb_files_CellClick(int row)
{
    i_lb_files = row;
    getPreview(i_lb_files);
    return false;
}

bool wnd_main::lb_files_KeyDown(int key)
{
    // Up stops at row 0 and Down at the last row: with 3 rows and i_lb_files at 2, Down leaves it
    // at 2. This index moves apart from the list's own selection.
    if (key == 30) {
        if (i_lb_files - 1 >= 0)
            --i_lb_files;
    } else if (key == 31) {
        if (i_lb_files + 1 <= lb_files->topLevelItemCount() - 1)
            ++i_lb_files;
    }
    getPreview(i_lb_files);
    return false;
}

void wnd_main::lb_files_DoubleClick()
{
    // Opens the first selected row, which is why the call is queued until the list has applied the
    // double click's selection.
    for (int row = 0; row < lb_files->topLevelItemCount(); ++row) {
        if (lb_files->topLevelItem(row)->isSelected()) {
            getEntireFile(row);
            return;
        }
    }
}

void wnd_main::getPreview(int row)
{
    // An out-of-range row, as when setFiles left fewer rows than i_lb_files, shows the no-file
    // text.
    if (row < 0 || row >= lb_files->topLevelItemCount()) {
        ef_preview_file->setPlainText(qs(mainTexts::kPreviewNoFile));
        return;
    }
    const std::string name = lb_files->topLevelItem(row)->data(0, kRawNameRole).toByteArray().toStdString();
    // Only the first 500 lines are read; the path joins the folder, a slash and the raw name bytes
    // from the row.
    const std::optional<std::string> text = fileText::readFirstLines(corpusFolder::filePath(m_folder + "/", name), 500);
    if (!text) {
        ef_preview_file->setPlainText(qs(mainTexts::kPreviewReadFailed));
        return;
    }
    ef_preview_file->setPlainText(qs(fileText::displayText(*text, encodingFromCode(displayEncodingCode()))));
}

void wnd_main::getEntireFile(int row)
{
    if (row < 0 || row >= lb_files->topLevelItemCount())
        return;
    const std::string name = lb_files->topLevelItem(row)->data(0, kRawNameRole).toByteArray().toStdString();
    std::string why;
    const std::optional<std::string> text =
        fileText::readWholeFile(corpusFolder::filePath(m_folder + "/", name), &why);
    if (!text) {
        // A failed read is reported in the message output, not in the preview field, and the file
        // view is left as it was.
        say(std::string(mainTexts::kPreviewReadFailed));
        return;
    }
    // The file view is created on first use and reused after, so each double click replaces its
    // text.
    wnd_fileview* view = wnd_fileview::instance();
    view->showText(qs(fileText::displayText(*text, encodingFromCode(displayEncodingCode()))));
}

// ---------------------------------------------------------------- other menu commands

bool wnd_main::_About_Action()
{
    wnd_about::instance()->show();
    return false;
}

bool wnd_main::_FileOpenaSQLitedatabase_Action()
{
    // When no viewer opener is set, the user is told instead of a database being opened.
    if (const otherRuns::ViewerOpener& open = otherRuns::viewerOpener())
        open();
    else
        say("Opening a saved results database is not available in this build.");
    return false;
}

bool wnd_main::_OperationsViewsearchlog_Action()
{
    UiRunHost host;
    // A false result from list is reported as a log that was never created.
    if (!searchLog::list(myModule::db_searchlog(), host))
        host.output("Search log not created");
    return false;
}

void wnd_main::setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

QString wnd_main::helpPage(const QString& relativePath, QString* error)
{
    return resources::helpPage(relativePath, error);
}

void wnd_main::setHelpOpener(std::vector<std::string> argv)
{
    helpOpener() = std::move(argv);
}

// The opener (and the browser it may run itself) is started and let be;
// an opener that cannot be started, or that ends in failure (no browser),
// is said in the message window, with where the page is, so the user can
// open it by hand.
void wnd_main::openHelp(const QString& relativePath)
{
    QString why;
    const QString page = helpPage(relativePath, &why);
    if (page.isEmpty()) {
        say("The help pages cannot be opened: " + why.toStdString());
        return;
    }
    // A URL opener set through setUrlOpener is used before the command-line opener, and its
    // outcome is not checked here.
    if (urlOpener()) {
        urlOpener()(QUrl::fromLocalFile(page));
        return;
    }
    resources::openHelpPage(page, helpOpener(), [](const std::string& text) { say(text); });
}

bool wnd_main::_HelpTavelinHelp_Action()
{
    openHelp(qs(menuCommand::kHelpTavelinHelp));
    return true;
}

bool wnd_main::_HelpRegularexpressionstutorial_Action()
{
    openHelp(qs(menuCommand::kHelpRegexTutorial));
    return true;
}

bool wnd_main::_HelpTavelinsite_Action()
{
    openHelp(qs(menuCommand::kHelpTavelinSite));
    return true;
}

bool wnd_main::_OperationsGetTypeToken_Action()
{
    // While any run is active the command does nothing here.
    if (activeRun::refuseWhileActive())
        return true;
    const std::string words = myModule::getInputBox(std::string(mainTexts::kWordsPrompt));
    if (const otherRuns::TypeTokenStarter& start = otherRuns::typeTokenStarter())
        start(words, std::string());
    else
        say("Type/token statistics are not available in this build.");
    return true;
}

bool wnd_main::_OperationsGetTypeTokenFiltered_Action()
{
    if (activeRun::refuseWhileActive())
        return true;
    const std::string words = myModule::getInputBox(std::string(mainTexts::kWordsPrompt));
    // Both prompts are answered before the filter is planned, so a refused filter is reported only
    // after both.
    const std::string answer = myModule::getInputBox(std::string(mainTexts::kFilterPrompt));
    const menuCommand::TypeTokenFilter planned = menuCommand::planTypeTokenFilter(answer, self_prefs());
    if (!planned.refusal.empty()) {
        say(planned.refusal);
        return true;
    }
    if (const otherRuns::TypeTokenStarter& start = otherRuns::typeTokenStarter())
        start(words, planned.filter);
    else
        say("Type/token statistics are not available in this build.");
    return true;
}

bool wnd_main::_OperationsConcordanceCountsselectedfiles_Action()
{
    if (activeRun::refuseWhileActive())
        return true;
    // Only selected rows with a stored name are sent, in list order, as raw bytes.
    const std::vector<std::string> a_fileNames = selectedFileNames();
    if (const otherRuns::ConcordStarter& start = otherRuns::concordStarter())
        start(a_fileNames);
    else
        say("Concordance counts are not available in this build.");
    return true;
}
