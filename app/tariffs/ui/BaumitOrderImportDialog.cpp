#include "tariffs/ui/BaumitOrderImportDialog.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/AsyncValue.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "partners/api/PlacesProviders.h"
#include "tariffs/api/TariffSettings.h"
#include "tariffs/data/BaumitOrderImport.h"
#include "tariffs/data/TableScreenshotReaders.h"
#include "tariffs/ui/ScreenshotFiles.h"
#include "tariffs/ui/TariffScreenParts.h"
#include "tariffs/data/TariffProviders.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"

#include <QCheckBox>
#include <QDebug>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
constexpr TextPair kOrderImportTitle{"Import Baumit table", "Импорт на таблица Баумит"};
constexpr TextPair kOrderImportIntro{"Paste Baumit rows or upload a screenshot, then review and save the orders.",
    "Поставете редове от Баумит или качете снимка, прегледайте и запазете заявките."};
constexpr TextPair kOrderImportHint{"Paste the table or complete rows here. Keep the original columns when copying without headers.",
    "Поставете таблицата или цели редове тук. При копиране без заглавия запазете оригиналния ред на колоните."};
constexpr TextPair kOrderImportRead{"Read table", "Прочети таблицата"};
constexpr TextPair kOrderImportChange{"Change input", "Промени източника"};
constexpr TextPair kOrderImportCancel{"Cancel", "Отказ"};
constexpr TextPair kOrderImportPrepareFailed{"The table could not be prepared. Check the columns or screenshot and try again.",
    "Таблицата не може да бъде подготвена. Проверете колоните или снимката и опитайте отново."};
constexpr TextPair kOrderImportOrders{" orders · ", " заявки · "};
constexpr TextPair kOrderImportStops{" unloading stops", " разтоварвания"};
constexpr TextPair kOrderImportBaumitPrice{"Baumit price: ", "Цена Баумит: "};
constexpr TextPair kOrderImportNoPrice{"no tariff price", "няма тарифна цена"};
constexpr TextPair kOrderImportSelected{"Selected", "Избрана"};
constexpr TextPair kOrderImportScreenshot{"Upload screenshot", "Качи снимка"};
constexpr TextPair kOrderImportNoPicture{"The screenshot could not be read. Choose a PNG or JPG image.",
    "Снимката не може да бъде прочетена. Изберете PNG или JPG изображение."};
constexpr TextPair kOrderImportSave{"Save selected orders", "Запази избраните заявки"};
constexpr TextPair kOrderImportSaved{"Saved as work order ", "Записана като заявка "};
constexpr TextPair kOrderImportNotSaved{"Not saved: ", "Не е записана: "};
constexpr TextPair kOrderImportReview{"Review the order before saving.", "Прегледайте заявката преди запис."};
constexpr TextPair kOrderImportUnavailable{
    "Import is temporarily unavailable. Retry after checking the connection and company access.",
    "Импортът временно не е достъпен. Проверете връзката и достъпа до фирмата и опитайте отново."};
constexpr TextPair kOrderImportDuplicate{"A work order of this group exists: ", "Вече има заявка за тази група: "};
} // namespace

BaumitOrderImportDialog::BaumitOrderImportDialog(ProviderContainer& account, AttachmentChooser chooser, QWidget* parent)
    : QDialog(parent), m_account(account), m_chooser(std::move(chooser))
{
    setObjectName(u"baumitOrderImportDialog"_s);
    setModal(true);
    resize(760, 640);
    auto* layout = new QVBoxLayout(this);
    m_intro = plainTextLabel(this);
    m_intro->setWordWrap(true);
    layout->addWidget(m_intro);
    m_paste = new QPlainTextEdit(this);
    m_paste->setObjectName(u"baumitImportPaste"_s);
    m_paste->setMaximumHeight(120);
    layout->addWidget(m_paste);
    auto* buttons = new QHBoxLayout;
    m_read = new QPushButton(this);
    m_read->setObjectName(u"baumitImportRead"_s);
    m_change = new QPushButton(this);
    m_change->setObjectName(u"baumitImportChange"_s);
    buttons->addWidget(m_read);
    m_screenshot = new QPushButton(this);
    m_screenshot->setObjectName(u"baumitImportScreenshot"_s);
    buttons->addWidget(m_screenshot);
    buttons->addWidget(m_change);
    buttons->addStretch();
    layout->addLayout(buttons);
    m_errorLabel = plainTextLabel(this);
    m_errorLabel->setObjectName(u"baumitImportError"_s);
    m_errorLabel->setWordWrap(true);
    layout->addWidget(m_errorLabel);
    m_summary = plainTextLabel(this);
    m_summary->setObjectName(u"baumitImportSummary"_s);
    layout->addWidget(m_summary);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_cards = new QWidget(scroll);
    m_cards->setObjectName(u"baumitImportCards"_s);
    m_cardsLayout = new QVBoxLayout(m_cards);
    m_cardsLayout->addStretch();
    scroll->setWidget(m_cards);
    layout->addWidget(scroll, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(u"baumitImportCancel"_s);
    actions->addWidget(m_cancel);
    m_save = new QPushButton(this);
    m_save->setObjectName(u"baumitImportSave"_s);
    m_save->setDefault(true);
    actions->addWidget(m_save);
    layout->addLayout(actions);

    connect(m_read, &QPushButton::clicked, this, &BaumitOrderImportDialog::readTable);
    connect(m_screenshot, &QPushButton::clicked, this, &BaumitOrderImportDialog::uploadScreenshot);
    connect(m_change, &QPushButton::clicked, this, &BaumitOrderImportDialog::changeInput);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &BaumitOrderImportDialog::saveSelected);
    // Another sign-in closes the import: its orders belong to the account that read them.
    m_accountWatch = watchTariffAccount(m_account, this, tariffScreenUser(m_account), [this] { reject(); });
    present();
}

