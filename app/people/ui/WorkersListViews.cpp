#include "people/ui/WorkersListViews.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/ItemDelegate.h"
#include "core/ui/ItemListView.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "people/api/PeopleProviders.h"
#include "people/logic/WorkerViewRules.h"
#include "people/ui/WorkerCardDelegate.h"
#include "people/ui/WorkerListModel.h"
#include "people/ui/WorkerRowDelegate.h"
#include "people/ui/WorkerViewPieces.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace workersListViewsTexts {
constexpr TextPair searchHint{"Search workers (name, job title, email, phone, etc.)",
    "Търсене на служители (име, длъжност, имейл, телефон)"};
constexpr TextPair allWorkers{"All Workers", "Всички служители"};
constexpr TextPair total{" total", " общо"};
} // namespace workersListViewsTexts
} // namespace

namespace {

QLabel* elided(const QString& text, QWidget* parent, const char* objectName = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (objectName)
        label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

ItemListView* workerList(const char* objectName, WorkerListModel* model, ItemDelegate* delegate, QWidget* parent)
{
    auto* view = new ItemListView(parent);
    view->setObjectName(QString::fromLatin1(objectName));
    view->setModel(model);
    view->setItemDelegate(delegate);
    view->viewport()->setCursor(Qt::PointingHandCursor);
    return view;
}

// Hands the worker of a tapped or long-pressed row, with the area, to `handle`; a group's head
// has none.
template<typename Handle>
void onWorker(ItemListView* list, void (ItemListView::*signal)(const QModelIndex&, int), WorkerListModel* model,
              QObject* context, Handle handle)
{
    QObject::connect(list, signal, context, [model, handle](const QModelIndex& index, int area) {
        if (const Worker* found = model->workerAt(index.row()))
            handle(Worker(*found), area);
    });
}

} // namespace

WorkerSearchField::WorkerSearchField(ProviderContainer& account, QWidget* parent) : QLineEdit(parent), m_account(account)
{
    setObjectName(QStringLiteral("workerSearchField"));
    setPlaceholderText(AppStrings::of(parent)(workersListViewsTexts::searchHint));
    setClearButtonEnabled(true);
    addAction(materialIconOf(materialIcon::search, themeOf(parent).scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { m_account.set(workerSearchQueryProvider, QString(text)); });
    // The clear button empties the text without an edit signal.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty() && !m_account.read(workerSearchQueryProvider).isEmpty())
            m_account.set(workerSearchQueryProvider, QString());
    });
    m_subscription = account.listen(workerSearchQueryProvider, [this] { follow(); });
    follow();
}

WorkerSearchField::~WorkerSearchField() = default;

void WorkerSearchField::follow()
{
    const QString query = m_account.read(workerSearchQueryProvider);
    if (text() != query) {
        setText(query);
        setCursorPosition(int(query.size()));
    }
}

WorkersMasterPane::WorkersMasterPane(ProviderContainer& account, WorkerRemoval remove, QWidget* parent)
    : QFrame(parent), m_remove(std::move(remove))
{
    setObjectName(QStringLiteral("workersMasterPane"));
    setProperty("card", true);
    setFrameShape(QFrame::StyledPanel);
    const AppStrings& strings = AppStrings::of(parent);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QHBoxLayout;
    auto* title = elided(strings(workersListViewsTexts::allWorkers), this);
    title->setFont(themeOf(parent).font(TextStyleRole::titleMedium));
    heading->addWidget(title, 1);
    m_total = elided(QString(), this, "workersTotal");
    m_total->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    heading->addWidget(m_total);
    layout->addLayout(heading);
    layout->addWidget(new WorkerSearchField(account, this));
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    m_model = new WorkerListModel(this);
    m_rows = workerList("workerRows", m_model, new WorkerRowDelegate(WorkerRowDelegate::Form::paneRow, this), this);
    m_rows->setItemGap(4);
    layout->addWidget(m_rows, 1);
    onWorker(m_rows, &ItemListView::tapped, m_model, this, [this](const Worker& worker, int area) {
        if (area == WorkerRowDelegate::edit) {
            emit editRequested(worker);
        } else if (area == WorkerRowDelegate::remove) {
            startOwnedTask(this, QStringLiteral("workerRowDelete"), [this, worker]() -> QCoro::Task<void> {
                co_await m_remove(worker);
            });
        } else {
            emit selectRequested(worker);
        }
    });
}

