#pragma once

// The question whether files attached now restart payment terms, asked only when the company
// turned it on: the invoicing screen's bulk attach and the work orders' attach both ask it.

#include "core/runtime/TextPair.h"
#include "core/runtime/ProviderContainer.h"
#include "finance/editor/InvoiceSaveFlow.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// Keep at once when the company does not ask; otherwise the question with its day picker. None
// when the setting cannot be read (said on the page) or the page went.
QCoro::Task<std::optional<PaymentTermStartChoice>> askAttachmentPaymentTermStart(ProviderContainer& account,
    QPointer<QWidget> page, Language language);

// The same question as the day the terms restart from: none to keep them (today for "Yes" or a
// change without a day, else the picked day); none at all when it was not answered.
QCoro::Task<std::optional<std::optional<QDate>>> askAttachmentPaymentTermDate(QWidget* context, ProviderContainer& account);

} // namespace quorvane
