#include "finance/ui/InvoiceEditorPage.h"

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/DateSelection.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/UnsavedChangesGuard.h"
#include "core/util/CurrencyConversion.h"
#include "core/util/NumberText.h"
#include "core/util/SofiaTime.h"
#include "finance/editor/DocumentNumberSuggestions.h"
#include "finance/editor/InvoiceAttachmentEntries.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/editor/InvoiceEditorRules.h"
#include "finance/editor/InvoiceLabels.h"
#include "finance/editor/InvoiceSaveFlow.h"
#include "finance/editor/WorkOrderAmountMismatches.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/DocumentNumberField.h"
#include "finance/ui/InvoiceAttachmentsSection.h"
#include "finance/ui/InvoiceEditorActionBar.h"
#include "finance/ui/InvoiceEditorDialogs.h"
#include "finance/ui/InvoiceLineItemRow.h"
#include "finance/ui/InvoiceLineItemWidgets.h"
#include "finance/ui/InvoiceTotalsPanel.h"
#include "finance/ui/WorkOrderLinkPicker.h"
#include "finance/ui/WorkOrderPriceDifferenceDetails.h"
#include "finance/ui/EditorFieldPieces.h"
#include "partners/api/CustomerTrips.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <optional>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// The space either side of the form's sections.
constexpr int kSheetMargin = 16;

namespace pageTexts {
constexpr TextPair preparing{"Preparing invoice...", "Подготовка на фактурата..."};
constexpr TextPair proformaTip{"When enabled, this will be a proforma invoice with status locked to Draft",
    "Когато е включено, това ще бъде проформа фактура със статус заключен на Чернова"};
constexpr TextPair copyTip{"When enabled, the invoice will be marked as a copy",
    "Когато е включено, фактурата ще бъде маркирана като копие"};
constexpr TextPair paymentType{"Payment Type", "Тип плащане"};
constexpr TextPair details{"Invoice Details", "Данни за фактура"};
constexpr TextPair invoiceNumber{"Invoice Number", "Номер на фактура"};
constexpr TextPair numberRequired{"Please enter an invoice number", "Моля, въведете номер на фактура"};
constexpr TextPair dates{"Date Information", "Информация за дати"};
constexpr TextPair reviewDate{"Choose the date from the original document.", "Изберете датата от оригиналния документ."};
constexpr TextPair paymentTermsHint{"e.g. 30", "напр. 30"};
constexpr TextPair clearClient{"Clear all client information", "Изчисти информацията за клиента"};
constexpr TextPair searchVat{"Search VAT number", "Търси ДДС номер"};
constexpr TextPair eikHint{"Auto-filled for BG companies", "Попълва се автоматично за български фирми"};
constexpr TextPair bank{"Bank Details", "Банкови данни"};
constexpr TextPair notesHint{"Enter any additional notes for this invoice", "Въведете допълнителни бележки за тази фактура"};
constexpr TextPair optional{"(Optional)", "(Незадължително)"};
constexpr TextPair loadingWorkOrders{"Loading linked work orders…", "Зареждане на свързаните заявки…"};
constexpr TextPair linkedWorkOrders{"Linked work orders (", "Свързани заявки ("};
constexpr TextPair importForPeriod{"Import company work orders for a period", "Импортиране на фирмени заявки за период"};
constexpr TextPair removeWorkOrder{"Remove work order", "Премахване на заявка"};

} // namespace pageTexts

constexpr int pageCompactBelow = 600;

QLabel* pagePlain(const QString& text, QWidget* parent, const char* name = nullptr, double points = 0, int weight = 0)
{
    return editorPlainLabel(text, parent, name ? QString::fromLatin1(name) : QString(), weight, points);
}

QLabel* pageHeading(const QString& text, QWidget* parent)
{
    QLabel* label = pagePlain(text, parent, nullptr, 14, 600);
    return label;
}

QFrame* pageCard(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

QToolButton* pageIconButton(char16_t glyph, const QString& tip, const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString(QChar(glyph)));
    button->setFont(materialIconFont(20));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

// The editors' bound line edit, with its placeholder.
QLineEdit* pageBoundEdit(InvoiceEditorText& text, const QString& placeholder, const char* name, QWidget* parent)
{
    QLineEdit* edit = editorBoundEdit(text, QString::fromLatin1(name), parent);
    edit->setPlaceholderText(placeholder);
    return edit;
}

// A flat card tinted with the error container at 35 %: the icon, a semi-bold heading when given,
// then its lines, all plain text.
QFrame* pageNotice(QWidget* parent, const char* name, char16_t icon, const QString& heading, const QStringList& lines)
{
    const AppTheme& theme = themeOf(parent);
    auto* notice = new QFrame(parent);
    notice->setObjectName(QString::fromLatin1(name));
    QColor tint = theme.scheme.errorContainer;
    tint.setAlphaF(0.35);
    QPalette palette = notice->palette();
    palette.setColor(QPalette::Window, tint);
    palette.setColor(QPalette::WindowText, theme.scheme.onErrorContainer);
    notice->setPalette(palette);
    notice->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(notice);
    auto* mark = new MaterialIconLabel(icon, 20, notice);
    mark->setColor(theme.scheme.error);
    row->addWidget(mark, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setObjectName(u"pageNoticeTexts"_s);
    if (!heading.isEmpty())
        texts->addWidget(pagePlain(heading, notice, nullptr, 0, QFont::DemiBold));
    for (const QString& line : lines) {
        QLabel* label = pagePlain(line, notice);
        label->setWordWrap(true);
        texts->addWidget(label);
    }
    row->addLayout(texts, 1);
    return notice;
}

// Puts new texts into the price notice's labels when it names as many work orders, each with as
// many lines, as before; false when the notice has to be built again.
bool retextPriceNotice(QWidget* holder, const QList<QStringList>& perWorkOrder)
{
    QFrame* notice = nullptr;
    for (QFrame* frame : holder->findChildren<QFrame*>(u"invoiceWorkOrderPriceNotice"_s, Qt::FindDirectChildrenOnly)) {
        if (!frame->isHidden())
            notice = frame;
    }
    if (!notice)
        return false;
    const QList<QWidget*> details =
        notice->findChildren<QWidget*>(u"workOrderPriceDifferenceDetails"_s, Qt::FindDirectChildrenOnly);
    if (details.size() != perWorkOrder.size())
        return false;
    QList<QList<QLabel*>> labels;
    for (qsizetype i = 0; i < details.size(); ++i) {
        labels.append(details[i]->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly));
        if (labels.last().size() != perWorkOrder[i].size())
            return false;
    }
    for (qsizetype i = 0; i < labels.size(); ++i) {
        for (qsizetype j = 0; j < labels[i].size(); ++j) {
            if (labels[i][j]->text() != perWorkOrder[i][j])
                labels[i][j]->setText(perWorkOrder[i][j]);
        }
    }
    return true;
}

// A frame that tells its owner its width, for parts placed by the width.
class PageWidthFrame : public QFrame {
public:
    PageWidthFrame(QWidget* parent, const char* name) : QFrame(parent)
    {
        setObjectName(QString::fromLatin1(name));
        setFrameShape(QFrame::StyledPanel);
    }
    std::function<void(int)> onWidth;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        if (onWidth)
            onWidth(event->size().width());
    }
};

