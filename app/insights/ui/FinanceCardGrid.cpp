#include "insights/ui/FinanceCardGrid.h"

#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/FontSizes.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsEffect>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace cardGridTexts {
inline constexpr TextPair revenueExpenses{"Revenue vs Expenses", "Приходи срещу Разходи"};
inline constexpr TextPair invoiceStatus{"Invoice Status Distribution", "Разпределение по статус на фактури"};
inline constexpr TextPair financeTypes{"Type", "Тип"};
inline constexpr TextPair paymentCalendar{"Upcoming Payments", "Предстоящи плащания"};
inline constexpr TextPair expenseBreakdown{"Expenses by Vendor", "Разходи по доставчик"};
inline constexpr TextPair topCustomers{"Top Customers by Revenue", "Топ клиенти по приходи"};
inline constexpr TextPair fuel{"Fuel expenditure by truck", "Разход за гориво по камиони"};
inline constexpr TextPair aging{"Uninvoiced trips aged by days", "Нефактурирани курсове по давност"};
inline constexpr TextPair dragHandle{"Drag handle to reorder", "Дръжка за пренареждане"};
inline constexpr TextPair switchView{"Switch view", "Смяна на изгледа"};
inline constexpr TextPair cardOptions{"Card options", "Опции на картата"};
inline constexpr TextPair hideCard{"Hide card", "Скрий картата"};
inline constexpr TextPair hiddenBanner{" cards are hidden from the dashboard.", " карти са скрити от таблото."};
inline constexpr TextPair restoreAll{"Restore all", "Възстанови всички"};
inline constexpr TextPair manage{"Manage", "Управление"};
inline constexpr TextPair noData{"No data available", "Няма налични данни"};
inline constexpr TextPair allHidden{"All finance cards are hidden. Restore them from the layout menu.",
    "Всички финансови карти са скрити. Възстановете ги от менюто за оформление."};
inline constexpr TextPair dialogTitle{"Finance dashboard layout", "Оформление на финансовото табло"};
inline constexpr TextPair viewMode{"View mode", "Режим на преглед"};
inline constexpr TextPair resetLayout{"Reset layout", "Нулиране на оформлението"};
inline constexpr TextPair close{"Close", "Затвори"};
inline constexpr TextPair customize{"Customize dashboard", "Персонализиране на таблото"};
} // namespace cardGridTexts

namespace {

const QString kCardMime = u"application/x-quorvane-finance-card"_s;
constexpr int kTwoColumnsFrom = 920;
constexpr int kGap = 16;
// Material icons: show_chart, pie_chart, category, calendar_month, group, tune, view_list.
constexpr char16_t kLineChart = 0xe6e1;
constexpr char16_t kPieChart = 0xe6c4;
constexpr char16_t kCategory = 0xe574;
constexpr char16_t kGroup = 0xe7ef;
constexpr char16_t kTune = 0xe429;

char16_t variantIcon(FinanceDashboardCardVariant variant)
{
    return variant == FinanceDashboardCardVariant::list ? materialIcon::list : kLineChart;
}

QToolButton* menuButton(const QString& name, char16_t icon, const QString& tooltip, QWidget* parent)
{
    QToolButton* button = iconToolButton(name, icon, themeOf(parent).scheme.onSurfaceVariant, tooltip, parent);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    button->setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0px; }"_s);
    return button;
}

} // namespace

QList<FinanceDashboardCardEntry> financeDashboardCardCatalogue(const AppStrings& strings)
{
    QList<FinanceDashboardCardEntry> entries;
    for (FinanceDashboardCardId id : allFinanceDashboardCardIds())
        entries.append(financeDashboardCardEntry(id, strings));
    return entries;
}

