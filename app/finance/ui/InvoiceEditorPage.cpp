/*
 * Shows an invoice for editing, with the values kept in m_fields and m_controller and the widgets
 * treated as a replaceable view of them. An operation writes its change there first, then either
 * has rebuildForm() make the form anew or adjusts the existing widgets, mainly through
 * refreshState(). Long work runs in coroutines, and those that use members after a wait first test
 * whether the page still exists. The constructor makes the fields, then the controller that refers
 * to them, then the guard and the first form; the preparation starts on a later turn of the event
 * loop. Leaving goes through the guard, whose callbacks save, leave and open a waiting work order.
 */
#include "finance/ui/InvoiceEditorPage.h"

#include "core/enums/EnumSupport.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/ui/DateSelection.h"
#include "core/ui/ScreenState.h"
#include "core/ui/UnsavedChangesGuard.h"
#include "core/util/SofiaTime.h"
#include "finance/editor/DocumentNumberSuggestions.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/editor/InvoiceEditorRules.h"
#include "finance/ui/InvoiceEditorActionBar.h"
#include "finance/ui/InvoiceLineItemRow.h"
#include "finance/ui/InvoiceLineItemWidgets.h"
#include "finance/ui/InvoiceTotalsPanel.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// The space either side of the form's sections.
constexpr int kSheetMargin = 16;

// The page width in pixels that divides the two forms: 599 gives the narrow one, 600 the wide one.
// The constructor and resizeEvent() must use the same comparison, or a page could start in one
// form and not be switched.
constexpr int pageCompactBelow = 600;

// Lays the two columns of the wide form side by side while the scroll area's viewport holds what
// both need (their labels are longer in some languages), one above the other otherwise.
class ColumnsFitter : public QObject {
public:
    // The scroll area becomes the QObject parent and so deletes the fitter; the code that makes
    // one keeps no pointer to it.
    ColumnsFitter(QScrollArea* scroll, QBoxLayout* columns, int margins)
        : QObject(scroll), m_scroll(scroll), m_columns(columns), m_margins(margins)
    {
        // The viewport is watched rather than the scroll area because a vertical scroll bar takes
        // its width from the viewport, and that is the width the columns really get.
        scroll->viewport()->installEventFilter(this);
    }

    // Adds up the least widths as if the columns stood side by side, even while they are stacked.
    // With margins of 32, columns of 300 and 280 and a spacing of 16, the need is 628: a viewport
    // of 628 puts them side by side, one of 627 stacks them.
    void fit()
    {
        int need = m_margins;
        for (int i = 0; i < m_columns->count(); ++i) {
            if (QLayoutItem* item = m_columns->itemAt(i))
                need += item->minimumSize().width();
        }
        // There is one gap fewer than there are items; std::max keeps an empty layout from giving
        // a count of -1.
        need += m_columns->spacing() * std::max(0, m_columns->count() - 1);
        const QBoxLayout::Direction direction = m_scroll->viewport()->width() >= need
            ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // A new direction asks for another layout pass, which can bring a LayoutRequest back here;
        // that call finds the direction already set and changes nothing.
        if (m_columns->direction() != direction)
            m_columns->setDirection(direction);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
            fit();
        // The base class returns false, so the event is only observed and the viewport still
        // handles it.
        return QObject::eventFilter(watched, event);
    }

private:
    QScrollArea* m_scroll;
    QBoxLayout* m_columns;
    int m_margins;
};

} // namespace

