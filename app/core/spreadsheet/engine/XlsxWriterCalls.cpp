/*
 * Fills one constant table with the addresses of the listed libxlsxwriter calls and returns it.
 */
#include "core/spreadsheet/engine/XlsxWriterCalls.h"

extern "C" const quorvane::XlsxWriterCalls* quorvane_xlsx_writer()
{
#define QUORVANE_XLSX_WRITER_ADDRESS(name) &::name,
    static const quorvane::XlsxWriterCalls calls{QUORVANE_XLSX_WRITER_CALLS(QUORVANE_XLSX_WRITER_ADDRESS)};
#undef QUORVANE_XLSX_WRITER_ADDRESS
    return &calls;
}
