#pragma once

#include <QString>

#include <functional>

class QWidget;

// The program's file dialogs, in one place so that window tests can answer
// them without a person: a test sets a chooser, which gets the suggested
// name (or the caption for folders) and returns the path, or an empty text
// for Cancel. An empty chooser brings the real dialog back.
namespace fileDialogs {

using Chooser = std::function<QString(const QString& suggestion)>;

// A save dialog with the suggested file name, its title and the prompt that
// stands before the name field; the chosen path, empty on Cancel.
QString chooseSaveFile(QWidget* parent, const QString& suggestedName, const QString& caption = {},
                       const QString& prompt = {});
// An open dialog; the chosen path, empty on Cancel.
QString chooseOpenFile(QWidget* parent, const QString& caption = {});
// A folder dialog; the chosen folder, empty on Cancel.
QString chooseFolder(QWidget* parent, const QString& caption = {});

void setSaveChooser(Chooser chooser);
void setOpenChooser(Chooser chooser);
void setFolderChooser(Chooser chooser);

} // namespace fileDialogs
