#pragma once

#include <QPixmap>
#include <QString>

#include <functional>
#include <string>
#include <vector>

// The files supplied with the program: the main window's button pictures,
// the Search button's click sound, the regex snippets and the help pages.
//
// They are compiled into the program, so a copy of it runs wherever it is
// installed or moved. The environment variable TAVELIN_RESOURCES names a
// folder to use instead (tests give the program missing or changed files).
namespace resources {
QString folder();
// A file of that folder.
QString file(const QString& name);

// The local file of a help page ("corpus/index.html"), for a browser to
// open. The browser may show it, and follow its links, long after the
// program has ended, so the pages are kept outside the program's temporary
// folder: in "help-<digest of the pages>" of the user's own folder
// "<$TMPDIR or /tmp>/tavelin-<uid>" (mode 0700); when another user holds
// that name, in a fresh private folder "tavelin-help-XXXXXX" beside it,
// kept for the rest of the program's run. They are written once for each
// version of the pages and used again while they are exactly what the
// program ships; anything else found under that name (a link, a changed
// or missing page, an entry of someone else) is replaced in one step by a
// complete new copy. Empty, with the reason in *error, when they cannot be
// had.
QString helpPage(const QString& relativePath, QString* error = nullptr);

// Hands a page to the desktop's opener (an argument vector, to which the
// page's path is added), started and let be. What the user must know goes
// to say, with where the page is: an opener that cannot be started, and
// one that ends later with a failure (xdg-open finding no browser). Call
// on the thread of the event loop, which watches the opener's end.
void openHelpPage(const QString& page, std::vector<std::string> opener,
                  const std::function<void(const std::string&)>& say);
} // namespace resources

// A picture is read at the first call that finds it and kept from then on;
// while its file is missing the accessor returns a null picture and looks
// again at the next call.
QPixmap button_open();
QPixmap button_close();
QPixmap button_search();
QPixmap button_search_over();
QPixmap button_search_down();
QPixmap button_sample();

// A sound that may be missing: playing a missing sound does nothing.
class Sound {
public:
    virtual ~Sound() = default;
    virtual bool isNull() const = 0;
    virtual void play() = 0;
};

// The click sound "button.wav", looked for at the first call only.
Sound& button();

// The text of "regex_snippets.txt" (UTF-8), read at the first call only;
// empty when the file is missing.
const QString& regex_snippets();
