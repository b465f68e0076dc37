/*
 * Runs the modal dialog in which a tachograph link gets its worker or truck, and turns the user's
 * click into a typed answer. The two public coroutines at the end hand their list, a filter and a
 * way to title an item to one shared template, which opens the dialog and waits for it. The dialog
 * knows no workers or trucks: it calls a function for the entries of the typed text and remembers
 * only an index or the create-new flag. That index is a place in the caller's full list, and the
 * template turns it back into the item. Leaving the dialog gives an empty optional at every level.
 */
#include "tachograph/ui/TachoLinkPickers.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "tachograph/data/TachoLinks.h"
#include "tachograph/data/TachographSharedTexts.h"
#include "tachograph/ui/TachoPageParts.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

namespace tachoLinkPickerTexts {
constexpr TextPair workerSearch{"Search workers", "Търси служители"};
constexpr TextPair workerEmpty{"No workers match this search.", "Няма служители, които да съвпадат с това търсене."};
} // namespace tachoLinkPickerTexts

// Widgets are made without texts, then retranslate() words them and showEntries() fills the list.
// `entriesFor` is therefore already called before the constructor returns.
TachoLinkPicker::TachoLinkPicker(Kind kind, std::function<QList<std::pair<int, Entry>>(const QString&)> entriesFor, const QString& query,
                                 bool canCreate, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_entriesFor(std::move(entriesFor))
{
    const AppPalette& palette = AppPalette::of(parent);
    const bool workers = kind == Kind::workers;
    setObjectName(workers ? QStringLiteral("workerLinkPicker") : QStringLiteral("truckLinkPicker"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    QLabel* title = m_title = plainTextLabel(QString(), QStringLiteral("tachoLinkPickerTitle"), this);
    QFont font = title->font();
    // A QFont holds its size in points or in pixels, and the unused one reads as -1, so whichever
    // is set grows by a quarter: 10 pt becomes 12.5 pt, 13 px becomes 16 px in whole numbers.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.25);
    else if (font.pixelSize() > 0)
        font.setPixelSize(font.pixelSize() * 5 / 4);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    layout->addWidget(title);
    m_search = new QLineEdit(query, this);
    m_search->setObjectName(QStringLiteral("tachoLinkPickerSearch"));
    m_searchIcon = m_search->addAction(materialIconOf(materialIcon::search, palette.neutral500, 18), QLineEdit::LeadingPosition);
    m_search->setFixedWidth(420);
    layout->addWidget(m_search);
    auto* area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setFixedWidth(420);
    area->setMinimumHeight(240);
    m_listHost = new QWidget(area->viewport());
    m_list = new QVBoxLayout(m_listHost);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(2);
    area->setWidget(m_listHost);
    layout->addWidget(area, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    // Without the create action m_create stays null, which retranslate() checks for.
    if (canCreate) {
        auto* create = m_create = new QPushButton(materialIconOf(workers ? materialIcon::personAdd : materialIcon::addRoad, palette.accent, 18),
            QString(), this);
        create->setObjectName(QStringLiteral("tachoLinkPickerCreate"));
        // Accepts with m_chosen still empty; the flag alone tells this result from a chosen entry.
        connect(create, &QPushButton::clicked, this, [this] {
            m_createNew = true;
            accept();
        });
        actions->addWidget(create);
    }
    auto* close = m_cancel = new QPushButton(this);
    close->setObjectName(QStringLiteral("tachoLinkPickerCancel"));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(close);
    layout->addLayout(actions);
    // Connected after the field got its starting query, so that text triggers no signal and the
    // first fill needs the explicit showEntries() below.
    connect(m_search, &QLineEdit::textChanged, this, [this] { showEntries(); });
    retranslate(AppStrings::of(parent));
    showEntries();
}

void TachoLinkPicker::retranslate(const AppStrings& s)
{
    using namespace tachoLinkPickerTexts;
    const bool workers = m_kind == Kind::workers;
    setWindowTitle(s(workers ? tachographSharedTexts::linkExisting : tachographSharedTexts::linkTruck));
    m_title->setText(windowTitle());
    m_search->setPlaceholderText(s(workers ? workerSearch : commonTexts::searchTrucks));
    if (m_create)
        m_create->setText(s(workers ? tachographSharedTexts::createNew : commonTexts::addTruck));
    m_cancel->setText(s(commonTexts::cancel));
}

void TachoLinkPicker::changeEvent(QEvent* event)
{
    // Its texts are set once: they follow a change of the language of the window it stands over.
    if (event->type() == QEvent::LanguageChange) {
        // The message for an empty list is worded in showEntries(), so new button and title texts
        // alone would leave it in the old language.
        retranslate(AppStrings::of(this));
        showEntries();
    }
    // The entries' muted second lines and the search icon take the colours of the theme in force.
    if (event->type() == QEvent::PaletteChange && m_cancel) {
        m_searchIcon->setIcon(materialIconOf(materialIcon::search, AppPalette::of(this).neutral500, 18));
        showEntries();
    }
    QDialog::changeEvent(event);
}

void TachoLinkPicker::showEntries()
{
    using namespace tachoLinkPickerTexts;
    const AppStrings& s = AppStrings::of(this);
    const AppPalette& palette = AppPalette::of(this);
    // Every call builds the whole list again, closing stretch included, so the earlier rows have
    // to go first.
    clearLayoutLater(m_list);
    const QList<std::pair<int, Entry>> entries = m_entriesFor(m_search->text());
    if (entries.isEmpty()) {
        QLabel* empty = plainTextLabel(s(m_kind == Kind::workers ? workerEmpty : commonTexts::noTrucksMatch), QStringLiteral("tachoLinkPickerEmpty"), m_listHost);
        empty->setStyleSheet(QStringLiteral("color: %1; padding: 12px 0;").arg(palette.neutral500.name()));
        m_list->addWidget(empty);
    }
    // `index` is the place in the caller's list, not the row on screen: when the filter keeps
    // items 2 and 5, the first row carries 2 and the second 5.
    for (const auto& [index, entry] : entries) {
        // A flat button per entry: the title, and below it the subtitle when there is one.
        auto* row = new QPushButton(m_listHost);
        row->setObjectName(QStringLiteral("tachoLinkPickerEntry"));
        row->setProperty("entryIndex", index);
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        auto* column = new QVBoxLayout(row);
        column->setContentsMargins(8, 6, 8, 6);
        column->setSpacing(2);
        QLabel* head = plainTextLabel(entry.title, QStringLiteral("tachoLinkPickerEntryTitle"), row);
        // The labels cover the button, so they let mouse events through; otherwise a click on the
        // text would not press the row.
        head->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(head);
        if (!entry.subtitle.isEmpty()) {
            QLabel* sub = plainTextLabel(entry.subtitle, QStringLiteral("tachoLinkPickerEntrySubtitle"), row);
            sub->setAttribute(Qt::WA_TransparentForMouseEvents);
            sub->setStyleSheet(QStringLiteral("color: %1;").arg(palette.neutral500.name()));
            column->addWidget(sub);
        }
        // A push button takes its size hint from its own text and icon, not from a layout inside
        // it. Without this minimum the textless row could be too low for its two lines.
        row->setMinimumHeight(column->sizeHint().height());
        connect(row, &QPushButton::clicked, this, [this, index] {
            m_chosen = index;
            accept();
        });
        m_list->addWidget(row);
    }
    // Takes up the spare height, so a few rows stay together at the top.
    m_list->addStretch(1);
}

namespace {

// Opens the picker and waits; the chosen index and the create-new flag, or nothing.
QCoro::Task<std::optional<std::pair<std::optional<int>, bool>>> runPicker(QWidget* context, TachoLinkPicker::Kind kind,
    const std::function<QList<std::pair<int, TachoLinkPicker::Entry>>(const QString&)>& entriesFor, const QString& query, bool canCreate)
{
    if (!context)
        co_return std::nullopt;
    // The dialog is deleted on closing and also dies with its parent window, possibly during the
    // wait. The QPointer then turns null, which counts as no choice, and the results are read
    // straight after the wait with no further suspension between.
    QPointer<TachoLinkPicker> dialog = new TachoLinkPicker(kind, entriesFor, query, canCreate, context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int result = co_await openAndAwait(dialog);
    if (!dialog || result != QDialog::Accepted)
        co_return std::nullopt;
    co_return std::pair{dialog->chosen(), dialog->createNew()};
}

// The picker over `items`: those `filter` keeps for the typed text, each an entry `entryOf` titles
// and known by its place in `items`. Answers the chosen item, or no item and the create-new flag;
// nothing when the picker was left or its choice is no longer one of `items`.
template <typename Item, typename Filter, typename EntryOf>
QCoro::Task<std::optional<std::pair<std::optional<Item>, bool>>> pickAmong(QWidget* context, TachoLinkPicker::Kind kind,
    QList<Item> items, Filter filter, EntryOf entryOf, QString query, bool canCreate)
{
    // Holds its own copy of `items`, so the indexes it gives fit the list that is read after the
    // wait.
    std::function<QList<std::pair<int, TachoLinkPicker::Entry>>(const QString&)> entriesFor = [items, filter, entryOf](const QString& text) {
        QList<std::pair<int, TachoLinkPicker::Entry>> entries;
        const QList<Item> kept = filter(items, text);
        for (const Item& item : kept) {
            // Looked up by id, so the filter may return copies in another order: with ids a, b, c,
            // a kept c gets index 2. An id not found gives the list's size, here 3, which the
            // range check below turns down.
            const auto at = std::find_if(items.begin(), items.end(), [&](const Item& i) { return i.id == item.id; });
            entries.append({int(at - items.begin()), entryOf(item)});
        }
        return entries;
    };
    // runPicker() takes `entriesFor` and `query` by reference; both live in this coroutine's
    // frame, which outlasts the wait.
    const auto picked = co_await runPicker(context, kind, entriesFor, query, canCreate);
    if (!picked)
        co_return std::nullopt;
    if (picked->second)
        co_return std::pair{std::optional<Item>(), true};
    if (!picked->first || *picked->first < 0 || *picked->first >= items.size())
        co_return std::nullopt;
    co_return std::pair{std::optional<Item>(items.at(*picked->first)), false};
}

} // namespace

QCoro::Task<std::optional<WorkerLinkChoice>> pickWorkerLink(QWidget* context, QList<Worker> workers, QString query, bool canCreate)
{
    // A missing or blank job title becomes an empty subtitle, and the row then has no second line.
    auto picking = pickAmong(context, TachoLinkPicker::Kind::workers, std::move(workers), &filterTachoLinkWorkers,
        [](const Worker& worker) { return TachoLinkPicker::Entry{worker.name, worker.jobTitle.value_or(QString()).trimmed()}; },
        std::move(query), canCreate);
    const auto picked = co_await std::move(picking);
    if (!picked)
        co_return std::nullopt;
    // Exactly one of the two is set: a worker with createNew false, or no worker with createNew
    // true.
    co_return WorkerLinkChoice{.worker = picked->first, .createNew = picked->second};
}

QCoro::Task<std::optional<TruckLinkChoice>> pickTruckLink(QWidget* context, QList<Truck> trucks, QString query, bool canCreate)
{
    // The same path as for workers, with the plate as title and make and model below it.
    auto picking = pickAmong(context, TachoLinkPicker::Kind::trucks, std::move(trucks), &filterTachoLinkTrucks,
        [](const Truck& truck) { return TachoLinkPicker::Entry{truck.plateNumber, tachoTruckMakeModel(truck)}; },
        std::move(query), canCreate);
    const auto picked = co_await std::move(picking);
    if (!picked)
        co_return std::nullopt;
    co_return TruckLinkChoice{.truck = picked->first, .createNew = picked->second};
}

} // namespace quorvane
