/*
 * Builds the invoice form's section for linked work orders: the period import, the search picker,
 * the list of linked orders and the warnings about them. The content is drawn from the trips
 * selected in the form's fields. The price warning sits in a holder of its own and can be
 * refreshed in place, while the warning about orders already invoiced is drawn only when the
 * section is built. The check behind that second warning runs in the background, accepts only the
 * answer to its latest question, and asks for a rebuilt form when there is something to show.
 */
#include "finance/ui/InvoiceEditorPage.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ScreenState.h"
#include "core/ui/ThemeAccess.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/editor/InvoiceSaveFlow.h"
#include "finance/editor/WorkOrderAmountMismatches.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/InvoiceEditorDialogs.h"
#include "finance/ui/InvoiceEditorPageParts.h"
#include "finance/ui/WorkOrderLinkPicker.h"
#include "finance/ui/WorkOrderPriceDifferenceDetails.h"
#include "partners/api/CustomerTrips.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;
using namespace invoiceEditorPageParts;

namespace {

// A flat card tinted with the error container at 35 %: the icon, a semi-bold heading when given,
// then its lines, all plain text.
QFrame* pageNotice(QWidget* parent, const char* name, char16_t icon, const QString& heading, const QStringList& lines)
{
    // The colours are taken from the parent's theme when the notice is made and are not followed
    // afterwards.
    const AppTheme& theme = themeOf(parent);
    auto* notice = new QFrame(parent);
    notice->setObjectName(QString::fromLatin1(name));
    QColor tint = theme.scheme.errorContainer;
    tint.setAlphaF(0.35);
    QPalette palette = notice->palette();
    palette.setColor(QPalette::Window, tint);
    palette.setColor(QPalette::WindowText, theme.scheme.onErrorContainer);
    notice->setPalette(palette);
    // A child widget does not paint its own window colour by default, so without this the tint set
    // above would not show.
    notice->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(notice);
    auto* mark = new MaterialIconLabel(icon, 20, notice);
    mark->setColor(theme.scheme.error);
    row->addWidget(mark, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    // refreshPriceNotice finds this layout by its name to add more widgets under the heading, so
    // the two names have to stay the same.
    texts->setObjectName(u"pageNoticeTexts"_s);
    if (!heading.isEmpty())
        texts->addWidget(pagePlain(heading, notice, nullptr, 0, QFont::DemiBold));
    for (const QString& line : lines) {
        QLabel* label = pagePlain(line, notice);
        label->setWordWrap(true);
        texts->addWidget(label);
    }
    // The stretch gives the texts all the width the icon leaves, which the wrapped lines need in
    // order to break sensibly.
    row->addLayout(texts, 1);
    return notice;
}

// Puts new texts into the price notice's labels when it names as many work orders, each with as
// many lines, as before; false when the notice has to be built again.
bool retextPriceNotice(QWidget* holder, const QList<QStringList>& perWorkOrder)
{
    // Only a frame directly under the holder counts, and a hidden one is passed over, so new texts
    // do not go into a notice that is no longer on display. If several are showing, the last one
    // found is used.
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
    // All the counts are compared before any text is set. A return of false therefore leaves the
    // labels as they were: two orders with 2 and 3 lines need two detail widgets with exactly 2
    // and 3 labels.
    QList<QList<QLabel*>> labels;
    for (qsizetype i = 0; i < details.size(); ++i) {
        labels.append(details[i]->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly));
        if (labels.last().size() != perWorkOrder[i].size())
            return false;
    }
    for (qsizetype i = 0; i < labels.size(); ++i) {
        for (qsizetype j = 0; j < labels[i].size(); ++j) {
            // An unchanged label is left alone, so a keystroke that alters one amount touches one
            // label.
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
    // May stay empty, in which case resizing does nothing more than usual. It is called with the
    // new width after the frame has handled the resize itself.
    std::function<void(int)> onWidth;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        if (onWidth)
            onWidth(event->size().width());
    }
};

} // namespace

QWidget* InvoiceEditorPage::buildWorkOrders(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* box = new PageWidthFrame(parent, "invoiceWorkOrdersSection");
    auto* column = new QVBoxLayout(box);
    column->setSpacing(12);
    // A reference to the live list in the fields, not a copy; it is read only while the section is
    // being built.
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
    // The stretch pushes whatever is added after it to the far end, which is where the import
    // button goes on a wide form.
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
        // Moves the one import button between the two rows: at 960 px it joins the title, at 959
        // px it drops to the line below. The captured pointers all belong to the box, which also
        // holds this function.
        box->onWidth = [titleRow, importLine, import](int width) {
            QBoxLayout* wanted = width >= 960 ? static_cast<QBoxLayout*>(titleRow) : importLine;
            // Resizing calls this again and again; when the button is already in the right row,
            // nothing is laid out anew.
            if (wanted->indexOf(import) >= 0)
                return;
            // The button may be in either row, or in neither on the first call. Removing it from a
            // layout that does not hold it does nothing, so both are simply asked before it is
            // added again.
            titleRow->removeWidget(import);
            importLine->removeWidget(import);
            if (wanted == importLine)
                importLine->addWidget(import, 0, Qt::AlignLeft);
            else
                titleRow->addWidget(import);
        };
        // Until this call the button is in no layout; it is placed once by the present width
        // without waiting for a resize.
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
    // Sets only the state at the time of building; the widget is kept in a member so that it can
    // be shown or hidden later.
    m_workOrdersLoading->setVisible(m_controller->isLoadingLinkedWorkOrders());
    column->addWidget(m_workOrdersLoading);

    WorkOrderLinkPicker::Setup picker;
    picker.search = [this](QString query) { return workOrderLines().searchWorkOrders(std::move(query)); };
    // The fields are read at each call, so the picker sees the orders linked at that moment and
    // not those from when it was made.
    picker.linked = [this] { return m_fields->selectedTrips; };
    picker.link = [this](const Trip& trip) {
        // The trip is captured by value because the reference passed in may be gone by the time
        // the task resumes. The task's result, a number, is not needed here and is dropped.
        run("invoiceLinkWorkOrder", [this, trip]() -> QCoro::Task<void> {
            QCoro::Task<int> adding = addLinesFromWorkOrders({trip});
            co_await adding;
        });
    };
    picker.clock = &editorWork().clock();
    column->addWidget(new WorkOrderLinkPicker(m_fields->workOrderNumber, picker, box));
    // The list reads the first trip for its subtitle, so it must not be built for an empty
    // selection.
    if (!trips.isEmpty())
        column->addWidget(buildLinkedWorkOrders(box));
    addInvoicedNotice(box, column);
    // Each build makes a new holder, with its layout already set, before refreshPriceNotice runs,
    // since that method casts the holder's layout and fills it.
    m_priceNotice = new QWidget(box);
    m_priceNotice->setObjectName(u"invoiceWorkOrderPriceNoticeHolder"_s);
    auto* noticeColumn = new QVBoxLayout(m_priceNotice);
    noticeColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_priceNotice);
    refreshPriceNotice();
    return box;
}

