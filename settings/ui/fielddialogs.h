#pragma once

#include <QDialog>

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The two "Clone a field" dialogs of the result windows. The caller makes a
// new dialog for every use, adds its list's headings to pm_columns and calls
// getInput, which shows the dialog modally and returns the values joined by
// TAB, as they stand in the controls. The first heading added shows as
// chosen and is the source column unless the user picks another. Closing
// the dialog without OK (close box or Escape) throws std::runtime_error:
// there is no Cancel button, so that is how the user backs out, and the
// callers already report a failed dialog and change nothing.

class wnd_clone_field : public QDialog {
    Q_OBJECT
public:
    explicit wnd_clone_field(QWidget* parent = nullptr);
    // Source column and new column name.
    std::string getInput(const std::string& prompt);

    bool isinitialized = false;

    QLabel* ST_prompt = nullptr;
    QComboBox* pm_columns = nullptr; // the caller fills it with its list's headings
    QLabel* ST_prompt1 = nullptr;
    QLineEdit* ef_columnname = nullptr;
    QPushButton* PushButton1 = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private:
    void pm_columns_Change();
};

// The clone-and-alter dialog: source column, new name, search pattern and
// replacement.
class wnd_add_field : public QDialog {
    Q_OBJECT
public:
    explicit wnd_add_field(QWidget* parent = nullptr);
    std::string getInput(const std::string& prompt);

    bool isinitialized = false;

    QLabel* ST_prompt = nullptr;
    QComboBox* pm_columns = nullptr;
    QLabel* ST_prompt1 = nullptr;
    QLineEdit* ef_columnname = nullptr;
    QLabel* ST_prompt11 = nullptr;
    QLineEdit* ef_target = nullptr;
    QLabel* ST_prompt112 = nullptr;
    QLineEdit* ef_replacement = nullptr;
    QPushButton* PushButton1 = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private:
    void pm_columns_Change();
};