InvoiceEditorPage::InvoiceEditorPage(
    InvoiceEditorPageParams params, std::unique_ptr<InvoiceEditorPageServices> services, QWidget* parent)
    : QWidget(parent), m_params(std::move(params)), m_services(std::move(services))
{
    setObjectName(u"invoiceEditorPage"_s);
    Q_ASSERT(m_services);
    InvoiceEditorOpening opening;
    opening.invoice = m_params.invoice;
    opening.paymentType = m_params.paymentType;
    opening.showAmountInWords = m_params.showAmountInWords;
    opening.showPaymentTerms = m_params.showPaymentTerms;
    opening.hasSourceDocument = m_params.hasOriginalDocument;
    opening.unreadableDateFields = m_params.unreadableDateFields;
    opening.now = editorWork().clock().now();
    // The controller keeps working on these fields, so they are made before it. The members'
    // declaration order also has the controller destroyed first, then the fields, then the
    // services whose clock it was given.
    m_fields = std::make_unique<InvoiceEditorFields>(opening);
    m_fields->homeCurrency = m_params.homeCurrency;
    m_controller = std::make_unique<InvoiceEditorController>(*m_fields, editorWork().clock(),
        InvoiceEditorController::Setup{.savedInvoice = m_params.invoice,
            .hasPendingOriginalDocument = m_params.hasOriginalDocument,
            .prepare = [this] { return editorWork().prepare(); },
            .describeFailure = [this](std::exception_ptr failure, Language language) {
                return editorWork().describeFailure(failure, language);
            }});

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget;
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_guard = new UnsavedChangesGuard(m_content,
        {.hasUnsavedChanges = [this] { return m_controller->hasUnsavedChanges(); },
            .onSave = [this]() -> QCoro::Task<bool> {
                QCoro::Task<bool> saving = save();
                co_return co_await saving;
            },
            .onLeave = [this]() -> QCoro::Task<> {
                // std::exchange empties the member while reading it, so one request serves one
                // leave. With the id "42" the page is left first and the route then opened is
                // "/transport/work-orders/edit-trip/42".
                const std::optional<QString> workOrder = std::exchange(m_workOrderToOpen, std::nullopt);
                pageExits().leave();
                if (workOrder)
                    pageExits().navigate(u"/transport/work-orders/edit-trip/"_s + *workOrder);
                co_return;
            }},
        pageExits().navigationGuards(), pageExits().router(), this);
    outer->addWidget(m_guard);

    m_overlay = buildPreparationOverlay();
    // The preparation fills the form (company defaults, work-order lines and links): the form is
    // built again once it has ended.
    connect(m_controller.get(), &InvoiceEditorController::stateChanged, this,
        [this, wasPreparing = std::make_shared<bool>(true)] {
            // The remembered value starts as true, so a first signal that arrives with the
            // preparation over already counts as its end. After that only a change from preparing
            // to not preparing rebuilds the form: true, false, false rebuilds once, and a retry
            // that goes to true and back to false rebuilds again. It sits in a shared pointer
            // because the lambda's own captures are const.
            const bool preparing = m_controller->isPreparing();
            const bool prepared = *wasPreparing && !preparing;
            *wasPreparing = preparing;
            // At once, so that a ready editor never shows (or hands out) the form of before.
            if (prepared && m_built)
                rebuildForm();
            refreshState();
        });
    for (InvoiceEditorText* text : m_fields->texts())
        connect(text, &InvoiceEditorText::changed, this, [this] {
            // Typing updates the widgets in place. A rebuild here would replace the very field
            // being typed in, and its focus and cursor would go with it.
            refreshState();
            m_controller->schedulePreviewRefresh();
        });
    // Number hints concern an invoice without a saved record. They are asked for by calendar day,
    // so the stored instant is turned into a Sofia day first.
    if (!m_controller->isSaved()) {
        if (DocumentNumberSuggestions* hints = fieldViews().numberSuggestions())
            hints->renew(sofiaCalendarDay(m_fields->issueDate));
    }
    // Ctrl+S saves from anywhere in the page, as Save Invoice does (not behind the preparation's
    // overlay, which covers the button too).
    auto* saveShortcut = new QShortcut(QKeySequence::Save, this);
    // The shortcut works while the focus is on the page or on a widget inside it, and leaves the
    // key to others elsewhere in the window.
    saveShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(saveShortcut, &QShortcut::activated, this, [this] {
        if (m_controller->isPreparing())
            return;
        run("invoiceSave", [this]() -> QCoro::Task<void> {
            QCoro::Task<bool> saving = save();
            co_await saving;
        });
    });
    // rebuildForm() reads m_compact, so it is set before the first form. The page may not have its
    // final width yet; resizeEvent() corrects the choice when the real size arrives.
    m_compact = width() < pageCompactBelow;
    rebuildForm();
    // The preparation starts after the first frame.
    QTimer::singleShot(0, this, [this] { m_controller->startPreparation(); });
}

