#pragma once

// The currency of the editor's pricing block as a small drop-down of twelve codes: inline in the
// pricing section's header, or as a labelled field in its body. It follows the pricing state.

#include <QWidget>

#include <memory>

class QComboBox;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

class WorkOrderCurrencySelector : public QWidget {
    Q_OBJECT
public:
    // `editor` holds the editor's pricing state.
    WorkOrderCurrencySelector(ProviderContainer& editor, bool inlineForm, QWidget* parent = nullptr);
    ~WorkOrderCurrencySelector() override;

    static const QStringList& currencyCodes();
    QComboBox* box() const { return m_box; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void follow();
    void size();

    ProviderContainer& m_editor;
    bool m_inline;
    QComboBox* m_box = nullptr;
    QWidget* m_frame = nullptr;
    std::unique_ptr<ProviderSubscription> m_listening;
};

} // namespace quorvane
