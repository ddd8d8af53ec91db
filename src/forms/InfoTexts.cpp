#include "forms/InfoTexts.h"

#include <QCoreApplication>

#include "routines/ProductInfo.h"
#include "routines/TextRoutines.h"
#include "routines/VersionRoutines.h"

namespace nachtwache {

namespace {

// Passed to AppVersionText to choose its form, here and in the mail subject.
constexpr std::int32_t BracketedShortVersion = 256;
// The form used in the update address.
constexpr std::int32_t BareVersion = 1;
// Two carriage returns separate the paragraphs of InfoText.
const QString ParagraphBreak = QStringLiteral("\r\r");

QString Text(const char *source) {
    return QCoreApplication::translate("InfoTexts", source);
}

QString Latin1(const char *text) {
    return QString::fromLatin1(text);
}

// The span always has both ends, even when the current year equals the first year.
QString CopyrightLine(int currentYear) {
    return QStringLiteral("\u00a9 %1-%2 %3, %4")
        .arg(ProductFirstYear)
        .arg(currentYear)
        .arg(Latin1(MakerLegalName), Latin1(MakerContactAddress));
}

}  // namespace

QString InfoTitle() {
    return Text(QT_TRANSLATE_NOOP("InfoTexts", "Info über %1")).arg(Latin1(ProductName));
}

QString InfoText(int currentYear) {
    const QString description = QCoreApplication::translate("ProductInfo", ProductDescription);
    // With an empty description, no space follows the dash, so the first line ends in " –".
    return Latin1(ProductName) + AppVersionText(BracketedShortVersion) + QStringLiteral(" \u2013") +
           (description.isEmpty() ? QString() : QStringLiteral(" ")) + description +
           ParagraphBreak + CopyrightLine(currentYear) + ParagraphBreak +
           Text(QT_TRANSLATE_NOOP("InfoTexts",
                                  "Verbesserungsvorschläge sind mir immer gern willkommen. Weitere "
                                  "interessante Tools und Infos finden Sie auf meiner Web-Site "
                                  "unter %1"))
               .arg(Latin1(MakerWebHost).toUpper());
}

// The original named the platform it ran on; so does this one.
QString SupportMailTarget() {
    // The subject is appended as translated, without percent-encoding.
    return QStringLiteral("mailto:") + Latin1(MakerSupportAddress) + QStringLiteral("?subject=") +
           Text(QT_TRANSLATE_NOOP("InfoTexts", "Ihre Software %1 unter Linux %2"))
               .arg(Latin1(ProductName) + AppVersionText(BracketedShortVersion),
                    WindowsVersionText());
}

// ExpandMessage fills %1 to %3 with name, version and system text. toLower then lowers the whole
// address, host and query included.
QString UpdateTarget() {
    const QString updateTemplate =
        Latin1(MakerWebHost) + QStringLiteral("/?find_update&app=%1&ver=%2&win=%3");
    return ExpandMessage(updateTemplate,
                         {Latin1(ProductName), AppVersionText(BareVersion), WindowsVersionText()})
        .toLower();
}

}  // namespace nachtwache
