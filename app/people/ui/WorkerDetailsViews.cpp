/*
 * Builds the two detailed views of one worker: a scrolling panel and a bottom sheet, which share
 * the card, row and rate helpers below. The panel is laid out once from its own copy of the
 * worker, and afterwards just its truck slot changes, when a background fetch ends. The sheet
 * listens to the workers list and refreshes its assignment button and truck row from it. Edit and
 * Delete in the panel call the functions it was given; in the sheet they end the sheet with an
 * answer, and the coroutine that opened it then starts the matching dialog.
 */
#include "people/ui/WorkerDetailsViews.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/Dividers.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "people/api/PeopleExtensions.h"
#include "people/api/PeopleProviders.h"
#include "people/logic/PeopleSharedTexts.h"
#include "people/logic/WorkerViewRules.h"
#include "people/ui/DeleteWorkerDialog.h"
#include "people/ui/DriverAppAccountCard.h"
#include "people/ui/PrimaryAssignmentButton.h"
#include "people/ui/WorkerAvatar.h"
#include "people/ui/WorkerContactActions.h"
#include "people/ui/WorkerDialogs.h"
#include "people/ui/WorkerDocumentsSection.h"
#include "people/ui/WorkerStatusPieces.h"
#include "people/ui/WorkerViewPieces.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace workerDetailsViewsTexts {
// The English text comes first and the Bulgarian one second; calling AppStrings with a pair gives
// the text to show.
constexpr TextPair workDetails{"Work Details", "Работни детайли"};
constexpr TextPair notSpecified{"Not specified", "Не е указано"};
constexpr TextPair truckAssignment{"Truck Assignment", "Назначен камион"};
constexpr TextPair truckError{"Error loading truck", "Грешка при зареждане на камиона"};
constexpr TextPair assignedToTruck{"Assigned to truck", "Назначен към камион"};
constexpr TextPair paymentRates{"Payment Rates", "Ставки за заплащане"};
constexpr TextPair message{"Message", "Съобщение"};
} // namespace workerDetailsViewsTexts
} // namespace

namespace {

// Fixed colours for the sheet's quick tiles, independent of the theme; QuickActionButton uses them
// in full for icon and label and at 0.12 opacity for the fill.
const QColor kCallGreen(0x4C, 0xAF, 0x50);
const QColor kEmailBlue(0x21, 0x96, 0xF3);
const QColor kMessagePurple(0x9C, 0x27, 0xB0);

// Returns the frame and hands back its layout through the reference, replacing whatever the
// caller's pointer held. The heading and rule are already in it, so callers just append rows, and
// they must still place the frame in their own layout.
QFrame* card(QWidget* parent, QVBoxLayout*& layout, const QString& title, char16_t icon, const char* objectName)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(objectName));
    frame->setProperty("card", true);
    frame->setFrameShape(QFrame::StyledPanel);
    layout = new QVBoxLayout(frame);
    layout->addWidget(new DetailSectionHeader(title, icon, frame));
    layout->addWidget(horizontalRule(frame));
    return frame;
}

// The object name is more than a label: the truck lookup later finds its row by "workerTruckRow",
// so renaming that row means changing the searches too.
DetailInfoRow* infoRow(QWidget* parent, const QString& label, const QString& value, char16_t icon, const QString& name)
{
    auto* row = new DetailInfoRow(label, value, icon, parent);
    row->setObjectName(name);
    return row;
}

