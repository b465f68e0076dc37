/*
 * Finds the user's company among an invoice's seller and buyer and copies the opposite party into
 * the reply's client fields. verifyInvoiceParties reduces tax numbers to sets and names to keys,
 * then partyIsUser compares each side with the user. A debit direction expects the user as seller,
 * another direction as buyer. The reply is changed in place, so it has to be read or serialised
 * after the check; a returned warning means that the client fields are now null.
 */
#include "extraction/InvoicePartyCheck.h"

#include "extraction/InvoiceFieldReading.h"

#include "core/util/TextHelpers.h"

#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

const QString kMismatch = u"The invoice parties do not match the selected invoice direction."_s;
const QString kUnverified = u"The invoice parties could not be verified. Review the original document."_s;

// Entry i here pairs with entry i of kSuffixes: index 2 takes buyerEik or sellerEik into
// clientEik. Both lists must keep the same order and length, because the copy loop uses one index
// for both.
constexpr const char* kClientKeys[] = {"clientName", "clientVatNumber", "clientEik", "clientMol", "clientAddress",
    "clientEmail", "clientPhoneNumber"};
constexpr const char* kSuffixes[] = {"Name", "VatNumber", "Eik", "Mol", "Address", "Email", "PhoneNumber"};

// The table holds lower-case letters only, so the text must be lowered first. One letter may give
// several (щ becomes sht), and ь gives none.
QString transliterate(const QString& lower)
{
    static const QHash<QChar, QString> table{{u'а', u"a"_s}, {u'б', u"b"_s}, {u'в', u"v"_s}, {u'г', u"g"_s},
        {u'д', u"d"_s}, {u'е', u"e"_s}, {u'ж', u"zh"_s}, {u'з', u"z"_s}, {u'и', u"i"_s}, {u'й', u"y"_s},
        {u'к', u"k"_s}, {u'л', u"l"_s}, {u'м', u"m"_s}, {u'н', u"n"_s}, {u'о', u"o"_s}, {u'п', u"p"_s},
        {u'р', u"r"_s}, {u'с', u"s"_s}, {u'т', u"t"_s}, {u'у', u"u"_s}, {u'ф', u"f"_s}, {u'х', u"h"_s},
        {u'ц', u"ts"_s}, {u'ч', u"ch"_s}, {u'ш', u"sh"_s}, {u'щ', u"sht"_s}, {u'ъ', u"a"_s}, {u'ь', QString()},
        {u'ю', u"yu"_s}, {u'я', u"ya"_s}};
    return replaceCharacters(lower, table);
}

// Writes null even for keys the reply lacked, so a partly filled client block cannot remain.
void clearClientFields(Json& reply)
{
    for (const char* key : kClientKeys)
        reply[key] = nullptr;
}

// Identifiers decide alone when both sides have them: an equal name cannot outweigh differing
// numbers. The name counts only when one of the sets is empty, and an empty user key matches
// nobody.
bool partyIsUser(const QSet<QString>& userIds, const QSet<QString>& partyIds, const QString& userKey,
    const QString& partyName)
{
    if (!userIds.isEmpty() && !partyIds.isEmpty())
        return userIds.intersects(partyIds);
    return !userKey.isEmpty() && partyNameKey(partyName) == userKey;
}

QSet<QString> partyIds(const Json& reply, const std::string& prefix)
{
    return taxIdentifierSet(cleanReplyText(reply, (prefix + "VatNumber").c_str()),
        cleanReplyText(reply, (prefix + "Eik").c_str()));
}

} // namespace

QSet<QString> taxIdentifierSet(const QString& first, const QString& second)
{
    static const QRegularExpression other(u"[^A-Z0-9]"_s);
    static const QRegularExpression bulgarian(u"^BG(?=\\d{9,13}$)"_s);
    QSet<QString> ids;
    for (const QString& text : {first, second}) {
        // The prefix pattern is anchored and wants bare digits behind BG, so blanks and
        // punctuation must go first: "bg 123 456 789" becomes BG123456789, then 123456789. With 8
        // digits the prefix stays.
        QString id = text.toUpper().remove(other).remove(bulgarian);
        if (!id.isEmpty())
            ids.insert(id);
    }
    return ids;
}