FinanceDashboardCardEntry financeDashboardCardEntry(FinanceDashboardCardId id, const AppStrings& strings)
{
    using namespace cardGridTexts;
    switch (id) {
    case FinanceDashboardCardId::revenueExpenses:
        return {id, strings(revenueExpenses), kLineChart, true};
    case FinanceDashboardCardId::invoiceStatus:
        return {id, strings(invoiceStatus), kPieChart, true};
    case FinanceDashboardCardId::financeTypes:
        return {id, strings(financeTypes), kCategory, true};
    case FinanceDashboardCardId::paymentCalendar:
        return {id, strings(paymentCalendar), materialIcon::dateRange, false};
    case FinanceDashboardCardId::expenseBreakdown:
        return {id, strings(expenseBreakdown), materialIcon::receipt, false};
    case FinanceDashboardCardId::topCustomers:
        return {id, strings(topCustomers), kGroup, false};
    case FinanceDashboardCardId::fuelExpenditureByTruck:
        return {id, strings(fuel), materialIcon::localGasStation, false};
    case FinanceDashboardCardId::uninvoicedTripAging:
        return {id, strings(aging), materialIcon::schedule, true};
    }
    return {id, QString(), 0, false};
}

QMimeData* financeCardMimeData(FinanceDashboardCardId id)
{
    auto* data = new QMimeData;
    data->setData(kCardMime, enumName(id).toUtf8());
    return data;
}

std::optional<FinanceDashboardCardId> financeCardOfMimeData(const QMimeData* data)
{
    if (!data || !data->hasFormat(kCardMime))
        return std::nullopt;
    return enumFromName<FinanceDashboardCardId>(QString::fromUtf8(data->data(kCardMime)));
}

// -------------------------------------------------------------------------------------------------
CardDragGrip::CardDragGrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"financeCardGrip"_s);
    setCursor(Qt::OpenHandCursor);
    setFixedSize(sizeHint());
}

void CardDragGrip::paintEvent(QPaintEvent*)
{
    const AppPalette& palette = themeOf(this).palette;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withAlpha(palette.neutral400, 0.6), 1));
    painter.setBrush(withAlpha(palette.neutral200, 0.35));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(palette.neutral500, 0.55));
    const double barWidth = width() - 8.0;
    painter.drawRoundedRect(QRectF(4, height() / 2.0 - 3, barWidth, 1.6), 0.8, 0.8);
    painter.drawRoundedRect(QRectF(4, height() / 2.0 + 1.4, barWidth, 1.6), 0.8, 0.8);
}

// -------------------------------------------------------------------------------------------------
FinanceDashboardCardFrame::FinanceDashboardCardFrame(FinanceDashboardCardEntry entry, FinanceDashboardLayoutStore* store,
    QWidget* content, QWidget* parent)
    : QFrame(parent), m_entry(std::move(entry)), m_store(store), m_content(content)
{
    const QString name = enumName(m_entry.id);
    setObjectName(u"financeCardFrame_"_s + name);
    setAcceptDrops(true);
    const AppStrings& strings = AppStrings::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_content->setParent(this);
    column->addWidget(m_content);

    m_grip = new CardDragGrip(this);
    m_grip->setToolTip(strings(cardGridTexts::dragHandle));
    m_grip->installEventFilter(this);

    m_menus = new QWidget(this);
    m_menus->setObjectName(u"financeCardMenus_"_s + name);
    auto* row = new QHBoxLayout(m_menus);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const FinanceDashboardCardVariant variant =
        store ? store->layout().variantOf(m_entry.id) : FinanceDashboardCardVariant::chart;
    if (m_entry.hasViewModes) {
        QToolButton* view = menuButton(u"financeCardView_"_s + name, variantIcon(variant),
            strings(cardGridTexts::switchView), m_menus);
        auto* menu = new QMenu(view);
        menu->setObjectName(u"financeCardViewMenu_"_s + name);
        for (FinanceDashboardCardVariant each : enumValues<FinanceDashboardCardVariant>()) {
            QAction* action = menu->addAction(enumLabel(each, strings.language()), this, [this, each] {
                if (m_store)
                    m_store->setVariant(m_entry.id, each);
            });
            action->setObjectName(enumName(each));
            action->setCheckable(true);
            action->setChecked(each == variant);
        }
        view->setMenu(menu);
        row->addWidget(view);
    }
    QToolButton* options = menuButton(u"financeCardOptions_"_s + name, materialIcon::moreVert,
        strings(cardGridTexts::cardOptions), m_menus);
    auto* menu = new QMenu(options);
    menu->setObjectName(u"financeCardOptionsMenu_"_s + name);
    QAction* hide = menu->addAction(strings(cardGridTexts::hideCard), this, [this] {
        if (m_store)
            m_store->hideCard(m_entry.id);
    });
    hide->setObjectName(u"hide"_s);
    options->setMenu(menu);
    row->addWidget(options);

    m_border.setDuration(160);
    m_border.setStartValue(0.0);
    m_border.setEndValue(1.0);
    connect(&m_border, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { paintBorder(value.toDouble()); });
    paintBorder(0);
}

