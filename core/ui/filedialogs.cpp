/*
 * Each dialog first calls its chooser, one per kind, held in a function-local static. Only when
 * that chooser is empty does it open a Qt file dialog; the setters replace the chooser, and an
 * empty one brings the dialog back.
 */
#include "core/ui/filedialogs.h"

#include <QDialog>
#include <QFileDialog>

namespace fileDialogs {

namespace {
Chooser& saveChooser() { static Chooser c; return c; }
Chooser& openChooser() { static Chooser c; return c; }
Chooser& folderChooser() { static Chooser c; return c; }
} // namespace

QString chooseSaveFile(QWidget* parent, const QString& suggestedName, const QString& caption, const QString& prompt)
{
    // The save chooser gets the suggested file name, while the open and folder choosers get the
    // caption.
    if (saveChooser())
        return saveChooser()(suggestedName);
    QFileDialog dialog(parent, caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(suggestedName);
    // An empty prompt keeps the platform's native dialog, which has no place for one.
    if (!prompt.isEmpty()) {
        // A native dialog has no place for a prompt.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setLabelText(QFileDialog::FileName, prompt);
    }
    // Cancel, or an accepted dialog with nothing selected, gives an empty QString; otherwise the
    // first selected path is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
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