// Treats an absent text and an empty one alike, so no blank label is created for either.
bool present(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// The order here is the order of the rate rows in both views. A new kind needs an entry here and a
// case in rateOf, or its row would get no value.
const std::pair<WorkerRateKind, const char*> kRates[] = {
    {WorkerRateKind::perKm, "rateRowPerKm"},
    {WorkerRateKind::perDropoff, "rateRowPerDropoff"},
    {WorkerRateKind::perDay, "rateRowPerDay"},
};

// The drop-off rate is stored in perTripRate, so the names differ here on purpose of the mapping.
// The return after the switch covers a value outside the three cases.
std::optional<double> rateOf(const Worker& worker, WorkerRateKind kind)
{
    switch (kind) {
    case WorkerRateKind::perKm: return worker.perKmRate;
    case WorkerRateKind::perDropoff: return worker.perTripRate;
    case WorkerRateKind::perDay: return worker.perDayRate;
    }
    return std::nullopt;
}

// A tappable row with the truck's plate and its make, model and year.
class TruckLinkRow : public QFrame {
public:
    // Reads the truck only while constructing and keeps no reference to it, so the caller's Truck
    // may go away once the row exists.
    TruckLinkRow(const Truck& truck, std::function<void()> open, QWidget* parent) : QFrame(parent), m_open(std::move(open))
    {
        setObjectName(QStringLiteral("workerTruckLink"));
        setCursor(Qt::PointingHandCursor);
        const AppTheme& theme = themeOf(parent);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 4, 0, 4);
        auto* icon = new MaterialIconLabel(materialIcon::localShipping, 18, this);
        icon->setColor(theme.palette.neutral500);
        layout->addWidget(icon, 0, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        auto* caption = plainTextLabel(AppStrings::of(parent)(workerDetailsViewsTexts::truckAssignment), this);
        caption->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.palette.neutral500)));
        column->addWidget(caption);
        auto* line = new QHBoxLayout;
        auto* plate = new QLabel(truck.plateNumber, this);
        plate->setObjectName(QStringLiteral("workerTruckPlate"));
        // QLabel guesses the format by default and would render text that looks like markup; plain
        // text shows the stored characters as they are.
        plate->setTextFormat(Qt::PlainText);
        QFont bold = plate->font();
        bold.setBold(true);
        plate->setFont(bold);
        line->addWidget(plate);
        // Absent parts become empty strings and trimming removes the spaces they leave at the
        // ends: no make, model "X1" and year 2020 give "X1 2020", and three absent parts give an
        // empty text.
        const QString details = (truck.make.value_or(QString()) + u' ' + truck.model.value_or(QString()) + u' '
            + (truck.year ? QString::number(*truck.year) : QString())).trimmed();
        auto* detail = new QLabel(details, this);
        detail->setObjectName(QStringLiteral("workerTruckDetails"));
        detail->setTextFormat(Qt::PlainText);
        // The label's own width is ignored, so a long description is cut off instead of widening
        // the row; the stretch gives it the space the plate leaves.
        detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(detail, 1);
        column->addLayout(line);
        layout->addLayout(column, 1);
        auto* arrow = new MaterialIconLabel(materialIcon::arrowForward, 18, this);
        layout->addWidget(arrow);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Letting go outside the row cancels the tap, and a row without a function stays inert.
        if (rect().contains(event->position().toPoint()) && m_open)
            m_open();
    }

private:
    std::function<void()> m_open;
};

} // namespace

