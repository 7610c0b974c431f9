// Stand-in until the results window lands.
#include "results/ui/wnd_results.h"

#include "core/ui/recordsetlist.h"

#include <QLabel>
#include <QLineEdit>

wnd_results::wnd_results()
{
    resize(1002, 716);
    mydb = std::make_shared<class_db>();
    lb_1 = new RecordSetList(this);
    st_lbcount = new QLabel("N = 0", this);
    ef_tagfield_separator = new QLineEdit("`", this);
}

wnd_results::~wnd_results() = default;