InvoiceEditorPage::~InvoiceEditorPage()
{
    // The form's widgets are bound to the form's texts: they go first, and so do replaced forms
    // still waiting for their deferred deletion (outside the page, they would outlive the texts
    // and a late preview render would reach them).
    for (const QPointer<QWidget>& retired : std::as_const(m_retiredForms))
        delete retired.data();
    m_retiredForms.clear();
    // C++ destroys this class's members before ~QWidget deletes the remaining children. Left to
    // that step, the form's widgets would outlive m_fields and m_controller.
    delete m_guard;
    m_guard = nullptr;
}

void InvoiceEditorPage::run(const char* name, std::function<QCoro::Task<void>()> action)
{
    startOwnedTask(this, QString::fromLatin1(name), std::move(action));
}

void InvoiceEditorPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverlay();
    const bool compact = event->size().width() < pageCompactBelow;
    // Only crossing the limit costs a rebuild: 700 to 610 does nothing, 610 to 590 switches the
    // form. m_compact changes at once while the old form stays for the moment, which is why
    // rebuildForm() learns the old layout from the form's name.
    if (compact != m_compact) {
        m_compact = compact;
        // Not inside the resize: the form being replaced may be the one resizing.
        runOnceNextTurn(this, m_rebuildPending, [this] { rebuildForm(); });
    }
}

void InvoiceEditorPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The form reads theme and language where it is made: a new theme or language builds it
    // again (its values live in the form).
    if (m_form)
        rebuildOnLookChange(this, event, m_rebuildPending, [this] { rebuildForm(); });
}

void InvoiceEditorPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The overlay is not added to the page's layout in the constructor, so it is placed again on
    // showing as well as on resizing.
    placeOverlay();
}

bool InvoiceEditorPage::isClientEmailValid() const
{
    return isValidInvoiceEmail(m_fields->clientEmail.text());
}

// Only asks to leave: the task hands over to the guard, and the page is left from the guard's
// onLeave callback. The call itself returns without waiting for the answer.
void InvoiceEditorPage::close()
{
    if (!m_guard)
        return;
    run("invoiceEditorLeave", [guard = QPointer<UnsavedChangesGuard>(m_guard)]() -> QCoro::Task<void> {
        if (guard)
            co_await guard->handleBack();
    });
}

QCoro::Task<bool> InvoiceEditorPage::save()
{
    QPointer<InvoiceEditorPage> alive(this);
    QCoro::Task<std::optional<Invoice>> saving = editorWork().save(*m_controller);
    const std::optional<Invoice> saved = co_await saving;
    // The page is tested before anything of it is touched, as it may have been destroyed during
    // the wait. False therefore covers both a page that is gone and a save that gave no invoice.
    if (!alive || !saved)
        co_return false;
    m_controller->setSavedInvoice(*saved, m_controller->hasPendingOriginalDocument());
    // The form depends on whether the invoice is saved: the payments section, for one, can appear
    // only from now on.
    rebuildForm();
    co_return true;
}

// Changes the currency without a rebuild, so the rows keep their place and focus. The rows and the
// settings bar are given the value the fields hold after the call rather than the argument. Both
// are reached through QPointers, since they disappear with their form.
void InvoiceEditorPage::selectCurrency(const QString& code)
{
    m_fields->selectCurrency(code);
    for (const QPointer<InvoiceLineItemRow>& row : std::as_const(m_lineRows))
        if (row)
            row->setCurrency(m_fields->selectedCurrency);
    if (m_settingsBar)
        m_settingsBar->setCurrency(m_fields->selectedCurrency);
    m_controller->schedulePreviewRefresh();
    refreshPriceNotice();
    refreshState();
}

void InvoiceEditorPage::setPaymentType(PaymentType type)
{
    if (type == m_fields->paymentType)
        return;
    // rebuildForm() reads the payment type while it builds, for the action bar and the preview, so
    // a changed type needs a new form and an unchanged one returns early.
    m_fields->setPaymentType(type);
    m_controller->schedulePreviewRefresh();
    rebuildForm();
}