// The context and worker are moved into members first, so everything below must read m_context and
// m_worker, not the parameters. The account pointer is dereferenced without a test and has to be
// set.
WorkerDetailsPanel::WorkerDetailsPanel(PageContext context, Worker worker, std::function<void()> onEdit,
    std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_worker(std::move(worker))
{
    setObjectName(QStringLiteral("workerDetailsPanel"));
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    const Language language = strings.language();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // Lets the body follow the width of the scroll area; otherwise it would keep its own size and
    // the two cards would not share the available width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    // The scroll area takes ownership of the body here. Its layout has to be set before this call,
    // as it is above, or the content may not become visible.
    scroll->setWidget(body);
    outer->addWidget(scroll);

    // Header: the letter avatar, the name and job title, Edit and Delete.
    auto* header = new QHBoxLayout;
    header->addWidget(WorkerAvatar::letter(m_worker.name, theme.scheme.primary, theme.scheme.onPrimary, 56, body));
    auto* names = new QVBoxLayout;
    auto* name = new QLabel(m_worker.name, body);
    name->setObjectName(QStringLiteral("workerDetailName"));
    name->setTextFormat(Qt::PlainText);
    name->setFont(theme.font(TextStyleRole::headlineSmall));
    // Keeps a long name from forcing the panel wider and pushing the buttons out of view.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(name);
    if (m_worker.jobTitle) {
        auto* job = new QLabel(*m_worker.jobTitle, body);
        job->setObjectName(QStringLiteral("workerDetailJobTitle"));
        job->setTextFormat(Qt::PlainText);
        names->addWidget(job);
    }
    header->addLayout(names, 1);
    auto* buttons = new QVBoxLayout;
    auto* editButton = variantButton(QStringLiteral("workerEditButton"), strings(commonTexts::edit), "outlined", body);
    editButton->setIcon(materialIconOf(materialIcon::edit, theme.scheme.primary, 18));
    auto* deleteButton = variantButton(QStringLiteral("workerDeleteButton"), strings(commonTexts::deleteText), "outlined", body);
    deleteButton->setIcon(materialIconOf(materialIcon::deleteOutline, theme.scheme.error, 18));
    deleteButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(cssColor(theme.scheme.error)));
    buttons->addWidget(editButton);
    buttons->addWidget(deleteButton);
    header->addLayout(buttons);
    layout->addLayout(header);
    // The functions are copied into the connections, so they live as long as the panel does; an
    // empty one leaves its button without effect.
    connect(editButton, &QPushButton::clicked, this, [onEdit] { if (onEdit) onEdit(); });
    connect(deleteButton, &QPushButton::clicked, this, [onDelete] { if (onDelete) onDelete(); });

    // Contact and work details side by side.
    auto* pair = new QHBoxLayout;
    QVBoxLayout* contactLayout = nullptr;
    QFrame* contact = card(body, contactLayout, strings(commonTexts::contactDetails), materialIcon::contacts, "workerContactCard");
    // A contact row exists only when its value is set; with neither phone nor e-mail the card
    // shows just its heading.
    if (m_worker.phone)
        contactLayout->addWidget(infoRow(contact, strings(commonTexts::phone), *m_worker.phone, materialIcon::phone, QStringLiteral("workerPhoneRow")));
    if (m_worker.email)
        contactLayout->addWidget(infoRow(contact, strings(commonTexts::email), *m_worker.email, materialIcon::mail, QStringLiteral("workerEmailRow")));
    // The two cards in the row get the same height, so the stretch keeps the rows of the shorter
    // one at the top instead of spreading them out.
    contactLayout->addStretch(1);
    QVBoxLayout* workLayout = nullptr;
    QFrame* work = card(body, workLayout, strings(workerDetailsViewsTexts::workDetails), materialIcon::work, "workerWorkCard");
    workLayout->addWidget(infoRow(work, strings(peopleSharedTexts::jobTitle), m_worker.jobTitle.value_or(strings(workerDetailsViewsTexts::notSpecified)),
        materialIcon::badge, QStringLiteral("workerJobTitleRow")));
    workLayout->addWidget(new PrimaryAssignmentButton(*m_context.account, std::nullopt, m_worker, false, work), 0,
        Qt::AlignLeft);
    // Reserves the truck's place in the card. The lookup swaps its content later, and a separate
    // layout lets it do so without having to know the position among the other rows.
    m_truckSlot = new QWidget(work);
    m_truckLayout = new QVBoxLayout(m_truckSlot);
    m_truckLayout->setContentsMargins(0, 0, 0, 0);
    workLayout->addWidget(m_truckSlot);
    workLayout->addStretch(1);
    pair->addWidget(contact, 1);
    pair->addWidget(work, 1);
    layout->addLayout(pair);

    // The extension point can yield null, and then the panel simply has no driver hours card.
    if (const std::shared_ptr<PeopleTachoExtensions> tacho = m_context.account->read(peopleTachoExtensionsPoint))
        layout->addWidget(tacho->workerDriverHoursCard(m_context, m_worker.id, body));

    QVBoxLayout* ratesLayout = nullptr;
    QFrame* rates = card(body, ratesLayout, strings(workerDetailsViewsTexts::paymentRates), materialIcon::payments, "workerRatesCard");
    // All three rates are listed here, and workerRateText also receives the unset ones as an empty
    // optional; the sheet leaves unset rates out.
    for (const auto& [kind, objectName] : kRates)
        ratesLayout->addWidget(infoRow(rates, strings(workerRateLabel(kind)), workerRateText(rateOf(m_worker, kind), kind, language),
            materialIcon::payments, QString::fromLatin1(objectName)));
    layout->addWidget(rates);

    layout->addWidget(new DriverAppAccountCard(m_context, m_worker, body));
    auto* documents = new WorkerDocumentsLoader(m_context, m_worker, body);
    layout->addWidget(documents);
    layout->addStretch(1);

    // Comes last because the lookup writes into m_truckSlot and m_truckLayout, which have to exist
    // even if it finishes at once.
    startTruckLookup();
}