void WorkersMasterPane::setWorkers(const QList<Worker>& workers, const std::optional<QString>& selectedId)
{
    m_total->setText(QString::number(workers.size()) + AppStrings::of(this)(workersListViewsTexts::total));
    m_model->setWorkers(workers);
    m_model->setSelectedId(selectedId);
}

CompactWorkersList::CompactWorkersList(ProviderContainer& account, WorkerRemoval remove, QWidget* parent)
    : QWidget(parent), m_remove(std::move(remove))
{
    setObjectName(QStringLiteral("compactWorkersList"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new WorkerSearchField(account, this));
    m_model = new WorkerListModel(this);
    m_cards = workerList("compactWorkerCards", m_model, new WorkerRowDelegate(WorkerRowDelegate::Form::compactCard, this), this);
    m_cards->setSwipeFraction(0.5);
    m_cards->setItemGap(4);
    layout->addWidget(m_cards, 1);
    onWorker(m_cards, &ItemListView::tapped, m_model, this, [this](const Worker& worker, int area) {
        if (area == WorkerRowDelegate::edit)
            emit editRequested(worker);
        else
            emit openRequested(worker);
    });
    connect(m_cards, &ItemListView::swiped, this, [this](const QModelIndex& index) {
        const QString id = index.data(WorkerListModel::idRole).toString();
        startOwnedTask(this, QStringLiteral("workerSwipeDelete"), [this, id] { return swipeToDelete(id); });
    });
}

void CompactWorkersList::setWorkers(const QList<Worker>& workers)
{
    m_model->setWorkers(workers);
}

QCoro::Task<void> CompactWorkersList::swipeToDelete(QString workerId)
{
    QPointer<CompactWorkersList> self(this);
    const Worker* found = m_model->workerAt(m_model->rowOfWorker(workerId));
    if (!found) {
        m_cards->springBack();
        co_return;
    }
    const Worker worker = *found;
    auto remove = m_remove;
    const bool deleted = co_await remove(worker);
    if (!self)
        co_return;
    if (deleted)
        self->m_model->removeWorker(workerId);
    else
        self->m_cards->springBack();
}

NarrowWorkersList::NarrowWorkersList(SystemOpener* opener, QWidget* parent)
    : QWidget(parent), m_opener(opener)
{
    setObjectName(QStringLiteral("narrowWorkersList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_model = new WorkerListModel(this);
    m_cards = workerList("workerCards", m_model, new WorkerCardDelegate(this), this);
    // Room below the last card for the add button.
    m_cards->setItemMargins(QMargins(12, 8, 12, 100));
    m_cards->setItemGap(6);
    m_cards->setLongPress(ItemListView::LongPress::held);
    layout->addWidget(m_cards);
    onWorker(m_cards, &ItemListView::tapped, m_model, this, [this](const Worker& worker, int area) { tap(worker, area); });
    onWorker(m_cards, &ItemListView::longPressed, m_model, this,
             [this](const Worker& worker, int area) { longPress(worker, area); });
}

void NarrowWorkersList::setWorkers(const QList<Worker>& workers)
{
    m_model->setGroups(groupWorkersByInitial(workers));
}

void NarrowWorkersList::tap(const Worker& worker, int area)
{
    switch (area) {
    case WorkerCardDelegate::phoneLine:
    case WorkerCardDelegate::call:
        openPhoneDialer(m_opener, worker.phone.value_or(QString()));
        break;
    case WorkerCardDelegate::emailLine:
    case WorkerCardDelegate::email:
        openEmailComposer(m_opener, worker.email.value_or(QString()));
        break;
    case WorkerCardDelegate::more:
        emit actionsRequested(worker);
        break;
    case WorkerCardDelegate::inertAction:
        break;
    default:
        emit openRequested(worker);
        break;
    }
}

void NarrowWorkersList::longPress(const Worker& worker, int area)
{
    switch (area) {
    case WorkerCardDelegate::phoneLine:
        copyContactValue(this, worker.phone.value_or(QString()));
        break;
    case WorkerCardDelegate::emailLine:
        copyContactValue(this, worker.email.value_or(QString()));
        break;
    case ItemDelegate::body:
    case WorkerCardDelegate::name:
        emit actionsRequested(worker);
        break;
    default:
        break;
    }
}

} // namespace quorvane