void FinanceDashboardCardFrame::paintBorder(double strength)
{
    QColor colour = themeOf(this).scheme.primary;
    colour.setAlphaF(strength);
    setStyleSheet(u"#%1 { border: 1.5px solid %2; border-radius: 8px; background: transparent; }"_s.arg(objectName(),
        cssColor(colour)));
}

void FinanceDashboardCardFrame::setHighlighted(bool on)
{
    if (on == m_highlighted)
        return;
    m_highlighted = on;
    setProperty("dropHighlighted", on);
    m_border.stop();
    m_border.setDirection(on ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    m_border.start();
}

void FinanceDashboardCardFrame::dragEnterEvent(QDragEnterEvent* event)
{
    const auto dragged = financeCardOfMimeData(event->mimeData());
    if (!dragged || *dragged == m_entry.id) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setHighlighted(true);
}

void FinanceDashboardCardFrame::dragMoveEvent(QDragMoveEvent* event)
{
    const auto dragged = financeCardOfMimeData(event->mimeData());
    if (dragged && *dragged != m_entry.id)
        event->acceptProposedAction();
    else
        event->ignore();
}

void FinanceDashboardCardFrame::dragLeaveEvent(QDragLeaveEvent* event)
{
    QFrame::dragLeaveEvent(event);
    setHighlighted(false);
}

void FinanceDashboardCardFrame::dropEvent(QDropEvent* event)
{
    setHighlighted(false);
    const auto dragged = financeCardOfMimeData(event->mimeData());
    if (!dragged || *dragged == m_entry.id) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The grid is built again on the change: the swap waits for the drag to end.
    const FinanceDashboardCardId target = m_entry.id;
    QTimer::singleShot(0, m_store.data(), [store = m_store, from = *dragged, target] {
        if (store)
            store->swapCards(from, target);
    });
}

bool FinanceDashboardCardFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grip) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* press = static_cast<QMouseEvent*>(event);
            if (press->button() == Qt::LeftButton) {
                m_pressed = true;
                m_pressAt = press->position().toPoint();
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_pressed = false;
        } else if (event->type() == QEvent::MouseMove && m_pressed) {
            auto* move = static_cast<QMouseEvent*>(event);
            if ((move->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
                m_pressed = false;
                startDrag();
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}

void FinanceDashboardCardFrame::startDrag()
{
    QPointer<FinanceDashboardCardFrame> self(this);
    auto* drag = new QDrag(this);
    drag->setMimeData(financeCardMimeData(m_entry.id));
    // A copy of the card at its width follows the pointer, with a soft shadow under it.
    const QPixmap card = m_content->grab();
    QPixmap image(card.width() + 48, card.height() + 58);
    image.setDevicePixelRatio(card.devicePixelRatio());
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 12; i > 0; --i) {
            QColor shadow(0, 0, 0, int(255 * 0.16 / 12));
            painter.setPen(Qt::NoPen);
            painter.setBrush(shadow);
            painter.drawRoundedRect(QRectF(24 - i, 24 - i + 10, card.width() / card.devicePixelRatio() + 2 * i,
                                        card.height() / card.devicePixelRatio() + 2 * i),
                8 + i, 8 + i);
        }
        painter.drawPixmap(24, 24, card);
    }
    drag->setPixmap(image);
    drag->setHotSpot(m_grip->geometry().center() + QPoint(24, 24));
    m_grip->setGraphicsEffect(nullptr);
    auto* faded = new QGraphicsOpacityEffect(m_grip);
    faded->setOpacity(0.35);
    m_grip->setGraphicsEffect(faded);
    drag->exec(Qt::MoveAction);
    if (self && m_grip)
        m_grip->setGraphicsEffect(nullptr);
}

void FinanceDashboardCardFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    placeOverlays();
}

void FinanceDashboardCardFrame::placeOverlays()
{
    m_grip->move(4, 4);
    m_grip->raise();
    m_menus->adjustSize();
    m_menus->move(width() - m_menus->width() - 6, 4);
    m_menus->raise();
}

// -------------------------------------------------------------------------------------------------
HiddenCardsBanner::HiddenCardsBanner(int hiddenCount, std::function<void()> restoreAll, std::function<void()> manage,
    QWidget* parent)
    : QFrame(parent)
{
    setObjectName(u"financeHiddenCardsBanner"_s);
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    setStyleSheet(u"#financeHiddenCardsBanner { background: %1; border: 1px solid %2; border-radius: 8px; }"_s.arg(
        cssColor(theme.palette.neutral50), cssColor(theme.palette.neutral200)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    auto* eye = new MaterialIconLabel(materialIcon::visibilityOff, 20, this);
    eye->setColor(theme.scheme.onSurfaceVariant);
    row->addWidget(eye);
    QLabel* text = plainTextLabel(QString::number(hiddenCount) + strings(cardGridTexts::hiddenBanner),
        u"financeHiddenCardsText"_s, this);
    text->setWordWrap(true);
    text->setStyleSheet(u"background: transparent; border: none;"_s);
    row->addWidget(text, 1);
    QPushButton* restore = variantButton(u"financeHiddenCardsRestore"_s, strings(cardGridTexts::restoreAll), "text", this);
    connect(restore, &QPushButton::clicked, this, [restoreAll = std::move(restoreAll)] { restoreAll(); });
    row->addWidget(restore);
    QPushButton* open = variantButton(u"financeHiddenCardsManage"_s, strings(cardGridTexts::manage), "outlined", this);
    connect(open, &QPushButton::clicked, this, [manage = std::move(manage)] { manage(); });
    row->addWidget(open);
}

// -------------------------------------------------------------------------------------------------
FinanceDashboardCardGrid::FinanceDashboardCardGrid(FinanceDashboardLayoutStore* store, FinanceCardBuilder build, QWidget* parent)
    : QWidget(parent), m_store(store), m_build(std::move(build))
{
    setObjectName(u"financeCardGrid"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(kGap);
    // Built again on the next turn: the change may come from a menu of a frame it deletes.
    if (store)
        connect(store, &FinanceDashboardLayoutStore::changed, this, &FinanceDashboardCardGrid::scheduleRebuild);
    rebuild();
}

void FinanceDashboardCardGrid::scheduleRebuild()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        rebuild();
    });
}

void FinanceDashboardCardGrid::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        scheduleRebuild();
}

QList<FinanceDashboardCardFrame*> FinanceDashboardCardGrid::frames() const
{
    QList<FinanceDashboardCardFrame*> shown;
    for (const QPointer<FinanceDashboardCardFrame>& frame : m_frames)
        if (frame)
            shown.append(frame);
    return shown;
}