WorkerDetailsPanel::~WorkerDetailsPanel() = default;

// Puts up a loading row, then settles it in one of three ways: the "not assigned" text when there
// is no truck id or no truck is found, an error text when the fetch throws, or a link row for the
// truck. It adds a row on each call, so it is meant to run once per panel.
void WorkerDetailsPanel::startTruckLookup()
{
    const AppStrings& strings = AppStrings::of(this);
    m_truckLayout->addWidget(infoRow(m_truckSlot, strings(workerDetailsViewsTexts::truckAssignment), strings(commonTexts::loading),
        materialIcon::localShipping, QStringLiteral("workerTruckRow")));
    if (!m_worker.truckId) {
        showTruck(std::nullopt);
        return;
    }
    // The panel may be destroyed while the fetch is suspended. The coroutine therefore works with
    // this guarded pointer, the repository pointer and a copy of the id, and reads no member
    // before checking the guard.
    QPointer<WorkerDetailsPanel> self(this);
    TrucksRepository* trucks = &m_context.account->read(trucksRepositoryProvider);
    const QString truckId = *m_worker.truckId;
    startOwnedTask(this, QStringLiteral("workerTruckLookup"), [self, trucks, truckId]() -> QCoro::Task<void> {
        std::optional<Truck> truck;
        bool failed = false;
        // The failure is only noted here, so that the check of self comes first on both paths. The
        // flag also keeps a failed fetch apart from one that returned no truck, since truck is
        // empty in both cases.
        try {
            truck = co_await trucks->fetchTruck(truckId);
        } catch (...) {
            failed = true;
        }
        // Nothing of the panel may be touched after the wait until this has passed.
        if (!self)
            co_return;
        if (failed) {
            if (auto* row = self->findChild<DetailInfoRow*>(QStringLiteral("workerTruckRow")))
                row->setValue(AppStrings::of(self)(workerDetailsViewsTexts::truckError));
            co_return;
        }
        self->showTruck(truck);
    });
}

// Without a truck the existing row only gets a new text; with one, the row is replaced by a
// tappable link. The row is looked up in the slot by name and may be missing, hence the null
// tests.
void WorkerDetailsPanel::showTruck(const std::optional<Truck>& truck)
{
    auto* row = m_truckSlot->findChild<DetailInfoRow*>(QStringLiteral("workerTruckRow"));
    if (!truck) {
        if (row)
            row->setValue(AppStrings::of(this)(commonTexts::notAssigned));
        return;
    }
    if (row) {
        // deleteLater takes effect only back in the event loop, so the row is hidden now to keep
        // it from showing next to the link that replaces it.
        row->hide();
        row->deleteLater();
    }
    // The click handler keeps its own copies, because the truck reference belongs to the caller
    // and is gone by the time of a click. A truck with id "t7" leads to
    // "/transport/fleet/trucks/t7".
    const auto navigate = m_context.navigate;
    const QString location = QStringLiteral("/transport/fleet/trucks/") + truck->id;
    m_truckLayout->addWidget(new TruckLinkRow(*truck, [navigate, location] {
        if (navigate)
            navigate(location, true);
    }, m_truckSlot));
}

