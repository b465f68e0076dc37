#include "tariffs/ui/AustrotermOrderImportDialog.h"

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
#include "tariffs/data/AustrotermOrderImport.h"
#include "tariffs/data/TableScreenshotReaders.h"
#include "tariffs/ui/ScreenshotFiles.h"
#include "tariffs/ui/TariffScreenParts.h"
#include "tariffs/data/TariffProviders.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
constexpr TextPair kAustrotermImportTitle{"Import Austroterm table", "Импорт на таблица Аустротерм"};
constexpr TextPair kAustrotermImportIntro{
    "Paste the original email table (tab-separated columns or HTML), or upload a PNG/JPG screenshot. Review addresses, "
    "volumes and pallet totals before saving.",
    "Поставете оригиналната таблица от имейла (колони с табулация или HTML) или качете PNG/JPG снимка. Проверете "
    "адресите, обема и общия брой палети преди запис."};
constexpr TextPair kAustrotermImportRead{"Read table", "Прочети таблицата"};
constexpr TextPair kAustrotermImportCombine{"Combine selected orders", "Обедини избраните поръчки"};
constexpr TextPair kAustrotermImportClose{"Close", "Затвори"};
constexpr TextPair kAustrotermImportFactory{"Loading factory", "Завод / тарифа"};
constexpr TextPair kAustrotermImportSofia{"Sofia", "София"};
constexpr TextPair kAustrotermImportAytos{"Aytos", "Айтос"};
constexpr TextPair kAustrotermImportUnreadable{
    "The table could not be read. Paste the original columns or upload a clear screenshot.",
    "Таблицата не може да бъде прочетена. Поставете оригиналните колони или качете ясна снимка."};
constexpr TextPair kAustrotermImportCannotCombine{"Select at least two unsaved orders with the same loading date and factory.",
    "Изберете поне две незаписани поръчки с еднаква дата и завод за товарене."};
constexpr TextPair kAustrotermImportUndo{"Undo combination", "Раздели обединените поръчки"};
constexpr TextPair kAustrotermImportNoTariff{
    "No applicable tariff. Select a tariff destination or enter the agreed net price. Trips with more than two addresses "
    "need a manual price.",
    "Няма приложима тарифа. Изберете тарифна дестинация или въведете договорената нетна цена. Курсове с повече от два "
    "адреса изискват ръчна цена."};
constexpr TextPair kAustrotermImportInvalidRow{
    "Review recipients, unreadable values, mixed volume units, total mismatches or fractional pallet counts. Save "
    "corrected source values to continue.",
    "Проверете получателите, нечетимите стойности, смесените мерни единици, несъответствията в общите суми или дробния "
    "брой палети. Запишете коригираните данни, за да продължите."};
constexpr TextPair kAustrotermImportPallets{" Pallets", " палета"};
constexpr TextPair kAustrotermImportDelivery{"Delivery window and instructions", "Срок и указания за доставка"};
constexpr TextPair kAustrotermImportColumns[3]{{"40 m³ (one address, below 70 m³)", "40 м³ (един адрес, под 70 м³)"},
    {"80 m³ (one address, 70 m³ or more)", "80 м³ (един адрес, 70 м³ или повече)"},
    {"80 m³ / two addresses", "80 м³ / два адреса"}};
constexpr TextPair kAustrotermImportScreenshot{"Upload screenshot", "Качи снимка"};
constexpr TextPair kAustrotermImportAccountChanged{"The signed-in account changed. Close and reopen this dialog.",
    "Потребителският профил е променен. Затворете и отворете отново този прозорец."};
constexpr TextPair kAustrotermImportSave{"Save selected orders", "Запази избраните заявки"};
constexpr TextPair kAustrotermImportSaved{"Saved", "Записана"};
constexpr TextPair kAustrotermImportComplete{
    "Complete the factory, loading date, source values and price. Review any duplicate orders.",
    "Попълнете завода, датата на товарене, данните от източника и цената. Проверете дублиращите се поръчки."};
constexpr TextPair kAustrotermImportUnavailable{"Austroterm data could not be loaded or saved. Check your connection and retry.",
    "Данните за Аустротерм не могат да бъдат заредени или записани. Проверете връзката и опитайте отново."};
constexpr TextPair kAustrotermImportUncertain{"The save outcome is uncertain. Retry with these same reviewed values.",
    "Резултатът от записа е неясен. Опитайте отново със същите проверени данни."};
