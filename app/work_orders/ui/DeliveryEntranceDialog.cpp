/*
 * Shows a dialog around an address search and hands the picked place back to the awaiting
 * coroutine. The dialog class builds the widgets and their texts, while chooseDeliveryEntrance
 * wires them up before opening it. A place from the search field is filtered first; if it passes,
 * it goes into a slot shared with the coroutine and the dialog is accepted. Cancel takes the
 * reject path, which yields no place.
 */
#include "work_orders/ui/DeliveryEntranceDialog.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FontSizes.h"
#include "core/ui/LanguageFollowingDialog.h"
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
    // A town-level match is refused even when it carries both coordinates.
    return place.lat && place.lng && !place.isCityLevelOnly;
}

namespace {

// The dialog's texts follow the language it is shown in, also when that changes while it is open.
class DeliveryEntranceDialog : public LanguageFollowingDialog {
public:
    DeliveryEntranceDialog(ProviderContainer& account, QWidget* parent) : LanguageFollowingDialog(parent)
    {
        setObjectName(u"deliveryEntranceDialog"_s);
        // Closing destroys the dialog and its children, so whatever the caller needs afterwards
        // must be kept outside it.
        setAttribute(Qt::WA_DeleteOnClose);
        setMinimumWidth(460);
        auto* column = new QVBoxLayout(this);
        m_title = plainTextLabel(QString(), this);
        m_title->setObjectName(u"deliveryEntranceTitle"_s);
        QFont bold = m_title->font();
        bold.setWeight(QFont::DemiBold);
        bold = scaledBy(bold, 1.15);
        m_title->setFont(bold);
        m_title->setWordWrap(true);
        column->addWidget(m_title);
        m_text = plainTextLabel(QString(), this);
        m_text->setObjectName(u"deliveryEntranceText"_s);
        m_text->setWordWrap(true);
        column->addWidget(m_text);
        m_label = plainTextLabel(QString(), this);
        column->addWidget(m_label);
        m_field = new AddressSearchField(account, this);
        m_field->setObjectName(u"deliveryEntranceSearch"_s);
        column->addWidget(m_field);
        m_cancel = new QPushButton(this);
        m_cancel->setObjectName(u"deliveryEntranceCancel"_s);
        m_cancel->setProperty("variant", u"text"_s);
        column->addWidget(m_cancel, 0, Qt::AlignRight);
        // Comes last because present() writes to the labels, field and button created above.
        presentTexts();
    }

    AddressSearchField* field() const { return m_field; }
    QPushButton* cancel() const { return m_cancel; }

private:
    // Sets the texts from scratch, so it can run again after a language change; the labels are
    // created empty for that reason.
    void present() override
    {
        const AppStrings& s = AppStrings::of(this);
        setWindowTitle(s(commonTexts::chooseEntrance));
        m_title->setText(s(commonTexts::chooseEntrance));
        m_text->setText(s(deliveryEntranceTexts::text));
        m_label->setText(s(stopFieldTexts::addressHint));
        m_field->input()->setPlaceholderText(s(stopFieldTexts::addressHint));
        m_cancel->setText(s(commonTexts::cancel));
    }

    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
    QLabel* m_label = nullptr;
    AddressSearchField* m_field = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace

QCoro::Task<std::optional<AddressSelection>> chooseDeliveryEntrance(QWidget* context, ProviderContainer& account)
{
    // The context is dereferenced here and must not be null.
    auto* entrance = new DeliveryEntranceDialog(account, context->window());
    QPointer<QDialog> dialog = entrance;
    AddressSearchField* field = entrance->field();
    QPushButton* cancel = entrance->cancel();
    // Owned by both the lambda and this coroutine, so the picked place outlives the dialog.
    auto picked = std::make_shared<std::optional<AddressSelection>>();
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(field, &AddressSearchField::placeSelected, dialog, [dialog, picked](const AddressSelection& place) {
        // A town found at 42.7, 23.3 with isCityLevelOnly set returns here, and the user can
        // search again.
        if (!isUsableEntrance(place))
            return;
        *picked = place;
        // Accepting ends the wait, so the place has to be stored before this.
        dialog->accept();
    });
    auto wait = openAndAwait(dialog);
    const int result = co_await wait;
    // Reads only the local result and the shared slot, since the dialog may already be deleted.
    co_return result == QDialog::Accepted ? *picked : std::nullopt;
}

} // namespace quorvane
