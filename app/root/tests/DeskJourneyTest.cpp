// A new user's desk through the real window, as a person uses it around the daily work: the
// notification bell, the company's branding on its documents, the preferences and the audit trail,
// the password. Only clicks on what is shown, typed keys, Enter, Escape and Tab; each step checks
// what the user sees and leaves a picture in <build>/screenshots/desk/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"
#include "testing/PdfReadBack.h"
#include "testing/TestSupport.h"
#include "testing/tacho/TachoDownloadBuilder.h"

#include "core/ui/MessageHost.h"
#include "core/util/SofiaTime.h"
#include "partners/tests/UrlCapture.h"
#include "root/MainWindow.h"
#include "settings/ui/PictureViews.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvane;
using quorvane::testing::RealApp;
using quorvane::testing::expectBulgarianOnly;
using quorvane::testing::kSlow;
using quorvane::testing::shown;
using quorvane::testing::bellBadge;
using quorvane::testing::expectBadge;
using quorvane::testing::withTheBellsPanel;

namespace {

// Waits until some shown text holds `part`.
bool waitForPart(const RealApp& app, const QString& part)
{
    return QTest::qWaitFor([&] { return app.shows(part); }, kSlow);
}

// The headlines of the audit trail's rows that name no changed field under them: an event the
// user can read nothing of.
QStringList auditRowsWithoutAField(const RealApp& app)
{
    static const QRegularExpression rowName(QStringLiteral("^audit-activity-"));
    QStringList rows;
    for (QWidget* row : app.window().findChildren<QWidget*>(rowName)) {
        if (!row->isVisible() || row->findChild<QLabel*>(QStringLiteral("auditActivityFields")))
            continue;
        const auto* headline = row->findChild<QLabel*>(QStringLiteral("auditActivityHeadline"));
        rows << (headline ? headline->text() : row->objectName());
    }
    return rows;
}

// The bell of the new company: nothing yet. A driver's card with a day of twelve hours at the
// wheel, imported from the tachograph screen, makes the server's check raise its findings: the bell
// counts them, opening one leads to the finding on the tachograph screen and reads it, and "Mark all
// as read" reads the rest.
void theBell(RealApp& app)
{
    EXPECT_EQ(bellBadge(app), QString());
    withTheBellsPanel(app, [&] {
        EXPECT_TRUE(app.waitFor(QStringLiteral("No notifications yet"))) << shown(app).toStdString();
        EXPECT_TRUE(app.shows(QStringLiteral("Notifications"))) << shown(app).toStdString();
        app.screenshot(QStringLiteral("bell-empty"));
    });

    using namespace quorvane::tacho::testing;
    // Four hours at the wheel one day, then twelve without a break the next.
    const CardDay before{sofiaCalendarDay(Instant::nowUtc()).addDays(-5), 200, {{Act::rest, 0}, {Act::driving, 480}, {Act::rest, 720}}};
    const CardDay longDay{sofiaCalendarDay(Instant::nowUtc()).addDays(-4), 900,
        {{Act::rest, 0}, {Act::driving, 300}, {Act::work, 1020}, {Act::rest, 1050}}};
    const QString card = app.folder().write(QStringLiteral("driver-card.ddd"), cardFile(CardHolder{}, cardActivityData({before, longDay}, 400)));
    app.click(QStringLiteral("Tachograph Data"));
    app.click(QStringLiteral("Import DDD File"));
    quorvane::testing::chooseFile(app, card);
    ASSERT_TRUE(app.waitFor(QStringLiteral("24-Hour Activity Timeline"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("card-imported"));
    expectBadge(app, QStringLiteral("4"));
    // Without the desktop's notification service the window announces each one itself, with a way
    // to it.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Open"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Tachograph finding needs review"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("bell-rings"));
    // Each finding, by the driver's name and the rule.
    const QStringList findings{QStringLiteral("Daily driving exceeded 10 hours"), QStringLiteral("Continuous driving exceeded 4h 30m"),
        QStringLiteral("Working-time breaks are insufficient"), QStringLiteral("More than six hours worked without a break")};
    QString opened;
    withTheBellsPanel(app, [&] {
        for (const QString& finding : findings)
            EXPECT_TRUE(app.visibleTexts().contains(QStringLiteral("Ivan Petrov: ") + finding + u'.')) << shown(app).toStdString();
        EXPECT_EQ(app.visibleTexts().count(QStringLiteral("Tachograph finding needs review")), 4) << shown(app).toStdString();
        EXPECT_TRUE(app.shows(QStringLiteral("Just now"))) << shown(app).toStdString();
        app.screenshot(QStringLiteral("bell-panel"));
        QWidget* first = QApplication::activePopupWidget()->findChild<QWidget*>(QStringLiteral("notificationPanelItem"));
        ASSERT_NE(first, nullptr);
        opened = first->findChild<QLabel*>(QStringLiteral("notificationPanelItemBody"))->text();
        app.click(first);
    });
    // The finding opened leads the tachograph screen's review, and is read.
    const QString driver = QStringLiteral("Ivan Petrov: ");
    ASSERT_TRUE(opened.startsWith(driver) && opened.endsWith(u'.')) << opened.toStdString();
    const QString review = QStringLiteral("Ivan Petrov • ") + opened.mid(driver.size()).chopped(1);
    ASSERT_TRUE(app.waitFor(review, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("4 finding(s) need review"), kSlow)) << shown(app).toStdString();
    // Set apart from the others, framed in the accent colour.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* box : app.window().findChildren<QWidget*>())
            if (box->objectName().startsWith(QStringLiteral("notification-finding-")) && box->isVisible())
                for (const QLabel* label : box->findChildren<QLabel*>())
                    if (label->text() == review)
                        return true;
        return false;
    }, kSlow)) << review.toStdString() << " not set apart on " << shown(app).toStdString();
    expectBadge(app, QStringLiteral("3"));
    app.screenshot(QStringLiteral("bell-opened"));
    withTheBellsPanel(app, [&] {
        app.screenshot(QStringLiteral("bell-one-read"));
        app.click(QStringLiteral("Mark all as read"));
    });
    expectBadge(app, QString());
    // All read: the items stay, and there is nothing left to mark.
    withTheBellsPanel(app, [&] {
        EXPECT_EQ(app.visibleTexts().count(QStringLiteral("Tachograph finding needs review")), 4) << shown(app).toStdString();
        EXPECT_FALSE(app.shows(QStringLiteral("Mark all as read"))) << shown(app).toStdString();
        app.screenshot(QStringLiteral("bell-all-read"));
    });
}

