#include "forms/Form1.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "crypt/CryptMod.h"
#include "forms/FormMetrics.h"
#include "forms/KeyPicture.h"
#include "run/Module1.h"

namespace nachtwache {

namespace {

struct OptionLayout {
    std::int16_t algorithmId;
    const char *caption;
    QRect geometry;
};

}  // namespace

Form1::Form1(ProgramState &state, UserInterface &ui) : state_(state), ui_(ui) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("?"));
    buildControls();
}

void Form1::buildControls() {
    setFixedSize(FromTwips(0, 0, 4335, 2580).size());
    setWindowIcon(KeyIcon());
    setFont(DialogFont(font()));

    Frame1 = new QGroupBox(QStringLiteral("Verschlüsselungsmethoden"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(FromTwips(1680, 60, 2595, 1875));

    const std::array<OptionLayout, 3> layouts{{
        {AlgorithmMd2, "MD2 (128 Bit)", FromTwips(240, 480, 1500, 195)},
        {AlgorithmMd5, "MD5 (128 Bit)", FromTwips(240, 960, 2222, 195)},
        {AlgorithmSha1, "SHA (160 Bit)", FromTwips(240, 1440, 2222, 195)},
    }};
    for (const auto &layout : layouts) {
        auto *option = new QRadioButton(QString::fromUtf8(layout.caption), Frame1);
        option->setObjectName(QStringLiteral("CryptAlgOPT%1").arg(layout.algorithmId));
        option->setGeometry(layout.geometry.adjusted(0, -3, 0, 3));
        const std::int16_t index = layout.algorithmId;
        connect(option, &QRadioButton::toggled, this, [this, index](bool on) {
            if (on) {
                CryptAlgOPT_Click(index);
            }
        });
        options_[static_cast<std::size_t>(index)] = option;
    }

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(FromTwips(0, 0, 780, 255));
}

std::optional<ExitStatus> Form1::load() {
    setWindowTitle(QStringLiteral("Nachtwache"));
    HideImage2(*this);
    CryptAlgOPT(StoredAlgorithmChoice(ui_))->setChecked(true);
    state_.LoadFinished = true;
    if (!ui_.commandLine().empty()) {
        return ProcessFile(state_, ui_);
    }
    if (ui_.anotherInstanceRunning()) {
        ui_.beep();
        return ExitStatus::Done;
    }
    return std::nullopt;
}

QRadioButton *Form1::CryptAlgOPT(std::int16_t index) const {
    return options_.at(static_cast<std::size_t>(index));
}

void Form1::CryptAlgOPT_Click(std::int16_t index) {
    SelectAlgorithm(state_, ui_, index);
}

void HideImage2(QWidget &window) {
    if (auto *image = window.findChild<QWidget *>(QStringLiteral("Image2"))) {
        image->setVisible(false);
    }
}

}  // namespace nachtwache