// Makes a header that can fold the list, and below it one row per linked order with its number,
// its route and a remove button. The selection must hold at least one trip, which buildWorkOrders
// checks.
QWidget* InvoiceEditorPage::buildLinkedWorkOrders(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const QList<Trip>& trips = m_fields->selectedTrips;
    const bool english = strings.language() == Language::english;
    // A work order with a blank number, spaces included, is shown by its id so that its row still
    // has a name.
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
    // A single order shows just its route. With several, the first one's label goes in front, as
    // in "1042 • " and then the route, to tell whose route it is.
    QString subtitle = routeSummary(trips.first(), english);
    if (trips.size() > 1)
        subtitle = label(trips.first()) + u" • "_s + subtitle;
    QLabel* subtitleLabel = pagePlain(subtitle, group, "invoiceLinkedWorkOrdersSubtitle", 8.5);
    subtitleLabel->setWordWrap(true);
    // Room for two lines and 2 px to spare: a line spacing of 15 px gives at most 32 px, and
    // longer text is cut off.
    subtitleLabel->setMaximumHeight(2 * subtitleLabel->fontMetrics().lineSpacing() + 2);
    headerTexts->addWidget(subtitleLabel);
    header->addLayout(headerTexts, 1);
    auto* expand = new QToolButton(group);
    expand->setObjectName(u"invoiceLinkedWorkOrdersExpand"_s);
    expand->setAutoRaise(true);
    expand->setCheckable(true);
    // The list starts unfolded. This is set before the toggled signal is connected, so the
    // matching icon is set by hand just below.
    expand->setChecked(true);
    expand->setFont(materialIconFont(20));
    expand->setText(QString(QChar(materialIcon::expandLess)));
    header->addWidget(expand, 0, Qt::AlignTop);
    column->addLayout(header);

    // The body follows the width of the scroll area and the sideways bar is off, so long routes
    // have to wrap instead of widening the list.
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
        // A square of 24 px with a corner radius of 12 px is drawn as a circle.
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
        // The button's own preferred width is ignored, so it takes the space between the badge and
        // the remove button, and its content does not dictate the row's width.
        openPolicy.setHorizontalPolicy(QSizePolicy::Ignored);
        open->setSizePolicy(openPolicy);
        // The id is copied into the handler. A row index or a reference into the list could point
        // at another order, or at none, once the selection changes.
        connect(open, &QPushButton::clicked, this, [this, id = trips[i].id] { openLinkedWorkOrder(id); });
        row->addWidget(open, 1);
        QToolButton* remove = pageIconButton(materialIcon::deleteBin, strings(pageTexts::removeWorkOrder), "unlinkWorkOrder", body);
        // Replaces the common name given just above with one for each row, counted from zero like
        // the open buttons: "unlinkWorkOrder0" is the first.
        remove->setObjectName(u"unlinkWorkOrder"_s + QString::number(i));
        connect(remove, &QToolButton::clicked, this, [this, id = trips[i].id] { unlinkWorkOrder(id); });
        row->addWidget(remove);
        rows->addLayout(row);
    }
    scroll->setWidget(body);
    // Up to 260 px the list grows with its rows; beyond that it scrolls, so many linked orders do
    // not push the rest of the form far down.
    scroll->setMaximumHeight(260);
    column->addWidget(scroll);
    // The scroll area is the receiver, so the connection ends with it and the handler cannot reach
    // a deleted widget through that pointer.
    connect(expand, &QToolButton::toggled, scroll, [scroll, expand](bool open) {
        scroll->setVisible(open);
        expand->setText(QString(QChar(open ? materialIcon::expandLess : materialIcon::expandMore)));
    });
    return group;
}

