/*
 * Asks for a place that one leg of a route should pass through and hands back the leg's index with
 * that place. A single coroutine builds the dialog, opens it and waits for it to close, while
 * signal handlers record the choice in shared state that outlives the widgets. The leg is asked
 * for only when there are more than two stops, and the add button stays disabled until the search
 * yields a place with a position. The visible texts are set by one function, which runs at the
 * start and again when the language changes.
 */
#include "work_orders/ui/PassThroughPlaceDialog.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FontSizes.h"
#include "core/ui/LanguageFollowingDialog.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "work_orders/ui/AddressSearchField.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

namespace passThroughTexts {
constexpr TextPair text{"Choose a border crossing, road or town to guide the route. This does not add a loading or unloading stop. Country exclusions and truck restrictions still apply.",
    "Изберете граничен пункт, път или град за насочване на маршрута. Това не добавя товарене или разтоварване. Забранените държави и ограниченията за камиона остават в сила."};
constexpr TextPair between{"Between stops", "Между спирките"};
constexpr TextPair search{"Search for a place or crossing", "Търсене на място или граничен пункт"};
} // namespace passThroughTexts

class PassThroughPlaceDialog final : public LanguageFollowingDialog {
public:
    using LanguageFollowingDialog::LanguageFollowingDialog;
    // Sets the texts now and again on every change of language.
    void setTexts(std::function<void()> texts)
    {
        // Stored before presentTexts runs, because present() calls it without testing for an empty
        // std::function, and calling an empty one throws.
        m_texts = std::move(texts);
        presentTexts();
    }

private:
    void present() override { m_texts(); }
    std::function<void()> m_texts;
};

} // namespace

QCoro::Task<std::optional<std::pair<int, AddressSelection>>> choosePassThroughPlace(QWidget* context, ProviderContainer& account,
    QList<ActivityFormRow> rows)
{
    auto* shown = new PassThroughPlaceDialog(context->window());
    // Turns null by itself once the dialog is deleted, which WA_DeleteOnClose brings about after
    // closing.
    QPointer<QDialog> dialog = shown;
    dialog->setObjectName(u"passThroughPlaceDialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    auto* content = new QWidget(dialog);
    content->setFixedWidth(480);
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    QLabel* title = plainTextLabel(QString(), content);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    bold = scaledBy(bold, 1.15);
    title->setFont(bold);
    inner->addWidget(title);
    QLabel* text = plainTextLabel(QString(), content);
    text->setObjectName(u"passThroughText"_s);
    text->setWordWrap(true);
    inner->addWidget(text);
    // Shared by the coroutine and the combo box handler, so the chosen leg can still be read after
    // the dialog's widgets are gone. It starts at 0, which is the answer when two stops leave a
    // single leg.
    auto leg = std::make_shared<int>(0);
    QLabel* between = nullptr;
    if (rows.size() > 2) {
        between = plainTextLabel(QString(), content);
        inner->addWidget(between);
        auto* legs = new QComboBox(content);
        legs->setObjectName(u"passThroughLeg"_s);
        const QFontMetrics metrics(legs->font());
        // One entry per pair of neighbouring stops: rows A, B, C and D give "A → B", "B → C" and
        // "C → D" with the data 0, 1 and 2, so choosing the second returns leg 1. Entries are cut
        // at 440 px to fit the 480 px content.
        for (int i = 0; i + 1 < rows.size(); ++i)
            legs->addItem(metrics.elidedText(rows[i].address + u" → "_s + rows[i + 1].address, Qt::ElideRight, 440), i);
        // Connected after the entries are added, so the automatic selection of the first one is
        // not reported; the leg is already 0 for it. An index of -1, meaning no selection, also
        // gives 0.
        QObject::connect(legs, &QComboBox::currentIndexChanged, dialog, [legs, leg](int index) {
            *leg = index < 0 ? 0 : legs->itemData(index).toInt();
        });
        inner->addWidget(legs);
    }
    QLabel* searchCaption = plainTextLabel(QString(), content);
    inner->addWidget(searchCaption);
    auto* field = new AddressSearchField(account, content);
    field->setObjectName(u"passThroughSearch"_s);
    inner->addWidget(field);
    column->addWidget(content);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(dialog);
    cancel->setObjectName(u"passThroughCancel"_s);
    cancel->setProperty("variant", u"text"_s);
    auto* add = new QPushButton(dialog);
    add->setObjectName(u"passThroughAdd"_s);
    add->setProperty("variant", u"filled"_s);
    add->setEnabled(false);
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    column->addLayout(buttons);
    // The dialog keeps this function, and the captured widgets are its own descendants. The
    // strings are looked up on each run, so that a language change takes effect.
    shown->setTexts([dialog = shown, title, text, between, searchCaption, field, cancel, add] {
        const AppStrings& s = AppStrings::of(dialog);
        dialog->setWindowTitle(s(commonTexts::passThroughAPlace));
        title->setText(s(commonTexts::passThroughAPlace));
        text->setText(s(passThroughTexts::text));
        if (between)
            between->setText(s(passThroughTexts::between));
        searchCaption->setText(s(passThroughTexts::search));
        field->input()->setPlaceholderText(s(passThroughTexts::search));
        cancel->setText(s(commonTexts::cancel));
        add->setText(s(commonTexts::add));
    });
    auto picked = std::make_shared<std::optional<AddressSelection>>();
    // Each selection replaces the previous one, even with nothing: a usable place followed by one
    // without coordinates disables the add button again.
    QObject::connect(field, &AddressSearchField::placeSelected, dialog, [picked, add](const AddressSelection& place) {
        // A suggestion never resolved to a position cannot steer a route.
        *picked = place.lat && place.lng ? std::optional(place) : std::nullopt;
        add->setEnabled(picked->has_value());
    });
    // Emptying the field withdraws the pick; text made only of spaces counts as empty.
    QObject::connect(field, &AddressSearchField::changed, dialog, [picked, add](const QString& text) {
        if (text.trimmed().isEmpty()) {
            picked->reset();
            add->setEnabled(false);
        }
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(add, &QPushButton::clicked, dialog, &QDialog::accept);
    auto wait = openAndAwait(dialog);
    const int result = co_await wait;
    // Both conditions must hold for a result: the dialog was accepted and a place is still picked.
    // The choice is read from the shared state, not from the widgets, which may be gone by now.
    if (result != QDialog::Accepted || !*picked)
        co_return std::nullopt;
    co_return std::pair<int, AddressSelection>{*leg, **picked};
}

} // namespace quorvane
