// After the password dialog, the typed password is nowhere in the process's memory: not
// as the boxes' UTF-16, not as the UTF-8 the run is handed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <span>
#include <sstream>
#include <string>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "forms/PassWortFRM.h"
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

// The password as UTF-16LE and as UTF-8, and the room to read memory into, in one mapping
// of their own that the search leaves out: it finds only copies made by others.
class Search {
public:
    Search() {
        area_ = static_cast<std::uint8_t *>(
            mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        EXPECT_NE(area_, MAP_FAILED);
        std::uint8_t *utf16 = area_;
        std::uint8_t *utf8 = area_ + 2 * Length;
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
        utf16_ = {utf16, 2 * Length};
        utf8_ = {utf8, utf8Length};
    }
    ~Search() { munmap(area_, Size); }
    Search(const Search &) = delete;
    Search &operator=(const Search &) = delete;

    int utf16Copies() const { return copies(utf16_); }
    int utf8Copies() const { return copies(utf8_); }

private:
    static constexpr std::size_t Size = 4 << 20;
    static constexpr std::size_t Chunk = 1 << 20;

    // Every readable mapping but our own, through /proc/self/mem, which reports pages it
    // cannot read instead of faulting on them.
    int copies(std::span<const std::uint8_t> needle) const {
        const int memory = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
        EXPECT_GE(memory, 0);
        const auto ours = reinterpret_cast<std::uintptr_t>(area_);
        std::ifstream maps("/proc/self/maps");
        int found = 0;
        for (std::string line; std::getline(maps, line);) {
            std::istringstream fields(line);
            std::uintptr_t begin = 0;
            std::uintptr_t end = 0;
            char dash = 0;
            std::string permissions;
            fields >> std::hex >> begin >> dash >> end >> permissions;
            if (permissions.empty() || permissions[0] != 'r' ||
                line.find("[vsyscall]") != std::string::npos ||
                line.find("[vvar]") != std::string::npos) {
                continue;
            }
            // The kernel may have merged our mapping with a neighbour.
            found += copiesIn(memory, needle, begin, std::min(end, std::max(begin, ours)));
            found += copiesIn(memory, needle, std::max(begin, std::min(end, ours + Size)), end);
        }
        close(memory);
        return found;
    }

    int copiesIn(int memory, std::span<const std::uint8_t> needle, std::uintptr_t begin,
                 std::uintptr_t end) const {
        std::uint8_t *room = area_ + Size - Chunk;
        int found = 0;
        for (std::uintptr_t at = begin; at + needle.size() <= end;) {
            const std::size_t want = std::min<std::size_t>(Chunk, end - at);
            const ssize_t got = pread(memory, room, want, static_cast<off_t>(at));
            if (got < static_cast<ssize_t>(needle.size())) {
                break;
            }
            const std::uint8_t *last = room + got;
            for (const std::uint8_t *hit = room;
                 (hit = static_cast<const std::uint8_t *>(memmem(
                      hit, static_cast<std::size_t>(last - hit), needle.data(), needle.size()))) !=
                 nullptr;
                 ++hit) {
                ++found;
            }
            if (static_cast<std::size_t>(got) < want || at + want == end) {
                break;
            }
            // Chunks overlap, so that no copy hides across a boundary.
            at += want - (needle.size() - 1);
        }
        return found;
    }

    std::uint8_t *area_ = nullptr;
    std::span<const std::uint8_t> utf16_;
    std::span<const std::uint8_t> utf8_;
};

TEST(PasswordMemory, NothingOfTheTypedPasswordStaysBehind) {
#ifdef NACHTWACHE_SANITIZED
    // AddressSanitizer keeps freed blocks in quarantine and maps terabytes of shadow: a scan
    // would neither finish nor tell what the program leaves.
    GTEST_SKIP() << "not meaningful under AddressSanitizer";
#endif
    const Search search;
    test::ScriptedDesktop ui;
    std::optional<PassWortFRM> dialog(std::in_place, PasswordPurpose::NewContainer, ui, nullptr,
                                      QStringLiteral("Brief.txt"));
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