// A picture of `size` in one colour with a mark on it, as a PNG file in the test's folder.
QString pictureFile(RealApp& app, const QString& name, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(QRect(QPoint(size.width() / 4, size.height() / 4), size / 2), Qt::black);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return app.folder().write(name, png);
}

// Whether the picture frame `name` shows a stored picture (not its placeholder).
bool showsAPicture(const RealApp& app, const QString& name)
{
    auto* frame = app.window().findChild<PictureFrame*>(name);
    return frame && frame->isShowingPicture();
}

// Chooses `file` in the file dialog that the click on `picture` opens.
void choosePicture(RealApp& app, QWidget* picture, const QString& file)
{
    app.click(picture);
    quorvane::testing::chooseFile(app, file);
}

// The company's logo, the user's signature and stamp, from the settings; a damaged picture is
// refused with its reason.
void theBranding(RealApp& app)
{
    app.click(QStringLiteral("Settings"));
    app.click(QStringLiteral("Personal profile"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Upload your signature and stamp to auto-insert them in work order PDFs."), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("personal-profile"));
    const QString damaged = app.folder().write(QStringLiteral("signature-scan.png"), QByteArray("\x89PNG\r\n\x1a\nnot really a picture"));
    choosePicture(app, app.window().findChild<QWidget*>(QStringLiteral("signaturePicture")), damaged);
    // Refused with its reason, in the message bar and under the picture, which stays empty.
    ASSERT_TRUE(QTest::qWaitFor([] {
        const MessageHost* host = MessageHost::appHost();
        return host && host->currentText() == QStringLiteral("Signature Upload Failed\nInvalid image format");
    }, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(waitForPart(app, QStringLiteral("Invalid image format"))) << shown(app).toStdString();
    EXPECT_FALSE(showsAPicture(app, QStringLiteral("signaturePicture")));
    app.screenshot(QStringLiteral("signature-damaged"));
    choosePicture(app, app.window().findChild<QWidget*>(QStringLiteral("signaturePicture")),
        pictureFile(app, QStringLiteral("signature.png"), QSize(600, 200), QColor(30, 60, 200)));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Signature updated successfully"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsAPicture(app, QStringLiteral("signaturePicture")); }, kSlow));
    app.screenshot(QStringLiteral("signature-uploaded"));
    choosePicture(app, app.window().findChild<QWidget*>(QStringLiteral("stampPicture")),
        pictureFile(app, QStringLiteral("stamp.png"), QSize(300, 300), QColor(200, 30, 30)));
    ASSERT_TRUE(QTest::qWaitFor([] {
        const QWidget* modal = QApplication::activeModalWidget();
        return modal && modal->objectName() == QLatin1String("imageCropDialog");
    }, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("stamp-crop"));
    app.click(QStringLiteral("Confirm"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Stamp updated successfully"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsAPicture(app, QStringLiteral("stampPicture")); }, kSlow));
    app.screenshot(QStringLiteral("stamp-uploaded"));
    // The failure under the signature went with the picture that took its place.
    EXPECT_FALSE(app.shows(QStringLiteral("Invalid image format"))) << shown(app).toStdString();

    app.click(QStringLiteral("Company details"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* logo = app.window().findChild<QWidget*>(QStringLiteral("companyLogo"));
        return logo && logo->isVisible();
    }, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("company-details"));
    choosePicture(app, app.window().findChild<QWidget*>(QStringLiteral("companyLogo")),
        pictureFile(app, QStringLiteral("logo.png"), QSize(400, 400), QColor(20, 150, 60)));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Crop Image"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Confirm"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Company logo updated successfully"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsAPicture(app, QStringLiteral("companyLogo")); }, kSlow));
    app.screenshot(QStringLiteral("logo-uploaded"));
}

// The images a PDF file holds, as pdfimages lists them: one line each.
QStringList pdfImages(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    process.waitForFinished(30000);
    QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Its two lines of headings.
    return lines.mid(2);
}

// A customer's invoice entered by hand from the invoice list at the default rate set in the
// settings, and its PDF: the company's logo is drawn on it.
void theLogoOnAnInvoice(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    // A default VAT rate of 9 % for new invoices, from the invoicing settings: kept as it is left.
    app.click(QStringLiteral("Settings"));
    app.click(QStringLiteral("Invoicing"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Default invoice tax rate"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Default invoice tax rate"), QStringLiteral("9"));
    app.press(Qt::Key_Tab);
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("default-tax-rate"));

    quorvane::testing::aFirstDebitInvoiceByHand(app);
    if (::testing::Test::HasFatalFailure())
        return;
    app.fill(QStringLiteral("Business"), QStringLiteral("Balkan Cargo OOD"));
    app.fill(QStringLiteral("Description"), QStringLiteral("Sofia - Varna, full truck"));
    app.fill(QStringLiteral("Quantity"), QStringLiteral("1"));
    app.fill(QStringLiteral("Unit Price"), QStringLiteral("800"));
    // The rate is the default one.
    ASSERT_TRUE(app.waitFor(QStringLiteral("EUR 872.00"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoice-entered"));
    const QString number = sofiaCalendarDay(Instant::nowUtc()).toString(QStringLiteral("yyyyMM")) + QStringLiteral("0001");
    const QString pdf = quorvane::testing::savedInvoicesPdf(app, desktop, number);
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = quorvane::testing::pdfText(pdf).simplified();
    for (const QString& part : {QStringLiteral("INVOICE"), number, QStringLiteral("Balkan Cargo OOD"), QStringLiteral("Sofia - Varna, full truck"),
             QStringLiteral("EUR 872.00")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << " not in the invoice PDF:\n" << text.toStdString();
    // The logo is its one picture.
    EXPECT_EQ(pdfImages(pdf).size(), 1) << pdfImages(pdf).join(u'\n').toStdString();
    app.click(QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Edit Invoice"), kSlow)) << shown(app).toStdString();
}

// A work order for the same customer, Varna to Berlin, and its transport-order PDF from the
// detail: the user's signature and stamp and the company's logo are drawn on it.
void theSignatureAndStampOnAWorkOrder(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    quorvane::testing::beginTheFirstWorkOrder(app);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Search shippers"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Search or type new Supplier name"));
    app.clickItem(QStringLiteral("Balkan Cargo OOD"));
    app.fill(QStringLiteral("Search for address"), QStringLiteral("Port Varna"), QStringLiteral("Activity 1"));
    app.clickItem(QStringLiteral("Port Varna, Varna, Bulgaria"));
    app.fill(QStringLiteral("Search for address"), QStringLiteral("Lagerstrasse"), QStringLiteral("Activity 2"));
    app.clickItem(QStringLiteral("Lagerstrasse 5, Berlin, Germany"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Checking address…"), kSlow)) << shown(app).toStdString();
    // The loading day, today, as a date without a time; the unloading takes the same day.
    app.clickNear(QStringLiteral("Activity 1"), QStringLiteral("Set date and time"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select time type")));
    app.click(QStringLiteral("Date only"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Select time type")));
    app.fill(QStringLiteral("Total price (EUR)"), QStringLiteral("1850"));
    app.screenshot(QStringLiteral("work-order-filled"));
    app.click(QStringLiteral("Create Work Order"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Add Work Order"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("work-order-saved"));
    const QString number = sofiaCalendarDay(Instant::nowUtc()).toString(QStringLiteral("yyyyMM")) + QStringLiteral("-00001");
    app.clickItem(number);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Activity Timeline"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Loading data..."), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("0/2"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("work-order-detail"));
    qsizetype seen = desktop.opened.size();
    app.clickNear(QStringLiteral("Activity Timeline"), QStringLiteral("More"));
    app.clickItem(QStringLiteral("Generate PDF"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.find(QStringLiteral("No assigned goods")) || desktop.opened.size() > seen; }, kSlow));
    if (app.find(QStringLiteral("No assigned goods")))
        app.click(QStringLiteral("Continue"));
    const QString pdf = quorvane::testing::nextOpenedFile(desktop, seen);
    ASSERT_TRUE(pdf.endsWith(QStringLiteral(".pdf"))) << pdf.toStdString() << "\n" << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("work-order-pdf"));
    const QString text = quorvane::testing::pdfText(pdf).simplified();
    for (const QString& part : {QStringLiteral("Transport Work Order %1").arg(number), QStringLiteral("Balkan Cargo OOD"),
             QStringLiteral("Loading address: Loading date and time: Port Varna, 9000 Varna, Bulgaria"),
             QStringLiteral("Lagerstraße 5, 10115 Berlin, Germany"), QStringLiteral("Name: Vesela Dimova (signature and stamp)")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << " not in the work-order PDF:\n" << text.toStdString();
    // The logo and the stamp as framed (square), and the signature as it was chosen, 600 x 200.
    QStringList sizes;
    for (const QString& line : pdfImages(pdf)) {
        const QStringList columns = line.simplified().split(u' ');
        if (columns.size() > 4)
            sizes << columns[3] + u'x' + columns[4];
    }
    sizes.sort();
    EXPECT_EQ(sizes, (QStringList{QStringLiteral("512x512"), QStringLiteral("512x512"), QStringLiteral("600x200")}))
        << pdfImages(pdf).join(u'\n').toStdString();
}

// The audit trail in the settings lists what the walk changed.
void theAuditTrail(RealApp& app)
{
    app.click(QStringLiteral("Settings"));
    app.click(QStringLiteral("Audit Trail"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Search person, item, or action"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    // The pictures, newest first, each under the profile it changed and named as the settings
    // name it; the company's creation before them.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Company profile ТРАНСПОРТ ДЕМО ЕООД · Updated"), kSlow)) << shown(app).toStdString();
    const QStringList texts = app.visibleTexts();
    const qsizetype logo = texts.indexOf(QStringLiteral("Logo"));
    const qsizetype stamp = texts.indexOf(QStringLiteral("Stamp"), logo);
    const qsizetype signature = texts.indexOf(QStringLiteral("Signature"), stamp);
    EXPECT_TRUE(logo >= 0 && stamp > logo && signature > stamp) << shown(app).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Profile Vesela Dimova · Updated"))) << shown(app).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Company ТРАНСПОРТ ДЕМО ЕООД · Created"))) << shown(app).toStdString();
    // Every row says what changed; joining the company is the team member's row, not an empty one
    // of the profile.
    EXPECT_EQ(auditRowsWithoutAField(app), QStringList()) << shown(app).toStdString();
    app.screenshot(QStringLiteral("audit-trail"));
    app.click(QStringLiteral("Filters"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Show results"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("audit-filters"));
    // The user's own profile only, by its area: her pictures, not the company's.
    app.click(QStringLiteral("All areas"));
    app.clickItem(QStringLiteral("Profile"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto* area = app.window().findChild<QComboBox*>(QStringLiteral("audit-filter-area-profile"));
        return area && area->isVisible() && !QApplication::activePopupWidget();
    }, kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Show results"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Filters (1)"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Company ТРАНСПОРТ ДЕМО ЕООД · Created"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    for (const QString& part : {QStringLiteral("Profile Vesela Dimova · Updated"), QStringLiteral("Stamp"), QStringLiteral("Signature")})
        EXPECT_TRUE(app.visibleTexts().contains(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    for (const QString& part : {QStringLiteral("Logo"), QStringLiteral("Company profile ТРАНСПОРТ ДЕМО ЕООД · Updated")})
        EXPECT_FALSE(app.visibleTexts().contains(part)) << part.toStdString() << " on " << shown(app).toStdString();
    EXPECT_EQ(auditRowsWithoutAField(app), QStringList()) << shown(app).toStdString();
    app.screenshot(QStringLiteral("audit-profile-only"));
    app.click(QStringLiteral("Filters (1)"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Show results"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Reset"));
    app.click(QStringLiteral("Show results"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Show results"))) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Company ТРАНСПОРТ ДЕМО ЕООД · Created"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Logo"))) << shown(app).toStdString();
}

// The interface in Bulgarian and dark from the settings, the window at its least width: the bell's
// list, the branding and the audit trail speak Bulgarian; the choices, and the invoices' default
// rate, are kept over a sign-out.
void inBulgarianAtTheLeastWidth(RealApp& app, const quorvane::testing::JourneyAccount& account)
{
    quorvane::testing::inBulgarianAt1024(app);
    if (::testing::Test::HasFatalFailure())
        return;
    quorvane::testing::watchMessages(&app.window());
    // Dark, from the same page.
    app.click(QStringLiteral("Тъмна"));
    ASSERT_TRUE(app.waitForThemeSettled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return quorvane::testing::isDark(app); }, kSlow));
    app.screenshot(QStringLiteral("settings-bg"));
    expectBulgarianOnly(app);

    withTheBellsPanel(app, [&] {
        EXPECT_TRUE(app.visibleTexts().contains(QStringLiteral("Известия"))) << shown(app).toStdString();
        // Each title on one line, cut where the panel ends.
        const QStringList texts = app.visibleTexts();
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                      [](const QString& text) { return text.startsWith(QStringLiteral("Констатация от тахографа")); }),
            4) << shown(app).toStdString();
        EXPECT_TRUE(app.visibleTexts().contains(QStringLiteral("Ivan Petrov: Дневното шофиране надхвърля 10 часа.")))
            << shown(app).toStdString();
        EXPECT_FALSE(app.shows(QStringLiteral("Маркирай всички като прочетени"))) << shown(app).toStdString();
        app.screenshot(QStringLiteral("bell-bg"));
        expectBulgarianOnly(app);
    });

    app.click(QStringLiteral("Личен профил"));
    ASSERT_TRUE(app.waitForAnswers());
    // Down to the pictures.
    app.scrollIntoView(app.window().findChild<QWidget*>(QStringLiteral("stampPicture")));
    for (const QString& caption : {QStringLiteral("Подпис и печат"), QStringLiteral("Подпис"), QStringLiteral("Печат")})
        EXPECT_TRUE(app.visibleTexts().contains(caption)) << caption.toStdString() << " not on " << shown(app).toStdString();
    app.screenshot(QStringLiteral("personal-profile-bg"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Данни за фирмата"));
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("company-details-bg"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Одитна следа"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Търси човек, запис или действие"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    for (const QString& picture : {QStringLiteral("Лого"), QStringLiteral("Печат"), QStringLiteral("Подпис")})
        EXPECT_TRUE(app.visibleTexts().contains(picture)) << picture.toStdString() << " not on " << shown(app).toStdString();
    app.screenshot(QStringLiteral("audit-trail-bg"));
    expectBulgarianOnly(app);

    // Signed out and back in, the interface stays Bulgarian and dark.
    quorvane::testing::signOut(app, quorvane::testing::SignUpTexts::bulgarian());
    app.fill(QStringLiteral("Имейл"), account.email);
    app.fill(QStringLiteral("Парола"), account.password);
    app.press(Qt::Key_Return);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Настройки"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    EXPECT_TRUE(quorvane::testing::isDark(app));
    app.screenshot(QStringLiteral("signed-in-again-bg"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Настройки"));
    app.click(QStringLiteral("Общи"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Български (Bulgarian)"), kSlow)) << shown(app).toStdString();
    auto* dark = qobject_cast<QAbstractButton*>(app.find(QStringLiteral("Тъмна")));
    ASSERT_NE(dark, nullptr);
    EXPECT_TRUE(dark->isChecked());
    app.screenshot(QStringLiteral("preferences-kept-bg"));
    // And the invoices' default rate with them.
    app.click(QStringLiteral("Фактуриране"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Данъчна ставка по подразбиране"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* rate = qobject_cast<QLineEdit*>(app.field(QStringLiteral("Данъчна ставка по подразбиране")));
        return rate && rate->text() == QStringLiteral("9");
    }, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoicing-kept-bg"));
    expectBulgarianOnly(app);
}

// A forgotten password, from the sign-in screen, still in Bulgarian: the reset mail's link (opened
// in the browser, which hands it to the program) leads to the new password; the old one is
// refused, the new one signs in.
void aNewPassword(RealApp& app, quorvane::testing::JourneyAccount& account)
{
    quorvane::testing::signOut(app, quorvane::testing::SignUpTexts::bulgarian());
    app.click(QStringLiteral("Забравена парола?"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Възстановяване на парола"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("forgot-password-bg"));
    expectBulgarianOnly(app);
    app.fill(QStringLiteral("Имейл адрес"), account.email);
    app.click(QStringLiteral("Изпрати връзка"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Проверете имейла си"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("reset-link-sent-bg"));
    expectBulgarianOnly(app);
    const QString mail = app.outboxLink(account.email, QStringLiteral("recovery"));
    ASSERT_FALSE(mail.isEmpty());
    const QByteArray opened = app.followLink(mail);
    ASSERT_TRUE(app.handOverLink(QString::fromUtf8(opened))) << opened.toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Създайте нова парола"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("new-password-bg"));
    expectBulgarianOnly(app);
    const QString old = account.password;
    account.password = QStringLiteral("Desk-Secret-8");
    app.fill(QStringLiteral("Нова парола"), account.password);
    app.fill(QStringLiteral("Потвърдете новата парола"), account.password);
    app.click(QStringLiteral("Актуализирай паролата"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Паролата е актуализирана"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("password-updated-bg"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Продължи"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Забравена парола?"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Имейл"), account.email);
    app.fill(QStringLiteral("Парола"), old);
    app.press(Qt::Key_Return);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Имейлът или паролата са неправилни."), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Опитай отново"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("old-password-refused-bg"));
    expectBulgarianOnly(app);
    app.fill(QStringLiteral("Парола"), account.password);
    app.press(Qt::Key_Return);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Табло"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("signed-in-with-new-password-bg"));
    expectBulgarianOnly(app);
}

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    quorvane::testing::JourneyAccount account;
    quorvane::testing::startCompany(app, account);
    theBell(app);
    theBranding(app);
    theLogoOnAnInvoice(app, desktop);
    theSignatureAndStampOnAWorkOrder(app, desktop);
    theAuditTrail(app);
    inBulgarianAtTheLeastWidth(app, account);
    aNewPassword(app, account);
}

} // namespace

TEST(DeskJourney, ANewUsersDesk)
{
    // What the application hands to the desktop: the PDFs it opens.
    quorvane::testing::UrlCapture desktop({QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")});
    RealApp app(QStringLiteral("desk"));
    quorvane::testing::walkThrough(app, [&] { walk(app, desktop); });
    quorvane::testing::expectNoneRefusedOnTheWay();
}
