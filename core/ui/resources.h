#pragma once

#include <QPixmap>
#include <QString>

// The files supplied with the program: the main window's button pictures,
// the Search button's click sound and the regex snippets.
//
// The resources folder is, first found: the folder named by the environment
// variable TAVELIN_RESOURCES (tests); a folder "resources" beside the
// folder of the executable (an installed copy: <prefix>/bin/tavelin with
// <prefix>/resources); the source tree's resources/ (TAVELIN_RESOURCE_DIR,
// a build run in place).
namespace resources {
QString folder();
// A file of that folder.
QString file(const QString& name);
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
