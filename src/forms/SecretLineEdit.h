// SecretLineEdit: a password box whose text is only "*"s.
#pragma once

// Qt hands a line edit's text on in many ways, whatever its echo mode: every inserted and
// removed piece goes out in the accessibility events that screen readers speak, and the
// text sits in the undo history and the text layout. This box's QLineEdit text is one "*"
// for each typed character; the typed UTF-16 units live in a buffer of its own that never
// moves in place and is wiped before it is freed. Every way text comes in (keys, input
// methods, the clipboard, the X11 selection) goes through this class; undo, drag and drop
// and the context menu are off.

#include <cstddef>
#include <string_view>

#include <QClipboard>
#include <QLineEdit>

#include "crypt/SecretBytes.h"

namespace nachtwache {

class SecretLineEdit : public QLineEdit {
    Q_OBJECT

public:
    // The most a box takes, in bytes of UTF-8: what the twin takes from a password file.
    static constexpr std::size_t LongestSecretBytes = 64 * 1024;

    explicit SecretLineEdit(QWidget *parent = nullptr);

    // What was typed, as UTF-8 in a buffer that wipes itself.
    [[nodiscard]] SecretBytes secret() const;
    // Forgets what was typed and empties the box.
    void wipe();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    std::u16string_view units() const;
    std::size_t capacity() const { return buffer_.size() / sizeof(char16_t); }
    // The index of the unit where the given character (one "*") starts.
    std::size_t unitOf(int character) const;
    // Replaces the removed units at the index by room for the given number of units, which
    // it returns to be filled.
    char16_t *splice(std::size_t at, std::size_t removed, std::size_t inserted);

    // Both the box and the buffer: the characters from..to leave, the text comes in their
    // place (at most as much as the box's length limit and LongestSecretBytes leave room
    // for).
    void erase(int from, int to);
    void typeOver(QStringView text);
    void pasteFrom(QClipboard::Mode mode);
    void eraseSelectionOr(int from, int to);
    // A change that did not come through this class (an assistive technology's edit,
    // say) leaves the "*"s out of step with the buffer; both start again empty.
    void checkInStep();
    // Selects all, as QLineEdit does on Tab, once the focus change is out.
    void selectIfPending();

    SecretBytes buffer_;
    std::size_t length_ = 0;  // units in use
    int characters_ = 0;
    bool editing_ = false;
    bool selectionPending_ = false;
};

}  // namespace nachtwache
