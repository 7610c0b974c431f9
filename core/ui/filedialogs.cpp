#include "core/ui/filedialogs.h"

#include <QFileDialog>

namespace fileDialogs {

namespace {
Chooser& saveChooser() { static Chooser c; return c; }
Chooser& openChooser() { static Chooser c; return c; }
Chooser& folderChooser() { static Chooser c; return c; }
} // namespace

QString chooseSaveFile(QWidget* parent, const QString& suggestedName, const QString& caption)
{
    if (saveChooser())
        return saveChooser()(suggestedName);
    return QFileDialog::getSaveFileName(parent, caption, suggestedName);
}

QString chooseOpenFile(QWidget* parent, const QString& caption)
{
    if (openChooser())
        return openChooser()(caption);
    return QFileDialog::getOpenFileName(parent, caption);
}

QString chooseFolder(QWidget* parent, const QString& caption)
{
    if (folderChooser())
        return folderChooser()(caption);
    return QFileDialog::getExistingDirectory(parent, caption);
}

void setSaveChooser(Chooser chooser) { saveChooser() = std::move(chooser); }
void setOpenChooser(Chooser chooser) { openChooser() = std::move(chooser); }
void setFolderChooser(Chooser chooser) { folderChooser() = std::move(chooser); }

} // namespace fileDialogs