QString partyNameKey(const QString& name)
{
    static const QRegularExpression other(u"[^a-z0-9]+"_s);
    static const QStringList legalForms{u"eood"_s, u"ood"_s, u"ead"_s, u"ad"_s, u"ltd"_s, u"limited"_s, u"llc"_s,
        u"inc"_s, u"gmbh"_s};
    // Transliteration has to precede the replacement, which would otherwise turn Cyrillic letters
    // into blanks.
    QStringList words = transliterate(name.toLower()).replace(other, u" "_s).trimmed().split(u' ', Qt::SkipEmptyParts);
    // Legal forms are dropped from the end only, so one inside the name stays. A name made of
    // nothing else, such as ООД, gives an empty key.
    while (!words.isEmpty() && legalForms.contains(words.last()))
        words.removeLast();
    return words.join(QString());
}

QStringList verifyInvoiceParties(Json& reply, const QString& userCompany, PaymentType direction, const QString& userEik,
    const QString& userVatNumber)
{
    const QSet<QString> userIds = taxIdentifierSet(userVatNumber, userEik);
    const QSet<QString> sellerIds = partyIds(reply, "seller");
    const QSet<QString> buyerIds = partyIds(reply, "buyer");
    const QString sellerName = cleanReplyText(reply, "sellerName");
    const QString buyerName = cleanReplyText(reply, "buyerName");
    const QString userKey = partyNameKey(userCompany);
    const bool userKnown = !userIds.isEmpty() || !userKey.isEmpty();
    const bool sellerIsUser = partyIsUser(userIds, sellerIds, userKey, sellerName);
    const bool buyerIsUser = partyIsUser(userIds, buyerIds, userKey, buyerName);

    if (!sellerName.isEmpty() || !buyerName.isEmpty() || !sellerIds.isEmpty() || !buyerIds.isEmpty()) {
        const bool outgoing = direction == PaymentType::debit;
        const bool expected = outgoing ? sellerIsUser : buyerIsUser;
        const bool other = outgoing ? buyerIsUser : sellerIsUser;
        // Going on needs a match on the expected side alone. A match on the other side alone gives
        // the mismatch text; both sides or neither give the unverified text.
        if (other || !expected) {
            clearClientFields(reply);
            return {other && !expected ? kMismatch : kUnverified};
        }
        const std::string counterparty = outgoing ? "buyer" : "seller";
        const QString name = cleanReplyText(reply, (counterparty + "Name").c_str());
        if (name.isEmpty()) {
            clearClientFields(reply);
            return {kUnverified};
        }
        const QSet<QString> counterpartyIds = outgoing ? buyerIds : sellerIds;
        const QSet<QString> clientIds =
            taxIdentifierSet(cleanReplyText(reply, "clientVatNumber"), cleanReplyText(reply, "clientEik"));
        const QString nameKey = partyNameKey(name);
        // Old client values may fill gaps only if they describe the same company: equal name keys,
        // no identifier of the user, and no contradiction between the identifiers. An empty set on
        // either side counts as no contradiction.
        const bool sameClient = !nameKey.isEmpty() && nameKey == partyNameKey(cleanReplyText(reply, "clientName"))
            && !clientIds.intersects(userIds)
            && (counterpartyIds.isEmpty() || clientIds.isEmpty() || counterpartyIds.intersects(clientIds));
        // Copied before the loop, which overwrites these same keys.
        QHash<QString, Json> remembered;
        for (const char* key : kClientKeys)
            remembered.insert(QString::fromLatin1(key), reply.contains(key) ? reply.at(key) : Json());
        // The counterparty's own value wins, then the remembered one if it is the same client,
        // else null. An outgoing invoice without buyerEmail thus keeps clientEmail only when
        // sameClient holds.
        for (std::size_t i = 0; i < std::size(kSuffixes); ++i) {
            const QString value = cleanReplyText(reply, (counterparty + kSuffixes[i]).c_str());
            if (!value.isEmpty())
                reply[kClientKeys[i]] = value.toStdString();
            else if (sameClient)
                reply[kClientKeys[i]] = remembered.value(QString::fromLatin1(kClientKeys[i]));
            else
                reply[kClientKeys[i]] = nullptr;
        }
        reply["clientName"] = name.toStdString();
        return {};
    }

    const QString clientName = cleanReplyText(reply, "clientName");
    const QSet<QString> clientIds =
        taxIdentifierSet(cleanReplyText(reply, "clientVatNumber"), cleanReplyText(reply, "clientEik"));
    // With neither seller nor buyer named, the client block survives only for a credit direction,
    // a known user and a client that is not the user by number or name.
    const bool keep = userKnown && direction == PaymentType::credit && !clientName.isEmpty()
        && !clientName.startsWith(u"**"_s) && !clientIds.intersects(userIds)
        && (userKey.isEmpty() || partyNameKey(clientName) != userKey);
    if (keep)
        return {};
    clearClientFields(reply);
    return {kUnverified};
}

} // namespace quorvane
