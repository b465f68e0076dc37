#pragma once

namespace quorvane {

class AppModules;

// The finance area: the routes ("/finance", "/finance/invoicing" and the invoice editor's), the
// navigation entries, the invoicing page and the invoice editor, with the notes' and the PDF
// layout's contributions of their libraries.
void registerFinanceModule(AppModules& modules);

} // namespace quorvane