void FinanceDashboardCardGrid::rebuild()
{
    delete m_body;
    m_frames.clear();
    m_grid = nullptr;
    auto* body = new QWidget(this);
    body->setObjectName(u"financeCardGridBody"_s);
    m_body = body;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);
    m_column->addWidget(body);
    const AppStrings& strings = AppStrings::of(this);
    const FinanceDashboardLayout layout = m_store ? m_store->layout() : defaultFinanceDashboardLayout();
    if (!layout.hidden.isEmpty()) {
        column->addWidget(new HiddenCardsBanner(int(layout.hidden.size()),
            [store = m_store] {
                if (store)
                    store->restoreAll();
            },
            [this] { openFinanceDashboardLayoutDialog(this, m_store); }, body));
    }
    for (FinanceDashboardCardId id : layout.order) {
        if (layout.hidden.contains(id))
            continue;
        QWidget* content = m_build ? m_build(id, layout.variantOf(id), body) : nullptr;
        if (!content)
            continue;
        m_frames.append(new FinanceDashboardCardFrame(financeDashboardCardEntry(id, strings), m_store, content, body));
    }
    if (layout.hidden.size() == allFinanceDashboardCardIds().size()) {
        auto* panel = new QFrame(body);
        panel->setObjectName(u"financeAllCardsHidden"_s);
        const AppTheme& theme = themeOf(this);
        panel->setStyleSheet(u"#financeAllCardsHidden { border: 1px solid %1; border-radius: 12px; }"_s.arg(
            cssColor(theme.scheme.outlineVariant)));
        auto* inner = new QVBoxLayout(panel);
        inner->setContentsMargins(24, 24, 24, 24);
        inner->setSpacing(8);
        auto* icon = new MaterialIconLabel(materialIcon::dashboard, 40, panel);
        icon->setColor(theme.scheme.onSurfaceVariant);
        inner->addWidget(icon, 0, Qt::AlignHCenter);
        QLabel* title = plainTextLabel(strings(cardGridTexts::noData), u"financeAllCardsHiddenTitle"_s, panel);
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
        title->setAlignment(Qt::AlignCenter);
        inner->addWidget(title);
        QLabel* text = plainTextLabel(strings(cardGridTexts::allHidden), u"financeAllCardsHiddenText"_s, panel);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        inner->addWidget(text);
        column->addWidget(panel);
    } else {
        m_grid = new QGridLayout;
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setVerticalSpacing(kGap);
        column->addLayout(m_grid);
        arrange();
    }
    body->show();
}

void FinanceDashboardCardGrid::arrange()
{
    m_columns = width() >= kTwoColumnsFrom ? 2 : 1;
    if (!m_grid)
        return;
    while (m_grid->count() > 0)
        delete m_grid->takeAt(0);
    m_grid->setHorizontalSpacing(m_columns == 2 ? kGap : 0);
    for (int c = 0; c < 2; ++c)
        m_grid->setColumnStretch(c, c < m_columns ? 1 : 0);
    const QList<FinanceDashboardCardFrame*> shown = frames();
    for (qsizetype i = 0; i < shown.size(); ++i)
        m_grid->addWidget(shown[i], int(i / m_columns), int(i % m_columns), Qt::AlignTop);
}

void FinanceDashboardCardGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if ((width() >= kTwoColumnsFrom ? 2 : 1) != m_columns)
        arrange();
}

// -------------------------------------------------------------------------------------------------
FinanceDashboardLayoutDialog::FinanceDashboardLayoutDialog(FinanceDashboardLayoutStore* store, QWidget* parent)
    : QDialog(parent), m_store(store)
{
    setObjectName(u"financeLayoutDialog"_s);
    auto* column = new QVBoxLayout(this);
    m_title = plainTextLabel(QString(), u"financeLayoutDialogTitle"_s, this);
    QFont font = m_title->font();
    font.setBold(true);
    font = scaledBy(font, 1.2);
    m_title->setFont(font);
    column->addWidget(m_title);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* host = new QWidget;
    m_rows = new QVBoxLayout(host);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(12);
    scroll->setWidget(host);
    scroll->setFixedWidth(640);
    scroll->setMaximumHeight(560);
    column->addWidget(scroll, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_reset = variantButton(u"financeLayoutReset"_s, QString(), "text", this);
    connect(m_reset, &QPushButton::clicked, this, [this] {
        if (m_store)
            m_store->reset();
    });
    actions->addWidget(m_reset);
    m_close = variantButton(u"financeLayoutClose"_s, QString(), "filled", this);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(m_close);
    column->addLayout(actions);
    if (store)
        connect(store, &FinanceDashboardLayoutStore::changed, this, &FinanceDashboardLayoutDialog::scheduleFill);
    fill();
    resize(680, 640);
}

void FinanceDashboardLayoutDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        scheduleFill();
}