// m_opening keeps the worker as it was when the sheet opened. The header, contacts, status and
// rates are built from it once; only the assignment button and the truck row follow later changes.
WorkerDetailsSheet::WorkerDetailsSheet(PageContext context, Worker worker, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_opening(std::move(worker))
{
    setObjectName(QStringLiteral("workerDetailsSheet"));
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    const Language language = strings.language();
    // Refers to the member, since the worker parameter has been moved from.
    const Worker& w = m_opening;
    // Copied as a plain pointer into the click handlers, which therefore need nothing else from
    // the sheet.
    SystemOpener* opener = m_context.opener;
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->addWidget(WorkerAvatar::initials(w.name, w.isActive, 56, this), 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    auto* name = new QLabel(w.name, this);
    name->setObjectName(QStringLiteral("workerSheetName"));
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    name->setFont(theme.font(TextStyleRole::titleLarge));
    names->addWidget(name);
    if (present(w.jobTitle)) {
        auto* job = new QLabel(*w.jobTitle, this);
        job->setObjectName(QStringLiteral("workerSheetJobTitle"));
        job->setTextFormat(Qt::PlainText);
        job->setWordWrap(true);
        names->addWidget(job);
    }
    // Aligned, the badge keeps its own width without making the whole column as narrow as itself,
    // which wrapped the name after every word.
    names->addWidget(new WorkerStatusBadge(w.isActive, WorkerStatusBadge::Form::sheet, this), 0, Qt::AlignLeft);
    header->addLayout(names, 1);
    layout->addLayout(header);

    auto* quick = new QHBoxLayout;
    // Folds an absent value and an empty one into the same empty string, so a single isEmpty test
    // decides each tile and row below.
    const QString phone = w.phone.value_or(QString());
    const QString email = w.email.value_or(QString());
    // An empty function is what makes the tile grey and disabled. A worker with an e-mail but no
    // phone gets a live Email tile between two greyed ones, Call and Message. The explicit
    // std::function gives both branches of the conditional a common type.
    auto* callButton = new QuickActionButton(materialIcon::phone, strings(commonTexts::call), kCallGreen,
        phone.isEmpty() ? std::function<void()>() : [opener, phone] { openPhoneDialer(opener, phone); }, this);
    callButton->setObjectName(QStringLiteral("workerQuickCall"));
    auto* emailButton = new QuickActionButton(materialIcon::mail, strings(commonTexts::email), kEmailBlue,
        email.isEmpty() ? std::function<void()>() : [opener, email] { openEmailComposer(opener, email); }, this);
    emailButton->setObjectName(QStringLiteral("workerQuickEmail"));
    auto* smsButton = new QuickActionButton(materialIcon::message, strings(workerDetailsViewsTexts::message), kMessagePurple,
        phone.isEmpty() ? std::function<void()>() : [opener, phone] { openSmsComposer(opener, phone); }, this);
    smsButton->setObjectName(QStringLiteral("workerQuickMessage"));
    // Equal stretch factors share the width evenly, however long the translated labels are.
    quick->addWidget(callButton, 1);
    quick->addWidget(emailButton, 1);
    quick->addWidget(smsButton, 1);
    layout->addLayout(quick);

    // Kept in a member because followList gives it a new subject whenever the list changes.
    m_assignment = new PrimaryAssignmentButton(*m_context.account, std::nullopt, w, false, this);
    layout->addWidget(m_assignment, 0, Qt::AlignLeft);

    QVBoxLayout* contactLayout = nullptr;
    QFrame* contact = card(this, contactLayout, strings(commonTexts::contactDetails), materialIcon::contacts, "workerSheetContacts");
    // Unlike the tiles above, which stay visible but greyed, a missing value gets no row here.
    if (!phone.isEmpty())
        contactLayout->addWidget(new ContactActionRow(materialIcon::phone, strings(commonTexts::phone), phone, ContactActionRow::Form::sheet,
            [opener, phone] { openPhoneDialer(opener, phone); }, contact));
    if (!email.isEmpty())
        contactLayout->addWidget(new ContactActionRow(materialIcon::mail, strings(commonTexts::email), email, ContactActionRow::Form::sheet,
            [opener, email] { openEmailComposer(opener, email); }, contact));
    // Keeps the card from being left with only its heading.
    if (phone.isEmpty() && email.isEmpty()) {
        auto* none = plainTextLabel(strings(peopleSharedTexts::noContactInformation), contact);
        none->setObjectName(QStringLiteral("workerNoContact"));
        QFont italic = none->font();
        italic.setItalic(true);
        none->setFont(italic);
        contactLayout->addWidget(none);
    }
    layout->addWidget(contact);

    QVBoxLayout* workLayout = nullptr;
    QFrame* work = card(this, workLayout, strings(workerDetailsViewsTexts::workDetails), materialIcon::work, "workerSheetWork");
    workLayout->addWidget(infoRow(work, strings(peopleSharedTexts::jobTitle), w.jobTitle.value_or(strings(workerDetailsViewsTexts::notSpecified)), materialIcon::badge,
        QStringLiteral("workerJobTitleRow")));
    // Created with an empty value on purpose: followList fills it before the constructor ends.
    m_truckRow = infoRow(work, strings(workerDetailsViewsTexts::truckAssignment), QString(), materialIcon::localShipping,
        QStringLiteral("workerTruckRow"));
    workLayout->addWidget(m_truckRow);
    auto* statusRow = infoRow(work, strings(commonTexts::status), strings(w.isActive ? commonTexts::active : commonTexts::inactive),
        w.isActive ? materialIcon::checkCircle : materialIcon::cancel, QStringLiteral("workerStatusRow"));
    // The selector reaches only the child named detailInfoValue, so the colour marks the status
    // text and leaves the row's label alone.
    statusRow->setStyleSheet(QStringLiteral("#detailInfoValue { color: %1; }")
                                 .arg(cssColor(w.isActive ? theme.palette.success : theme.palette.neutral500)));
    workLayout->addWidget(statusRow);
    layout->addWidget(work);

    if (const std::shared_ptr<PeopleTachoExtensions> tacho = m_context.account->read(peopleTachoExtensionsPoint))
        layout->addWidget(tacho->workerDriverHoursCard(m_context, w.id, this));

    // A worker without any rate gets no rates card. With only perDayRate set, the card appears
    // with that single row, because the loop skips the empty kinds.
    const bool anyRate = w.perKmRate || w.perTripRate || w.perDayRate;
    if (anyRate) {
        QVBoxLayout* ratesLayout = nullptr;
        QFrame* rates = card(this, ratesLayout, strings(peopleSharedTexts::payRates), materialIcon::payments, "workerSheetRates");
        for (const auto& [kind, objectName] : kRates) {
            if (const auto rate = rateOf(w, kind))
                ratesLayout->addWidget(infoRow(rates, strings(workerRateLabel(kind)), workerRateText(rate, kind, language),
                    materialIcon::payments, QString::fromLatin1(objectName)));
        }
        layout->addWidget(rates);
    }
    layout->addStretch(1);

    // Has to come after m_assignment and m_truckRow are created, since followList uses both
    // without a null test. The direct call below sets the first values without waiting for the
    // list to change.
    m_subscription = m_context.account->listen(workersStreamProvider, [this] { followList(); });
    followList();
}

WorkerDetailsSheet::~WorkerDetailsSheet() = default;

// Looks the worker up by id in the latest list. While the list has no value, or when the worker is
// no longer in it, the snapshot from the opening is returned, so callers always get a usable
// worker. The result is a copy and does not depend on the list staying unchanged.
Worker WorkerDetailsSheet::currentWorker() const
{
    const auto* list = m_context.account->read(workersStreamProvider).valueOrNull();
    if (list) {
        for (const Worker& w : *list)
            if (w.id == m_opening.id)
                return w;
    }
    return m_opening;
}

// Runs at construction and on each notification from the workers list. If an assignment gives the
// worker a truck id, the next notification turns the row from "not assigned" to "assigned to
// truck"; the truck itself is not fetched, so no plate appears here.
void WorkerDetailsSheet::followList()
{
    const Worker current = currentWorker();
    m_assignment->setSubject(std::nullopt, current);
    m_truckRow->setValue(AppStrings::of(this)(current.truckId ? workerDetailsViewsTexts::assignedToTruck : commonTexts::notAssigned));
}

namespace {

// The sheet's body and its action bar; built outside the coroutine that shows them.
std::pair<QWidget*, QList<QWidget*>> sheetParts(QWidget* context, const PageContext& people, const Worker& worker)
{
    const AppStrings& strings = AppStrings::of(context);
    const AppTheme& theme = themeOf(context);
    auto* content = new WorkerDetailsSheet(people, worker, context);
    // The parts are children of the page until the sheet takes them. Hiding them explicitly keeps
    // them from appearing on the page if it is shown in between.
    content->hide();
    auto* editButton = variantButton(QStringLiteral("workerSheetEdit"), strings(commonTexts::edit), "outlined", context);
    auto* deleteButton = variantButton(QStringLiteral("workerSheetDelete"), strings(commonTexts::deleteText), "outlined", context);
    deleteButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(cssColor(theme.scheme.error)));
    for (QPushButton* button : {editButton, deleteButton}) {
        button->hide();
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Each button is also the context object of its connection, so the handler cannot outlive the
    // button it captures. The answers "edit" and "delete" must match the texts compared in
    // openWorkerDetailsSheet.
    QObject::connect(editButton, &QPushButton::clicked, editButton,
        [editButton] { finishEnclosingSheet(editButton, QStringLiteral("edit")); });
    QObject::connect(deleteButton, &QPushButton::clicked, deleteButton,
        [deleteButton] { finishEnclosingSheet(deleteButton, QStringLiteral("delete")); });
    return {content, {editButton, deleteButton}};
}

} // namespace

// The page context and worker are taken by value because the coroutine stays suspended while the
// sheet is open, long after the caller's own objects may be gone.
QCoro::Task<void> openWorkerDetailsSheet(QWidget* context, PageContext people, Worker worker)
{
    // The page can be closed during the wait, so the code after it uses this guard and no longer
    // the raw pointer.
    QPointer<QWidget> guard(context);
    auto [content, actions] = sheetParts(context, people, worker);
    AppBottomSheet::Options options;
    options.showCloseButton = false;
    options.maxHeightFactor = 0.95;
    const std::optional<QVariant> chosen = co_await showAppBottomSheet(context, content, options, actions);
    // No answer means the sheet was dismissed without choosing an action. A destroyed page ends
    // the flow too, as the dialogs would have no parent widget.
    if (!guard || !chosen)
        co_return;
    // The dialog opens only after the sheet has given its answer, so the two are not stacked. An
    // answer other than these two does nothing.
    if (chosen->toString() == u"edit")
        co_await openEditWorkerDialog(guard, *people.account, worker);
    else if (chosen->toString() == u"delete")
        co_await confirmDeleteWorker(guard, *people.account, worker);
}

} // namespace quorvane
