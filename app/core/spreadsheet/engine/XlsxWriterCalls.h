#pragma once

// The libxlsxwriter calls SpreadsheetWorkbook makes, as one table: the entry of the engine module
// that the run form loads on the first workbook (core/runtime/EngineModule.h). Only the library's
// declarations are needed to compile against the table; its code is mapped with the module.

#include <QtGlobal>

#include <xlsxwriter.h>

#define QUORVANE_XLSX_WRITER_CALLS(X) \
    X(format_set_align) \
    X(format_set_bg_color) \
    X(format_set_bold) \
    X(format_set_border) \
    X(format_set_border_color) \
    X(format_set_font_color) \
    X(format_set_font_name) \
    X(format_set_font_size) \
    X(format_set_num_format) \
    X(format_set_pattern) \
    X(format_set_text_wrap) \
    X(lxw_strerror) \
    X(lxw_workbook_free) \
    X(workbook_add_format) \
    X(workbook_add_worksheet) \
    X(workbook_close) \
    X(workbook_new_opt) \
    X(workbook_validate_sheet_name) \
    X(worksheet_fit_to_pages) \
    X(worksheet_freeze_panes) \
    X(worksheet_merge_range) \
    X(worksheet_set_column) \
    X(worksheet_set_landscape) \
    X(worksheet_set_row) \
    X(worksheet_write_blank) \
    X(worksheet_write_formula_num) \
    X(worksheet_write_formula_str) \
    X(worksheet_write_number) \
    X(worksheet_write_string)

namespace quorvane {

struct XlsxWriterCalls {
#define QUORVANE_XLSX_WRITER_MEMBER(name) decltype(&::name) name;
    QUORVANE_XLSX_WRITER_CALLS(QUORVANE_XLSX_WRITER_MEMBER)
#undef QUORVANE_XLSX_WRITER_MEMBER
};

} // namespace quorvane

extern "C" Q_DECL_EXPORT const quorvane::XlsxWriterCalls* quorvane_xlsx_writer();