constexpr TextPair kAustrotermImportExists{"An order already exists for this date, plant and transport group.",
    "Вече има заявка за тази дата, завод и транспортна група."};
constexpr TextPair kAustrotermImportAnother{"Create another order for this group", "Създай още една заявка за тази група"};
constexpr TextPair kAustrotermImportSelected{"Selected", "Избрана"};

QString shortestNumber(double value)
{
    QString text = QString::number(value, 'f', 6);
    for (int decimals = 0; decimals <= 15; ++decimals) {
        const QString candidate = QString::number(value, 'f', decimals);
        if (candidate.toDouble() == value) {
            text = candidate;
            break;
        }
    }
    if (!text.contains(u'.'))
        text += u".0"_s;
    return text;
}
} // namespace

AustrotermOrderImportDialog::AustrotermOrderImportDialog(
    ProviderContainer& account, QDate today, AttachmentChooser chooser, QWidget* parent)
    : QDialog(parent), m_account(account), m_chooser(std::move(chooser)), m_loadingDate(today)
{
    setObjectName(u"austrotermOrderImportDialog"_s);
    setModal(true);
    resize(1000, 700);
    auto* layout = new QVBoxLayout(this);
    m_intro = plainTextLabel(this);
    m_intro->setWordWrap(true);
    layout->addWidget(m_intro);
    m_paste = new QPlainTextEdit(this);
    m_paste->setObjectName(u"austrotermImportPaste"_s);
    m_paste->setMaximumHeight(120);
    layout->addWidget(m_paste);
    auto* buttons = new QHBoxLayout;
    m_read = new QPushButton(this);
    m_read->setObjectName(u"austrotermImportRead"_s);
    buttons->addWidget(m_read);
    m_screenshot = new QPushButton(this);
    m_screenshot->setObjectName(u"austrotermImportScreenshot"_s);
    buttons->addWidget(m_screenshot);
    m_factoryBox = new QComboBox(this);
    m_factoryBox->setObjectName(u"austrotermImportFactory"_s);
    m_factoryBox->setMinimumWidth(260);
    buttons->addWidget(m_factoryBox);
    m_date = plainTextLabel(QString(), u"austrotermImportDate"_s, this);
    buttons->addWidget(m_date);
    m_combine = new QPushButton(this);
    m_combine->setObjectName(u"austrotermImportCombine"_s);
    buttons->addWidget(m_combine);
    buttons->addStretch();
    layout->addLayout(buttons);
    m_errorLabel = plainTextLabel(QString(), u"austrotermImportError"_s, this);
    m_errorLabel->setWordWrap(true);
    layout->addWidget(m_errorLabel);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_cards = new QWidget(scroll);
    m_cards->setObjectName(u"austrotermImportCards"_s);
    m_cardsLayout = new QVBoxLayout(m_cards);
    m_cardsLayout->addStretch();
    scroll->setWidget(m_cards);
    layout->addWidget(scroll, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    m_close = new QPushButton(this);
    m_close->setObjectName(u"austrotermImportClose"_s);
    actions->addWidget(m_close);
    m_save = new QPushButton(this);
    m_save->setObjectName(u"austrotermImportSave"_s);
    m_save->setDefault(true);
    actions->addWidget(m_save);
    layout->addLayout(actions);

    connect(m_read, &QPushButton::clicked, this, &AustrotermOrderImportDialog::readTable);
    connect(m_screenshot, &QPushButton::clicked, this, &AustrotermOrderImportDialog::uploadScreenshot);
    connect(m_combine, &QPushButton::clicked, this, &AustrotermOrderImportDialog::combineSelected);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &AustrotermOrderImportDialog::saveSelected);
    m_accountWatch = watchTariffAccount(m_account, this, tariffScreenUser(m_account), [this] {
        m_locked = true;
        m_orders.clear();
        m_matches.clear();
        m_paste->clear();
        m_error = kAustrotermImportAccountChanged;
        present();
    });
    connect(m_factoryBox, &QComboBox::activated, this, [this](int index) {
        setFactory(index == 1 ? std::optional(AustrotermOrigin::sofia)
                : index == 2  ? std::optional(AustrotermOrigin::aytos)
                              : std::nullopt);
    });
    present();
}

AustrotermOrderImportDialog::~AustrotermOrderImportDialog() = default;