BaumitOrderImportDialog::~BaumitOrderImportDialog() = default;

void BaumitOrderImportDialog::readTable()
{
    m_error.reset();
    try {
        useRows(parseBaumitPastedTable(m_paste->toPlainText()));
    } catch (const AppError& error) {
        qDebug().noquote() << "Baumit import preparation failed: " + error.message();
        useRows({});
        m_error = kOrderImportPrepareFailed;
    }
    present();
}

void BaumitOrderImportDialog::useRows(QList<BaumitSourceRow> rows)
{
    m_rows = std::move(rows);
    m_orders = groupBaumitRowsIntoOrders(m_rows);
    const AsyncValue<BaumitDestinationMatcher>& matcher = m_account.read(baumitMatcherProvider);
    if (matcher.hasValue())
        for (ImportedBaumitOrder& order : m_orders)
            repriceBaumitOrder(matcher.value(), order);
}

void BaumitOrderImportDialog::uploadScreenshot()
{
    if (m_busy || !m_chooser)
        return;
    m_busy = true;
    m_error.reset();
    present();
    startOwnedTask(this, u"baumitOrderScreenshot"_s,
        [self = QPointer<BaumitOrderImportDialog>(this), chooser = m_chooser,
            settings = m_account.read(orderTableModelSettingsProvider), &clock = m_account.clock()]() -> QCoro::Task<void> {
            auto picking = chooser({u"png"_s, u"jpg"_s, u"jpeg"_s}, false);
            const QStringList paths = co_await std::move(picking);
            std::optional<QList<BaumitSourceRow>> rows;
            std::optional<TextPair> failure;
            if (!paths.isEmpty()) {
                const QByteArray bytes = readScreenshotFile(paths.first());
                if (bytes.isEmpty()) {
                    failure = kOrderImportNoPicture;
                } else {
                    try {
                        GeminiOcrClient model(settings, clock);
                        auto reading = readBaumitScreenshot(model, bytes);
                        rows = co_await std::move(reading);
                    } catch (const AppError& error) {
                        qDebug().noquote() << "Baumit import preparation failed: " + error.message();
                        failure = kOrderImportPrepareFailed;
                    }
                }
            }
            if (!self)
                co_return;
            self->m_busy = false;
            if (rows)
                self->useRows(*rows);
            self->m_error = failure;
            self->present();
        });
}

void BaumitOrderImportDialog::saveSelected()
{
    const AsyncValue<std::optional<BaumitImportConfig>>& config = m_account.read(baumitImportConfigProvider);
    if (m_busy || !config.hasValue() || !config.value())
        return;
    if (!m_import)
        m_import = std::make_unique<BaumitOrderImport>(m_account.read(backendClientProvider),
            m_account.read(fieldEncryptionProvider), m_account.read(tripsRepositoryProvider),
            m_account.read(stopAddressValidatorProvider), m_account.read(tariffSettingsProvider).tariffCompanyId);
    m_busy = true;
    m_error.reset();
    present();
    startOwnedTask(this, u"baumitOrderImportSave"_s,
        [self = QPointer<BaumitOrderImportDialog>(this), import = m_import.get(), orders = m_orders,
            settings = *config.value()]() -> QCoro::Task<void> {
            std::optional<QList<ImportedBaumitOrder>> saved;
            try {
                auto saving = import->saveSelected(orders, settings, [self](const QList<ImportedBaumitOrder>& progress) {
                    if (self) {
                        self->m_orders = progress;
                        self->present();
                    }
                });
                saved = co_await std::move(saving);
            } catch (const std::exception& error) {
                qDebug().noquote() << "Baumit save failed: " + QString::fromUtf8(error.what());
            }
            if (!self)
                co_return;
            self->m_busy = false;
            if (saved) {
                self->m_orders = *saved;
                self->m_account.read(tripsRepositoryProvider).clearPageCaches();
            } else {
                self->m_error = kOrderImportUnavailable;
            }
            self->present();
        });
}

void BaumitOrderImportDialog::changeInput()
{
    m_rows.clear();
    m_orders.clear();
    present();
}

void BaumitOrderImportDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        present();
}