void FinanceDashboardLayoutDialog::scheduleFill()
{
    // On the next turn: the change may come from a switch of a row it deletes.
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        fill();
    });
}

void FinanceDashboardLayoutDialog::fill()
{
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget* host = m_rows->parentWidget();
    const AppStrings& strings = AppStrings::of(this);
    setWindowTitle(strings(cardGridTexts::dialogTitle));
    m_title->setText(strings(cardGridTexts::dialogTitle));
    m_reset->setText(strings(cardGridTexts::resetLayout));
    m_close->setText(strings(cardGridTexts::close));
    const AppTheme& theme = themeOf(this);
    const FinanceDashboardLayout layout = m_store ? m_store->layout() : defaultFinanceDashboardLayout();
    for (const FinanceDashboardCardEntry& entry : financeDashboardCardCatalogue(strings)) {
        const QString name = enumName(entry.id);
        auto* box = new QFrame(host);
        box->setObjectName(u"financeLayoutRow_"_s + name);
        box->setStyleSheet(u"#%1 { border: 1px solid %2; border-radius: 8px; }"_s.arg(box->objectName(),
            cssColor(theme.scheme.outlineVariant)));
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(12, 8, 12, 8);
        auto* line = new QHBoxLayout;
        auto* icon = new MaterialIconLabel(entry.icon, 22, box);
        icon->setColor(theme.scheme.primary);
        line->addWidget(icon);
        QLabel* title = plainTextLabel(entry.title, u"financeLayoutTitle_"_s + name, box);
        title->setStyleSheet(u"border: none;"_s);
        line->addWidget(title, 1);
        auto* visible = new QCheckBox(box);
        visible->setObjectName(u"financeLayoutVisible_"_s + name);
        visible->setChecked(!layout.hidden.contains(entry.id));
        connect(visible, &QCheckBox::toggled, this, [this, id = entry.id](bool on) {
            if (!m_store)
                return;
            if (on)
                m_store->showCard(id);
            else
                m_store->hideCard(id);
        });
        line->addWidget(visible);
        inner->addLayout(line);
        if (entry.hasViewModes) {
            auto* modeLine = new QHBoxLayout;
            QLabel* label = plainTextLabel(strings(cardGridTexts::viewMode), u"financeLayoutModeLabel_"_s + name, box);
            label->setStyleSheet(u"border: none;"_s);
            modeLine->addWidget(label);
            auto* mode = new QComboBox(box);
            mode->setObjectName(u"financeLayoutMode_"_s + name);
            for (FinanceDashboardCardVariant each : enumValues<FinanceDashboardCardVariant>())
                mode->addItem(enumLabel(each, strings.language()), enumName(each));
            mode->setCurrentIndex(int(enumIndex(layout.variantOf(entry.id))));
            connect(mode, &QComboBox::activated, this, [this, id = entry.id](int index) {
                if (m_store)
                    m_store->setVariant(id, enumValues<FinanceDashboardCardVariant>()[std::size_t(index)]);
            });
            modeLine->addWidget(mode, 1);
            inner->addLayout(modeLine);
        }
        m_rows->addWidget(box);
    }
    m_rows->addStretch(1);
}

void openFinanceDashboardLayoutDialog(QWidget* context, FinanceDashboardLayoutStore* store)
{
    // Over the window: the grid and the header are built again while the dialog changes them.
    auto* dialog = new FinanceDashboardLayoutDialog(store, context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

QToolButton* customizeDashboardButton(FinanceDashboardLayoutStore* store, QWidget* parent)
{
    QToolButton* button = iconToolButton(u"financeCustomize"_s, kTune, themeOf(parent).scheme.onSurface,
        AppStrings::of(parent)(cardGridTexts::customize), parent);
    QPointer<FinanceDashboardLayoutStore> target(store);
    QObject::connect(button, &QToolButton::clicked, button, [button, target] {
        openFinanceDashboardLayoutDialog(button, target);
    });
    return button;
}

} // namespace quorvane