// Lays the two columns of the wide form side by side while the scroll area's viewport holds what
// both need (their labels are longer in some languages), one above the other otherwise.
class ColumnsFitter : public QObject {
public:
    ColumnsFitter(QScrollArea* scroll, QBoxLayout* columns, int margins)
        : QObject(scroll), m_scroll(scroll), m_columns(columns), m_margins(margins)
    {
        scroll->viewport()->installEventFilter(this);
    }

    void fit()
    {
        int need = m_margins;
        for (int i = 0; i < m_columns->count(); ++i) {
            if (QLayoutItem* item = m_columns->itemAt(i))
                need += item->minimumSize().width();
        }
        need += m_columns->spacing() * std::max(0, m_columns->count() - 1);
        const QBoxLayout::Direction direction = m_scroll->viewport()->width() >= need
            ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (m_columns->direction() != direction)
            m_columns->setDirection(direction);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
            fit();
        return QObject::eventFilter(watched, event);
    }

private:
    QScrollArea* m_scroll;
    QBoxLayout* m_columns;
    int m_margins;
};

// The scrim over the whole page while it prepares: the progress card, or the error with Retry.
class InvoicePreparationOverlay : public QWidget {
public:
    explicit InvoicePreparationOverlay(QWidget* parent) : QWidget(parent)
    {
        setObjectName(u"invoicePreparationOverlay"_s);
        setAttribute(Qt::WA_NoMousePropagation);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, int(0.26 * 255)));
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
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
                const std::optional<QString> workOrder = std::exchange(m_workOrderToOpen, std::nullopt);
                pageExits().leave();
                if (workOrder)
                    pageExits().navigate(u"/transport/work-orders/edit-trip/"_s + *workOrder);
                co_return;
            }},
        pageExits().navigationGuards(), pageExits().router(), this);
    outer->addWidget(m_guard);

    m_overlay = new InvoicePreparationOverlay(this);
    // The preparation fills the form (company defaults, work-order lines and links): the form is
    // built again once it has ended.
    connect(m_controller.get(), &InvoiceEditorController::stateChanged, this,
        [this, wasPreparing = std::make_shared<bool>(true)] {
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
            refreshState();
            m_controller->schedulePreviewRefresh();
        });
    if (!m_controller->isSaved()) {
        if (DocumentNumberSuggestions* hints = fieldViews().numberSuggestions())
            hints->renew(sofiaCalendarDay(m_fields->issueDate));
    }
    // Ctrl+S saves from anywhere in the page, as Save Invoice does (not behind the preparation's
    // overlay, which covers the button too).
    auto* saveShortcut = new QShortcut(QKeySequence::Save, this);
    saveShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(saveShortcut, &QShortcut::activated, this, [this] {
        if (m_controller->isPreparing())
            return;
        run("invoiceSave", [this]() -> QCoro::Task<void> {
            QCoro::Task<bool> saving = save();
            co_await saving;
        });
    });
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
    if (compact != m_compact) {
        m_compact = compact;
        // Not inside the resize: the form being replaced may be the one resizing.
        if (!m_rebuildPending) {
            m_rebuildPending = true;
            QTimer::singleShot(0, this, [this] {
                m_rebuildPending = false;
                rebuildForm();
            });
        }
    }
}

void InvoiceEditorPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The form reads theme and language where it is made: a new theme or language builds it
    // again (its values live in the form).
    if ((event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) && m_form
        && !m_rebuildPending) {
        m_rebuildPending = true;
        QTimer::singleShot(0, this, [this] {
            m_rebuildPending = false;
            rebuildForm();
        });
    }
}

void InvoiceEditorPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeOverlay();
}

void InvoiceEditorPage::placeOverlay()
{
    if (!m_overlay)
        return;
    m_overlay->setGeometry(rect());
    m_overlay->raise();
}

bool InvoiceEditorPage::isClientEmailValid() const
{
    return isValidInvoiceEmail(m_fields->clientEmail.text());
}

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
    if (!alive || !saved)
        co_return false;
    m_controller->setSavedInvoice(*saved, m_controller->hasPendingOriginalDocument());
    rebuildForm();
    co_return true;
}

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
    m_fields->setPaymentType(type);
    m_controller->schedulePreviewRefresh();
    rebuildForm();
}

void InvoiceEditorPage::setStatus(InvoiceStatus status)
{
    m_fields->status = status;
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
    if (index < 0 || index >= m_fields->lineItems.size())
        return;
    m_fields->updateLine(index, line);
    m_controller->schedulePreviewRefresh();
    refreshTotals();
    refreshPriceNotice();
}

void InvoiceEditorPage::setUnitForAllLines(InvoiceQuantityType unit)
{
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
    QTimer::singleShot(0, this, [this] { rebuildForm(); });
}

QCoro::Task<int> InvoiceEditorPage::addLinesFromWorkOrders(QList<Trip> workOrders, bool skipLines)
{
    if (workOrders.isEmpty())
        co_return 0;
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
    m_workOrderToOpen = tripId;
    close();
}