void InvoiceEditorPage::setStatus(InvoiceStatus status)
{
    m_fields->status = status;
    // A status set from elsewhere (a payment that settled the invoice) shows in the header's box.
    if (auto* selector = findChild<QComboBox*>(u"invoiceStatusSelector"_s)) {
        // The box must not announce this change as if the user had picked it. The index is used as
        // it is, so the box has to list the statuses in the order in which enumIndex() numbers
        // them.
        const QSignalBlocker quiet(selector);
        selector->setCurrentIndex(int(enumIndex(status)));
    }
    m_controller->schedulePreviewRefresh();
    refreshState();
}

void InvoiceEditorPage::setProforma(bool flag)
{
    if (flag == m_fields->isProforma)
        return;
    m_fields->setProforma(flag);
    m_controller->schedulePreviewRefresh();
    rebuildForm();
}

void InvoiceEditorPage::setCopy(bool flag)
{
    m_fields->isCopy = flag;
    m_controller->schedulePreviewRefresh();
    refreshState();
}

void InvoiceEditorPage::addLine()
{
    m_fields->addLine(m_fields->defaultQuantityType);
    m_controller->schedulePreviewRefresh();
    rebuildForm();
}

void InvoiceEditorPage::replaceLine(qsizetype index, const LineItemDraft& line)
{
    // Valid positions run from 0 to size - 1: with three lines, 2 is stored and 3 is ignored. The
    // form is not rebuilt, because the edit comes from a row that should stay under the user's
    // hands.
    if (index < 0 || index >= m_fields->lineItems.size())
        return;
    m_fields->updateLine(index, line);
    m_controller->schedulePreviewRefresh();
    refreshTotals();
    refreshPriceNotice();
}

void InvoiceEditorPage::setUnitForAllLines(InvoiceQuantityType unit)
{
    // updateLine() takes a whole draft, so each line is copied, given the unit and written back.
    // The preview and the form follow once, after the loop.
    for (qsizetype i = 0; i < m_fields->lineItems.size(); ++i) {
        LineItemDraft copy = m_fields->lineItems[i];
        copy.quantityType = unit;
        m_fields->updateLine(i, copy);
    }
    m_controller->schedulePreviewRefresh();
    rebuildForm();
}

void InvoiceEditorPage::moveLine(qsizetype from, qsizetype to)
{
    m_fields->moveLine(from, to);
    m_controller->schedulePreviewRefresh();
    rebuildForm();
}

void InvoiceEditorPage::removeLine(qsizetype index)
{
    m_fields->removeLine(index);
    m_controller->schedulePreviewRefresh();
    rebuildForm();
}

void InvoiceEditorPage::clearClient()
{
    m_controller->clearClient();
    // Calling an empty std::function throws, so the callback is tested first. An empty id tells
    // the receiver that no customer is chosen any more.
    if (m_molCustomer)
        m_molCustomer(std::nullopt);
    refreshState();
}

void InvoiceEditorPage::selectCustomer(const Customer& customer)
{
    m_controller->selectCustomer(customer);
    if (m_molCustomer)
        m_molCustomer(customer.id);
    refreshState();
}

void InvoiceEditorPage::linkWorkOrder(const Trip& trip)
{
    m_controller->linkWorkOrder(trip);
    // The call may come from a control inside the form, so the rebuild waits until that handler
    // has returned. With the page as context, the timer does nothing once the page is destroyed.
    QTimer::singleShot(0, this, [this] { rebuildForm(); });
}

QCoro::Task<int> InvoiceEditorPage::addLinesFromWorkOrders(QList<Trip> workOrders, bool skipLines)
{
    if (workOrders.isEmpty())
        co_return 0;
    // The work orders are taken by value because the coroutine goes on after its caller may have
    // returned. The ticket is drawn before the wait, as it could not be drawn from a page that is
    // gone.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this);
    QCoro::Task<WorkOrderLineOptions> reading = workOrderLines().workOrderLineOptions();
    const WorkOrderLineOptions options = co_await reading;
    if (!alive)
        co_return 0;
    const int added = m_controller->addLinesFromWorkOrders(workOrders, options, skipLines);
    QTimer::singleShot(0, this, [this] { rebuildForm(); });
    co_return added;
}