// Compares the lines' amounts with the linked orders and then takes the cheapest way to show the
// result: leave the notice, change its texts, or build it again.
void InvoiceEditorPage::refreshPriceNotice()
{
    // May be called before the section has been built, when there is no holder to fill.
    if (!m_priceNotice)
        return;
    const QList<WorkOrderAmountMismatch> found = findWorkOrderAmountMismatches(m_fields->lineItems,
        m_fields->paymentType, m_fields->selectedTrips, m_fields->selectedCurrency);
    // Drawn again only when what it says changed: most keystrokes change nothing here.
    QList<QStringList> perWorkOrder;
    // The same lines twice: grouped by work order for matching the labels, and in one flat list
    // for a quick comparison with what was shown last.
    QStringList said;
    for (const WorkOrderAmountMismatch& mismatch : found) {
        perWorkOrder.append(workOrderPriceDifferenceLines(mismatch, AppStrings::of(this).language()));
        said += perWorkOrder.last();
    }
    // The mark lives on the holder while the last lines live on the page. A newly built holder has
    // no mark, so it is filled even when the lines are the same as before.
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
    clearLayoutLater(column);
    const QList<WorkOrderAmountMismatch>& mismatches = found;
    // A hidden widget takes no room in a layout, so without differences the section shows no empty
    // gap here.
    m_priceNotice->setVisible(!mismatches.isEmpty());
    if (mismatches.isEmpty())
        return;
    // Made with a heading only. The details are widgets, not plain lines, and are added to the
    // same text column afterwards.
    QFrame* notice = pageNotice(m_priceNotice, "invoiceWorkOrderPriceNotice", materialIcon::warning,
        AppStrings::of(this)(financeSharedTexts::differenceTitle), {});
    auto* texts = notice->findChild<QVBoxLayout*>(u"pageNoticeTexts"_s);
    for (const WorkOrderAmountMismatch& mismatch : mismatches)
        texts->addWidget(buildWorkOrderPriceDifferenceDetails(mismatch, notice, 8.5));
    column->addWidget(notice);
}

