# Precompiled headers, one set per kind of target: the headers nearly every
# source of that kind parses, compiled once per build tree instead of once per
# source. Only standard, Qt and GoogleTest headers go in (never the project's
# own, nor C headers whose global names could meet a local helper's), so a
# source still compiles as it would alone.
#
# tavelin_precompile(<target> <kind>)
# The first target of a kind compiles the kind's header; every later one
# reuses it, since targets of one kind share the flags that a precompiled
# header must match. GCC checks that match (-Winvalid-pch, an error under
# -Werror), so a target that stops matching fails to build instead of
# silently parsing everything again.

set(TAVELIN_PCH_STD
  <algorithm> <atomic> <chrono> <cstddef> <cstdint> <filesystem> <fstream> <functional>
  <map> <memory> <mutex> <optional> <sstream> <stdexcept> <string> <string_view>
  <thread> <utility> <vector>)

set(TAVELIN_PCH_QT
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QCoreApplication> <QDir> <QEvent>
  <QFile> <QHeaderView> <QLabel> <QLineEdit> <QMainWindow> <QMenu> <QMenuBar>
  <QMessageBox> <QPlainTextEdit> <QPointer> <QPushButton> <QString> <QStringList>
  <QTabWidget> <QTableWidget> <QThread> <QTimer> <QTreeWidget> <QUrl> <QWidget> <QWindow>)

# qt: the Qt layers and the programs. tests / qt_tests: the test programs
# without and with Qt. The logic libraries have none: they parse little
# beyond the standard library, and GCC 12 drops the standard library's own
# warning pragmas when it reads them from a precompiled header, which turns
# a false -Wstringop-overread in its inlined string code into an error.
set(TAVELIN_PCH_qt ${TAVELIN_PCH_STD} ${TAVELIN_PCH_QT})
set(TAVELIN_PCH_tests ${TAVELIN_PCH_STD} <gtest/gtest.h>)
set(TAVELIN_PCH_qt_tests ${TAVELIN_PCH_STD} ${TAVELIN_PCH_QT} <QTest> <gtest/gtest.h>)

function(tavelin_precompile target kind)
  if(NOT DEFINED TAVELIN_PCH_${kind})
    message(FATAL_ERROR "tavelin_precompile: no header set named ${kind}")
  endif()
  get_property(donor GLOBAL PROPERTY TAVELIN_PCH_DONOR_${kind})
  if(donor)
    target_precompile_headers(${target} REUSE_FROM ${donor})
  else()
    target_precompile_headers(${target} PRIVATE ${TAVELIN_PCH_${kind}})
    set_property(GLOBAL PROPERTY TAVELIN_PCH_DONOR_${kind} ${target})
  endif()
endfunction()