void InvoiceEditorPage::attachmentsChanged()
{
    QTimer::singleShot(0, this, [this] { rebuildForm(); });
}

void InvoiceEditorPage::unlinkWorkOrder(const QString& tripId)
{
    m_controller->unlinkWorkOrder(tripId);
    QTimer::singleShot(0, this, [this] { rebuildForm(); });
}

void InvoiceEditorPage::openLinkedWorkOrder(const QString& tripId)
{
    // Stored before close(), because the guard's onLeave callback reads it when the page is
    // allowed to leave.
    m_workOrderToOpen = tripId;
    close();
}

void InvoiceEditorPage::pickDate(bool issue)
{
    const Instant current = issue ? m_fields->issueDate : m_fields->dueDate;
    const QDate initial = sofiaCalendarDay(current);
    // The dialog's range is normally 1900-01-01 to 2100-12-31 and widens to include a current date
    // outside it. A date in 1850 moves the start to 1850-01-01, and one in 2150 moves the end to
    // 2150-12-31.
    const QDate first = initial.year() < 1900 ? QDate(initial.year(), 1, 1) : QDate(1900, 1, 1);
    const QDate last = initial.year() > 2100 ? QDate(initial.year(), 12, 31) : QDate(2100, 12, 31);
    run("invoiceDatePick", [this, issue, current, initial, first, last, alive = QPointer<InvoiceEditorPage>(this)]()
            -> QCoro::Task<void> {
        QCoro::Task<std::optional<QDate>> asking =
            showSingleDateDialog(this, initial, QString(), editorWork().clock(), first, last);
        const std::optional<QDate> picked = co_await asking;
        // No date means that the dialog ended without a choice; the fields and the form then stay
        // as they are.
        if (!alive || !picked)
            co_return;
        if (issue)
            m_fields->setIssueDate(onCompanyDay(current, *picked));
        else
            m_fields->setDueDate(onCompanyDay(current, *picked));
        m_controller->schedulePreviewRefresh();
        rebuildForm();
    });
}