void InvoiceEditorPage::pickDate(bool issue)
{
    const Instant current = issue ? m_fields->issueDate : m_fields->dueDate;
    const QDate initial = sofiaCalendarDay(current);
    const QDate first = initial.year() < 1900 ? QDate(initial.year(), 1, 1) : QDate(1900, 1, 1);
    const QDate last = initial.year() > 2100 ? QDate(initial.year(), 12, 31) : QDate(2100, 12, 31);
    run("invoiceDatePick", [this, issue, current, initial, first, last, alive = QPointer<InvoiceEditorPage>(this)]()
            -> QCoro::Task<void> {
        QCoro::Task<std::optional<QDate>> asking =
            showSingleDateDialog(this, initial, QString(), editorWork().clock(), first, last);
        const std::optional<QDate> picked = co_await asking;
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

void InvoiceEditorPage::rebuildForm()
{
    // A form built again for the same width (a line added or removed, a date picked) keeps the
    // place the user scrolled to.
    std::optional<int> keptScroll;
    if (m_form) {
        auto* oldScroll = m_form->findChild<QScrollArea*>(u"invoiceEditorScroll"_s);
        if (oldScroll && m_form->objectName() == (m_compact ? u"invoiceEditorNarrowLayout"_s : u"invoiceEditorWideLayout"_s))
            keptScroll = oldScroll->verticalScrollBar()->value();
        // Out of the page at once (a control of it may be running this), deleted afterwards.
        m_form->hide();
        m_form->setParent(nullptr);
        m_form->deleteLater();
        m_retiredForms.removeIf([](const QPointer<QWidget>& form) { return form.isNull(); });
        m_retiredForms.append(m_form);
    }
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
    QWidget* preview = !m_compact && outgoing ? fieldViews().makePreview(*m_controller, m_form) : nullptr;
    if (!preview) {
        if (QWidget* banner = fieldViews().makeCompanyDetailsBanner(*m_controller, sheet))
            sections->insertWidget(0, banner);
    }
    scroll->setWidget(sheet);
    body->addWidget(scroll, 1);
    if (preview)
        body->addWidget(preview, 1);
    m_contentLayout->addWidget(m_form);
    if (keptScroll && *keptScroll > 0) {
        // The new sheet gets its height once laid out: scroll back as soon as it reaches there.
        QScrollBar* bar = scroll->verticalScrollBar();
        auto restore = std::make_shared<QMetaObject::Connection>();
        *restore = connect(bar, &QScrollBar::rangeChanged, bar, [bar, restore, wanted = *keptScroll](int, int maximum) {
            bar->setValue(std::min(wanted, maximum));
            if (maximum >= wanted)
                QObject::disconnect(*restore);
        });
    }
    m_built = true;
    refreshState();
}

void InvoiceEditorPage::addFormSections(QScrollArea* scroll, QWidget* sheet, QVBoxLayout* sections)
{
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
        left->addStretch(1);
        auto* right = new QVBoxLayout;
        right->addWidget(buildClient(sheet));
        right->addWidget(buildBank(sheet));
        right->addStretch(1);
        columns->addLayout(left, 1);
        columns->addLayout(right, 1);
        sections->addLayout(columns);
        auto* fitter = new ColumnsFitter(scroll, columns, 2 * kSheetMargin);
        fitter->fit();
        sections->addWidget(buildLines(sheet));
        auto* totalsRow = new QHBoxLayout;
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

// The attachments: the invoice's own files and those of its linked work orders.
QWidget* InvoiceEditorPage::buildAttachments(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    const std::optional<Invoice>& saved = m_controller->savedInvoice();
    QList<InvoiceCustomAttachment> added;
    if (m_controller->isSaved())
        added = attachmentFiles().addedAttachments(*saved->id);
    QHash<QString, QList<TripCustomAttachment>> workOrderFiles;
    InvoiceAttachmentNotes notes;
    for (const Trip& trip : m_fields->selectedTrips) {
        WorkOrderAttachmentsRead read = attachmentFiles().workOrderAttachments(trip.id);
        notes.loading = notes.loading || read.loading;
        if (read.error)
            notes.failures.append(workOrderAttachmentsFailure(trip.tripNumber, *read.error, strings.language()));
        workOrderFiles.insert(trip.id, std::move(read.files));
    }
    InvoiceAttachmentsActions actions;
    actions.open = [this](const InvoiceAttachmentEntry& entry) {
        attachmentFiles().openAttachment(entry.fileUrl, entry.storageBucket, entry.storagePath);
    };
    actions.confirmDelete = [this](QWidget* context, QString title) {
        return attachmentFiles().confirmDeleteAttachment(context, std::move(title));
    };
    actions.remove = [this](const QString& id) {
        run("invoiceDeleteAttachment", [this, id]() -> QCoro::Task<void> {
            QCoro::Task<void> deleting = attachmentFiles().deleteAttachment(*m_controller, id);
            co_await deleting;
            QTimer::singleShot(0, this, [this] { rebuildForm(); });
        });
    };
    if (m_controller->isSaved()) {
        actions.attachFiles = [this] {
            run("invoiceAddAttachments", [this]() -> QCoro::Task<void> {
                QCoro::Task<void> adding = attachmentFiles().addAttachments(*m_controller, this);
                co_await adding;
                QTimer::singleShot(0, this, [this] { rebuildForm(); });
            });
        };
    }
    return buildInvoiceAttachmentsSection(
        invoiceAttachmentEntries(saved, m_fields->selectedTrips, added, strings.language(), workOrderFiles), std::move(actions),
        parent, notes);
}

// The actions under the form: cancel, PDF, print, e-mail and save.
InvoiceEditorActionBar* InvoiceEditorPage::buildActionBar(bool outgoing, QWidget* parent)
{
    auto* bar = new InvoiceEditorActionBar(outgoing, parent);
    connect(bar, &InvoiceEditorActionBar::cancelRequested, this, [this] { close(); });
    connect(bar, &InvoiceEditorActionBar::generatePdfRequested, this,
        [this] { run("invoiceGeneratePdf", [this] { return editorWork().generatePdf(*m_controller); }); });
    connect(bar, &InvoiceEditorActionBar::printRequested, this, [this] {
        if (m_controller->isPrinting())
            return;
        run("invoicePrint", [this, alive = QPointer<InvoiceEditorPage>(this)]() -> QCoro::Task<void> {
            m_controller->setPrinting(true);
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

    // The overlay: progress while preparing, the error with Retry after a failure.
    const bool preparing = m_controller->isPreparing();
    m_overlay->setVisible(preparing);
    if (!preparing)
        return;
    delete m_overlay->layout();
    for (QWidget* old : m_overlay->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete old;
    auto* centre = new QVBoxLayout(m_overlay);
    auto* box = pageCard(m_overlay, "invoicePreparationCard");
    box->setAutoFillBackground(true);
    box->setMinimumWidth(320);
    box->setMaximumWidth(560);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(24, 24, 24, 24);
    const AppTheme& theme = themeOf(this);
    if (!m_controller->hasPreparationError()) {
        auto* progress = new QProgressBar(box);
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setMaximumHeight(6);
        inner->addWidget(progress);
        inner->addSpacing(16);
        QLabel* text = pagePlain(strings(pageTexts::preparing), box, "invoicePreparingText");
        text->setAlignment(Qt::AlignCenter);
        inner->addWidget(text);
    } else {
        auto* icon = new MaterialIconLabel(materialIcon::error, 32, box);
        icon->setColor(theme.scheme.error);
        inner->addWidget(icon, 0, Qt::AlignHCenter);
        inner->addSpacing(12);
        QLabel* text = pagePlain(m_controller->preparationError(strings.language()), box, "invoicePreparationError");
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        text->setMaximumWidth(520);
        inner->addWidget(text);
        inner->addSpacing(16);
        auto* retry = new QPushButton(materialIconOf(materialIcon::refresh, theme.scheme.primary, 18), strings(commonTexts::retry), box);
        retry->setObjectName(u"invoicePreparationRetry"_s);
        connect(retry, &QPushButton::clicked, this, [this] { m_controller->startPreparation(); });
        inner->addWidget(retry, 0, Qt::AlignHCenter);
    }
    centre->addWidget(box, 0, Qt::AlignCenter);
    placeOverlay();
}

QWidget* InvoiceEditorPage::buildHeader(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    auto* header = new QWidget(parent);
    header->setObjectName(u"invoiceEditorHeader"_s);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 4, 16, 4);
    QToolButton* closeButton = pageIconButton(materialIcon::close, QString(), "invoiceEditorClose", header);
    connect(closeButton, &QToolButton::clicked, this, [this] { close(); });
    row->addWidget(closeButton);
    m_title = pagePlain(strings(invoiceEditorTitle(m_controller->isSaved(), m_fields->paymentType)), header,
        "invoiceEditorTitle", 16, 600);
    m_title->setMinimumWidth(40);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_title, 1);
    if (!m_compact) {
        row->addWidget(buildProformaToggle(header));
        auto* copyBox = new QCheckBox(strings(commonTexts::copy), header);
        copyBox->setObjectName(u"invoiceCopyCheckbox"_s);
        copyBox->setToolTip(strings(pageTexts::copyTip));
        copyBox->setChecked(m_fields->isCopy);
        connect(copyBox, &QCheckBox::toggled, this, [this](bool on) { setCopy(on); });
        row->addWidget(copyBox);
        row->addWidget(buildStatusPaymentBar(header));
    }
    return header;
}

QWidget* InvoiceEditorPage::buildProformaToggle(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    auto* toggle = new QCheckBox(strings(commonTexts::proforma), parent);
    toggle->setObjectName(u"invoiceProformaToggle"_s);
    toggle->setToolTip(strings(pageTexts::proformaTip));
    toggle->setChecked(m_fields->isProforma);
    connect(toggle, &QCheckBox::toggled, this, [this](bool on) {
        QTimer::singleShot(0, this, [this, on] { setProforma(on); });
    });
    return toggle;
}

QWidget* InvoiceEditorPage::buildStatusPaymentBar(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    const Language language = strings.language();
    auto* bar = new QWidget(parent);
    bar->setObjectName(u"invoiceStatusPaymentBar"_s);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto* statusBox = new QComboBox(bar);
    statusBox->setObjectName(u"invoiceStatusSelector"_s);
    statusBox->setToolTip(strings(commonTexts::status));
    for (InvoiceStatus value : enumValues<InvoiceStatus>())
        statusBox->addItem(invoiceStatusLabel(value, language), int(enumIndex(value)));
    statusBox->setCurrentIndex(int(enumIndex(m_fields->status)));
    statusBox->setEnabled(!m_fields->isStatusLocked());
    statusBox->setFixedWidth(180);
    connect(statusBox, &QComboBox::activated, this, [this](int index) {
        setStatus(enumValues<InvoiceStatus>()[std::size_t(index)]);
    });
    row->addWidget(statusBox);
    auto* typeBox = new QComboBox(bar);
    typeBox->setObjectName(u"invoicePaymentTypeSelector"_s);
    typeBox->setToolTip(strings(pageTexts::paymentType));
    for (PaymentType value : enumValues<PaymentType>())
        typeBox->addItem(paymentTypeLabel(value, language), int(enumIndex(value)));
    typeBox->setCurrentIndex(int(enumIndex(m_fields->paymentType)));
    typeBox->setFixedWidth(180);
    connect(typeBox, &QComboBox::activated, this, [this](int index) {
        const PaymentType chosen = enumValues<PaymentType>()[std::size_t(index)];
        QTimer::singleShot(0, this, [this, chosen] { setPaymentType(chosen); });
    });
    row->addWidget(typeBox);
    if (m_fields->paymentType == PaymentType::debit) {
        QToolButton* mail = pageIconButton(materialIcon::email, strings(financeSharedTexts::emailInvoice), "invoiceStatusBarEmail", bar);
        mail->setEnabled(isClientEmailValid());
        connect(mail, &QToolButton::clicked, this, [this] {
            if (isClientEmailValid())
                run("invoiceEmail", [this] { return editorWork().emailInvoice(*m_controller); });
        });
        m_emailButtons.append(mail);
        row->addWidget(mail);
    }
    row->addStretch(1);
    return bar;
}

QWidget* InvoiceEditorPage::buildDetails(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    QFrame* box = pageCard(parent, "invoiceDetailsSection");
    auto* column = new QVBoxLayout(box);
    column->addWidget(pageHeading(strings(pageTexts::details), box));
    const bool required = m_fields->paymentType == PaymentType::credit || m_fields->hasSourceDocument;
    const bool automatic = !m_controller->isSaved() && m_fields->isInvoiceNumberAuto && !required;
    auto* number = new DocumentNumberField(m_fields->invoiceNumber, strings(pageTexts::invoiceNumber),
        sofiaCalendarDay(m_fields->issueDate), automatic, fieldViews().numberSuggestions(), box);
    number->edit()->setObjectName(u"invoiceNumberField"_s);
    column->addWidget(number);
    QLabel* error = pagePlain(strings(pageTexts::numberRequired), box, "invoiceNumberError");
    QPalette red = error->palette();
    red.setColor(QPalette::WindowText, themeOf(this).scheme.error);
    error->setPalette(red);
    column->addWidget(error);
    const auto check = [this, error, required] {
        error->setVisible(required && m_params.validateImmediately && m_fields->invoiceNumber.text().trimmed().isEmpty());
    };
    check();
    connect(&m_fields->invoiceNumber, &InvoiceEditorText::changed, error, [this, check] {
        m_fields->invoiceNumberChanged();
        check();
    });
    return box;
}

QWidget* InvoiceEditorPage::buildDates(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    QFrame* box = pageCard(parent, "invoiceDatesSection");
    auto* column = new QVBoxLayout(box);
    column->addWidget(pageHeading(strings(pageTexts::dates), box));
    const auto dateField = [&](bool issue) {
        auto* field = new QWidget(box);
        auto* fieldColumn = new QVBoxLayout(field);
        fieldColumn->setContentsMargins(0, 0, 0, 0);
        fieldColumn->setSpacing(2);
        fieldColumn->addWidget(pagePlain(strings(issue ? financeSharedTexts::issueDate : financeSharedTexts::dueDate), field));
        auto* button = new QPushButton(materialIconOf(materialIcon::calendarToday, theme.scheme.onSurfaceVariant, 18),
            sofiaCalendarDay(issue ? m_fields->issueDate : m_fields->dueDate).toString(u"dd.MM.yyyy"_s), field);
        button->setObjectName(issue ? u"invoiceIssueDateField"_s : u"invoiceDueDateField"_s);
        button->setStyleSheet(u"text-align: left;"_s);
        connect(button, &QPushButton::clicked, this, [this, issue] { pickDate(issue); });
        fieldColumn->addWidget(button);
        if (m_fields->fieldsToReview.contains(issue ? u"issueDate"_s : u"dueDate"_s)) {
            QLabel* review = pagePlain(strings(pageTexts::reviewDate), field, issue ? "invoiceIssueDateReview" : "invoiceDueDateReview");
            QPalette red = review->palette();
            red.setColor(QPalette::WindowText, theme.scheme.error);
            review->setPalette(red);
            fieldColumn->addWidget(review);
        }
        return field;
    };
    auto* row = new QHBoxLayout;
    row->addWidget(dateField(true), 7);
    QLineEdit* terms = pageBoundEdit(m_fields->paymentTerms, strings(pageTexts::paymentTermsHint), "invoicePaymentTermsField", box);
    connect(terms, &QLineEdit::textEdited, this, [this] {
        m_fields->applyPaymentTermDueDate();
        if (auto* due = findChild<QPushButton*>(u"invoiceDueDateField"_s))
            due->setText(sofiaCalendarDay(m_fields->dueDate).toString(u"dd.MM.yyyy"_s));
        m_controller->schedulePreviewRefresh();
    });
    row->addWidget(editorLabelled(strings(commonTexts::paymentTerms), terms, box), 3);
    column->addLayout(row);
    column->addWidget(dateField(false));
    return box;
}

QWidget* InvoiceEditorPage::buildClient(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    QFrame* box = pageCard(parent, "invoiceClientSection");
    auto* column = new QVBoxLayout(box);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(pageHeading(strings(financeSharedTexts::companyInformation), box), 1);
    QToolButton* clear = pageIconButton(materialIcon::clearAll, strings(pageTexts::clearClient), "invoiceClearClientButton", box);
    connect(clear, &QToolButton::clicked, this, [this] { clearClient(); });
    titleRow->addWidget(clear);
    column->addLayout(titleRow);
    // A field made with suggestions shows its own caption; the form's text follows both ways.
    auto suggesting = [](InvoiceEditorText& text, InvoiceClientTextField field, const char* name) {
        field.input->setObjectName(QString::fromLatin1(name));
        QObject::connect(&text, &InvoiceEditorText::changed, field.widget, [set = field.setText](const QString& value) {
            set(value);
        });
        return field.widget;
    };
    m_molCustomer = nullptr;
    if (std::optional<InvoiceClientTextField> mol = fieldViews().makeMolField(m_fields->mol.text(),
            m_controller->customerLink().linkedCustomerId, [this](const QString& text) { m_fields->mol.setText(text); }, box)) {
        m_molCustomer = mol->setCustomerId;
        column->addWidget(suggesting(m_fields->mol, std::move(*mol), "invoiceMolField"));
    } else {
        column->addWidget(editorLabelled(strings(commonTexts::mol), pageBoundEdit(m_fields->mol, {}, "invoiceMolField", box), box));
    }
    if (std::optional<InvoiceClientTextField> name = fieldViews().makeClientNameField(m_fields->clientName.text(),
            [this](const QString& text) { m_fields->clientName.setText(text); },
            [this](const Customer& customer) { selectCustomer(customer); }, box)) {
        column->addWidget(suggesting(m_fields->clientName, std::move(*name), "invoiceClientNameField"));
    } else {
        column->addWidget(editorLabelled(strings(financeSharedTexts::clientName),
            pageBoundEdit(m_fields->clientName, {}, "invoiceClientNameField", box), box));
    }
    column->addWidget(editorLabelled(strings(commonTexts::email),
        pageBoundEdit(m_fields->clientEmail, {}, "invoiceClientEmailField", box), box));
    column->addWidget(editorLabelled(strings(commonTexts::address),
        pageBoundEdit(m_fields->clientAddress, {}, "invoiceClientAddressField", box), box));
    auto* vatRow = new QHBoxLayout;
    auto* vatField = new QWidget(box);
    auto* vatLine = new QHBoxLayout(vatField);
    vatLine->setContentsMargins(0, 0, 0, 0);
    vatLine->addWidget(pageBoundEdit(m_fields->clientVatNumber, strings(commonTexts::vatHint), "invoiceClientVatField", vatField), 1);
    QToolButton* search = pageIconButton(materialIcon::search, strings(pageTexts::searchVat), "invoiceSearchVatButton", vatField);
    connect(search, &QToolButton::clicked, this, [this] {
        run("invoiceVatLookup", [this] { return editorWork().lookupVatNumber(*m_controller, this); });
    });
    vatLine->addWidget(search);
    vatRow->addWidget(editorLabelled(strings(commonTexts::vatNumber), vatField, box), 1);
    QLineEdit* eikEdit = pageBoundEdit(m_fields->clientEik, strings(pageTexts::eikHint), "invoiceClientEikField", box);
    eikEdit->setReadOnly(true);
    vatRow->addWidget(editorLabelled(strings(financeSharedTexts::eik), eikEdit, box), 1);
    column->addLayout(vatRow);
    column->addWidget(editorLabelled(strings(commonTexts::phoneNumber),
        pageBoundEdit(m_fields->clientPhoneNumber, {}, "invoiceClientPhoneField", box), box));
    return box;
}

QWidget* InvoiceEditorPage::buildWorkOrders(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* box = new PageWidthFrame(parent, "invoiceWorkOrdersSection");
    auto* column = new QVBoxLayout(box);
    column->setSpacing(12);
    const QList<Trip>& trips = m_fields->selectedTrips;

    // The title, with the period import at its end from 960 px on and on a line of its own below.
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(pagePlain(strings(commonTexts::workOrders), box, "invoiceWorkOrdersTitle", 14, 600));
    QLabel* optional = pagePlain(strings(pageTexts::optional), box, "invoiceWorkOrdersOptional", 8.5);
    QPalette optionalPalette = optional->palette();
    optionalPalette.setColor(QPalette::WindowText, theme.scheme.outline);
    optional->setPalette(optionalPalette);
    titleRow->addWidget(optional, 0, Qt::AlignBottom);
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    {
        QPushButton* import = variantButton(u"invoiceImportWorkOrdersForPeriod"_s, strings(pageTexts::importForPeriod),
            "outlined", box);
        import->setIcon(materialIconOf(materialIcon::business, theme.scheme.primary, 18));
        connect(import, &QPushButton::clicked, this, [this] {
            run("invoiceImportWorkOrders", [this] { return workOrderLines().importWorkOrdersForPeriod(this); });
        });
        auto* importLine = new QHBoxLayout;
        importLine->setContentsMargins(0, 0, 0, 0);
        column->addLayout(importLine);
        box->onWidth = [titleRow, importLine, import](int width) {
            QBoxLayout* wanted = width >= 960 ? static_cast<QBoxLayout*>(titleRow) : importLine;
            if (wanted->indexOf(import) >= 0)
                return;
            titleRow->removeWidget(import);
            importLine->removeWidget(import);
            if (wanted == importLine)
                importLine->addWidget(import, 0, Qt::AlignLeft);
            else
                titleRow->addWidget(import);
        };
        box->onWidth(box->width());
    }

    // While a saved invoice's linked work orders are read.
    m_workOrdersLoading = new QWidget(box);
    m_workOrdersLoading->setObjectName(u"invoiceLinkedWorkOrdersLoading"_s);
    auto* loadingRow = new QHBoxLayout(m_workOrdersLoading);
    loadingRow->setContentsMargins(0, 0, 0, 0);
    loadingRow->setSpacing(8);
    loadingRow->addWidget(busyBar(u"invoiceLinkedWorkOrdersLoadingBar"_s, m_workOrdersLoading));
    loadingRow->addWidget(pagePlain(strings(pageTexts::loadingWorkOrders), m_workOrdersLoading, nullptr, 8.5), 1);
    m_workOrdersLoading->setVisible(m_controller->isLoadingLinkedWorkOrders());
    column->addWidget(m_workOrdersLoading);

    WorkOrderLinkPicker::Setup picker;
    picker.search = [this](QString query) { return workOrderLines().searchWorkOrders(std::move(query)); };
    picker.linked = [this] { return m_fields->selectedTrips; };
    picker.link = [this](const Trip& trip) {
        run("invoiceLinkWorkOrder", [this, trip]() -> QCoro::Task<void> {
            QCoro::Task<int> adding = addLinesFromWorkOrders({trip});
            co_await adding;
        });
    };
    picker.clock = &editorWork().clock();
    column->addWidget(new WorkOrderLinkPicker(m_fields->workOrderNumber, picker, box));
    if (!trips.isEmpty())
        column->addWidget(buildLinkedWorkOrders(box));
    addInvoicedNotice(box, column);
    m_priceNotice = new QWidget(box);
    m_priceNotice->setObjectName(u"invoiceWorkOrderPriceNoticeHolder"_s);
    auto* noticeColumn = new QVBoxLayout(m_priceNotice);
    noticeColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_priceNotice);
    refreshPriceNotice();
    return box;
}

QWidget* InvoiceEditorPage::buildLinkedWorkOrders(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const QList<Trip>& trips = m_fields->selectedTrips;
    const bool english = strings.language() == Language::english;
    const auto label = [](const Trip& trip) { return trip.tripNumber.trimmed().isEmpty() ? trip.id : trip.tripNumber; };

    auto* group = new QFrame(parent);
    group->setObjectName(u"invoiceLinkedWorkOrders"_s);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* link = new MaterialIconLabel(materialIcon::link, 20, group);
    link->setColor(theme.scheme.primary);
    header->addWidget(link, 0, Qt::AlignTop);
    auto* headerTexts = new QVBoxLayout;
    headerTexts->setSpacing(2);
    headerTexts->addWidget(pagePlain(strings(pageTexts::linkedWorkOrders) + QString::number(trips.size()) + u")"_s, group,
        "invoiceLinkedWorkOrdersTitle", 0, 600));
    QString subtitle = routeSummary(trips.first(), english);
    if (trips.size() > 1)
        subtitle = label(trips.first()) + u" • "_s + subtitle;
    QLabel* subtitleLabel = pagePlain(subtitle, group, "invoiceLinkedWorkOrdersSubtitle", 8.5);
    subtitleLabel->setWordWrap(true);
    subtitleLabel->setMaximumHeight(2 * subtitleLabel->fontMetrics().lineSpacing() + 2);
    headerTexts->addWidget(subtitleLabel);
    header->addLayout(headerTexts, 1);
    auto* expand = new QToolButton(group);
    expand->setObjectName(u"invoiceLinkedWorkOrdersExpand"_s);
    expand->setAutoRaise(true);
    expand->setCheckable(true);
    expand->setChecked(true);
    expand->setFont(materialIconFont(20));
    expand->setText(QString(QChar(materialIcon::expandLess)));
    header->addWidget(expand, 0, Qt::AlignTop);
    column->addLayout(header);

    auto* scroll = new QScrollArea(group);
    scroll->setObjectName(u"invoiceLinkedWorkOrdersBody"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    for (qsizetype i = 0; i < trips.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        QLabel* badge = pagePlain(QString::number(i + 1), body, nullptr, 0, 600);
        badge->setFixedSize(24, 24);
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(u"QLabel { border-radius: 12px; background: %1; color: %2; }"_s.arg(
            cssColor(theme.scheme.primaryContainer), cssColor(theme.scheme.onPrimaryContainer)));
        row->addWidget(badge, 0, Qt::AlignTop);
        // The whole row opens the work order: its number (bold) and route (two lines at most) lie
        // on the button, whose clicks their labels let through.
        auto* open = new QPushButton(body);
        open->setObjectName(u"linkedWorkOrder"_s + QString::number(i));
        open->setFlat(true);
        open->setAccessibleName(label(trips[i]));
        auto* openRow = new QHBoxLayout(open);
        openRow->setContentsMargins(8, 4, 8, 4);
        auto* openTexts = new QVBoxLayout;
        openTexts->setSpacing(0);
        openTexts->addWidget(pagePlain(label(trips[i]), open, nullptr, 0, 700));
        QLabel* route = pagePlain(routeSummary(trips[i], english), open, nullptr, 8.5);
        route->setWordWrap(true);
        route->setMaximumHeight(2 * route->fontMetrics().lineSpacing() + 2);
        openTexts->addWidget(route);
        openRow->addLayout(openTexts, 1);
        auto* openMark = new MaterialIconLabel(materialIcon::openInNew, 16, open);
        openMark->setColor(theme.scheme.primary);
        openRow->addWidget(openMark, 0, Qt::AlignVCenter);
        QSizePolicy openPolicy = open->sizePolicy();
        openPolicy.setHorizontalPolicy(QSizePolicy::Ignored);
        open->setSizePolicy(openPolicy);
        connect(open, &QPushButton::clicked, this, [this, id = trips[i].id] { openLinkedWorkOrder(id); });
        row->addWidget(open, 1);
        QToolButton* remove = pageIconButton(materialIcon::deleteBin, strings(pageTexts::removeWorkOrder), "unlinkWorkOrder", body);
        remove->setObjectName(u"unlinkWorkOrder"_s + QString::number(i));
        connect(remove, &QToolButton::clicked, this, [this, id = trips[i].id] { unlinkWorkOrder(id); });
        row->addWidget(remove);
        rows->addLayout(row);
    }
    scroll->setWidget(body);
    scroll->setMaximumHeight(260);
    column->addWidget(scroll);
    connect(expand, &QToolButton::toggled, scroll, [scroll, expand](bool open) {
        scroll->setVisible(open);
        expand->setText(QString(QChar(open ? materialIcon::expandLess : materialIcon::expandMore)));
    });
    return group;
}

void InvoiceEditorPage::refreshPriceNotice()
{
    if (!m_priceNotice)
        return;
    const QList<WorkOrderAmountMismatch> found = findWorkOrderAmountMismatches(m_fields->lineItems,
        m_fields->paymentType, m_fields->selectedTrips, m_fields->selectedCurrency);
    // Drawn again only when what it says changed: most keystrokes change nothing here.
    QList<QStringList> perWorkOrder;
    QStringList said;
    for (const WorkOrderAmountMismatch& mismatch : found) {
        perWorkOrder.append(workOrderPriceDifferenceLines(mismatch, AppStrings::of(this).language()));
        said += perWorkOrder.last();
    }
    const bool drawn = m_priceNotice->property("drawn").toBool();
    if (said == m_priceNoticeLines && drawn)
        return;
    m_priceNoticeLines = said;
    // A keystroke usually changes only the amounts in a line or two: new texts in the labels
    // already shown keep the notice, and the form's layout around it, from being built anew.
    if (drawn && !perWorkOrder.isEmpty() && retextPriceNotice(m_priceNotice, perWorkOrder))
        return;
    m_priceNotice->setProperty("drawn", true);
    auto* column = static_cast<QVBoxLayout*>(m_priceNotice->layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const QList<WorkOrderAmountMismatch>& mismatches = found;
    m_priceNotice->setVisible(!mismatches.isEmpty());
    if (mismatches.isEmpty())
        return;
    QFrame* notice = pageNotice(m_priceNotice, "invoiceWorkOrderPriceNotice", materialIcon::warning,
        AppStrings::of(this)(financeSharedTexts::differenceTitle), {});
    auto* texts = notice->findChild<QVBoxLayout*>(u"pageNoticeTexts"_s);
    for (const WorkOrderAmountMismatch& mismatch : mismatches)
        texts->addWidget(buildWorkOrderPriceDifferenceDetails(mismatch, notice, 8.5));
    column->addWidget(notice);
}

void InvoiceEditorPage::checkInvoicedWorkOrders()
{
    const std::optional<QString> own = m_controller->isSaved() ? m_controller->savedInvoice()->id : std::nullopt;
    QList<QString> ids;
    for (const Trip& trip : m_fields->selectedTrips)
        ids.append(trip.id);
    const TripInvoiceLinksKey key = TripInvoiceLinksKey::make(own, ids);
    const bool wanted = m_fields->paymentType == PaymentType::debit
        && !key.tripIds.isEmpty() && !m_controller->isPreparing();
    const QString text = wanted ? own.value_or(QString()) + u'|' + key.tripIds.join(u',') : QString();
    if (text == m_linksKey)
        return;
    m_linksKey = text;
    m_invoiceLinks.clear();
    const quint64 generation = ++m_linksGeneration;
    if (!wanted) {
        m_linksCheck = LinksCheck::none;
        return;
    }
    m_linksCheck = LinksCheck::running;
    run("invoiceWorkOrderLinks", [this, generation, key]() -> QCoro::Task<void> {
        QPointer<InvoiceEditorPage> alive(this);
        QList<TripInvoiceLink> links;
        bool failed = false;
        try {
            QCoro::Task<QList<TripInvoiceLink>> reading = workOrderLines().fetchWorkOrderInvoiceLinks(key.excludedInvoiceId, key.tripIds);
            links = co_await reading;
        } catch (...) {
            failed = true;
        }
        // An answer for work orders that are no longer linked changes nothing.
        if (!alive || generation != m_linksGeneration)
            co_return;
        m_linksCheck = failed ? LinksCheck::failed : LinksCheck::done;
        m_invoiceLinks = links;
        if (failed || !links.isEmpty())
            rebuildForm();
    });
}

void InvoiceEditorPage::addInvoicedNotice(QWidget* box, QVBoxLayout* column)
{
    const AppStrings& strings = AppStrings::of(this);
    if (m_linksCheck == LinksCheck::failed) {
        column->addWidget(pageNotice(box, "invoiceWorkOrderVerificationNotice", materialIcon::error, {},
            {workOrderCheckFailedText(strings.language())}));
        return;
    }
    if (m_linksCheck != LinksCheck::done || m_invoiceLinks.isEmpty())
        return;
    QStringList lines{strings(financeSharedTexts::invoicedText)};
    const bool english = AppStrings::of(this).language() == Language::english;
    for (qsizetype i = 0; i < m_invoiceLinks.size() && i < 3; ++i) {
        const TripInvoiceLink& link = m_invoiceLinks[i];
        QString label = link.tripId;
        for (const Trip& trip : m_fields->selectedTrips) {
            if (trip.id == link.tripId && !trip.tripNumber.isEmpty())
                label = trip.tripNumber;
        }
        lines.append((english ? u"Work order "_s : u"Заявка "_s) + label + (english ? u" → invoice "_s : u" → фактура "_s)
            + link.invoiceNumber);
    }
    if (m_invoiceLinks.size() > 3)
        lines.append(u"+"_s + QString::number(m_invoiceLinks.size() - 3) + (english ? u" more"_s : u" още"_s));
    column->addWidget(pageNotice(box, "invoiceWorkOrderConflictNotice", materialIcon::warning,
        alreadyInvoicedHeading(strings.language()), lines));
}

QWidget* InvoiceEditorPage::buildBank(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    QFrame* box = pageCard(parent, "invoiceBankDetailsSection");
    auto* column = new QVBoxLayout(box);
    column->addWidget(pageHeading(strings(pageTexts::bank), box));
    column->addWidget(editorLabelled(strings(commonTexts::iban), pageBoundEdit(m_fields->iban, {}, "invoiceIbanField", box), box));
    return box;
}

QWidget* InvoiceEditorPage::buildLines(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    QFrame* box = pageCard(parent, "invoiceLineItemsSection");
    auto* column = new QVBoxLayout(box);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(pageHeading(strings(financeSharedTexts::lineItems), box), 1);
    auto* add = new QPushButton(materialIconOf(materialIcon::add, theme.scheme.onPrimary, 18), strings(financeSharedTexts::addItem), box);
    add->setObjectName(u"invoiceAddItemButton"_s);
    connect(add, &QPushButton::clicked, this, [this] { QTimer::singleShot(0, this, [this] { addLine(); }); });
    titleRow->addWidget(add);
    column->addLayout(titleRow);

    // The settings bar: one unit for every line, and the document currency among the eleven
    // offered, with the company's own currency and the document's ahead of them.
    m_settingsBar = new LineItemSettingsBar(lineItemSettingsUnit(m_fields->lineItems), m_fields->selectedCurrency,
        m_fields->homeCurrency,
        [this](InvoiceQuantityType unit) { setUnitForAllLines(unit); },
        [this](const QString& code) { selectCurrency(code); }, box);
    column->addWidget(m_settingsBar);

    column->addWidget(InvoiceLineItemRow::makeHeading({u"#"_s, strings(commonTexts::type), strings(commonTexts::description),
                                                          strings(commonTexts::quantity), strings(financeSharedTexts::unitPrice),
                                                          strings(commonTexts::amount)},
        box));
    const QList<LineItemDraft>& drafts = m_fields->lineItems;
    for (qsizetype i = 0; i < drafts.size(); ++i) {
        InvoiceLineItemRow::Setup row;
        row.line = drafts[i];
        row.index = i;
        row.currency = m_fields->selectedCurrency;
        row.paymentType = m_fields->paymentType;
        row.canMoveUp = i > 0;
        row.canMoveDown = i < drafts.size() - 1;
        row.makeCategoryField = [this](std::optional<QString> current, PaymentType paymentType,
                                    std::function<void(const QString&)> picked, QWidget* parent) {
            return fieldViews().makeCategoryField(std::move(current), paymentType, std::move(picked), parent);
        };
        auto* lineRow = new InvoiceLineItemRow(std::move(row), box);
        connect(lineRow, &InvoiceLineItemRow::lineChanged, this, [this](qsizetype index, const LineItemDraft& line) {
            replaceLine(index, line);
        });
        connect(lineRow, &InvoiceLineItemRow::removeRequested, this, [this](qsizetype index) { removeLine(index); });
        connect(lineRow, &InvoiceLineItemRow::moveRequested, this, [this](qsizetype from, qsizetype to) { moveLine(from, to); });
        m_lineRows.append(lineRow);
        column->addWidget(lineRow);
    }
    return box;
}

QWidget* InvoiceEditorPage::buildTotals(QWidget* parent)
{
    auto* panel = new InvoiceTotalsPanel(*m_fields,
        [this](QString from, QString to, double amount) { return editorWork().convert(std::move(from), std::move(to), amount); },
        parent);
    m_totals = panel;
    return panel;
}

void InvoiceEditorPage::refreshTotals()
{
    if (m_totals)
        m_totals->refresh();
}

QWidget* InvoiceEditorPage::buildNotes(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    QFrame* box = pageCard(parent, "invoiceNotesSection");
    auto* column = new QVBoxLayout(box);
    column->addWidget(pageHeading(strings(commonTexts::notes), box));
    auto* edit = new QPlainTextEdit(m_fields->notes.text(), box);
    edit->setObjectName(u"invoiceNotesField"_s);
    edit->setPlaceholderText(strings(pageTexts::notesHint));
    edit->setMaximumHeight(90);
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit] { m_fields->notes.setText(edit->toPlainText()); });
    connect(&m_fields->notes, &InvoiceEditorText::changed, edit, [edit](const QString& value) {
        if (edit->toPlainText() != value)
            edit->setPlainText(value);
    });
    column->addWidget(editorLabelled(strings(financeSharedTexts::notesLabel), edit, box));
    if (QWidget* templates = fieldViews().makeTemplateButtons(m_fields->notes, [this] { m_controller->flushPreview(); }, box))
        column->addWidget(templates);
    return box;
}

} // namespace quorvane
