// The invoice editor's totals panel over a form: the rate row or the lines' own VAT, the
// overrides and the adjustment, rounding, which converted lines show, their progress while the
// conversion runs and the fixed euro rates when it fails; pictures in every theme and language.

#include "core/tests/ui/UiTestSupport.h"
#include "core/util/CurrencyConversion.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/ui/InvoiceTotalsPanel.h"

#include <QDir>
#include <QFuture>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPromise>
#include <QVBoxLayout>

#include <qcoro/qcorofuture.h>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::child;

// Conversions answer through the event loop, so their results reach the labels after events have
// been processed. Call this after opening the panel, after a refresh that converts and after
// finishing a promise.
void settleTotalsPanel()
{
    testing::settleEvents(6);
}

InvoiceEditorOpening opening()
{
    InvoiceEditorOpening o;
    o.now = *Instant::parseIso(u"2025-06-10T09:30:00Z"_s);
    return o;
}

// The line has no VAT rate or source document of its own, so it is taxed at the panel's rate.
LineItemDraft priced(double quantity, double price)
{
    LineItemDraft line = blankLineItemDraft();
    line.quantity = quantity;
    line.unitPrice = price;
    return line;
}

QString panelText(QWidget* root, const char* name)
{
    return child<QLabel>(root, name)->text();
}

// Set the fields and the hold and fail switches before open(), because the panel asks for its
// first conversion while being opened. hold is tested before fail and wins when both are set. The
// window owns the panel; the pointer here does not.
struct PanelStage {
    // The panel's widgets are bound to the fields, so the window goes first, as on the editor page
    // (closing it still moves the focus out of them).
    InvoiceEditorFields fields{opening()};
    std::unique_ptr<QWidget> window = testing::makeWindow(QSize(420, 700));
    InvoiceTotalsPanel* panel = nullptr;
    std::shared_ptr<QPromise<std::optional<double>>> pending;
    bool hold = false;
    bool fail = false;
    QList<QString> asked;

    void open()
    {
        auto* layout = new QVBoxLayout(window.get());
        // The arguments are taken by value because a coroutine may be suspended after its caller
        // has returned, when references could dangle.
        panel = new InvoiceTotalsPanel(fields,
            [this](QString from, QString to, double amount) -> QCoro::Task<std::optional<double>> {
                asked.append(from + u">"_s + to);
                if (hold) {
                    pending = std::make_shared<QPromise<std::optional<double>>>();
                    pending->start();
                    // A later request replaces pending. This copy lives in the suspended coroutine
                    // and keeps its own promise alive, since destroying an unfinished QPromise
                    // cancels its future.
                    auto waiting = pending;
                    co_return co_await waiting->future();
                }
                if (fail)
                    throw std::runtime_error("rates unavailable");
                co_return amount * 2;
            },
            window.get());
        layout->addWidget(panel);
        layout->addStretch(1);
        // A change to one of these three texts refreshes the panel by itself. Lines and currencies
        // have no such link, so tests that change them later must call refresh(). With the panel
        // as context, the connections end when it is deleted.
        QObject::connect(&fields.taxRate, &InvoiceEditorText::changed, panel, [this] { panel->refresh(); });
        QObject::connect(&fields.totalAmount, &InvoiceEditorText::changed, panel, [this] { panel->refresh(); });
        QObject::connect(&fields.taxAmount, &InvoiceEditorText::changed, panel, [this] { panel->refresh(); });
        // isVisible() is false for every child of a window that is not shown, so the visibility
        // checks depend on this.
        window->show();
        settleTotalsPanel();
    }
};