// Retires the current form, builds another from the fields and the controller, and brings it up to
// date through refreshState(). Whatever exists only in a widget is lost here, so an edit has to
// reach the fields before this is called.
void InvoiceEditorPage::rebuildForm()
{
    // A form built again for the same width (a line added or removed, a date picked) keeps the
    // place the user scrolled to.
    std::optional<int> keptScroll;
    if (m_form) {
        auto* oldScroll = m_form->findChild<QScrollArea*>(u"invoiceEditorScroll"_s);
        // The old form's name tells which layout it was built in, while m_compact already tells
        // the next one. An offset from the other layout would point at different content, so it is
        // dropped.
        if (oldScroll && m_form->objectName() == (m_compact ? u"invoiceEditorNarrowLayout"_s : u"invoiceEditorWideLayout"_s))
            keptScroll = oldScroll->verticalScrollBar()->value();
        // Out of the page at once (a control of it may be running this), deleted afterwards.
        m_form->hide();
        // A widget without a parent is a window of its own, hence the hide() before this. Once
        // detached, the old controls are no longer found by findChild() on the page, which
        // setStatus() relies on.
        m_form->setParent(nullptr);
        m_form->deleteLater();
        // Entries whose form has since been deleted are dropped first, so the list does not grow
        // with each rebuild.
        m_retiredForms.removeIf([](const QPointer<QWidget>& form) { return form.isNull(); });
        m_retiredForms.append(m_form);
    }
    // The old rows and buttons may live until their deferred deletion. Emptying the lists keeps
    // later updates from reaching them.
    m_emailButtons.clear();
    m_lineRows.clear();
    m_form = new QWidget(m_content);
    m_form->setObjectName(m_compact ? u"invoiceEditorNarrowLayout"_s : u"invoiceEditorWideLayout"_s);
    // The page's width chooses the form: the wide one's header never holds the window wider, so a
    // page made before it is placed in a narrow window still turns compact there.
    m_form->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(m_form);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(buildHeader(m_form));

    auto* body = new QHBoxLayout;
    column->addLayout(body, 1);
    auto* scroll = new QScrollArea(m_form);
    scroll->setObjectName(u"invoiceEditorScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Whatever the form cannot narrow to stays reachable.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* sheet = new QWidget(scroll);
    auto* sections = new QVBoxLayout(sheet);
    sections->setContentsMargins(kSheetMargin, 8, kSheetMargin, 8);
    sections->setSpacing(16);
    const bool outgoing = m_fields->paymentType == PaymentType::debit;
    addFormSections(scroll, sheet, sections);
    m_actionBar = buildActionBar(outgoing, sheet);
    sections->addWidget(m_actionBar);
    sections->addStretch(1);
    // The preview needs both the wide layout and an outgoing invoice, and the services may still
    // give none. Without one, the company details banner goes in at position 0, above the sections
    // already added.
    QWidget* preview = !m_compact && outgoing ? fieldViews().makePreview(*m_controller, m_form) : nullptr;
    if (!preview) {
        if (QWidget* banner = fieldViews().makeCompanyDetailsBanner(*m_controller, sheet))
            sections->insertWidget(0, banner);
    }
    scroll->setWidget(sheet);
    body->addWidget(scroll, 1);
    if (preview) {
        // Half a window under 1000 px is a few pixels short of the line rows' least width: the
        // form keeps that much, beside its vertical scroll bar, and the preview gives it up.
        scroll->setMinimumWidth(sheet->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
        body->addWidget(preview, 1);
    }
    m_contentLayout->addWidget(m_form);
    if (keptScroll && *keptScroll > 0) {
        // The new sheet gets its height once laid out: scroll back as soon as it reaches there.
        QScrollBar* bar = scroll->verticalScrollBar();
        // The handler must end its own connection, whose handle exists only after connect()
        // returns; the shared pointer lets the lambda see it then.
        auto restore = std::make_shared<QMetaObject::Connection>();
        *restore = connect(bar, &QScrollBar::rangeChanged, bar, [bar, restore, wanted = *keptScroll](int, int maximum) {
            // The range can grow in steps. With 800 wanted, a maximum of 300 scrolls to 300 and
            // keeps listening; a later maximum of 1200 scrolls to 800 and ends the connection.
            bar->setValue(std::min(wanted, maximum));
            if (maximum >= wanted)
                QObject::disconnect(*restore);
        });
    }
    // Opens refreshState(), which returns at once before the first form exists.
    m_built = true;
    refreshState();
}

void InvoiceEditorPage::addFormSections(QScrollArea* scroll, QWidget* sheet, QVBoxLayout* sections)
{
    // Also protects the dereference of savedInvoice() below, which needs a saved invoice.
    const bool showPayments = m_controller->isSaved() && !m_fields->isProforma;
    if (m_compact) {
        auto* top = new QWidget(sheet);
        auto* topColumn = new QVBoxLayout(top);
        topColumn->setContentsMargins(0, 0, 0, 0);
        topColumn->addWidget(buildProformaToggle(top));
        topColumn->addWidget(buildStatusPaymentBar(top));
        sections->addWidget(top);
        sections->addWidget(buildDetails(sheet));
        sections->addWidget(buildDates(sheet));
        sections->addWidget(buildClient(sheet));
        sections->addWidget(buildWorkOrders(sheet));
        sections->addWidget(buildBank(sheet));
        sections->addWidget(buildLines(sheet));
        sections->addWidget(buildTotals(sheet));
    } else {
        auto* columns = new QHBoxLayout;
        auto* left = new QVBoxLayout;
        left->addWidget(buildDetails(sheet));
        left->addWidget(buildDates(sheet));
        left->addWidget(buildWorkOrders(sheet));
        // The stretch takes the spare height, so the sections of the shorter column stay at the
        // top.
        left->addStretch(1);
        auto* right = new QVBoxLayout;
        right->addWidget(buildClient(sheet));
        right->addWidget(buildBank(sheet));
        right->addStretch(1);
        columns->addLayout(left, 1);
        columns->addLayout(right, 1);
        sections->addLayout(columns);
        // Made once both columns are filled, so that their least widths count. The margins are the
        // sheet's left and right 16, together 32. The viewport may not have its final width yet,
        // and later resize events repeat the choice.
        auto* fitter = new ColumnsFitter(scroll, columns, 2 * kSheetMargin);
        fitter->fit();
        sections->addWidget(buildLines(sheet));
        auto* totalsRow = new QHBoxLayout;
        // The stretches of 7 and 3 give the totals about three tenths of the row, some 300 of 1000
        // pixels, unless they need more.
        totalsRow->addStretch(7);
        totalsRow->addWidget(buildTotals(sheet), 3);
        sections->addLayout(totalsRow);
    }
    if (showPayments) {
        if (QWidget* payments = fieldViews().makePaymentsPanel(*m_controller->savedInvoice(), sheet))
            sections->addWidget(payments);
    }
    sections->addWidget(buildNotes(sheet));
    sections->addWidget(buildAttachments(sheet));
}

// The actions under the form: cancel, PDF, print, e-mail and save.
InvoiceEditorActionBar* InvoiceEditorPage::buildActionBar(bool outgoing, QWidget* parent)
{
    auto* bar = new InvoiceEditorActionBar(outgoing, parent);
    connect(bar, &InvoiceEditorActionBar::cancelRequested, this, [this] { close(); });
    connect(bar, &InvoiceEditorActionBar::generatePdfRequested, this,
        [this] { run("invoiceGeneratePdf", [this] { return editorWork().generatePdf(*m_controller); }); });
    connect(bar, &InvoiceEditorActionBar::printRequested, this, [this] {
        // A second request during a running print is dropped here.
        if (m_controller->isPrinting())
            return;
        run("invoicePrint", [this, alive = QPointer<InvoiceEditorPage>(this)]() -> QCoro::Task<void> {
            m_controller->setPrinting(true);
            // The failure is held back so that the printing flag is cleared after success and
            // failure alike, and is then thrown on to whoever runs the task. If the page is gone,
            // so is its controller, and the flag is left alone.
            std::exception_ptr failure;
            try {
                QCoro::Task<void> printing = editorWork().printInvoice(*m_controller);
                co_await printing;
            } catch (...) {
                failure = std::current_exception();
            }
            if (alive)
                m_controller->setPrinting(false);
            if (failure)
                std::rethrow_exception(failure);
        });
    });
    connect(bar, &InvoiceEditorActionBar::emailRequested, this, [this] {
        // The address is checked again at the moment of the request, independently of whether the
        // button was enabled.
        if (isClientEmailValid())
            run("invoiceEmail", [this] { return editorWork().emailInvoice(*m_controller); });
    });
    connect(bar, &InvoiceEditorActionBar::saveRequested, this, [this] {
        run("invoiceSave", [this]() -> QCoro::Task<void> {
            QCoro::Task<bool> saving = save();
            co_await saving;
        });
    });
    return bar;
}

// Brings the widgets of the current form in line with the fields and the controller, without
// making new ones itself. Signals can call it before the first form is built, which is what
// m_built stops. The null tests cover widgets that a form does not have or that went away with it.
void InvoiceEditorPage::refreshState()
{
    if (!m_built)
        return;
    checkInvoicedWorkOrders();
    const AppStrings& strings = AppStrings::of(this);
    const bool emailValid = isClientEmailValid();
    if (m_title)
        m_title->setText(strings(invoiceEditorTitle(m_controller->isSaved(), m_fields->paymentType)));
    if (m_actionBar) {
        m_actionBar->setEmailValid(emailValid);
        m_actionBar->setPrinting(m_controller->isPrinting());
    }
    for (const QPointer<QWidget>& button : m_emailButtons) {
        if (button)
            button->setEnabled(emailValid);
    }
    refreshTotals();
    if (m_workOrdersLoading)
        m_workOrdersLoading->setVisible(m_controller->isLoadingLinkedWorkOrders());
    if (m_guard)
        m_guard->setBusy(m_controller->isBusy());

    refreshOverlay();
}

} // namespace quorvane
