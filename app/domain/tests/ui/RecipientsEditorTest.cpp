// The alert address rule and what "Add recipient" makes of the typed text.

#include "domain/ui/RecipientsEditor.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(RecipientsEditorRules, AddressesAndAdditions)
{
    // Blanks around an address are accepted but blanks inside it are not. The line break case
    // starts with a valid address, so it shows that the whole text is judged and not just its
    // first line.
    const struct {
        const char* text;
        bool valid;
    } addresses[] = {
        {"ops@acme.bg", true},
        {"  ops@acme.bg  ", true},
        {"ops@acme", false},
        {"ops@@acme.bg", false},
        {"ops @acme.bg", false},
        {"ops@acme.bg\r\nBcc: x@y.z", false},
        {"", false},
    };
    for (const auto& a : addresses) {
        SCOPED_TRACE(a.text);
        EXPECT_EQ(isValidEmailAddress(QString::fromUtf8(a.text)), a.valid);
    }

    const QList<QString> start{u"ops@acme.bg"_s};
    const struct {
        const char* name;
        const char* input;
        // An empty optional means the input gave no new list, and a null message means there is
        // nothing to tell the user. Input of blanks gives both.
        std::optional<QList<QString>> recipients;
        const char* message;
    } additions[] = {
        {"a new address, trimmed and in lower case", " Night@Acme.BG ", QList<QString>{u"ops@acme.bg"_s, u"night@acme.bg"_s}, nullptr},
        {"blanks only", "   ", std::nullopt, nullptr},
        {"an invalid address", "night@acme", std::nullopt, "Please enter a valid email"},
        {"the same address in capitals", "OPS@acme.bg", std::nullopt, "Recipient email is already added"},
    };
    for (const auto& a : additions) {
        SCOPED_TRACE(a.name);
        const RecipientAddition result = addNotificationRecipient(start, QString::fromUtf8(a.input));
        EXPECT_EQ(result.recipients, a.recipients);
        // The presence of a message is asserted first because the next step dereferences the
        // optional. A mismatch ends the whole test, including the cases not yet run.
        ASSERT_EQ(result.message.has_value(), a.message != nullptr);
        if (a.message) {
            EXPECT_STREQ(result.message->en, a.message);
        }
    }
}

} // namespace
} // namespace quorvane
