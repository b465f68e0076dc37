/*
 * Shows a small card over the whole window where the user names a map point and picks a radius,
 * and hands the resulting circle back to a waiting caller. The free function at the end makes a
 * barrier inside the window, puts the card in it and waits until the barrier is accepted or
 * rejected. The card does not know the barrier: it reports through two callbacks, which keep the
 * geofence and end the barrier. The barrier watches the window and the card through event filters
 * to keep the card centred. Inside the card, user actions change its state and retranslate()
 * renders it.
 */
#include "gps/geofences/ui/CreateGeofenceHereDialog.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FilledButtonIcon.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "gps/api/GpsSharedTexts.h"

#include <QDialog>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr TextPair kHereAccessibleName{"Create geofence dialog", "Диалог за създаване на геозона"};
constexpr TextPair kHereTitle{"Create Geofence Here", "Създаване на геозона тук"};
constexpr TextPair kHereNameHint{"e.g., Warehouse, Client Site", "напр. склад, клиентски обект"};

// The constructor makes the chips in this order and choose() pairs chip i with entry i, so both
// must walk the list the same way.
constexpr auto kHerePresets = enumValues<RadiusPreset>();

// The window-wide layer under the card: a press on it, or Escape, ends it without a geofence.
class GeofenceCardBarrier final : public QDialog {
public:
    explicit GeofenceCardBarrier(QWidget* window) : QDialog(window)
    {
        // A layer inside the window, not a window of its own (a dialog's flags would make one).
        setWindowFlags(Qt::Widget);
        setObjectName(u"geofence-create-here-barrier"_s);
        setAttribute(Qt::WA_NoSystemBackground);
        // The barrier is a child of the window, so its geometry is relative to it: rect() starts
        // at (0, 0) and covers the window's whole inner area.
        setGeometry(window->rect());
        // A child does not follow its parent's size by itself; this filter lets eventFilter() see
        // the window's resizes.
        window->installEventFilter(this);
    }
    void setCard(QWidget* card)
    {
        // Remembered before the filter is installed and the card is placed, because eventFilter()
        // compares against m_card and placeCard() does nothing while it is null.
        m_card = card;
        card->installEventFilter(this);
        placeCard();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the barrier is resized here; the card follows through resizeEvent(), which calls
        // placeCard().
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // The card's size follows its content once it is polished and whenever it changes.
        if (watched == m_card && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))
            placeCard();
        return QDialog::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QDialog::resizeEvent(event);
        placeCard();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // A press that no control of the card takes travels up to the barrier, so the card's
        // rectangle is tested before rejecting. The event is accepted in both cases, which keeps
        // it from travelling on to the window.
        if (m_card && !m_card->geometry().contains(event->position().toPoint()))
            reject();
        event->accept();
    }

private:
    void placeCard()
    {
        if (!m_card)
            return;
        // The size hint, but at least 340 wide and at least the card's minimum height. In a
        // barrier of 1000 by 700 a card of 340 by 300 lands at (330, 200); in a barrier narrower
        // than the card the offset turns negative and both sides are cut equally.
        const QSize size = m_card->sizeHint().expandedTo(QSize(340, m_card->minimumSizeHint().height()));
        m_card->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    }
    // Null until setCard() runs and again once the card is deleted.
    QPointer<QWidget> m_card;
};

} // namespace

CreateGeofenceHereDialog::CreateGeofenceHereDialog(double latitude, double longitude, std::function<void(Geofence)> onCreate,
    std::function<void()> onCancel, QWidget* parent)
    : QFrame(parent)
    , m_latitude(latitude)
    , m_longitude(longitude)
    , m_onCreate(std::move(onCreate))
    , m_onCancel(std::move(onCancel))
{
    setObjectName(u"geofence-create-here-dialog"_s);
    setProperty("variant", "card");
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setFixedWidth(340);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    QLabel* icon = plainTextLabel(this);
    icon->setObjectName(u"geofence-create-here-icon"_s);
    header->addWidget(icon);
    m_title = plainTextLabel(QString(), u"geofence-create-here-title"_s, this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    header->addWidget(m_title, 1);
    column->addLayout(header);

    // Rounded to five decimals for reading only; create() uses the coordinates as they were passed
    // in.
    QLabel* point = plainTextLabel(QString::number(latitude, 'f', 5) + u", "_s + QString::number(longitude, 'f', 5),
        u"geofence-create-here-point"_s, this);
    point->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    point->setProperty("variant", "codeBox");
    point->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(point);

    m_nameCaption = plainTextLabel(QString(), u"geofence-create-here-name-caption"_s, this);
    column->addWidget(m_nameCaption);
    m_name = new QLineEdit(this);
    m_name->setObjectName(u"geofence-create-here-name"_s);
    m_name->setMaxLength(200);
    connect(m_name, &QLineEdit::returnPressed, this, &CreateGeofenceHereDialog::create);
    // textEdited comes from the user's typing, not from setText(). The flag is cleared along with
    // hiding the label, as retranslate() would otherwise show the error again at the next language
    // or palette change.
    connect(m_name, &QLineEdit::textEdited, this, [this] {
        if (!m_nameRefused)
            return;
        m_nameRefused = false;
        m_nameError->hide();
    });
    column->addWidget(m_name);
    m_nameError = plainTextLabel(QString(), u"geofence-create-here-name-error"_s, this);
    m_nameError->hide();
    column->addWidget(m_nameError);

    m_radiusCaption = plainTextLabel(QString(), u"geofence-create-here-radius-caption"_s, this);
    column->addWidget(m_radiusCaption);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    for (const RadiusPreset preset : kHerePresets) {
        const int km = radiusPresetMetres(preset) / 1000;
        QPushButton* chip = variantButton(u"geofence-create-here-radius-%1"_s.arg(km), radiusPresetEnglishLabel(preset), "outlined", this);
        chip->setCheckable(true);
        // A click on the chip that is already on would switch it off; choose() checks it again, so
        // one preset stays selected.
        connect(chip, &QPushButton::clicked, this, [this, preset] { choose(preset); });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = variantButton(u"geofence-create-here-cancel"_s, QString(), "text", this);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_onCancel)
            m_onCancel();
    });
    buttons->addWidget(m_cancel);
    m_create = variantButton(u"geofence-create-here-create"_s, QString(), "filled", this);
    connect(m_create, &QPushButton::clicked, this, &CreateGeofenceHereDialog::create);
    buttons->addWidget(m_create);
    column->addLayout(buttons);

    // These two come last: choose() walks the finished list of chips, and retranslate() writes
    // into labels and buttons that must exist by then.
    choose(m_preset);
    retranslate();
}