TEST(InvoiceTotalsPanelTest, RateOverridesAdjustmentAndRounding)
{
    PanelStage stage;
    stage.fields.selectedCurrency = u"EUR"_s;
    stage.fields.homeCurrency = u"EUR"_s;
    stage.fields.taxRate.setText(u"20"_s);
    // The lines add up to 1232.0833333, shown as 1232.08; with 20 % VAT that is 1478.49999996,
    // shown as 1478.50.
    stage.fields.lineItems = {priced(1, 900), priced(1, 332.0833333)};
    stage.open();
    InvoiceTotalsPanel* panel = stage.panel;
    EXPECT_EQ(panelText(panel, "invoiceSubtotal"), u"EUR 1232.08"_s);
    EXPECT_EQ(panelText(panel, "invoiceTotal"), u"EUR 1478.50"_s);
    EXPECT_FALSE(child(panel, "invoiceAdjustment")->isVisible());

    // A typed total: the adjustment it implies, and the total it gives.
    stage.fields.totalAmount.setText(u"1500"_s);
    EXPECT_TRUE(child(panel, "invoiceAdjustment")->isVisible());
    EXPECT_EQ(panelText(panel, "invoiceAdjustment"), u"EUR 21.50"_s);
    EXPECT_EQ(panelText(panel, "invoiceTotal"), u"EUR 1500.00"_s);
    stage.fields.totalAmount.setText(u"abc"_s);
    EXPECT_EQ(panelText(panel, "invoiceAdjustment"), u"EUR 0.00"_s) << "a total that does not read is ignored";
    EXPECT_EQ(panelText(panel, "invoiceTotal"), u"EUR 1478.50"_s);
    stage.fields.totalAmount.setText(QString());

    // A typed VAT replaces the rate's.
    stage.fields.taxAmount.setText(u"0"_s);
    EXPECT_EQ(panelText(panel, "invoiceTotal"), u"EUR 1232.08"_s);
    stage.fields.taxAmount.setText(QString());

    // The rate takes at most four decimals, a comma or a point; empty counts as 0.
    auto* rate = child<QLineEdit>(panel, "invoiceTaxRateField");
    rate->selectAll();
    QTest::keyClicks(rate, u"12,3456"_s);
    // The fifth decimal is refused by the field, and the bound text in the fields stays in step
    // with what is shown.
    QTest::keyClicks(rate, u"7"_s);
    EXPECT_EQ(rate->text(), u"12,3456"_s);
    EXPECT_EQ(stage.fields.taxRate.text(), u"12,3456"_s);
    rate->selectAll();
    QTest::keyClick(rate, Qt::Key_Backspace);
    EXPECT_EQ(panelText(panel, "invoiceTotal"), u"EUR 1232.08"_s);
    EXPECT_FALSE(child(panel, "invoiceTaxRateMessage")->isVisible());
    // The separator can be typed, since it may be the start of a number, but alone it does not
    // read as one and brings up the message. The empty field just before did not.
    QTest::keyClicks(rate, u"."_s);
    EXPECT_TRUE(child(panel, "invoiceTaxRateMessage")->isVisible()) << "a lone separator is no number";
    EXPECT_EQ(panelText(panel, "invoiceTaxRateMessage"), u"Please enter a valid number"_s);

    // Halves round away from zero on the amount's shortest decimal form.
    stage.fields.taxRate.setText(u"0"_s);
    // The double nearest 2.675 lies slightly below it, so rounding the binary value would give
    // 2.67. Working from the shortest decimal form, "2.675", gives 2.68.
    stage.fields.lineItems = {priced(1, 2.675)};
    stage.panel->refresh();
    EXPECT_EQ(panelText(panel, "invoiceTotal"), u"EUR 2.68"_s);
}

TEST(InvoiceTotalsPanelTest, LinesWithTheirOwnVatHideTheRate)
{
    PanelStage stage;
    stage.fields.selectedCurrency = u"EUR"_s;
    stage.fields.homeCurrency = u"EUR"_s;
    stage.fields.taxRate.setText(u"20"_s);
    // A source document number and its own rate mark this line as imported. One such line among
    // ordinary ones is enough to hide the rate field, while the other line still uses the 20 %
    // rate.
    LineItemDraft imported = priced(1, 100);
    imported.sourceDocumentNumber = u"T-1"_s;
    imported.taxRate = 9;
    stage.fields.lineItems = {imported, priced(1, 50)};
    stage.open();
    EXPECT_FALSE(child(stage.panel, "invoiceTaxRateField")->isVisible());
    EXPECT_TRUE(child(stage.panel, "invoiceLinesVat")->isVisible());
    EXPECT_EQ(panelText(stage.panel, "invoiceLinesVat"), u"EUR 19.00"_s) << "9 % of 100 and 20 % of 50";
    EXPECT_EQ(panelText(stage.panel, "invoiceLinesVatNote"),
        u"VAT rates and amounts are preserved for each imported transaction."_s);

    // With the imported line gone the panel must switch back, so the choice is made anew at each
    // refresh.
    stage.fields.lineItems = {priced(1, 50)};
    stage.panel->refresh();
    EXPECT_TRUE(child(stage.panel, "invoiceTaxRateField")->isVisible());
    EXPECT_FALSE(child(stage.panel, "invoiceLinesVat")->isVisible());
}

