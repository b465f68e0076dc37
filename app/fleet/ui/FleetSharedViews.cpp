/*
 * Holds the pieces both fleet screens use: the search field, the filter dialog, the overview
 * table, the waiting page and the snack bar. The search field is tied both ways to the account's
 * search text: typing writes to the provider, and a subscription brings outside changes back. Each
 * direction first compares the two texts, which ends the round trip after one pass. The other
 * functions keep no state of their own.
 */
#include "fleet/ui/FleetSharedViews.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/ui/FleetFilterPanel.h"
#include "fleet/ui/FleetTexts.h"

#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

// Without an account the field is a plain line edit with a hint, tied to nothing. With one, the
// stored text is filled in before textChanged is connected, so the first fill is not reported as
// an edit.
FleetSearchField::FleetSearchField(ProviderContainer* account, TextPair hint, QWidget* parent)
    : QLineEdit(parent), m_account(account), m_hint(hint)
{
    setObjectName(QStringLiteral("fleetSearchField"));
    setClearButtonEnabled(true);
    addAction(materialIconOf(materialIcon::search, themeOf(this).scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    retranslate();
    if (!m_account)
        return;
    setText(m_account->read(fleetSearchQueryProvider));
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        // No trimming here: the list query trims.
        if (m_account->read(fleetSearchQueryProvider) != text)
            m_account->set(fleetSearchQueryProvider, text);
    });
    // Typing "ab" sets the provider, which may call back here; the texts are then equal and the
    // field is left alone. Without the comparison an edit in the middle of the text would throw
    // the cursor to the end.
    m_subscription = m_account->listen(fleetSearchQueryProvider, [this] {
        const QString query = m_account->read(fleetSearchQueryProvider);
        if (text() != query) {
            setText(query);
            setCursorPosition(int(query.size()));
        }
    });
}

// Defined here because the header only forward-declares ProviderSubscription, and unique_ptr needs
// the whole type to delete it.
FleetSearchField::~FleetSearchField() = default;

// The clear action is found by Qt's internal object name and exists only after
// setClearButtonEnabled(true), so the constructor enables it first. If the name is not found, the
// tooltip is simply left out.
void FleetSearchField::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    setPlaceholderText(strings(m_hint));
    // The line edit's own clear button, which empties the field and with it the search text.
    if (auto* clear = findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction")))
        clear->setToolTip(strings(commonTexts::clear));
}

void FleetSearchField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QLineEdit::changeEvent(event);
}

// The success path does nothing when the context is null or no host is found for it.
void showFleetSnackBar(QWidget* context, const QString& message, bool isError)
{
    if (isError)
        showErrorSnackMessage(context, message);
    else if (MessageHost* host = context ? MessageHost::of(context) : nullptr)
        host->showMessage(message, MessageHost::Tone::success);
}

// The parent must not be null. open() returns at once, so the caller cannot wait for a result
// here; the dialog deletes itself when it closes. On a window of 1000 by 700 it becomes 620 by
// 700.
void openFleetFilterDialog(QWidget* parent, ProviderContainer& account)
{
    const AppStrings& strings = AppStrings::of(parent);
    QWidget* window = parent->window();
    auto* dialog = new QDialog(window);
    dialog->setObjectName(QStringLiteral("fleetFilterDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(strings(fleetTexts::filterVehicles));
    // 620 by 760 on a wide window; a narrow one gets a page of its own size.
    dialog->resize(std::min(620, window->width()), std::min(760, window->height()));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new FleetFilterPanel(account, [dialog] { dialog->accept(); }, dialog));
    dialog->open();
}

// Drivers are counted for trucks only; a worker on any other vehicle is ignored, and whatever
// isTruck rejects counts as a trailer. Five vehicles with three trucks, two of them with a worker,
// give 5, 3, 2, 2 and 1.
QString fleetOverviewHtml(const QList<Truck>& all, const AppStrings& strings)
{
    int trucks = 0;
    int withDriver = 0;
    for (const Truck& truck : all) {
        if (isTruck(truck)) {
            ++trucks;
            withDriver += truck.workerId ? 1 : 0;
        }
    }
    // Each arg call fills the lowest-numbered marker left, so the calls must keep the order of the
    // cells.
    return QStringLiteral("<table cellpadding='6'>"
                                           "<tr><td>%1</td><td><b>%2</b></td></tr><tr><td>%3</td><td><b>%4</b></td></tr>"
                                           "<tr><td>%5</td><td><b>%6</b></td></tr><tr><td>%7</td><td><b>%8</b></td></tr>"
                                           "<tr><td>%9</td><td><b>%10</b></td></tr></table>")
                                .arg(strings(fleetTexts::totalVehicles))
                                .arg(all.size())
                                .arg(strings(commonTexts::trucks))
                                .arg(trucks)
                                .arg(strings(fleetTexts::trailers))
                                .arg(all.size() - trucks)
                                .arg(strings(fleetTexts::withDriver))
                                .arg(withDriver)
                                .arg(strings(fleetTexts::withoutDriver))
                                .arg(trucks - withDriver);
}

// The page has no parent, so the caller must take ownership, for example by adding it to a layout
// or stack.
QWidget* fleetWaitingPage(const QString& barName)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* progress = new QProgressBar(page);
    progress->setObjectName(barName);
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(120);
    layout->addStretch(1);
    layout->addWidget(progress, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

} // namespace quorvane