// Looks up whether the linked orders are already on other invoices. It can be called after any
// change: the same question is not asked twice in a row, and a new one makes the earlier answer
// void.
void InvoiceEditorPage::checkInvoicedWorkOrders()
{
    // A saved invoice gives its own id to be left out, or its own links would count as conflicts.
    // An unsaved one has none to leave out.
    const std::optional<QString> own = m_controller->isSaved() ? m_controller->savedInvoice()->id : std::nullopt;
    QList<QString> ids;
    for (const Trip& trip : m_fields->selectedTrips)
        ids.append(trip.id);
    const TripInvoiceLinksKey key = TripInvoiceLinksKey::make(own, ids);
    // Asked only for debit payment with at least one linked order, and not before the preparation
    // has ended.
    const bool wanted = m_fields->paymentType == PaymentType::debit
        && !key.tripIds.isEmpty() && !m_controller->isPreparing();
    // The question as one text: invoice "a" with orders "b" and "c" gives a|b,c and an unsaved
    // invoice |b,c. The bar keeps a wanted question from ever equalling the empty text of an
    // unwanted one.
    const QString text = wanted ? own.value_or(QString()) + u'|' + key.tripIds.join(u',') : QString();
    if (text == m_linksKey)
        return;
    m_linksKey = text;
    m_invoiceLinks.clear();
    // Raised before the unwanted case returns, so a read still running is dropped even when no new
    // one follows it.
    const quint64 generation = ++m_linksGeneration;
    if (!wanted) {
        m_linksCheck = LinksCheck::none;
        return;
    }
    m_linksCheck = LinksCheck::running;
    run("invoiceWorkOrderLinks", [this, generation, key]() -> QCoro::Task<void> {
        // The page may be closed while the links are read; this pointer turns null then and is
        // tested before any member is touched.
        QPointer<InvoiceEditorPage> alive(this);
        QList<TripInvoiceLink> links;
        bool failed = false;
        try {
            QCoro::Task<QList<TripInvoiceLink>> reading = workOrderLines().fetchWorkOrderInvoiceLinks(key.excludedInvoiceId, key.tripIds);
            links = co_await reading;
        } catch (...) {
            // A failure of any kind is kept as a result, so the form can say that the check did
            // not succeed instead of showing nothing.
            failed = true;
        }
        // An answer for work orders that are no longer linked changes nothing.
        if (!alive || generation != m_linksGeneration)
            co_return;
        m_linksCheck = failed ? LinksCheck::failed : LinksCheck::done;
        m_invoiceLinks = links;
        // A successful check without links has no notice to show, so the form is spared a rebuild.
        if (failed || !links.isEmpty())
            rebuildForm();
    });
}

void InvoiceEditorPage::addInvoicedNotice(QWidget* box, QVBoxLayout* column)
{
    const AppStrings& strings = AppStrings::of(this);
    // A failed check gets its own notice. One still running, or not wanted, shows nothing.
    if (m_linksCheck == LinksCheck::failed) {
        column->addWidget(pageNotice(box, "invoiceWorkOrderVerificationNotice", materialIcon::error, {},
            {workOrderCheckFailedText(strings.language())}));
        return;
    }
    if (m_linksCheck != LinksCheck::done || m_invoiceLinks.isEmpty())
        return;
    QStringList lines{strings(financeSharedTexts::invoicedText)};
    const bool english = AppStrings::of(this).language() == Language::english;
    // Names at most three links and sums up the others: five links give three lines and then "+2
    // more".
    for (qsizetype i = 0; i < m_invoiceLinks.size() && i < 3; ++i) {
        const TripInvoiceLink& link = m_invoiceLinks[i];
        // The id stands in when no selected trip matches or the matching one has no number.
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

} // namespace quorvane
