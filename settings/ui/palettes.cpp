#include "settings/ui/palettes.h"

#include "core/ui/activerun.h"
#include "core/ui/labelfit.h"
#include "core/ui/mainaccess.h"
#include "core/ui/resources.h"
#include "core/ui/windowtitle.h"
#include "settings/palettevalues.h"
#include "settings/snippets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <limits>
#include <vector>

namespace {

QString fromBytes(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toBytes(const QString& text)
{
    return text.toStdString();
}

// The palettes were laid out in points on a 72 dpi screen; pixel sizes keep
// the captions inside their fixed boxes at any screen resolution.
QFont paletteFont(int size)
{
    QFont font;
    font.setPixelSize(size);
    return font;
}

QList<QPointer<QAction>>& menuActions()
{
    static QList<QPointer<QAction>> actions;
    return actions;
}

// The main window, reached through its accessor as every load and commit
// does; nullptr while the accessor serves a stand-in that is no window.
QWidget* mainWindowWidget()
{
    return dynamic_cast<QWidget*>(&mainWindow());
}

void applyMenuActions(QWidget* palette)
{
    for (const QPointer<QAction>& action : menuActions()) {
        if (action)
            palette->addAction(action);
    }
}

void setUpPalette(QWidget* palette, const char* title, int width, int height, bool closeBox)
{
    Qt::WindowFlags flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowMinMaxButtonsHint;
    if (closeBox)
        flags |= Qt::WindowCloseButtonHint;
    palette->setWindowFlags(flags);
    setShownWindowTitle(palette, QString::fromUtf8(title));
    palette->resize(width, height);
    palette->setMinimumSize(64, 64);
    palette->setMaximumSize(32000, 32000);
    // A palette left open must not keep the program running once the last
    // ordinary window has closed.
    palette->setAttribute(Qt::WA_QuitOnClose, false);
    applyMenuActions(palette);
}

template <typename Control>
Control* placeOnPalette(Control* control, int size, int left, int top, int width, int height)
{
    control->setFont(paletteFont(size));
    control->setGeometry(left, top, width, height);
    return control;
}

QLineEdit* paletteField(QWidget* parent, const char* text, int size, int left, int top, int width, int height)
{
    auto* field = placeOnPalette(new QLineEdit(QString::fromUtf8(text), parent), size, left, top, width, height);
    // A filter may be a long pasted list of alternatives; the field's own
    // limit would cut it short without a word.
    field->setMaxLength(std::numeric_limits<int>::max());
    field->setCursorPosition(0);
    return field;
}

QCheckBox* paletteCheckBox(QWidget* parent, const char* caption, bool ticked, int size, int left, int top, int width,
                    int height)
{
    auto* box = placeOnPalette(new QCheckBox(QString::fromUtf8(caption), parent), size, left, top, width, height);
    box->setChecked(ticked);
    return box;
}

QLabel* paletteLabel(QWidget* parent, const char* caption, int size, int left, int top, int width, int height)
{
    auto* l = placeOnPalette(new QLabel(QString::fromUtf8(caption), parent), size, left, top, width, height);
    fitLabelToText(l);
    return l;
}

// Sets a field's text only when it differs, so that a load leaves the caret
// of an unchanged field where the user left it.
void loadText(QLineEdit* field, const std::string& text)
{
    const QString value = fromBytes(text);
    if (field->text() != value)
        field->setText(value);
}

// Runs the number rule on a count field; setting "-1" raises the change once
// more, which finds "-1" and stops there.
void enforceNumberRule(QLineEdit* field)
{
    const std::string text = toBytes(field->text());
    const std::string ruled = applyNumberRule(text);
    if (ruled != text)
        field->setText(fromBytes(ruled));
}

void placeRelative(QWidget* palette, const QPoint& mainTopLeft, PaletteOffset offset)
{
    palette->setGeometry(QRect(mainTopLeft + QPoint(offset.left, offset.top), palette->size()));
}

QPointer<wnd_search_prefs> g_searchPrefs;
QPointer<wnd_sampling_prefs> g_samplingPrefs;
QPointer<wnd_tagged_data_prefs> g_taggedDataPrefs;
QPointer<wnd_regex_snippets> g_regexSnippets;
QPointer<QLineEdit> g_snippetTarget;
// The window the palettes stay above: the main window of the last opening.
QPointer<QWidget> g_owner;

// A parentless tool window is made transient for Qt's hidden leader window,
// which lets the window manager put the main window over it at the first
// click there. Transient for the main window, it stays above that window.
void keepAboveOwner(QWidget* palette)
{
    if (!g_owner)
        return;
    palette->winId();
    g_owner->winId();
    if (QWindow* handle = palette->windowHandle())
        handle->setTransientParent(g_owner->windowHandle());
}

struct PalettePlace {
    QWidget* palette;
    PaletteOffset offset;
};

std::vector<PalettePlace> existingPalettes()
{
    std::vector<PalettePlace> places;
    if (g_searchPrefs)
        places.push_back({g_searchPrefs, kSearchPaletteOffset});
    if (g_samplingPrefs)
        places.push_back({g_samplingPrefs, kSamplingPaletteOffset});
    if (g_taggedDataPrefs)
        places.push_back({g_taggedDataPrefs, kTaggedDataPaletteOffset});
    if (g_regexSnippets)
        places.push_back({g_regexSnippets, kSnippetsPaletteOffset});
    return places;
}

// Hands the keyboard to the main window from a palette that has it. Qt
// counts a window whose transient child has the keyboard as active already
// and would ask for nothing, or set the focus itself with the time of the
// last event it saw, which the X server ignores when the window manager has
// focused the clicked palette a moment later. The window manager itself is
// asked instead: it takes the request after its own handling of the click.
void activateOwner(QWidget* owner, QWidget* palette)
{
    QWindow* paletteHandle = palette->windowHandle();
    QWindow* ownerHandle = owner->windowHandle();
    if (!paletteHandle || !ownerHandle) {
        owner->activateWindow();
        return;
    }
    // What the window system knows of the pair stays as it is: Qt passes
    // a transient parent on only when the window is shown.
    paletteHandle->setTransientParent(nullptr);
    ownerHandle->requestActivate();
    paletteHandle->setTransientParent(ownerHandle);
}

} // namespace

void openPalettes(QWidget* mainWindow)
{
    g_owner = mainWindow;
    wnd_search_prefs* search = wnd_search_prefs::instance();
    {
        // A palette left from a closed main window still shows that
        // window's values; its commit on a popup change would copy them all
        // into the new record, which starts with the defaults.
        const QSignalBlocker quiet(search->pm_encoding);
        search->pm_encoding->setCurrentIndex(0);
    }
    wnd_sampling_prefs::instance();
    wnd_tagged_data_prefs::instance();
    wnd_regex_snippets::instance();
    for (const PalettePlace& p : existingPalettes()) {
        p.palette->hide();
        keepAboveOwner(p.palette);
    }
    placeHiddenPalettes(mainWindow);
}

void placeHiddenPalettes(QWidget* mainWindow)
{
    const QPoint corner = mainWindow->geometry().topLeft();
    for (const PalettePlace& p : existingPalettes())
        if (!p.palette->isVisible())
            placeRelative(p.palette, corner, p.offset);
}

bool paletteIsShown(const QWidget* palette)
{
    return palette->isVisible() && !palette->isMinimized();
}

void bringUpPalette(QWidget* palette)
{
    if (palette->isMinimized())
        palette->showNormal();
    else
        palette->show();
    palette->raise();
}

void setPaletteMenuActions(const QList<QAction*>& actions)
{
    const QList<QWidget*> palettes = {g_searchPrefs.data(), g_samplingPrefs.data(), g_taggedDataPrefs.data(),
                                      g_regexSnippets.data()};
    for (QWidget* palette : palettes) {
        if (!palette)
            continue;
        for (const QPointer<QAction>& old : menuActions()) {
            if (old)
                palette->removeAction(old);
        }
    }
    menuActions().clear();
    for (QAction* action : actions)
        menuActions().append(action);
    for (QWidget* palette : palettes) {
        if (palette)
            applyMenuActions(palette);
    }
}

// ---------------------------------------------------------------- search

wnd_search_prefs* wnd_search_prefs::instance()
{
    // Made hidden: after the close box has ended the palette, the toggle's
    // next press is to show the new one, not hide it unseen. It stands over
    // the main window as the first one did.
    if (!g_searchPrefs) {
        g_searchPrefs = new wnd_search_prefs;
        keepAboveOwner(g_searchPrefs);
        if (g_owner)
            placeRelative(g_searchPrefs, g_owner->geometry().topLeft(), kSearchPaletteOffset);
    }
    return g_searchPrefs;
}

wnd_search_prefs::wnd_search_prefs(QWidget* parent) : QWidget(parent)
{
    setUpPalette(this, "Search preferences", 450, 321, true);
    // The close box ends this palette; the next access builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);

    cb_promptfordbfile = paletteCheckBox(this, "Save result set to an SQLite file", false, 11, 10, 31, 264, 20);
    cb_useregex = paletteCheckBox(this, "Assume search has regular expressions", true, 11, 10, 52, 264, 19);
    StaticText1 = paletteLabel(this, "Number of words", 11, 10, 198, 106, 20);
    ef_contextlength = paletteField(this, "10", 11, 135, 198, 35, 22);
    cb_searchRegexPretext =
        paletteCheckBox(this, "Regular expression to filter pre-match context", false, 11, 7, 224, 439, 15);
    cb_searchRegexPosttext =
        paletteCheckBox(this, "Regular expression to filter post-match context", false, 11, 7, 266, 439, 15);
    ef_searchRegexPretext = paletteField(this, "", 11, 7, 243, 439, 17);
    ef_searchRegexPosttext = paletteField(this, "", 11, 7, 284, 439, 17);
    StaticText2 = paletteLabel(this, "Pre and post context settings:", 11, 7, 173, 217, 20);
    StaticText3 = paletteLabel(this, "Search settings:", 11, 10, 9, 217, 20);
    pm_encoding = placeOnPalette(new QComboBox(this), 10, 16, 115, 102, 20);
    pm_encoding->addItems({"MacRoman", "UTF8", "Windows ANSI"});
    pm_encoding->setCurrentIndex(0);
    pm_encoding->setToolTip(QString::fromUtf8(
        "Indicate the type of text encoding your documents have.  If you use UTF-8, make sure they have the BOM "
        "at the begninning of the filel. "));
    StaticText4 = paletteLabel(this, "Search file encoding:", 10, 16, 92, 107, 20);

    QWidget::setTabOrder(cb_promptfordbfile, cb_useregex);
    QWidget::setTabOrder(cb_useregex, ef_contextlength);
    QWidget::setTabOrder(ef_contextlength, cb_searchRegexPretext);
    QWidget::setTabOrder(cb_searchRegexPretext, cb_searchRegexPosttext);
    QWidget::setTabOrder(cb_searchRegexPosttext, ef_searchRegexPretext);
    QWidget::setTabOrder(ef_searchRegexPretext, ef_searchRegexPosttext);
    QWidget::setTabOrder(ef_searchRegexPosttext, pm_encoding);

    for (QCheckBox* box : {cb_promptfordbfile, cb_useregex, cb_searchRegexPretext, cb_searchRegexPosttext})
        connect(box, &QCheckBox::toggled, this, [this] { commitUnlessLoading(); });
    for (QLineEdit* field : {ef_searchRegexPretext, ef_searchRegexPosttext})
        connect(field, &QLineEdit::textChanged, this, [this] { commitUnlessLoading(); });
    connect(ef_contextlength, &QLineEdit::textChanged, this, [this] { ef_contextlength_TextChange(); });
    connect(pm_encoding, &QComboBox::currentIndexChanged, this, [this] { commitUnlessLoading(); });

    update_controls();
}

void wnd_search_prefs::update_prefs_class()
{
    SearchPaletteValues v;
    v.cb_promptfordbfile = cb_promptfordbfile->isChecked();
    v.cb_searchRegexPosttext = cb_searchRegexPosttext->isChecked();
    v.cb_searchRegexPretext = cb_searchRegexPretext->isChecked();
    v.cb_useregex = cb_useregex->isChecked();
    v.ef_contextlength = toBytes(ef_contextlength->text());
    v.ef_searchRegexPosttext = toBytes(ef_searchRegexPosttext->text());
    v.ef_searchRegexPretext = toBytes(ef_searchRegexPretext->text());
    v.pm_encoding = pm_encoding->currentIndex();
    MainWindowAccess& main = mainWindow();
    commitSearchPalette(v, main.self_prefs());
    activeRun::publish(main);
}

void wnd_search_prefs::update_controls()
{
    const SearchPaletteValues v = loadSearchPalette(mainWindow().self_prefs());
    m_loading = true;
    cb_promptfordbfile->setChecked(v.cb_promptfordbfile);
    cb_searchRegexPosttext->setChecked(v.cb_searchRegexPosttext);
    cb_searchRegexPretext->setChecked(v.cb_searchRegexPretext);
    cb_useregex->setChecked(v.cb_useregex);
    loadText(ef_contextlength, v.ef_contextlength);
    loadText(ef_searchRegexPosttext, v.ef_searchRegexPosttext);
    loadText(ef_searchRegexPretext, v.ef_searchRegexPretext);
    pm_encoding->setCurrentIndex(v.pm_encoding);
    m_loading = false;
}

void wnd_search_prefs::commitUnlessLoading()
{
    if (!m_loading)
        update_prefs_class();
}

void wnd_search_prefs::ef_contextlength_TextChange()
{
    if (m_loading)
        return;
    enforceNumberRule(ef_contextlength);
    update_prefs_class();
}

void wnd_search_prefs::closeEvent(QCloseEvent* event)
{
    update_prefs_class();
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------- sampling

wnd_sampling_prefs* wnd_sampling_prefs::instance()
{
    // Made hidden, so that the window system first sees it where the
    // opening puts it.
    if (!g_samplingPrefs)
        g_samplingPrefs = new wnd_sampling_prefs;
    return g_samplingPrefs;
}

wnd_sampling_prefs::wnd_sampling_prefs(QWidget* parent) : QWidget(parent)
{
    setUpPalette(this, "Sampling preferences", 450, 200, false);

    cb_randomsample = paletteCheckBox(this, "Search through a random sample", false, 10, 20, 25, 211, 20);
    StaticText4 = paletteLabel(this, "Number of files to sample: (-1 mean search all)", 10, 20, 87, 251, 17);
    StaticText5 = paletteLabel(this, "Matches per file: (-1 means find all matches)", 10, 20, 117, 283, 17);
    StaticText4->setWordWrap(true);
    StaticText5->setWordWrap(true);
    ef_randomsample = paletteField(this, "10", 10, 295, 87, 80, 22);
    ef_randomitemsperfile = paletteField(this, "2", 10, 295, 116, 80, 22);
    cb_kwiksnotags = paletteCheckBox(this, "Strip tags from KWICs", false, 10, 20, 55, 153, 20);

    QWidget::setTabOrder(cb_randomsample, ef_randomsample);
    QWidget::setTabOrder(ef_randomsample, ef_randomitemsperfile);
    QWidget::setTabOrder(ef_randomitemsperfile, cb_kwiksnotags);

    for (QCheckBox* box : {cb_randomsample, cb_kwiksnotags})
        connect(box, &QCheckBox::toggled, this, [this] { commitUnlessLoading(); });
    for (QLineEdit* field : {ef_randomsample, ef_randomitemsperfile})
        connect(field, &QLineEdit::textChanged, this, [this, field] { numberFieldChanged(field); });

    update_controls();
}

void wnd_sampling_prefs::update_prefs_class()
{
    SamplingPaletteValues v;
    v.cb_randomsample = cb_randomsample->isChecked();
    v.cb_kwiksnotags = cb_kwiksnotags->isChecked();
    v.ef_randomsample = toBytes(ef_randomsample->text());
    v.ef_randomitemsperfile = toBytes(ef_randomitemsperfile->text());
    MainWindowAccess& main = mainWindow();
    commitSamplingPalette(v, main.self_prefs());
    activeRun::publish(main);
}

void wnd_sampling_prefs::update_controls()
{
    const SamplingPaletteValues v = loadSamplingPalette(mainWindow().self_prefs());
    m_loading = true;
    cb_randomsample->setChecked(v.cb_randomsample);
    cb_kwiksnotags->setChecked(v.cb_kwiksnotags);
    loadText(ef_randomsample, v.ef_randomsample);
    loadText(ef_randomitemsperfile, v.ef_randomitemsperfile);
    m_loading = false;
}

void wnd_sampling_prefs::commitUnlessLoading()
{
    if (!m_loading)
        update_prefs_class();
}

void wnd_sampling_prefs::numberFieldChanged(QLineEdit* field)
{
    if (m_loading)
        return;
    enforceNumberRule(field);
    update_prefs_class();
}

// ---------------------------------------------------------------- tagged data

wnd_tagged_data_prefs* wnd_tagged_data_prefs::instance()
{
    // Made hidden, so that the window system first sees it where the
    // opening puts it.
    if (!g_taggedDataPrefs)
        g_taggedDataPrefs = new wnd_tagged_data_prefs;
    return g_taggedDataPrefs;
}

wnd_tagged_data_prefs::wnd_tagged_data_prefs(QWidget* parent) : QWidget(parent)
{
    setUpPalette(this, "Tagged data preferences", 450, 200, false);

    StaticText1 = paletteLabel(this, "Tag separator", 10, 20, 15, 100, 20);
    ef_tagfield_separator = paletteField(this, "\\^", 10, 125, 14, 52, 22);
    StaticText2 = paletteLabel(this, "\\w =", 10, 20, 80, 100, 20);
    ef_w = paletteField(this, "[^ ]", 10, 125, 80, 52, 22);
    cb_autoparse = paletteCheckBox(this, "Auto parse for tags", false, 10, 20, 114, 174, 20);
    StaticText3 = paletteLabel(this, "Header line prefix", 10, 20, 48, 100, 20);
    ef_header_line_prefix = paletteField(this, ">>", 10, 125, 47, 52, 22);

    QWidget::setTabOrder(ef_tagfield_separator, ef_w);
    QWidget::setTabOrder(ef_w, cb_autoparse);
    QWidget::setTabOrder(cb_autoparse, ef_header_line_prefix);

    for (QLineEdit* field : {ef_tagfield_separator, ef_w, ef_header_line_prefix})
        connect(field, &QLineEdit::textChanged, this, [this] { commitUnlessLoading(); });
    connect(cb_autoparse, &QCheckBox::toggled, this, [this] { commitUnlessLoading(); });

    update_controls();
}

void wnd_tagged_data_prefs::update_prefs_class()
{
    TaggedDataPaletteValues v;
    v.cb_autoparse = cb_autoparse->isChecked();
    v.ef_tagfield_separator = toBytes(ef_tagfield_separator->text());
    v.ef_w = toBytes(ef_w->text());
    v.ef_header_line_prefix = toBytes(ef_header_line_prefix->text());
    MainWindowAccess& main = mainWindow();
    commitTaggedDataPalette(v, main.self_prefs());
    activeRun::publish(main);
}

void wnd_tagged_data_prefs::update_controls()
{
    const TaggedDataPaletteValues v = loadTaggedDataPalette(mainWindow().self_prefs());
    m_loading = true;
    cb_autoparse->setChecked(v.cb_autoparse);
    loadText(ef_tagfield_separator, v.ef_tagfield_separator);
    loadText(ef_w, v.ef_w);
    loadText(ef_header_line_prefix, v.ef_header_line_prefix);
    m_loading = false;
}

void wnd_tagged_data_prefs::commitUnlessLoading()
{
    if (!m_loading)
        update_prefs_class();
}

// ---------------------------------------------------------------- snippets

wnd_regex_snippets* wnd_regex_snippets::instance()
{
    // Made hidden, so that the window system first sees it where the
    // opening puts it.
    if (!g_regexSnippets)
        g_regexSnippets = new wnd_regex_snippets;
    return g_regexSnippets;
}

void wnd_regex_snippets::setInsertTarget(QLineEdit* field)
{
    g_snippetTarget = field;
}

QLineEdit* wnd_regex_snippets::insertTarget()
{
    if (g_snippetTarget)
        return g_snippetTarget;
    QWidget* main = mainWindowWidget();
    return main ? main->findChild<QLineEdit*>(QStringLiteral("ef_regex")) : nullptr;
}

wnd_regex_snippets::wnd_regex_snippets(QWidget* parent) : QWidget(parent)
{
    setUpPalette(this, "Regex snippets", 450, 417, false);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);

    lb_regex_snippets = new QTreeWidget(this);
    lb_regex_snippets->setFont(paletteFont(10));
    lb_regex_snippets->setColumnCount(2);
    lb_regex_snippets->setHeaderHidden(true);
    lb_regex_snippets->setRootIsDecorated(false);
    lb_regex_snippets->setItemsExpandable(false);
    lb_regex_snippets->setUniformRowHeights(true);
    lb_regex_snippets->setSelectionMode(QAbstractItemView::SingleSelection);
    lb_regex_snippets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lb_regex_snippets->setDragEnabled(false);
    lb_regex_snippets->setSortingEnabled(false);
    lb_regex_snippets->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lb_regex_snippets->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lb_regex_snippets->header()->setSectionResizeMode(QHeaderView::Stretch);

    // The list keeps its margins as the palette grows and shrinks.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 14, 20, 20);
    layout->addWidget(lb_regex_snippets);

    // Only a double-click on a row arrives here: one in the empty part of the
    // list does nothing.
    connect(lb_regex_snippets, &QTreeWidget::itemDoubleClicked, this,
            [this] { lb_regex_snippets_DoubleClick(); });

    fillList(regex_snippets().toStdString());
}

void wnd_regex_snippets::fillList(const std::string& snippetsText)
{
    lb_regex_snippets->clear();
    for (const Snippet& snippet : parseSnippets(snippetsText)) {
        auto* row = new QTreeWidgetItem(lb_regex_snippets);
        row->setText(0, fromBytes(snippet.label));
        row->setText(1, fromBytes(snippet.pattern));
    }
}

void wnd_regex_snippets::lb_regex_snippets_DoubleClick()
{
    // Without a selected row (a double-click in an empty list) there is
    // nothing to insert, and the main window is not even reached.
    const QList<QTreeWidgetItem*> selected = lb_regex_snippets->selectedItems();
    if (selected.isEmpty())
        return;
    QLineEdit* field = insertTarget();
    if (!field)
        return;

    const QString text = field->text();
    const int caret = field->hasSelectedText() ? field->selectionStart() : field->cursorPosition();
    const QString pattern = selected.first()->text(1);
    field->setText(text.left(caret) + pattern + text.mid(caret));
    field->setFocus(Qt::OtherFocusReason);
    field->setCursorPosition(caret);
    activateOwner(field->window(), this);
}