void AustrotermOrderImportDialog::readTable()
{
    if (m_locked)
        return;
    m_error.reset();
    try {
        useRows(readPastedAustrotermTable(m_paste->toPlainText()));
    } catch (const AppError& error) {
        qDebug().noquote() << "Austroterm preparation failed: " + error.message();
        useRows({});
        m_error = kAustrotermImportUnreadable;
    }
    present();
}

void AustrotermOrderImportDialog::useRows(const QList<AustrotermSourceRow>& rows)
{
    m_orders = groupSourceRowsIntoOrders(rows);
    for (ImportedAustrotermOrder& order : m_orders) {
        order.factory = m_factory;
        order.loadingDate = m_loadingDate;
        fillStopDeliveryDates(order, m_loadingDate);
    }
    reprice();
}

void AustrotermOrderImportDialog::uploadScreenshot()
{
    if (m_busy || !m_chooser || m_locked)
        return;
    m_busy = true;
    m_error.reset();
    present();
    startOwnedTask(this, u"austrotermOrderScreenshot"_s,
        [self = QPointer<AustrotermOrderImportDialog>(this), chooser = m_chooser,
            settings = m_account.read(orderTableModelSettingsProvider), &clock = m_account.clock()]() -> QCoro::Task<void> {
            auto picking = chooser({u"png"_s, u"jpg"_s, u"jpeg"_s}, false);
            const QStringList paths = co_await std::move(picking);
            std::optional<QList<AustrotermSourceRow>> rows;
            bool failed = false;
            if (!paths.isEmpty()) {
                const QByteArray bytes = readScreenshotFile(paths.first());
                failed = bytes.isEmpty();
                if (!failed) {
                    try {
                        GeminiOcrClient model(settings, clock);
                        auto reading = readAustrotermScreenshot(model, bytes);
                        rows = co_await std::move(reading);
                    } catch (const AppError& error) {
                        qDebug().noquote() << "Austroterm preparation failed: " + error.message();
                        failed = true;
                    }
                }
            }
            if (!self)
                co_return;
            self->m_busy = false;
            if (self->m_locked) {
                self->present();
                co_return;
            }
            if (rows)
                self->useRows(*rows);
            if (failed)
                self->m_error = kAustrotermImportUnreadable;
            self->present();
        });
}

void AustrotermOrderImportDialog::setFactory(std::optional<AustrotermOrigin> factory)
{
    m_factory = factory;
    for (ImportedAustrotermOrder& order : m_orders)
        if (order.isEditable())
            order.factory = factory;
    reprice();
    present();
}

void AustrotermOrderImportDialog::combineSelected()
{
    QList<ImportedAustrotermOrder> chosen;
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_orders.size(); ++i)
        if (m_orders.at(i).selected && m_orders.at(i).isEditable()) {
            if (at < 0)
                at = i;
            chosen.append(m_orders.at(i));
        }
    try {
        ImportedAustrotermOrder combined = combineImportedOrders(chosen);
        m_orders.removeIf([](const ImportedAustrotermOrder& o) { return o.selected && o.isEditable(); });
        m_orders.insert(at, combined);
        m_error.reset();
    } catch (const ArgumentError&) {
        m_error = kAustrotermImportCannotCombine;
    }
    reprice();
    present();
}

void AustrotermOrderImportDialog::splitOrder(int index)
{
    if (index < 0 || index >= m_orders.size() || m_orders.at(index).combinedFrom.isEmpty() || !m_orders.at(index).isEditable())
        return;
    const QList<ImportedAustrotermOrder> parts = m_orders.at(index).combinedFrom;
    m_orders.removeAt(index);
    for (qsizetype i = 0; i < parts.size(); ++i)
        m_orders.insert(index + i, parts.at(i));
    reprice();
    present();
}

