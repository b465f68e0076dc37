#pragma once

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncValue.h"
#include "core/runtime/TextPair.h"
#include "fleet/logic/VehicleCatalogue.h"
#endif

#include <QStackedWidget>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

// The model of a vehicle form: the catalogue's models of the make as a list with "Other", else
// the make's built-in list, else free text. "Other" switches to free text for the life of the
// field. The text is always the current model.
class VehicleModelField : public QStackedWidget {
    Q_OBJECT
public:
    explicit VehicleModelField(ProviderContainer* account, QWidget* parent = nullptr);
    ~VehicleModelField() override;

    // Follows the models of `makeKey` in the class of `category` (both truck classes for
    // "truck"); an empty key or a trailer offers free text.
    void watch(const QString& category, const QString& makeKey);
    QString text() const;
    // The taller of the text field and the list, each as styled when asked.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void setText(const QString& text);
    bool isFreeText() const { return m_freeModel; }
    // What keeps the form from saving: no model picked from the list, or a blank typed one.
    std::optional<TextPair> problem() const;
    void retranslate();

signals:
    // A model picked from the list or typed (its text as key and name), or neither for "Other".
    void modelChosen(const VehicleModelOption& model);

private:
    void showModels();

    ProviderContainer* m_account;
    std::unique_ptr<ProviderSubscription> m_subscription;
    std::function<const AsyncValue<QList<VehicleModelEntry>>&()> m_readModels;
    QString m_makeKey;
    bool m_freeModel = false;
    QLineEdit* m_model = nullptr;
    QComboBox* m_choice = nullptr;
};

} // namespace quorvane
