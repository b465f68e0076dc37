#include "work_orders/ui/DeliveryEntranceDialog.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FontSizes.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "work_orders/ui/AddressSearchField.h"
#include "work_orders/ui/StopSuggestionFields.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

namespace deliveryEntranceTexts {
constexpr TextPair text{"Select the actual delivery entrance, or enter its coordinates. The suggested approach point is not a verified entrance.",
    "Изберете действителния вход за доставка или въведете координатите му. Предложената точка за подход не е потвърден вход."};
} // namespace deliveryEntranceTexts

} // namespace

bool isUsableEntrance(const AddressSelection& place)
{
    return place.lat && place.lng && !place.isCityLevelOnly;
}

QCoro::Task<std::optional<AddressSelection>> chooseDeliveryEntrance(QWidget* context, ProviderContainer& account)
{
    const AppStrings& s = AppStrings::of(context);
    QPointer<QDialog> dialog = new QDialog(context->window());
    dialog->setObjectName(u"deliveryEntranceDialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(s(commonTexts::chooseEntrance));
    dialog->setMinimumWidth(460);
    auto* column = new QVBoxLayout(dialog);
    QLabel* title = plainTextLabel(s(commonTexts::chooseEntrance), dialog);
    title->setObjectName(u"deliveryEntranceTitle"_s);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    bold = scaledBy(bold, 1.15);
    title->setFont(bold);
    title->setWordWrap(true);
    column->addWidget(title);
    QLabel* text = plainTextLabel(s(deliveryEntranceTexts::text), dialog);
    text->setObjectName(u"deliveryEntranceText"_s);
    text->setWordWrap(true);
    column->addWidget(text);
    QLabel* label = plainTextLabel(s(stopFieldTexts::addressHint), dialog);
    column->addWidget(label);
    auto* field = new AddressSearchField(account, dialog);
    field->setObjectName(u"deliveryEntranceSearch"_s);
    field->input()->setPlaceholderText(s(stopFieldTexts::addressHint));
    column->addWidget(field);
    auto* cancel = new QPushButton(s(commonTexts::cancel), dialog);
    cancel->setObjectName(u"deliveryEntranceCancel"_s);
    cancel->setProperty("variant", u"text"_s);
    column->addWidget(cancel, 0, Qt::AlignRight);
    auto picked = std::make_shared<std::optional<AddressSelection>>();
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(field, &AddressSearchField::placeSelected, dialog, [dialog, picked](const AddressSelection& place) {
        if (!isUsableEntrance(place))
            return;
        *picked = place;
        dialog->accept();
    });
    auto wait = openAndAwait(dialog);
    const int result = co_await wait;
    co_return result == QDialog::Accepted ? *picked : std::nullopt;
}

} // namespace quorvane