void AustrotermOrderImportDialog::saveSelected()
{
    if (m_locked)
        return;
    const AsyncValue<std::optional<AustrotermImportConfig>>& config = m_account.read(austrotermConfigProvider);
    if (m_busy || !config.hasValue() || !config.value())
        return;
    if (!m_import)
        m_import = std::make_unique<AustrotermOrderImport>(m_account.read(backendClientProvider),
            m_account.read(fieldEncryptionProvider), m_account.read(tripsRepositoryProvider),
            m_account.read(stopAddressValidatorProvider));
    m_busy = true;
    m_error.reset();
    present();
    startOwnedTask(this, u"austrotermOrderImportSave"_s,
        [self = QPointer<AustrotermOrderImportDialog>(this), import = m_import.get(), orders = m_orders,
            settings = *config.value()]() -> QCoro::Task<void> {
            std::optional<QList<ImportedAustrotermOrder>> saved;
            try {
                auto saving = import->saveOrders(orders, settings, [self](const QList<ImportedAustrotermOrder>& progress) {
                    if (self) {
                        self->m_orders = progress;
                        self->present();
                    }
                });
                saved = co_await std::move(saving);
            } catch (const std::exception& error) {
                qDebug().noquote() << "Austroterm batch failed: " + QString::fromUtf8(error.what());
            }
            if (!self)
                co_return;
            self->m_busy = false;
            if (self->m_locked) {
                self->present();
                co_return;
            }
            if (saved) {
                self->m_orders = *saved;
                self->m_account.read(tripsRepositoryProvider).clearPageCaches();
                if (std::any_of(self->m_orders.cbegin(), self->m_orders.cend(),
                        [](const ImportedAustrotermOrder& o) { return o.selected && !o.savedId; }))
                    self->m_error = kAustrotermImportComplete;
            } else {
                self->m_error = kAustrotermImportUnavailable;
            }
            self->present();
        });
}

void AustrotermOrderImportDialog::reprice()
{
    const AsyncValue<QList<AustrotermDestination>>& catalogue = m_account.read(austrotermCatalogueProvider);
    const AustrotermTariffIndex destinations
        = buildAustrotermTariffIndex(catalogue.hasValue() ? catalogue.value() : QList<AustrotermDestination>{});
    m_matches.clear();
    for (ImportedAustrotermOrder& order : m_orders)
        m_matches.append(refreshOrderTariff(destinations, order));
}

void AustrotermOrderImportDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        present();
}

QWidget* AustrotermOrderImportDialog::makeCard(int index)
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const ImportedAustrotermOrder& order = m_orders.at(index);
    const QString errorStyle = u"color: %1;"_s.arg(theme.scheme.error.name());
    auto* card = new QFrame(m_cards);
    card->setObjectName(u"austrotermOrderCard_%1"_s.arg(index));
    card->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(card);
    auto* head = new QHBoxLayout;
    auto* title = plainTextLabel(orderNumbersOf(order).join(u'/'), u"austrotermOrderTitle_%1"_s.arg(index), card);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    head->addWidget(title, 1);
    auto* selected = new QCheckBox(s(kAustrotermImportSelected), card);
    selected->setObjectName(u"austrotermOrderSelected_%1"_s.arg(index));
    selected->setChecked(order.selected);
    connect(selected, &QCheckBox::toggled, this, [this, index](bool on) {
        if (index < m_orders.size())
            m_orders[index].selected = on;
    });
    head->addWidget(selected);
    layout->addLayout(head);
    if (order.saveUncertain && !order.savedId)
        layout->addWidget(plainTextLabel(s(kAustrotermImportUncertain), card));
    if (!order.duplicates.isEmpty()) {
        QStringList numbers;
        for (const ImportDuplicateCandidate& duplicate : order.duplicates)
            numbers.append(duplicate.tripNumber);
        layout->addWidget(plainTextLabel(s(kAustrotermImportExists) + u" "_s + numbers.join(u", "_s), card));
        auto* another = new QCheckBox(s(kAustrotermImportAnother), card);
        another->setObjectName(u"austrotermOrderAllowDuplicate_%1"_s.arg(index));
        another->setChecked(order.allowDuplicate);
        another->setEnabled(order.isEditable());
        connect(another, &QCheckBox::toggled, this, [this, index](bool on) {
            if (index < m_orders.size())
                m_orders[index].allowDuplicate = on;
        });
        layout->addWidget(another);
    }

    const auto groups = addressGroupsOf(order);
    const QString firstCity = groups.isEmpty() ? QString() : groups.first().second.first().city;
    QString summary = QString::number(totalVolumeOf(order), 'f', 3) + u" m³ · "_s + QString::number(groups.size()) + u" · "_s
        + firstCity;
    if (order.revenueCents)
        summary += u"\n"_s + order.revenueText + u" EUR"_s;
    if (order.savedId)
        summary += u"\n"_s + s(kAustrotermImportSaved) + u": "_s + order.savedNumber.value_or(QString());
    if (order.reviewIssue)
        summary += u"\n"_s + s(kAustrotermImportComplete);
    layout->addWidget(plainTextLabel(summary, u"austrotermOrderSummary_%1"_s.arg(index), card));

    for (const AustrotermSourceRow& row : order.rows) {
        layout->addWidget(plainTextLabel(normalizeOrderNumber(row.orderNumber) + u" · "_s + row.city + u" · "_s + row.company, card));
        if (!row.street.isEmpty())
            layout->addWidget(plainTextLabel(row.street, card));
        layout->addWidget(plainTextLabel((row.volume ? shortestNumber(*row.volume) : u"—"_s) + u" m³ · "_s
                + (row.pallets ? shortestNumber(*row.pallets) : u"—"_s) + s(kAustrotermImportPallets),
            card));
        if (!row.deliveryText.trimmed().isEmpty()) {
            auto* delivery = plainTextLabel(s(kAustrotermImportDelivery) + u": "_s + row.deliveryText, card);
            delivery->setWordWrap(true);
            layout->addWidget(delivery);
        }
        if (!isAustrotermSourceRowValid(row)) {
            auto* invalid = plainTextLabel(s(kAustrotermImportInvalidRow), card);
            invalid->setWordWrap(true);
            invalid->setStyleSheet(errorStyle);
            layout->addWidget(invalid);
        }
    }

    const AustrotermTariffMatch match = index < m_matches.size() ? m_matches.at(index) : AustrotermTariffMatch{};
    QString tariff = s(kAustrotermImportNoTariff);
    if (match.priceCents && match.column)
        tariff = match.destinationName.value_or(QString()) + u" · "_s + s(kAustrotermImportColumns[*match.column]) + u" · "_s
            + QString::number(double(*match.priceCents) / 100.0, 'f', 2) + u" EUR"_s;
    auto* tariffLine = plainTextLabel(tariff, u"austrotermOrderTariff_%1"_s.arg(index), card);
    tariffLine->setWordWrap(true);
    layout->addWidget(tariffLine);
    if (!order.combinedFrom.isEmpty()) {
        auto* undo = new QPushButton(s(kAustrotermImportUndo), card);
        undo->setObjectName(u"austrotermOrderUndo_%1"_s.arg(index));
        undo->setEnabled(order.isEditable());
        connect(undo, &QPushButton::clicked, this, [this, index] { splitOrder(index); });
        layout->addWidget(undo, 0, Qt::AlignLeft);
    }
    return card;
}