void CreateGeofenceHereDialog::choose(RadiusPreset preset)
{
    m_preset = preset;
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        const bool selected = kHerePresets[i] == preset;
        m_chips[i]->setChecked(selected);
        m_chips[i]->setProperty("variant", selected ? "filled" : "outlined");
        // Style rules that select on a property are matched when a widget is polished, so the
        // changed variant shows only after this unpolish and polish.
        m_chips[i]->style()->unpolish(m_chips[i]);
        m_chips[i]->style()->polish(m_chips[i]);
    }
}

void CreateGeofenceHereDialog::create()
{
    // Return in the name field and the Create button both lead here, so a second trigger must find
    // the flag set and stop.
    if (m_busy)
        return;
    // A name of blanks trims to nothing and is refused; " North yard " is stored as "North yard".
    const QString name = m_name->text().trimmed();
    m_nameRefused = name.isEmpty();
    // Shows the error after a refusal and also hides an earlier one after a valid name, since the
    // label's visibility follows m_nameRefused.
    retranslate();
    if (m_nameRefused)
        return;
    m_busy = true;
    for (QWidget* control : std::initializer_list<QWidget*>{m_name, m_cancel, m_create})
        control->setEnabled(false);
    for (QPushButton* chip : std::as_const(m_chips))
        chip->setEnabled(false);
    Geofence geofence;
    geofence.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    geofence.name = name;
    geofence.type = GeofenceType::circle;
    // A circle holds a single point, its centre; its extent is the radius in metres set on the
    // next line.
    geofence.coordinates = {{{u"lat"_s, m_latitude}, {u"lng"_s, m_longitude}}};
    geofence.radius = radiusPresetMetres(m_preset);
    geofence.isActive = true;
    GeofenceAlertSettings alerts;
    alerts.alertOnEnter = true;
    alerts.alertOnExit = true;
    alerts.pushNotification = true;
    // The card asks for no recipients, so only push alerts start switched on.
    alerts.emailNotification = false;
    geofence.alertSettings = alerts;
    if (m_onCreate)
        m_onCreate(geofence);
}

void CreateGeofenceHereDialog::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // After the barrier has given the focus to its first child.
    QTimer::singleShot(0, m_name, [name = m_name] { name->setFocus(Qt::OtherFocusReason); });
}

void CreateGeofenceHereDialog::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // A palette change counts too, because the icons and the error colour are taken from the theme
    // inside retranslate().
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
}

void CreateGeofenceHereDialog::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    setAccessibleName(s(kHereAccessibleName));
    if (auto* icon = findChild<QLabel*>(u"geofence-create-here-icon"_s))
        icon->setPixmap(materialIconOf(materialIcon::addLocation, theme.scheme.primary, 22).pixmap(22, 22));
    m_title->setText(s(kHereTitle));
    m_nameCaption->setText(s(commonTexts::name));
    m_name->setPlaceholderText(s(kHereNameHint));
    m_nameError->setText(s(commonTexts::pleaseEnterAName));
    m_nameError->setStyleSheet(u"color: %1;"_s.arg(theme.scheme.error.name()));
    m_nameError->setVisible(m_nameRefused);
    m_radiusCaption->setText(s(gpsSharedTexts::radius));
    m_cancel->setText(s(commonTexts::cancel));
    m_create->setText(s(commonTexts::create));
    m_create->setIcon(filledButtonIconOf(materialIcon::add, theme.scheme, 18));
}

QCoro::Task<std::optional<Geofence>> showCreateGeofenceHereDialog(QWidget* context, double latitude, double longitude)
{
    if (!context || !context->window())
        co_return std::nullopt;
    auto* barrier = new GeofenceCardBarrier(context->window());
    // Shared between this coroutine and the card's callback; it stays empty unless the callback
    // fills it, so a rejected barrier yields no geofence.
    auto result = std::make_shared<std::optional<Geofence>>();
    // The window owns the barrier and can delete it during the wait; this pointer then turns null.
    QPointer<GeofenceCardBarrier> guard(barrier);
    auto* card = new CreateGeofenceHereDialog(
        latitude, longitude,
        [guard, result](Geofence geofence) {
            *result = std::move(geofence);
            // The result is stored before this, because accept() ends the wait after which it is
            // read.
            if (guard)
                guard->accept();
        },
        [guard] {
            if (guard)
                guard->reject();
        },
        barrier);
    barrier->setCard(card);
    barrier->raise();
    auto opening = openAndAwait(barrier);
    co_await std::move(opening);
    // Deleting the barrier deletes the card and its callbacks with it. It is deferred because the
    // wait may resume while one of those callbacks is still running.
    if (guard)
        guard->deleteLater();
    co_return *result;
}

} // namespace quorvane
