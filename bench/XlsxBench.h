#pragma once
// The yardstick of the export benchmarks: libxlsxwriter writing a workbook straight, set up the way
// the exporter sets up its own (streamed rows, large files allowed, a bold heading, amounts with
// thousands separators and dates as dd/mm/yyyy).
#include <xlsxwriter.h>

namespace bench {

struct DirectWorkbook {
    lxw_workbook* wb = nullptr;
    lxw_worksheet* ws = nullptr;
    lxw_format* heading = nullptr;
    lxw_format* amount = nullptr;
    lxw_format* date = nullptr;
};

inline DirectWorkbook openDirectWorkbook(const char* path) {
    lxw_workbook_options wo{};
    wo.constant_memory = LXW_TRUE;
    wo.use_zip64 = LXW_TRUE;
    DirectWorkbook w;
    w.wb = workbook_new_opt(path, &wo);
    w.ws = workbook_add_worksheet(w.wb, "Hoja1");
    w.heading = workbook_add_format(w.wb);
    format_set_bold(w.heading);
    w.amount = workbook_add_format(w.wb);
    format_set_num_format(w.amount, "#,##0.00");
    w.date = workbook_add_format(w.wb);
    format_set_num_format(w.date, "dd/mm/yyyy");
    return w;
}

} // namespace bench
