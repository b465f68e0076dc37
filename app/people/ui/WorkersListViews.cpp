/*
 * Keeps a search field in step with the shared query, and builds the pane that lists workers
 * beside the details. The field writes user edits to the query provider and listens to it, so
 * fields on the same container show one text. The pane does not filter or delete by itself: it
 * shows the workers it is given, turns taps on a row or its buttons into signals or a call of the
 * removal function, and waits for setWorkers to change.
 */
#include "people/ui/WorkersListViews.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/Dividers.h"
#include "core/ui/ItemDelegate.h"
#include "core/ui/ItemListView.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "people/api/PeopleProviders.h"
#include "people/logic/PeopleSharedTexts.h"
#include "people/logic/WorkerViewRules.h"
#include "people/ui/WorkerCardDelegate.h"
#include "people/ui/WorkerListModel.h"
#include "people/ui/WorkerRowDelegate.h"
#include "people/ui/WorkerViewPieces.h"
#include "people/ui/WorkersListViewsParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using workersListViewsParts::onWorker;
using workersListViewsParts::workerList;

QLabel* elided(const QString& text, QWidget* parent, const char* objectName = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    // The layout may make the label narrower than its text, so long text does not widen the pane.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (objectName)
        label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

} // namespace

WorkerSearchField::WorkerSearchField(ProviderContainer& account, QWidget* parent) : QLineEdit(parent), m_account(account)
{
    setObjectName(QStringLiteral("workerSearchField"));
    setPlaceholderText(AppStrings::of(parent)(peopleSharedTexts::searchHint));
    setClearButtonEnabled(true);
    addAction(materialIconOf(materialIcon::search, themeOf(parent).scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    // textEdited fires for user input but not for setText, so the text follow puts in is not
    // written back from here.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { m_account.set(workerSearchQueryProvider, QString(text)); });
    // The clear button empties the text without an edit signal.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The second test ends the circle: when follow empties the field because the query is
        // already empty, nothing is set again.
        if (text.isEmpty() && !m_account.read(workerSearchQueryProvider).isEmpty())
            m_account.set(workerSearchQueryProvider, QString());
    });
    // The subscription reports later changes only through its callback, so the direct call after
    // it loads a query that was set before this field existed.
    m_subscription = account.listen(workerSearchQueryProvider, [this] { follow(); });
    follow();
}

// The header only forward-declares ProviderSubscription, and the unique_ptr needs the complete
// type to destroy it.
WorkerSearchField::~WorkerSearchField() = default;

void WorkerSearchField::follow()
{
    const QString query = m_account.read(workerSearchQueryProvider);
    // While the user types, the query already equals the text. Setting it again would throw the
    // cursor to the end in the middle of an edit.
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
    auto* title = elided(strings(peopleSharedTexts::allWorkers), this);
    title->setFont(themeOf(parent).font(TextStyleRole::titleMedium));
    heading->addWidget(title, 1);
    m_total = elided(QString(), this, "workersTotal");
    // Undoes the ignored width from elided: beside the stretching title, the count needs the width
    // of its own text.
    m_total->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    heading->addWidget(m_total);
    layout->addLayout(heading);
    layout->addWidget(new WorkerSearchField(account, this));
    layout->addWidget(horizontalRule(this));
    m_model = new WorkerListModel(this);
    m_rows = workerList("workerRows", m_model, new WorkerRowDelegate(WorkerRowDelegate::Form::paneRow, this), this);
    m_rows->setItemGap(4);
    layout->addWidget(m_rows, 1);
    // A tap outside both buttons selects the row. The worker arrives as a copy, so it stays valid
    // if the model changes while a handler runs.
    onWorker(m_rows, &ItemListView::tapped, m_model, this, [this](const Worker& worker, int area) {
        if (area == WorkerRowDelegate::edit) {
            emit editRequested(worker);
        } else if (area == WorkerRowDelegate::remove) {
            startOwnedTask(this, QStringLiteral("workerRowDelete"), [this, worker]() -> QCoro::Task<void> {
                // The answer is not used here; the row goes when the owner passes a new list to
                // setWorkers.
                co_await m_remove(worker);
            });
        } else {
            emit selectRequested(worker);
        }
    });
}

void WorkersMasterPane::setWorkers(const QList<Worker>& workers, const std::optional<QString>& selectedId)
{
    // Counts the list as given, so a caller that passes search results gets the number of matches.
    m_total->setText(QString::number(workers.size()) + AppStrings::of(this)(commonTexts::totalSuffix));
    m_model->setWorkers(workers);
    m_model->setSelectedId(selectedId);
}

} // namespace quorvane
