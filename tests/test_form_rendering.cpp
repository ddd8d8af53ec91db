// The forms as they appear on the screen: at the device pixel ratio this run has (ctest runs
// this binary at 1, 1.25, 1.5 and 2 through QT_SCALE_FACTOR), and under a light and a dark
// palette.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

#include "forms/Artwork.h"
#include "forms/ArtworkPicture.h"
#include "run/StrengthWords.h"
#include "support/ScriptedDesktop.h"
#include "support/ShownForms.h"

namespace nachtwache {
namespace {

using test::ShownForms;

// Some password labels are shown only when encrypting, so the caption tests build the forms for
// both purposes.
const PasswordPurpose BothPurposes[] = {PasswordPurpose::NewContainer,
                                        PasswordPurpose::OpenContainer};

// The ratio this run was started with.
qreal ExpectedRatio() {
    // Falls back to 1.0 when QT_SCALE_FACTOR is not set.
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    return factor.isEmpty() ? 1.0 : factor.toDouble();
}

// Produces "form.control at ratio r" to label failure messages.
std::string Where(const QWidget &control) {
    return (control.window()->objectName() + "." + control.objectName()).toStdString() +
           " at ratio " + std::to_string(control.devicePixelRatioF());
}

// Where a control draws its text, in its own coordinates, and the size the text takes in
// the font in use.
struct Caption {
    // The area the text may take, in the control's coordinates.
    QRect room;
    // The size the text takes in the control's current font.
    QSize needed;
};

// Labels use their contents rect, wrapping if word wrap is on. Buttons use the style's contents
// sub-element, and group boxes use the label subcontrol clipped to the frame. Button and box texts
// are measured with mnemonics shown, so "&" adds no width. Empty labels and titles, and every
// other widget kind, give nullopt, which keeps them out of CaptionedControls.
std::optional<Caption> CaptionOf(const QWidget &control) {
    const QFontMetrics metrics = control.fontMetrics();
    QStyle *style = control.style();
    if (const auto *label = qobject_cast<const QLabel *>(&control)) {
        if (label->text().isEmpty()) {
            return std::nullopt;
        }
        const QRect room = label->contentsRect();
        const int wrap = label->wordWrap() ? Qt::TextWordWrap : 0;
        // Giving boundingRect the room's width lets wrapped text grow downward, so overflowing
        // wrapped lines fail the height check instead of the width check.
        return Caption{room, metrics.boundingRect(room, wrap, label->text()).size()};
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(&control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const auto contents = qobject_cast<const QRadioButton *>(button) != nullptr
                                  ? QStyle::SE_RadioButtonContents
                                  : QStyle::SE_PushButtonContents;
        // The radio contents rect leaves out the indicator, so the room is only the space left for
        // the text.
        return Caption{style->subElementRect(contents, &option, button),
                       metrics.size(Qt::TextShowMnemonic, button->text())};
    }
    if (const auto *frame = qobject_cast<const QGroupBox *>(&control)) {
        if (frame->title().isEmpty()) {
            return std::nullopt;
        }
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.textAlignment = frame->alignment();
        // Both subcontrols are requested so that the style places the label the same way it does
        // when painting the box.
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect room =
            style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame) &
            frame->rect();
        return Caption{room, metrics.size(Qt::TextShowMnemonic, frame->title())};
    }
    return std::nullopt;
}

// Every control expected to show a text. The test checks both directions: each listed control that
// is visible has a caption that fits, and each captioned control appears in this table.
const std::pair<const char *, const char *> Captions[] = {
    {"Form1", "Frame1"},
    {"Form1", "CryptAlgOPT1"},
    {"Form1", "CryptAlgOPT2"},
    {"Form1", "CryptAlgOPT3"},
    {"Form1", "CryptAlgOPT4"},
    {"Form1", "lblOriginalNote"},
    {"Form1", "lblStrongNote"},
    {"Form1", "Btn9"},
    {"Form1", "Btn10"},
    {"Form1", "Btn25"},
    {"PassWortFRM", "Frame1"},
    {"PassWortFRM", "Label1"},
    {"PassWortFRM", "lblLabels1"},
    {"PassWortFRM", "lblLabels0"},   // encrypting only
    {"PassWortFRM", "lblStrength"},  // encrypting only
    {"PassWortFRM", "cmdCancel"},
    {"PassWortFRM", "cmdOK"},
    {"InfoFormFreeware", "Label0"},
    {"InfoFormFreeware", "Btn1"},
    {"InfoFormFreeware", "Btn0"},
    {"InfoFormFreeware", "Btn3"},
};

// Every shown control of the forms that has a text of its own.
std::vector<QWidget *> CaptionedControls(ShownForms &forms) {
    // A control is collected only if it is visible relative to its form and CaptionOf returns a
    // caption for it. Controls hidden for this purpose therefore drop out, even before the forms
    // are on screen.
    std::vector<QWidget *> controls;
    for (QWidget *form : forms.all()) {
        for (QWidget *child : form->findChildren<QWidget *>()) {
            if (child->isVisibleTo(form) && CaptionOf(*child)) {
                controls.push_back(child);
            }
        }
    }
    return controls;
}

TEST(FormCaptions, EveryCaptionFitsItsControl) {
    for (const PasswordPurpose purpose : BothPurposes) {
        ShownForms forms(purpose);
        const std::vector<QWidget *> controls = CaptionedControls(forms);
        for (const auto &[form, name] : Captions) {
            QWidget *control = forms.control(form, name);
            ASSERT_NE(control, nullptr);
            // Controls hidden for this purpose, such as the encrypting-only rows when opening, are
            // skipped instead of measured.
            if (!control->isVisibleTo(&forms.form(form))) {
                continue;
            }
            EXPECT_NE(std::find(controls.begin(), controls.end(), control), controls.end());
            const Caption caption = *CaptionOf(*control);
            EXPECT_LE(caption.needed.width(), caption.room.width()) << Where(*control);
            EXPECT_LE(caption.needed.height(), caption.room.height()) << Where(*control);
            // The text area must lie inside the control, and the control inside its parent, so
            // neither one is cut off.
            EXPECT_TRUE(control->rect().contains(caption.room)) << Where(*control);
            EXPECT_TRUE(control->parentWidget()->rect().contains(control->geometry()))
                << Where(*control) << " lies outside its "
                << control->parentWidget()->objectName().toStdString();
        }
        for (const QWidget *control : controls) {
            const QString form = control->window()->objectName();
            const bool listed =
                std::any_of(std::begin(Captions), std::end(Captions), [&](const auto &row) {
                    return form == row.first && control->objectName() == row.second;
                });
            EXPECT_TRUE(listed) << Where(*control) << " is missing from the table";
        }
    }
}

// The file's line shows a short name whole and a long one shortened, within the frame and
// between the prompt and the boxes.
TEST(FormCaptions, TheFileNameFitsItsLine) {
    test::ScriptedDesktop ui;
    // "W" is a wide letter, so 200 of them cannot fit and must be shortened to fit the line, while
    // the short name must fit whole.
    for (const QString &name : {QStringLiteral("Brief.txt"), QString(200, u'W') + ".txt"}) {
        PassWortFRM dialog(PasswordPurpose::NewContainer, ui, nullptr, name);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto *line = dialog.findChild<QLabel *>("lblFileName");
        const Caption caption = *CaptionOf(*line);
        EXPECT_LE(caption.needed.width(), caption.room.width()) << Where(*line);
        EXPECT_LE(caption.needed.height(), caption.room.height()) << Where(*line);
        EXPECT_TRUE(line->parentWidget()->contentsRect().contains(line->geometry()));
        // The line must not overlap the prompt, the picture or the password box.
        for (const char *neighbour : {"Label1", "Image1", "txtPassword"}) {
            EXPECT_FALSE(
                line->geometry().intersects(dialog.findChild<QWidget *>(neighbour)->geometry()))
                << neighbour;
        }
    }
}

// Every line a password's strength can give stands whole on its one line.
TEST(FormCaptions, EveryStrengthLineFitsItsLine) {
    test::ScriptedDesktop ui;
    PassWortFRM dialog(PasswordPurpose::NewStrongContainer, ui, nullptr,
                       QStringLiteral("Brief.txt"), Algorithm::Argon2id);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *line = dialog.findChild<QLabel *>("lblStrength");
    // Two fixed lines, plus one line per quarter step of guessesLog10 from 0 to 29.75, which is
    // 120 steps and 122 lines in all.
    QStringList lines{StrengthLine({}, true, Format0200Traits),
                      StrengthLine({20, 4}, false, Format0100Traits)};
    // A quarter is exact in binary, so repeated addition hits each step exactly and the loop stops
    // after 29.75.
    for (double guessesLog10 = 0; guessesLog10 < 30; guessesLog10 += 0.25) {
        lines << StrengthLine({guessesLog10, ScoreOfGuesses(guessesLog10)}, false,
                              Format0200Traits);
    }
    for (const QString &text : lines) {
        line->setText(text);
        const Caption caption = *CaptionOf(*line);
        EXPECT_LE(caption.needed.width(), caption.room.width())
            << Where(*line) << ": " << text.toStdString();
        EXPECT_LE(caption.needed.height(), caption.room.height()) << Where(*line);
    }
    EXPECT_TRUE(line->parentWidget()->contentsRect().contains(line->geometry()));
}

// The repeat caption is the widest beside the boxes; it once lost its first pixels.
TEST(FormCaptions, CaptionsEndJustLeftOfTheirBoxes) {
    ShownForms forms(PasswordPurpose::NewContainer);
    // Each label is right-aligned and ends four pixels before its box: right() + 1 is the first
    // pixel past the label. A label ending at x = 120 therefore puts the box at 125.
    for (const auto &[label, box] :
         {std::pair{"lblLabels1", "txtPassword"}, std::pair{"lblLabels0", "txtPasswordWdh"}}) {
        const QRect caption = forms.control("PassWortFRM", label)->geometry();
        const QRect entry = forms.control("PassWortFRM", box)->geometry();
        EXPECT_TRUE(forms.control<QLabel>("PassWortFRM", label)->alignment() & Qt::AlignRight);
        EXPECT_EQ(caption.right() + 1 + 4, entry.left()) << label;
        EXPECT_EQ(caption.top(), entry.top()) << label;
        EXPECT_EQ(entry.right(), 226) << box << " keeps its right edge";
    }
}

TEST(FormScale, WindowsKeepTheirSizeAndShowItAtTheDeviceRatio) {
    // If the ratio did not match the environment variable, the scaled pixel sizes below would be
    // checked against the wrong factor.
    ASSERT_DOUBLE_EQ(qApp->devicePixelRatio(), ExpectedRatio());
    // PassWortFRM is 184 plus 18 pixels tall, so 202.
    const std::pair<const char *, QSize> rows[] = {
        {"Form1", {289, 338}},
        {"PassWortFRM", {252, 184 + 18}},  // the original's, with the strength's line
        {"InfoFormFreeware", {626, 424}}};
    ShownForms forms(PasswordPurpose::NewContainer);
    for (const auto &[name, size] : rows) {
        QWidget &form = forms.form(name);
        EXPECT_EQ(form.size(), size) << name;
        // grab renders at the device ratio, so the pixel size is the logical size times the ratio,
        // rounded. At 1.25, 289×338 gives 361.25×422.5, which rounds to 361×423.
        const QPixmap shown = form.grab();
        EXPECT_EQ(shown.devicePixelRatio(), ExpectedRatio()) << name;
        EXPECT_EQ(shown.size(), (QSizeF(size) * ExpectedRatio()).toSize()) << name;
    }
}

// The ArtworkPicture controls on each form.
const std::pair<const char *, const char *> Pictures[] = {
    {"Form1", "Picture1"},
    {"Form1", "Image1"},
    {"PassWortFRM", "Image1"},
    {"InfoFormFreeware", "Image1"},
};

// Painted at the screen's resolution and shown pixel for pixel, inside the control's
// parent: not a bitmap stretched to fit, nor cut at an edge.
TEST(FormPictures, DrawnWholeAndSharpAtTheDeviceRatio) {
    ShownForms forms(PasswordPurpose::NewContainer);
    for (const auto &[form, name] : Pictures) {
        auto *picture = forms.control<ArtworkPicture>(form, name);
        ASSERT_NE(picture, nullptr);
        const std::string where = Where(*picture);
        // The artwork is painted at the device ratio and is exactly DevicePixels of the logical
        // size, so it never needs stretching when shown.
        const QPixmap painted = picture->pixmap();
        EXPECT_EQ(painted.devicePixelRatio(), ExpectedRatio()) << where;
        EXPECT_EQ(painted.size(), DevicePixels(picture->size(), ExpectedRatio())) << where;
        EXPECT_TRUE(picture->parentWidget()->contentsRect().contains(picture->geometry())) << where;

        const QImage artwork = painted.toImage();
        const QImage shown = picture->grab().toImage();
        // Only fully opaque artwork pixels must match the screen. Translucent ones blend with the
        // background and may differ. Comparison covers the overlap of both images.
        int differing = 0;
        for (int y = 0; y < std::min(artwork.height(), shown.height()); ++y) {
            for (int x = 0; x < std::min(artwork.width(), shown.width()); ++x) {
                const QRgb pixel = artwork.pixel(x, y);
                differing += qAlpha(pixel) == 255 && pixel != shown.pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << where;
    }
}

TEST(FormPictures, TheKeyLiesWholeInsideItsSquare) {
    // At each of three sizes and four ratios, more than a sixth of the pixels are painted and none
    // touch the outermost rows or columns, so the key is never cut at an edge.
    for (const int size : {16, 32, 64}) {
        for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
            const QImage key = KeyPicture(QSize(size, size), ratio).toImage();
            int opaque = 0;
            int onTheEdge = 0;
            for (int y = 0; y < key.height(); ++y) {
                for (int x = 0; x < key.width(); ++x) {
                    const bool edge =
                        x == 0 || y == 0 || x == key.width() - 1 || y == key.height() - 1;
                    const bool painted = qAlpha(key.pixel(x, y)) > 0;
                    opaque += painted ? 1 : 0;
                    onTheEdge += painted && edge ? 1 : 0;
                }
            }
            EXPECT_GT(opaque, key.width() * key.height() / 6) << size << " at " << ratio;
            EXPECT_EQ(onTheEdge, 0) << size << " at " << ratio;
        }
    }
}

// WCAG's relative luminance and contrast ratio.
double Luminance(QColor colour) {
    const auto linear = [](double channel) {
        // Linearises an sRGB channel in 0..1 using the 0.03928 threshold and the 2.4 exponent.
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double Contrast(QColor first, QColor second) {
    const double one = Luminance(first);
    const double other = Luminance(second);
    // The range is 1 to 21; white on black gives 1.05 / 0.05 = 21. The test further down requires
    // at least 4.5.
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

// The area's most frequent colour is its background; the colour that stands out most from
// it is the text's.
double TextContrast(const QImage &image, const QRect &area) {
    // Counts each colour in the area with bounds inclusive, so a one-pixel area still gets
    // counted.
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    const QColor background =
        std::max_element(counts.begin(), counts.end(), [](const auto &first, const auto &second) {
            return first.second < second.second;
        })->first;
    // Starting at 1 means an area of one colour scores 1 and fails the 4.5 threshold.
    double strongest = 1;
    for (const auto &[pixel, count] : counts) {
        strongest = std::max(strongest, Contrast(background, QColor(pixel)));
    }
    return strongest;
}

// A dark desktop theme's colours, as Fusion gets them.
QPalette DarkPalette() {
    QPalette dark;
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x2a, 0x2a, 0x2a);
    const QColor text(0xee, 0xee, 0xee);
    const QColor disabledText(0x80, 0x80, 0x80);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::ToolTipBase, base);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, disabledText);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::BrightText, Qt::red);
    dark.setColor(QPalette::Link, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    dark.setColor(QPalette::Light, window.lighter(150));
    dark.setColor(QPalette::Midlight, window.lighter(125));
    dark.setColor(QPalette::Mid, window.darker(120));
    dark.setColor(QPalette::Dark, window.darker(150));
    dark.setColor(QPalette::Shadow, Qt::black);
    // Disabled text in all three text roles is grey.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        dark.setColor(QPalette::Disabled, role, disabledText);
    }
    return dark;
}

struct NamedPalette {
    const char *name;
    QPalette palette;
};

std::vector<NamedPalette> Palettes() {
    // The light entry is the style's own standard palette. Light is listed first, which the
    // picture test relies on.
    return {{"light", QApplication::style()->standardPalette()}, {"dark", DarkPalette()}};
}

// The application's palette for the fixture's lifetime, as a desktop theme sets it.
class PaletteTest : public testing::Test {
protected:
    // Restores the palette captured when the fixture was built, so later tests do not run under
    // the dark one.
    ~PaletteTest() override { QApplication::setPalette(original_); }
    void use(const QPalette &palette) { QApplication::setPalette(palette); }

private:
    QPalette original_ = QApplication::palette();
};

TEST_F(PaletteTest, EveryTextStandsOutFromItsBackground) {
    for (const NamedPalette &palette : Palettes()) {
        use(palette.palette);
        for (const PasswordPurpose purpose : BothPurposes) {
            ShownForms forms(purpose);
            for (QWidget *control : CaptionedControls(forms)) {
                QWidget *form = control->window();
                // The caption's room is mapped from the control to window coordinates and then
                // scaled by the ratio into image pixels. toAlignedRect rounds outward, and the &
                // with the image rect keeps the area inside the image.
                const QImage shown = form->grab().toImage();
                const QRect room = CaptionOf(*control)->room;
                const QRectF logical(control->mapTo(form, room.topLeft()), room.size());
                const QRect area =
                    QTransform::fromScale(form->devicePixelRatioF(), form->devicePixelRatioF())
                        .mapRect(logical)
                        .toAlignedRect() &
                    shown.rect();
                EXPECT_GE(TextContrast(shown, area), 4.5)
                    << Where(*control) << ", " << palette.name;
            }
        }
    }
}

TEST_F(PaletteTest, PicturesKeepTheirOwnColours) {
    // Holds the first palette's grab of each picture, which is the light one given the order of
    // Palettes().
    std::map<std::pair<std::string, std::string>, QImage> light;
    for (const NamedPalette &palette : Palettes()) {
        use(palette.palette);
        ShownForms forms(PasswordPurpose::NewContainer);
        for (const auto &[form, name] : Pictures) {
            auto *picture = forms.control<ArtworkPicture>(form, name);
            ASSERT_NE(picture, nullptr);
            const QImage shown = picture->grab().toImage();
            // try_emplace inserts only on the first palette. A true flag means there is nothing to
            // compare against yet.
            auto [kept, first] = light.try_emplace({form, name}, shown);
            if (first) {
                continue;
            }
            const QImage artwork = picture->pixmap().toImage();
            int changed = 0;
            for (int y = 0; y < std::min(artwork.height(), shown.height()); ++y) {
                for (int x = 0; x < std::min(artwork.width(), shown.width()); ++x) {
                    // Only the artwork's fully opaque pixels must stay the same across palettes.
                    // Translucent pixels may show the palette's background through them.
                    const bool own = qAlpha(artwork.pixel(x, y)) == 255;
                    changed += own && shown.pixel(x, y) != kept->second.pixel(x, y) ? 1 : 0;
                }
            }
            EXPECT_EQ(changed, 0) << Where(*picture) << " under the " << palette.name << " palette";
        }
    }
}

}  // namespace
}  // namespace nachtwache
