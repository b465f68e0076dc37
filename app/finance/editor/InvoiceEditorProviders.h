#pragma once

// The account's invoice templates and invoice categories, as the editor's dialogs read them, and
// the work orders its picker offers.

#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "finance/editor/InvoiceCategories.h"
#include "finance/editor/InvoiceTemplateRepository.h"
#include "finance/editor/InvoiceTemplatesController.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>

#include <optional>

namespace quorvane {

extern const Provider<InvoiceTemplateRepository> invoiceTemplateRepositoryProvider;
// Raised after each successful template change; the list and the default template reload.
extern const Provider<int> invoiceTemplatesRevisionProvider;
extern const FutureProvider<QList<InvoiceTemplate>> invoiceTemplatesProvider;
extern const FutureProvider<std::optional<InvoiceTemplate>> defaultInvoiceTemplateProvider;
extern const Provider<InvoiceTemplatesController> invoiceTemplatesControllerProvider;

extern const Provider<InvoiceCategoriesRepository> invoiceCategoriesRepositoryProvider;
// The controller, loading from the moment it is first read.
extern const Provider<InvoiceCategoriesController> invoiceCategoriesProvider;
// Raised on every change of the controller's state; the category menus and dialog follow it.
extern const Provider<int> invoiceCategoriesRevisionProvider;

// The editor's work-order picker: the 10 newest of the company for a blank text, else the 10
// newest whose number holds the trimmed text literally. Read afresh for every search.
extern const FutureProviderFamily<QList<Trip>, QString> workOrderPickerSearchProvider;

} // namespace quorvane
