// SecretLineEdit: a password box whose text is only "*"s.
#include "forms/SecretLineEdit.h"

#include <string.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>

#include "run/PasswordRule.h"

namespace nachtwache {

namespace {

constexpr QChar Mask = u'*';
constexpr std::size_t SmallestBuffer = 32;

// The keys whose text QLineEdit would insert: printable text, and no Ctrl shortcut (Ctrl
// with Alt, AltGr on a German keyboard, types).
bool TypesText(const QKeyEvent &event) {
    const QString text = event.text();
    if (text.isEmpty()) {
        return false;
    }
    const QChar first = text.front();
    if (first.category() == QChar::Other_Format) {
        return true;
    }
    if (event.modifiers() == Qt::ControlModifier ||
        event.modifiers() == (Qt::ShiftModifier | Qt::ControlModifier)) {
        return false;
    }
    return first.isPrint() || first.category() == QChar::Other_PrivateUse ||
           (first.isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate());
}

bool StartsPair(QStringView text, qsizetype index) {
    return text[index].isHighSurrogate() && index + 1 < text.size() &&
           text[index + 1].isLowSurrogate();
}

// The UTF-8 length of one unit that is not half of a pair.
std::size_t Utf8LengthOf(char16_t unit) {
    return unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
}

// The buffer holds whole pairs only: a pair's four bytes are counted at its first half.
std::size_t Utf8Length(std::u16string_view units) {
    std::size_t length = 0;
    for (const char16_t unit : units) {
        length += QChar::isHighSurrogate(unit)  ? 4
                  : QChar::isLowSurrogate(unit) ? 0
                                                : Utf8LengthOf(unit);
    }
    return length;
}

}  // namespace

SecretLineEdit::SecretLineEdit(QWidget *parent) : QLineEdit(parent) {
    setEchoMode(QLineEdit::Password);
    setAcceptDrops(false);
    setDragEnabled(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    // No more characters than bytes; typeOver holds the bytes to LongestSecretBytes.
    setMaxLength(static_cast<int>(LongestSecretBytes));
    connect(this, &QLineEdit::textChanged, this, &SecretLineEdit::checkInStep);
}

SecretBytes SecretLineEdit::secret() const {
    return Utf8Password(units());
}

void SecretLineEdit::wipe() {
    buffer_ = SecretBytes();
    length_ = 0;
    characters_ = 0;
    const QScopedValueRollback editing(editing_, true);
    clear();
}

std::u16string_view SecretLineEdit::units() const {
    return {reinterpret_cast<const char16_t *>(buffer_.bytes().data()), length_};
}

// One "*" stands for one code point, so that no caret position splits a surrogate pair.
std::size_t SecretLineEdit::unitOf(int character) const {
    const std::u16string_view typed = units();
    std::size_t index = 0;
    for (int passed = 0; passed < character && index < typed.size(); ++passed) {
        index += QChar::isHighSurrogate(typed[index]) ? 2 : 1;
    }
    return index;
}

char16_t *SecretLineEdit::splice(std::size_t at, std::size_t removed, std::size_t inserted) {
    const std::size_t length = length_ - removed + inserted;
    if (length > capacity()) {
        // Never a reallocation in place: a larger buffer takes the units, and the old one
        // wipes itself as it is replaced.
        SecretBytes larger(std::max({length, 2 * capacity(), SmallestBuffer}) * sizeof(char16_t));
        if (length_ > 0) {
            std::memcpy(larger.bytes().data(), buffer_.bytes().data(), length_ * sizeof(char16_t));
        }
        buffer_ = std::move(larger);
    }
    if (buffer_.empty()) {
        return nullptr;
    }
    auto *units = reinterpret_cast<char16_t *>(buffer_.bytes().data());
    const std::size_t tail = length_ - at - removed;
    if (tail > 0) {
        std::memmove(units + at + inserted, units + at + removed, tail * sizeof(char16_t));
    }
    if (length < length_) {
        explicit_bzero(units + length, (length_ - length) * sizeof(char16_t));
    }
    length_ = length;
    return units + at;
}

void SecretLineEdit::erase(int from, int to) {
    from = std::clamp(from, 0, characters_);
    to = std::clamp(to, from, characters_);
    if (from == to) {
        return;
    }
    const std::size_t first = unitOf(from);
    splice(first, unitOf(to) - first, 0);
    characters_ -= to - from;

    // Qt's own steps for the same edit, so that a screen reader hears the usual events.
    const QScopedValueRollback editing(editing_, true);
    const bool single = !hasSelectedText() && to - from == 1;
    if (single && cursorPosition() == to) {
        backspace();
        return;
    }
    if (!single && !(selectionStart() == from && selectionEnd() == to)) {
        setSelection(from, to - from);
    } else if (single && cursorPosition() != from) {
        setCursorPosition(from);
    }
    del();
}

void SecretLineEdit::eraseSelectionOr(int from, int to) {
    if (hasSelectedText()) {
        erase(selectionStart(), selectionEnd());
    } else {
        erase(from, to);
    }
}

void SecretLineEdit::typeOver(QStringView text) {
    const int from = hasSelectedText() ? selectionStart() : cursorPosition();
    const int to = hasSelectedText() ? selectionEnd() : from;
    const int room = maxLength() - (characters_ - (to - from));
    const std::size_t first = unitOf(from);
    const std::size_t replaced = unitOf(to) - first;
    const std::size_t bytesKept = Utf8Length(units()) - Utf8Length(units().substr(first, replaced));
    std::size_t bytesLeft = LongestSecretBytes - std::min(bytesKept, LongestSecretBytes);
    int characters = 0;
    std::size_t units = 0;
    for (qsizetype index = 0; index < text.size() && characters < room; ++index, ++characters) {
        const bool pair = StartsPair(text, index);
        // A lone half of a pair is typed as U+FFFD, three bytes.
        const std::size_t bytes = pair                        ? 4
                                  : text[index].isSurrogate() ? 3
                                                              : Utf8LengthOf(text[index].unicode());
        if (bytes > bytesLeft) {
            break;
        }
        bytesLeft -= bytes;
        units += pair ? 2 : 1;
        index += pair ? 1 : 0;
    }
    if (characters == 0 && from == to) {
        return;
    }
    char16_t *gap = splice(first, replaced, units);
    for (qsizetype index = 0, written = 0; static_cast<std::size_t>(written) < units; ++index) {
        if (StartsPair(text, index)) {
            gap[written++] = text[index].unicode();
            gap[written++] = text[++index].unicode();
        } else {
            // A lone half of a pair would join whatever half comes next to it.
            gap[written++] = text[index].isSurrogate() ? char16_t{QChar::ReplacementCharacter}
                                                       : text[index].unicode();
        }
    }
    characters_ += characters - (to - from);

    const QScopedValueRollback editing(editing_, true);
    insert(QString(characters, Mask));  // replaces the selection, as typing over it does
}

void SecretLineEdit::pasteFrom(QClipboard::Mode mode) {
    QString pasted = QGuiApplication::clipboard()->text(mode);
    // A password copied with its line's end, as most copies are: the first line is it.
    qsizetype end = 0;
    while (end < pasted.size() && pasted[end] != u'\n' && pasted[end] != u'\r') {
        ++end;
    }
    if (end > 0 || hasSelectedText()) {
        typeOver(QStringView(pasted).first(end));
    }
    // Our copy only; what the clipboard keeps is the clipboard's.
    if (pasted.isDetached()) {
        explicit_bzero(pasted.data(), static_cast<std::size_t>(pasted.size()) * sizeof(QChar));
    }
}

void SecretLineEdit::keyPressEvent(QKeyEvent *event) {
    event->accept();
    const int cursor = cursorPosition();
    if (event == QKeySequence::Paste) {
        const bool selection = event->key() == Qt::Key_Insert &&
                               event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
        pasteFrom(selection ? QClipboard::Selection : QClipboard::Clipboard);
    } else if (event == QKeySequence::Undo || event == QKeySequence::Redo ||
               event == QKeySequence::Copy) {
        // The history and the text hold "*"s: nothing to go back to, nothing to copy.
    } else if (event == QKeySequence::Cut) {
        eraseSelectionOr(cursor, cursor);
    } else if (event == QKeySequence::DeleteEndOfLine) {
        erase(cursor, characters_);
    } else if (event == QKeySequence::DeleteCompleteLine) {
        erase(0, characters_);
    } else if (event == QKeySequence::DeleteStartOfWord ||
               (event->key() == Qt::Key_Backspace && event->modifiers() & Qt::ControlModifier)) {
        eraseSelectionOr(0, cursor);  // the "*"s make one word
    } else if (event == QKeySequence::DeleteEndOfWord) {
        eraseSelectionOr(cursor, characters_);
    } else if (event == QKeySequence::Delete) {
        eraseSelectionOr(cursor, cursor + 1);
    } else if (event->key() == Qt::Key_Backspace) {
        eraseSelectionOr(cursor - 1, cursor);
    } else if (TypesText(*event)) {
        typeOver(event->text());
    } else {
        // Moving the caret, selecting, Return and Escape are Qt's; without its text, the
        // key cannot make Qt insert anything.
        QKeyEvent textless(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                           event->nativeVirtualKey(), event->nativeModifiers(), QString(),
                           event->isAutoRepeat(), event->count(), event->device());
        QLineEdit::keyPressEvent(&textless);
        event->setAccepted(textless.isAccepted());
    }
}

// A composition in progress shows nothing of itself; only what it commits is typed.
void SecretLineEdit::inputMethodEvent(QInputMethodEvent *event) {
    if (isReadOnly()) {
        event->ignore();
        return;
    }
    if (event->replacementLength() > 0) {
        const int from = std::max(0, cursorPosition() + event->replacementStart());
        deselect();
        erase(from, from + event->replacementLength());
    }
    if (!event->commitString().isEmpty()) {
        typeOver(event->commitString());
    }
    QInputMethodEvent nothingShown;
    QLineEdit::inputMethodEvent(&nothingShown);
    event->accept();
}

// The middle button pastes the X11 selection where it was pressed.
void SecretLineEdit::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        if (!isReadOnly()) {
            deselect();
            pasteFrom(QClipboard::Selection);
        }
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

// Qt tells assistive technologies of a new focus only after the box's own focus handling,
// and QLineEdit selects all on Tab there, before the focus event goes out. A screen reader
// takes a caret or selection event from a box it is not at for a silent move there, and
// then has nothing to say when the focus event follows. So the box selects once the focus
// event is out: at the next turn of the event loop, or before the next key, input method
// event or click reaches it, whichever comes first.
void SecretLineEdit::focusInEvent(QFocusEvent *event) {
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
        reason != Qt::ShortcutFocusReason) {
        QLineEdit::focusInEvent(event);
        return;
    }
    QFocusEvent withoutSelecting(QEvent::FocusIn, Qt::OtherFocusReason);
    QLineEdit::focusInEvent(&withoutSelecting);
    selectionPending_ = true;
    QMetaObject::invokeMethod(this, &SecretLineEdit::selectIfPending, Qt::QueuedConnection);
}

void SecretLineEdit::selectIfPending() {
    if (std::exchange(selectionPending_, false) && hasFocus() && !hasSelectedText()) {
        selectAll();
    }
}

bool SecretLineEdit::event(QEvent *event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            selectIfPending();
            break;
        default:
            break;
    }
    return QLineEdit::event(event);
}

void SecretLineEdit::checkInStep() {
    if (editing_) {
        return;
    }
    const QString shown = text();
    const bool inStep = shown.size() == characters_ &&
                        std::all_of(shown.begin(), shown.end(), [](QChar c) { return c == Mask; });
    if (!inStep) {
        wipe();
    }
}

}  // namespace nachtwache