void AustrotermOrderImportDialog::present()
{
    const AppStrings& s = AppStrings::of(this);
    setWindowTitle(s(kAustrotermImportTitle));
    m_intro->setText(s(kAustrotermImportIntro));
    m_read->setText(s(kAustrotermImportRead));
    m_screenshot->setText(s(kAustrotermImportScreenshot));
    m_combine->setText(s(kAustrotermImportCombine));
    m_close->setText(s(kAustrotermImportClose));
    m_save->setText(s(kAustrotermImportSave));
    m_save->setVisible(!m_orders.isEmpty());
    m_save->setEnabled(!m_busy && std::any_of(m_orders.cbegin(), m_orders.cend(), [](const ImportedAustrotermOrder& o) {
        return o.selected && !o.savedId;
    }));
    m_close->setEnabled(!m_busy);
    m_read->setEnabled(!m_busy && !m_locked);
    m_screenshot->setEnabled(!m_busy && !m_locked && bool(m_chooser));
    m_paste->setEnabled(!m_locked);
    m_date->setText(m_loadingDate.toString(u"dd.MM.yyyy"_s));
    m_factoryBox->clear();
    m_factoryBox->addItems({s(kAustrotermImportFactory), s(kAustrotermImportSofia), s(kAustrotermImportAytos)});
    m_factoryBox->setCurrentIndex(!m_factory ? 0 : *m_factory == AustrotermOrigin::sofia ? 1 : 2);
    const bool reviewing = !m_orders.isEmpty();
    m_factoryBox->setVisible(reviewing);
    m_date->setVisible(reviewing);
    m_combine->setVisible(reviewing);
    m_errorLabel->setText(m_error ? s(*m_error) : QString());
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setStyleSheet(u"color: %1;"_s.arg(themeOf(this).scheme.error.name()));
    while (m_cardsLayout->count() > 1) {
        QLayoutItem* item = m_cardsLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < m_orders.size(); ++i)
        m_cardsLayout->insertWidget(i, makeCard(i));
}

} // namespace quorvane
