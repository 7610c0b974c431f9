#pragma once

#include <QDialog>

#include <string>

class QComboBox;

// "Clone a field": source column and new name, answered joined by TAB.
class wnd_clone_field : public QDialog {
    Q_OBJECT
public:
    explicit wnd_clone_field(QWidget* parent = nullptr);
    QComboBox* pm_columns = nullptr; // the caller fills it with its list's headings
    std::string getInput(const std::string& prompt);
};

// The clone-and-alter dialog: source column, new name, search pattern and
// replacement, answered joined by TAB.
class wnd_add_field : public QDialog {
    Q_OBJECT
public:
    explicit wnd_add_field(QWidget* parent = nullptr);
    QComboBox* pm_columns = nullptr;
    std::string getInput(const std::string& prompt);
};
