// Stand-in until the results list lands.
#include "core/ui/recordsetlist.h"

class RecordSetList::Model {};

RecordSetList::RecordSetList(QWidget* parent) : QTableView(parent), m_model(nullptr) {}
RecordSetList::~RecordSetList() = default;
int RecordSetList::rowCount() const { return 0; }
int RecordSetList::columnCount() const { return 0; }
QStringList RecordSetList::headings() const { return {}; }
QString RecordSetList::cell(int, int) const { return {}; }
void RecordSetList::clear() {}
RecordSetList::Model* RecordSetList::recordModel() const { return m_model; }

namespace dbModule {
bool DisplayRecordSet(const std::shared_ptr<Database>&, std::string_view, RecordSetList*, bool) { return false; }
bool execSQL(std::string_view, const std::shared_ptr<Database>&, RecordSetList*, bool) { return false; }
} // namespace dbModule