TEST(InvoiceTotalsPanelTest, ConvertedLinesByCurrencyProgressAndFallback)
{
    // Either end of a leva and euro pair shows the other currency. An invoice in leva with a euro
    // base has both rows, the home total and the euro total, under the same caption, hence the
    // repeated label.
    const struct {
        const char* currency;
        const char* base;
        QStringList labels;   // the converted lines, in order
    } cases[] = {
        {"BGN", "BGN", {u"Total in EUR:"_s}},
        {"EUR", "BGN", {u"Total in BGN:"_s}},
        {"BGN", "EUR", {u"Total in EUR:"_s, u"Total in EUR:"_s}},
        {"USD", "EUR", {u"Total in EUR:"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.currency + std::string(" in ") + c.base);
        PanelStage stage;
        stage.fields.selectedCurrency = QString::fromLatin1(c.currency);
        stage.fields.homeCurrency = QString::fromLatin1(c.base);
        stage.fields.taxRate.setText(u"0"_s);
        stage.fields.lineItems = {priced(1, 100)};
        stage.open();
        QStringList labels;
        for (const char* name : {"invoiceHomeCurrencyTotalRow", "invoiceEurTotalRow"}) {
            // A row that does not apply may not exist, so a null result is skipped and adds no
            // label. The home currency row is read first, which fixes the order expected above.
            if (QWidget* row = stage.panel->findChild<QWidget*>(QString::fromLatin1(name))) {
                for (QLabel* label : row->findChildren<QLabel*>())
                    if (label->objectName().isEmpty())
                        labels.append(label->text());
            }
        }
        EXPECT_EQ(labels, c.labels);
    }

    // While the conversion runs: the label and the progress; then the amount.
    PanelStage stage;
    stage.fields.taxRate.setText(u"0"_s);
    stage.fields.lineItems = {priced(1, 100)};
    stage.hold = true;
    stage.open();
    QLabel* value = child<QLabel>(stage.panel, "invoiceEurTotal");
    EXPECT_FALSE(value->isVisible());
    EXPECT_TRUE(child<QProgressBar>(stage.panel, "invoiceEurTotalProgress")->isVisible());
    // Refreshing in the middle of a conversion must not lose the result. Whether or not the panel
    // asks again, pending holds the latest promise, and that is the one answered below.
    stage.panel->refresh();
    settleTotalsPanel();
    stage.pending->addResult(std::optional<double>(51.13));
    stage.pending->finish();
    settleTotalsPanel();
    // Looked up again, so the check does not rely on a pointer taken before the refresh.
    value = child<QLabel>(stage.panel, "invoiceEurTotal");
    EXPECT_TRUE(value->isVisible());
    EXPECT_EQ(value->text(), u"EUR 51.13"_s);
    EXPECT_FALSE(child<QProgressBar>(stage.panel, "invoiceEurTotalProgress")->isVisible());

    // A failed conversion: the fixed euro rate, never the leva shown as euros.
    stage.hold = false;
    stage.fail = true;
    // The refresh starts a conversion that now throws inside the coroutine. The panel must handle
    // that itself and fall back to the amount convertCurrency gives for 100 leva.
    stage.panel->refresh();
    settleTotalsPanel();
    EXPECT_EQ(child<QLabel>(stage.panel, "invoiceEurTotal")->text(),
        u"EUR "_s + QString::number(convertCurrency(u"BGN", u"EUR", 100), 'f', 2));
}

// The panel is drawn in the theme and language it is made in, as the editor makes it anew.
TEST(InvoiceTotalsPanelTest, Pictures)
{
    testing::ensureFonts();
    for (const int width : {420, 300}) {
        for (const bool converting : {false, true}) {
            PanelStage stage;
            stage.window->resize(width, 800);
            stage.hold = converting;
            if (converting) {
                stage.fields.taxRate.setText(u"20"_s);
                stage.fields.lineItems = {priced(12.5, 180), priced(1, 96.4)};
            } else {
                stage.fields.selectedCurrency = u"EUR"_s;
                stage.fields.taxRate.setText(u"20"_s);
                stage.fields.lineItems = {priced(12.5, 180), priced(1, 96.4)};
                // The lines come to 2250 + 96.40 = 2346.40, or 2815.68 with 20 % VAT. The typed
                // 2820 is 4.32 more, so the picture includes an adjustment.
                stage.fields.totalAmount.setText(u"2820"_s);
                stage.fields.sourceTotalAmount = 2815.5;
            }
            stage.open();
            QList<std::shared_ptr<QPromise<std::optional<double>>>> held;
            InvoiceTotalsPanel::Convert convert;
            if (converting)
                convert = [&held](QString, QString, double) -> QCoro::Task<std::optional<double>> {
                    auto promise = std::make_shared<QPromise<std::optional<double>>>();
                    promise->start();
                    // These promises are kept and never finished, so each panel made below is
                    // still converting when its picture is taken.
                    held.append(promise);
                    co_return co_await promise->future();
                };
            testing::inEveryThemeAndLanguage(stage.window.get(), [&](const QString& suffix) {
                // Deleting the panel also takes it out of the layout and the window, and the
                // pointer is replaced at once. The new panel has no refresh connections, which is
                // enough here because the fields no longer change.
                delete stage.panel;
                stage.panel = new InvoiceTotalsPanel(stage.fields, convert, stage.window.get());
                // Index 0 puts the panel above the stretch added by open(); appending it would
                // place it below. The cast holds because open() gave the window a QVBoxLayout.
                static_cast<QVBoxLayout*>(stage.window->layout())->insertWidget(0, stage.panel);
                settleTotalsPanel();
                const QString name = converting ? u"invoice-editor-totals-converting-"_s : u"invoice-editor-totals-"_s;
                // The width, the variant and the theme and language suffix all go into the name,
                // so no picture overwrites another. A failed save fails the test.
                EXPECT_TRUE(stage.panel->grab().save(QDir(testing::screenshotDir())
                        .filePath(name + QString::number(width) + u'-' + suffix + u".png"_s)));
            });
        }
    }
}

} // namespace
} // namespace quorvane
