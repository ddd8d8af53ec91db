// After the password dialog, the typed password is nowhere in the process's memory: not
// as the boxes' UTF-16, not as the UTF-8 the run is handed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "forms/PassWortFRM.h"
#include "support/MemorySearch.h"
#include "support/ScriptedDesktop.h"

namespace nachtwache {
namespace {

// The password, each unit one higher than typed, so that the binary holds no copy of it.
constexpr char16_t Shifted[] = u"X\u00FDtufogvdit.Obdiugbmufs.\u00D7m{xfjh.3829";
constexpr std::size_t Length = std::size(Shifted) - 1;
volatile char16_t shift = 1;

char16_t PasswordUnit(std::size_t index) {
    return static_cast<char16_t>(Shifted[index] - shift);
}

// The password as UTF-16LE and as UTF-8, kept where the search leaves them out.
class Search {
public:
    Search() {
        const std::span<std::uint8_t> utf16 = memory_.needle(2 * Length);
        std::span<std::uint8_t> utf8 = memory_.needle(2 * Length);
        std::size_t utf8Length = 0;
        for (std::size_t index = 0; index < Length; ++index) {
            const char16_t unit = PasswordUnit(index);
            utf16[2 * index] = static_cast<std::uint8_t>(unit & 0xFF);
            utf16[2 * index + 1] = static_cast<std::uint8_t>(unit >> 8);
            if (unit < 0x80) {
                utf8[utf8Length++] = static_cast<std::uint8_t>(unit);
            } else {  // the password stays below U+0800
                utf8[utf8Length++] = static_cast<std::uint8_t>(0xC0 | (unit >> 6));
                utf8[utf8Length++] = static_cast<std::uint8_t>(0x80 | (unit & 0x3F));
            }
        }
        utf16_ = utf16;
        utf8_ = utf8.first(utf8Length);
    }

    int utf16Copies() const { return memory_.copiesOf(utf16_); }
    int utf8Copies() const { return memory_.copiesOf(utf8_); }

private:
    test::MemorySearch memory_{test::MemorySearch::Mappings::Readable};
    std::span<const std::uint8_t> utf16_;
    std::span<const std::uint8_t> utf8_;
};

void TypeAndTake(const Search &search, PasswordPurpose purpose, std::optional<Algorithm> made);

TEST(PasswordMemory, NothingOfTheTypedPasswordStaysBehind) {
#ifdef NACHTWACHE_SANITIZED
    // AddressSanitizer keeps freed blocks in quarantine and maps terabytes of shadow: a scan
    // would neither finish nor tell what the program leaves.
    GTEST_SKIP() << "not meaningful under AddressSanitizer";
#endif
    const Search search;
    // The original's dialog, and the strong container's, which rates every change of the
    // first box and the password once more on OK.
    const std::pair<PasswordPurpose, std::optional<Algorithm>> dialogs[] = {
        {PasswordPurpose::NewContainer, std::nullopt},
        {PasswordPurpose::NewStrongContainer, Algorithm::Argon2id}};
    for (const auto &[purpose, made] : dialogs) {
        SCOPED_TRACE(static_cast<int>(purpose));
        TypeAndTake(search, purpose, made);
    }
}

void TypeAndTake(const Search &search, PasswordPurpose purpose, std::optional<Algorithm> made) {
    test::ScriptedDesktop ui;
    std::optional<PassWortFRM> dialog(std::in_place, purpose, ui, nullptr,
                                      QStringLiteral("Brief.txt"), made);
    dialog->show();
    QApplication::setActiveWindow(&*dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&*dialog));
    for (const char *box : {"txtPassword", "txtPasswordWdh"}) {
        auto *widget = dialog->findChild<QWidget *>(box);
        for (std::size_t index = 0; index < Length; ++index) {
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown,
                                QString(QChar(PasswordUnit(index))), Qt::NoModifier);
        }
    }
    EXPECT_EQ(search.utf16Copies(), 2) << "the search finds what the boxes hold";

    QTest::mouseClick(dialog->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(search.utf16Copies(), 0) << "the boxes are wiped as the dialog closes";
    std::optional<SecretBytes> password = dialog->takePassword();
    ASSERT_TRUE(password);
    EXPECT_EQ(search.utf8Copies(), 1) << "the run's copy";

    password.reset();
    dialog.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(search.utf16Copies(), 0);
    EXPECT_EQ(search.utf8Copies(), 0);
}

}  // namespace
}  // namespace nachtwache