QWidget* BaumitOrderImportDialog::makeCard(const ImportedBaumitOrder& order, int number)
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* card = new QFrame(m_cards);
    card->setObjectName(u"baumitOrderCard_%1"_s.arg(number));
    card->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(card);
    auto* head = new QHBoxLayout;
    auto* selected = new QCheckBox(s(kOrderImportSelected), card);
    selected->setObjectName(u"baumitOrderSelected_%1"_s.arg(number));
    selected->setChecked(order.selected);
    connect(selected, &QCheckBox::toggled, this, [this, number](bool on) {
        if (number < m_orders.size())
            m_orders[number].selected = on;
    });
    const BaumitSourceRow& first = order.sourceRows.first();
    auto* title = plainTextLabel(
        u"%1 · %2 · %3"_s.arg(first.loadingDate, first.plant, order.goodsDescription()), u"baumitOrderTitle_%1"_s.arg(number), card);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    head->addWidget(title, 1);
    head->addWidget(selected);
    layout->addLayout(head);
    for (const BaumitSourceRow& row : order.sourceRows) {
        auto* stop = plainTextLabel(u"%1 · %2"_s.arg(row.client, row.city), card);
        layout->addWidget(stop);
        for (const BaumitSourceField field : row.problems()) {
            auto* problem = plainTextLabel(enumLabel(field, s.language()), card);
            problem->setStyleSheet(u"color: %1;"_s.arg(theme.scheme.error.name()));
            layout->addWidget(problem);
        }
    }
    auto* price = plainTextLabel(card);
    price->setObjectName(u"baumitOrderPrice_%1"_s.arg(number));
    price->setText(s(kOrderImportBaumitPrice) + (order.baumitPriceText.isEmpty() ? s(kOrderImportNoPrice) : order.baumitPriceText + u" EUR"_s));
    layout->addWidget(price);
    if (order.tariffQuote) {
        const QString warning = enumLabel(order.tariffQuote->status, s.language());
        if (!warning.isEmpty()) {
            auto* quote = plainTextLabel(warning, card);
            quote->setWordWrap(true);
            quote->setStyleSheet(u"color: %1;"_s.arg(theme.scheme.error.name()));
            layout->addWidget(quote);
        }
    }
    if (order.saveOutcome) {
        QString text;
        if (order.saveOutcome->workOrderId)
            text = s(kOrderImportSaved) + order.saveOutcome->tripNumber.value_or(QString());
        else if (order.saveOutcome->error == u"review-required")
            text = s(kOrderImportReview);
        else
            text = s(kOrderImportNotSaved) + order.saveOutcome->error.value_or(QString());
        auto* outcome = plainTextLabel(text, u"baumitOrderOutcome_%1"_s.arg(number), card);
        if (!order.saveOutcome->workOrderId)
            outcome->setStyleSheet(u"color: %1;"_s.arg(theme.scheme.error.name()));
        layout->addWidget(outcome);
    }
    selected->setEnabled(!order.isLocked() && !m_busy);
    for (const ImportDuplicateCandidate& duplicate : order.duplicates)
        layout->addWidget(plainTextLabel(s(kOrderImportDuplicate) + duplicate.tripNumber, card));
    return card;
}

void BaumitOrderImportDialog::present()
{
    const AppStrings& s = AppStrings::of(this);
    setWindowTitle(s(kOrderImportTitle));
    m_intro->setText(s(kOrderImportIntro));
    m_paste->setPlaceholderText(s(kOrderImportHint));
    m_read->setText(s(kOrderImportRead));
    m_screenshot->setText(s(kOrderImportScreenshot));
    m_change->setText(s(kOrderImportChange));
    m_cancel->setText(s(kOrderImportCancel));
    m_save->setText(s(kOrderImportSave));
    const bool pending = std::any_of(m_orders.cbegin(), m_orders.cend(), [](const ImportedBaumitOrder& o) { return o.isPendingSave(); });
    const bool locked = std::any_of(m_orders.cbegin(), m_orders.cend(), [](const ImportedBaumitOrder& o) { return o.isLocked(); });
    m_save->setEnabled(!m_busy && pending);
    m_read->setEnabled(!m_busy && !locked);
    m_screenshot->setEnabled(!m_busy && !locked && bool(m_chooser));
    m_cancel->setEnabled(!m_busy);
    const bool reviewing = !m_orders.isEmpty();
    m_paste->setVisible(!reviewing);
    m_change->setVisible(reviewing && !locked);
    m_errorLabel->setText(m_error ? s(*m_error) : QString());
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setStyleSheet(u"color: %1;"_s.arg(themeOf(this).scheme.error.name()));
    m_summary->setVisible(reviewing);
    m_summary->setText(QString::number(m_orders.size()) + s(kOrderImportOrders) + QString::number(m_rows.size()) + s(kOrderImportStops));

    while (m_cardsLayout->count() > 1) {
        QLayoutItem* item = m_cardsLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < m_orders.size(); ++i)
        m_cardsLayout->insertWidget(i, makeCard(m_orders.at(i), i));
}

} // namespace quorvane
