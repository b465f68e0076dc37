#include "finance/ui/BulkImportOverviewDialog.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/PageContext.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "finance/ui/FinanceImportEntry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace overviewTexts {
constexpr TextPair title{"Bulk Import Overview", "Преглед на груповия импорт"};
constexpr TextPair total{"Total: ", "Общо: "};
constexpr TextPair successful{"Successful: ", "Успешни: "};
constexpr TextPair needsAttention{"Needs attention: ", "Нуждае се от внимание: "};
constexpr TextPair failed{"Failed: ", "Неуспешни: "};
constexpr TextPair complete{"Complete", "Завърши"};
constexpr TextPair saved{"Saved as %1", "Запазена като %1"};
constexpr TextPair skipped{"Skipped", "Пропусната"};
constexpr TextPair waiting{"Waiting for review", "Очаква преглед"};
constexpr TextPair close{"Close", "Затвори"};
} // namespace overviewTexts

ImportOverviewTotals importOverviewTotals(const ImportOverview& overview)
{
    ImportOverviewTotals totals;
    totals.total = int(overview.rows.size());
    for (const ImportOverviewRow& row : overview.rows) {
        if (row.state == ImportOverviewRow::State::saved)
            ++totals.successful;
        else if (row.state == ImportOverviewRow::State::pending)
            ++totals.needsAttention;
        else if (row.state == ImportOverviewRow::State::failed)
            ++totals.failed;
    }
    return totals;
}

BulkImportOverviewDialog::BulkImportOverviewDialog(std::shared_ptr<ImportOverview> overview,
    std::function<QCoro::Task<void>(int)> complete, QWidget* parent)
    : QDialog(parent), m_overview(std::move(overview)), m_complete(std::move(complete))
{
    setObjectName(u"bulkImportOverviewDialog"_s);
    const Language language = AppStrings::of(parent ? parent : this).language();
    setWindowTitle(overviewTexts::title.pick(language));
    auto* layout = new QVBoxLayout(this);
    auto* title = plainTextLabel(overviewTexts::title.pick(language), this);
    title->setObjectName(u"bulkImportOverviewTitle"_s);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    layout->addWidget(title);
    m_totals = plainTextLabel(this);
    m_totals->setObjectName(u"bulkImportOverviewTotals"_s);
    layout->addWidget(m_totals);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* closeButton = new QPushButton(overviewTexts::close.pick(language), this);
    closeButton->setObjectName(u"bulkImportOverviewClose"_s);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    resize(780, 520);
    refresh();
}

void BulkImportOverviewDialog::refresh()
{
    const Language language = AppStrings::of(parentWidget() ? parentWidget() : this).language();
    const ImportOverviewTotals totals = importOverviewTotals(*m_overview);
    m_totals->setText(overviewTexts::total.pick(language) + QString::number(totals.total) + u"   "_s
        + overviewTexts::successful.pick(language) + QString::number(totals.successful) + u"   "_s
        + overviewTexts::needsAttention.pick(language) + QString::number(totals.needsAttention) + u"   "_s
        + overviewTexts::failed.pick(language) + QString::number(totals.failed));
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    QWidget* list = m_rows->parentWidget();
    for (int index = 0; index < m_overview->rows.size(); ++index) {
        const ImportOverviewRow& row = m_overview->rows.at(index);
        auto* line = new QWidget(list);
        line->setObjectName(u"bulkImportOverviewRow"_s);
        auto* rowLayout = new QHBoxLayout(line);
        auto* name = new QLabel(row.job.fileName, line);
        name->setObjectName(u"bulkImportOverviewFile"_s);
        // File names and numbers come from the documents: never markup.
        name->setTextFormat(Qt::PlainText);
        rowLayout->addWidget(name, 1);
        QString status;
        switch (row.state) {
        case ImportOverviewRow::State::saved:
            status = overviewTexts::saved.pick(language).arg(row.saved ? row.saved->invoiceNumber : QString());
            break;
        case ImportOverviewRow::State::skipped:
            status = overviewTexts::skipped.pick(language);
            break;
        case ImportOverviewRow::State::pending:
            status = overviewTexts::waiting.pick(language);
            break;
        case ImportOverviewRow::State::failed:
            status = row.error;
            break;
        }
        auto* state = new QLabel(status, line);
        state->setObjectName(u"bulkImportOverviewStatus"_s);
        state->setTextFormat(Qt::PlainText);
        rowLayout->addWidget(state);
        if (row.state == ImportOverviewRow::State::pending) {
            auto* complete = new QPushButton(overviewTexts::complete.pick(language), line);
            complete->setObjectName(u"bulkImportOverviewComplete"_s);
            complete->setEnabled(!m_overview->busy.contains(row.job.id));
            connect(complete, &QPushButton::clicked, this, [this, index] {
                if (!m_complete)
                    return;
                // The run holds what it needs: a row completes even when the dialog went meanwhile.
                startOwnedTask(this, u"importOverviewComplete"_s, [complete = m_complete, index] { return complete(index); });
            });
            rowLayout->addWidget(complete);
        }
        m_rows->addWidget(line);
    }
    m_rows->addStretch();
}

QCoro::Task<void> showImportOverview(PageContext context, QWidget* screen, std::optional<QList<ImportOverviewRow>> rows)
{
    const QPointer<QWidget> over(screen);
    if (!context.account || !over)
        co_return;
    ProviderContainer* account = context.account;
    auto overview = std::make_shared<ImportOverview>(importOverviewOf(*account));
    if (rows)
        overview->rows = std::move(*rows);
    const std::shared_ptr<FinanceImportSurface> surface = financeImportSurface(context, over);
    const QPointer<BulkImportOverviewDialog> shown = new BulkImportOverviewDialog(overview,
        [account, surface, overview](int index) -> QCoro::Task<void> {
            auto completing = completeOverviewRow(*account, surface, *overview, index);
            co_await std::move(completing);
        },
        over);
    overview->changed = [shown] {
        if (shown)
            shown->refresh();
    };
    overview->close = [shown] {
        if (shown)
            shown->reject();
    };
    shown->setAttribute(Qt::WA_DeleteOnClose);
    QCoro::Task<int> waiting = openAndAwait(shown.data());
    co_await waiting;
    // The rows may still complete; they must not reach a dialog that went.
    overview->changed = [] {};
    overview->close = [] {};
}

} // namespace quorvane
